/* SPDX-License-Identifier: BSD-3-Clause */
// The chroma arithmetic of the fast NEON inverse kernels (4:2:0 rows in
// fast_inverse.cpp, 4:4:4 rows in full_chroma.cpp): the same bytes as
// kernels/arithmetic.h, computed another way.
//
// With cb2 = 2 (Cb - 128) and cr2 = 2 (Cr - 128) as words,
//   dR = (22971 cr + 2^13) >> 14 = (2 cr2 22971 + 2^15) >> 16,
// a rounding doubling high multiply (vqrdmulh), likewise dB; and
//   dG = (-11277 cb - 23401 cr + 2^14) >> 15
//      = (-11277 cb2 - 23401 cr2 + 2^15) >> 16,
// the two products summed in 32 bits and narrowed with rounding. No rounding
// tie occurs for 8-bit input (22971 and 29033 are odd), so -dR and -dB are the
// same multiplies by -22971 and -29033.
#pragma once

#include <cstdint>

#include "kernels/arithmetic.h"

namespace wqcsc::neon::fast {

inline constexpr auto &kC = yuv_to_rgb_coeffs.v;
static_assert(kC[kChromaOffset] == -128, "chroma is centred by flipping the top bit");
static_assert(kC[kCrToR] % 2 != 0 && kC[kCbToB] % 2 != 0, "odd multipliers: no rounding ties");

// The multipliers, for the one constant load per call.
alignas(16) inline constexpr int16_t kMultipliers[8] = {
    kC[kCrToR], static_cast<int16_t>(-kC[kCrToR]), kC[kCbToB], static_cast<int16_t>(-kC[kCbToB]),
    kC[kCbToG], kC[kCrToG],                       0,          0};

}  // namespace wqcsc::neon::fast
