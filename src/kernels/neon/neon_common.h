/* SPDX-License-Identifier: BSD-3-Clause */
// Helpers shared by the NEON kernels (ARMv7-A with NEON, and AArch64).
#pragma once

#if !defined(__ARM_NEON) && !defined(__ARM_NEON__)
#error "the NEON kernels need Advanced SIMD: build for ARMv7-A with -mfpu=neon -mfloat-abi=hard, or for AArch64"
#endif

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "kernels/kernel_set.h"

// Every helper is folded into the kernel that uses it: each kernel is one
// function with no calls.
#define WQ_NEON_INLINE __attribute__((always_inline)) inline

namespace wqcsc::neon {

// Hides where a pointer points, so that the compiler loads the constant
// block at run time (once per call, into registers) instead of scattering
// its values over the kernel as literal-pool loads.
template <class T>
WQ_NEON_INLINE const T *opaque(const T *p) {
    asm("" : "+r"(p));
    return p;
}

// One aligned 32-byte load of a constant block into two q registers.
WQ_NEON_INLINE uint16x8x2_t load_block32(const uint16_t *p) {
#if defined(__aarch64__) || defined(__clang__)
    return vld1q_u16_x2(p);
#else
    // GCC has no vld1q_u16_x2 for 32-bit ARM; %h prints the register list.
    uint16x8x2_t v;
    asm("vld1.16 %h0, [%1:256]" : "=w"(v) : "r"(p), "m"(*reinterpret_cast<const uint16_t(*)[16]>(p)));
    return v;
#endif
}

// Clang rewrites multiplies by a coefficient lane into multiplies by a
// splatted vector and hoists the splats out of the block loop, which on
// ARMv7 takes more registers than there are (spills). Marking the
// coefficient vector as changed at each block keeps the by-lane forms; the
// statement emits no instruction.
template <class V>
WQ_NEON_INLINE void keep_lanes(V &v) {
#if defined(__clang__)
    asm volatile("" : "+w"(v));
#else
    (void)v;
#endif
}

// One byte into lane kLane of v. Clang on ARMv7 would turn the two lane
// loads of one chroma sample into a scalar load and two core-to-NEON moves;
// the statement keeps them single-lane loads.
template <int kLane>
WQ_NEON_INLINE uint8x8_t load_lane(const uint8_t *p, uint8x8_t v) {
#if defined(__clang__) && defined(__arm__)
    asm("vld1.8 {%P0[%c2]}, [%1]" : "+w"(v) : "r"(p), "i"(kLane), "m"(*p));
    return v;
#else
    return vld1_lane_u8(p, v, kLane);
#endif
}

WQ_NEON_INLINE void prefetch(const uint8_t *p) { __builtin_prefetch(p); }

// Called by dispatch.cpp.
void fill_forward_kernels(KernelSet &k);
void fill_inverse_kernels(KernelSet &k);

}  // namespace wqcsc::neon
