/* SPDX-License-Identifier: BSD-3-Clause */
// The arithmetic of the fast NEON forward kernels (4:2:0 rows in
// fast_forward.cpp, 4:4:4 rows in full_chroma.cpp): the same bytes as
// kernels/arithmetic.h, computed another way.
//
// Luma from 8 x 8 -> 16-bit products. Each 16-bit luma coefficient is split
// into its high and low bytes, c = 256 h + l, so that
//   a = 76 R + 150 G + 29 B   (the high bytes; at most 65025)
//   b = 139 R + 70 G + 47 B   (the low bytes;  at most 65280)
// and 19595 R + 38470 G + 7471 B + 32768 = 256 (a + (b >> 8) + 128) + (b & 255).
// The last term is below 256 and cannot carry into bit 16, so
//   Y = (a + (b >> 8) + 128) >> 8,
// one shift-right-accumulate and one rounding narrow (a + (b >> 8) <= 65280).
//
// Chroma (of the even pixels of 4:2:0 rows, of every pixel of 4:4:4 ones)
// with u = B - G, v = R - G (words):
// the two subtracted coefficients of Cb sum to 32768, the added one is 32768,
// so with q = floor(2 * 11059 v / 65536) (a doubling high multiply),
//   Cb = 128 + ((u - q) >> 1)     (a halving subtract)
// and likewise Cr = 128 + ((v - q') >> 1), q' = floor(2 * 5329 u / 65536).
#pragma once

#include "kernels/arithmetic.h"
#include "kernels/neon/fast_ops.h"

namespace wqcsc::neon::fast {

inline constexpr auto &kY = rgb_to_yuv_coeffs.c;
constexpr uint8_t high_byte(uint16_t c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t low_byte(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }
static_assert(kLumaRound == 32768, "Y rounds as (a + (b >> 8) + 128) >> 8");
static_assert(255 * (high_byte(kY[kYR]) + high_byte(kY[kYG]) + high_byte(kY[kYB])) +
                      (255 * (low_byte(kY[kYR]) + low_byte(kY[kYG]) + low_byte(kY[kYB])) >> 8) <=
                  65535,
              "a + (b >> 8) fits 16 bits");
static_assert(255 * (low_byte(kY[kYR]) + low_byte(kY[kYG]) + low_byte(kY[kYB])) <= 65535, "b fits 16 bits");
static_assert(kY[kCbR] + kY[kCbG] == 32768 && kY[kCbB_CrR] == 32768 && kY[kCrG] + kY[kCrB] == 32768,
              "the chroma identity needs subtracted pairs summing to the added 32768");
static_assert(kChromaBias == (128u << 16) + 32767u);

// The two chroma multipliers, for the one constant load per call.
alignas(8) inline constexpr int16_t kChromaQ[4] = {static_cast<int16_t>(kY[kCbR]), static_cast<int16_t>(kY[kCrB]), 0, 0};

struct ForwardConsts {
    ByteCoeff a_r, a_g, a_b, b_r, b_g, b_b;   // the coefficients' high and low bytes
    int16x4_t q;                              // lane 0: Cb's R multiplier, lane 1: Cr's B multiplier
    uint8x16_t centre;                        // 128 in every byte
};

WQ_NEON_INLINE ForwardConsts load_forward_consts() {
    return {byte_coeff(high_byte(kY[kYR])), byte_coeff(high_byte(kY[kYG])), byte_coeff(high_byte(kY[kYB])),
            byte_coeff(low_byte(kY[kYR])),  byte_coeff(low_byte(kY[kYG])),  byte_coeff(low_byte(kY[kYB])),
            vld1_s16(opaque(kChromaQ)),     vdupq_n_u8(0x80)};
}

// The 16 Y bytes of a loaded block; y moves past them.
template <bool kSplit>
WQ_NEON_INLINE void luma_block(const Rgb &px, uint8_t *&y, const ForwardConsts &k) {
    const Channel r = px.r, g = px.g, b = px.b;
    uint16x8_t a0 = mlal_lo(mlal_lo(mull_lo(r, k.a_r), g, k.a_g), b, k.a_b);
    uint16x8_t a1 = mlal_hi(mlal_hi(mull_hi(r, k.a_r), g, k.a_g), b, k.a_b);
    const uint16x8_t b0 = mlal_lo(mlal_lo(mull_lo(r, k.b_r), g, k.b_g), b, k.b_b);
    const uint16x8_t b1 = mlal_hi(mlal_hi(mull_hi(r, k.b_r), g, k.b_g), b, k.b_b);
    a0 = vsraq_n_u16(a0, b0, 8);
    a1 = vsraq_n_u16(a1, b1, 8);
    store_luma<kSplit>(y, a0, a1);
    y += kBlock;
}

// Cb - 128 and Cr - 128 of 8 pixels, as words, from their R - G and
// B - G words.
struct ChromaWords {
    int16x8_t cb, cr;
};

WQ_NEON_INLINE ChromaWords chroma_words(int16x8_t v, int16x8_t u, const ForwardConsts &k) {
    return {vhsubq_s16(u, vqdmulhq_lane_s16(v, k.q, 0)), vhsubq_s16(v, vqdmulhq_lane_s16(u, k.q, 1))};
}

// The low bytes of the words of a, then those of b.
WQ_NEON_INLINE uint8x16_t low_bytes(int16x8_t a, int16x8_t b) {
#if defined(__aarch64__)
    return vuzp1q_u8(vreinterpretq_u8_s16(a), vreinterpretq_u8_s16(b));
#else
    return vuzpq_u8(vreinterpretq_u8_s16(a), vreinterpretq_u8_s16(b)).val[0];
#endif
}

}  // namespace wqcsc::neon::fast
