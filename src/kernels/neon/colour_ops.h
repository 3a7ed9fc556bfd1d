/* SPDX-License-Identifier: BSD-3-Clause */
// The arithmetic of the NEON colour kernels (any matrix and range, from
// the coefficients of one conversion, kernels/arithmetic.h): constant
// blocks, luma of 16 pixels, chroma of 8, and the inverse channel sums.
// Used by the 4:2:0 colour kernels (colour.cpp) and the 4:4:4 ones
// (full_chroma_colour.cpp); see colour.cpp for the arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/arithmetic.h"
#include "kernels/formats.h"
#include "kernels/neon/neon_common.h"

namespace wqcsc::neon::colour_ops {

// The signs the kernels build on: Y adds every weight; the chroma weights
// sum to zero, and minus the R and B weights of Cb and Cr fit signed 16
// bits (full range's 32768 as -32768). Inverse: ys and 2 ys, Cr to R and Cb to B fit 16 unsigned bits, the
// G terms are subtracted.
constexpr bool forward_signs_hold() {
    for (const auto &m : kForwardColours)
        for (const ForwardColour &c : m) {
            for (int i = 0; i < 3; ++i)
                if (c.y[i] < 0 || c.y[i] > 65535) return false;
            for (const int32_t *k : {c.cb, c.cr}) {
                if (k[0] + k[1] + k[2] != 0) return false;
                for (int i = 0; i < 3; i += 2)
                    if (-k[i] < -32768 || -k[i] > 32767) return false;
            }
        }
    return true;
}
constexpr bool inverse_signs_hold() {
    for (const auto &m : kInverseColours)
        for (const InverseColour &c : m)
            if (c.y_scale <= 0 || 2 * c.y_scale > 65535 || c.cr_r < 0 || c.cr_r > 65535 || c.cb_b < 0 ||
                c.cb_b > 65535 || c.cb_g > 0 || c.cb_g < -65535 || c.cr_g > 0 || c.cr_g < -65535)
                return false;
    return true;
}
static_assert(forward_signs_hold(), "forward colour kernels: coefficient signs or sizes");
static_assert(inverse_signs_hold(), "inverse colour kernels: coefficient signs or sizes");

constexpr size_t kBlock = 16;

WQ_NEON_INLINE uint16x4_t lanes(int32_t a, int32_t b, int32_t c, int32_t d) {
    const uint16_t v[4] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                           static_cast<uint16_t>(d)};
    return vld1_u16(v);
}

// ---- Forward ----------------------------------------------------------------

// Luma from 8 x 8 -> 16-bit products where the weights allow it (a byte
// split like the fast family's, with signed low parts): each weight is
// c = 256 h + l with l in -128..127 and h in 0..255, and with the channels'
// top bits flipped (x' = x - 128, signed bytes)
//   A  = h0 R + h1 G + h2 B                  (unsigned products)
//   B' = l0 R' + l1 G' + l2 B' + k0          (signed products)
// where 128 (l0 + l1 + l2) = 256 k1 + k0, 0 <= k0 < 256, so that
//   Y = (A + k1 + (B' >> 8) + 256 offset + 128) >> 8   (B' >> 8 arithmetic)
// exactly, provided B' fits 16 signed bits (|l0| + |l1| + |l2| <= 256 about:
// the weights decide, checked once per call; else the 32-bit products).
struct LumaSplit {
    uint8_t h[3];
    int8_t l[3];
    int16_t k0;
    uint16_t bias;  // 256 offset + 128 + k1, modulo 2^16
    bool holds;
};

WQ_NEON_INLINE constexpr LumaSplit luma_split(const ForwardColour &c) {
    LumaSplit s{};
    int32_t pos = 0, neg = 0, sum = 0;
    s.holds = (c.y_bias & 0xFFFF) == 32768 && c.y_bias >= 0 && (c.y_bias >> 16) <= 255;
    for (int i = 0; i < 3; ++i) {
        const int32_t l = ((c.y[i] + 128) & 255) - 128, h = (c.y[i] - l) >> 8;
        if (h < 0 || h > 255) s.holds = false;
        s.h[i] = static_cast<uint8_t>(h);
        s.l[i] = static_cast<int8_t>(l);
        (l < 0 ? neg : pos) += l;
        sum += l;
    }
    const int32_t k = 128 * sum, k0 = k & 255, k1 = (k - k0) / 256;
    if (127 * pos - 128 * neg + k0 > 32767 || -128 * pos + 127 * neg < -32768) s.holds = false;
    s.k0 = static_cast<int16_t>(k0);
    s.bias = static_cast<uint16_t>(((c.y_bias >> 16) << 8) + 128 + k1);
    return s;
}

// The sweep of the tests checks every combination either way; this says
// that all of them take the byte products.
static_assert(luma_split(kForwardColours[0][0]).holds && luma_split(kForwardColours[0][1]).holds &&
                  luma_split(kForwardColours[1][0]).holds && luma_split(kForwardColours[1][1]).holds &&
                  luma_split(kForwardColours[2][0]).holds && luma_split(kForwardColours[2][1]).holds,
              "every combination's luma takes the byte products");

#if defined(__aarch64__)
using ByteLanes = uint8x16_t;
using SByteLanes = int8x16_t;
WQ_NEON_INLINE ByteLanes byte_lanes(uint8_t v) { return vdupq_n_u8(v); }
WQ_NEON_INLINE SByteLanes sbyte_lanes(int8_t v) { return vdupq_n_s8(v); }
WQ_NEON_INLINE uint16x8_t umull_lo(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_low_u8(a), vget_low_u8(k)); }
WQ_NEON_INLINE uint16x8_t umull_hi(uint8x16_t a, ByteLanes k) { return vmull_high_u8(a, k); }
WQ_NEON_INLINE uint16x8_t umlal_lo(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_low_u8(a), vget_low_u8(k));
}
WQ_NEON_INLINE uint16x8_t umlal_hi(uint16x8_t s, uint8x16_t a, ByteLanes k) { return vmlal_high_u8(s, a, k); }
WQ_NEON_INLINE int16x8_t smlal_lo(int16x8_t s, int8x16_t a, SByteLanes k) {
    return vmlal_s8(s, vget_low_s8(a), vget_low_s8(k));
}
WQ_NEON_INLINE int16x8_t smlal_hi(int16x8_t s, int8x16_t a, SByteLanes k) { return vmlal_high_s8(s, a, k); }
#else
using ByteLanes = uint8x8_t;
using SByteLanes = int8x8_t;
WQ_NEON_INLINE ByteLanes byte_lanes(uint8_t v) { return vdup_n_u8(v); }
WQ_NEON_INLINE SByteLanes sbyte_lanes(int8_t v) { return vdup_n_s8(v); }
WQ_NEON_INLINE uint16x8_t umull_lo(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_low_u8(a), k); }
WQ_NEON_INLINE uint16x8_t umull_hi(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_high_u8(a), k); }
WQ_NEON_INLINE uint16x8_t umlal_lo(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_low_u8(a), k);
}
WQ_NEON_INLINE uint16x8_t umlal_hi(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_high_u8(a), k);
}
WQ_NEON_INLINE int16x8_t smlal_lo(int16x8_t s, int8x16_t a, SByteLanes k) { return vmlal_s8(s, vget_low_s8(a), k); }
WQ_NEON_INLINE int16x8_t smlal_hi(int16x8_t s, int8x16_t a, SByteLanes k) {
    return vmlal_s8(s, vget_high_s8(a), k);
}
#endif

// Lanes of ForwardConsts::c: minus the R and B weights of Cb and Cr.
enum ChromaLane { kCbR = 0, kCbB, kCrR, kCrB };

struct ForwardConsts {
    uint16x4_t y;  // R, G, B weights of Y
    int16x4_t c;   // ChromaLane
    uint32x4_t y_bias, c_bias, block_bias, left_bias;
    ByteLanes h_r, h_g, h_b;  // the byte split of the Y weights
    SByteLanes l_r, l_g, l_b;
    int16x8_t k0;
    uint16x8_t split_bias;
    uint8x16_t top;  // 0x80
};

WQ_NEON_INLINE ForwardConsts forward_consts(const ForwardColour &c, const LumaSplit &s) {
    return {lanes(c.y[0], c.y[1], c.y[2], 0),
            vreinterpret_s16_u16(lanes(-c.cb[0], -c.cb[2], -c.cr[0], -c.cr[2])),
            vdupq_n_u32(static_cast<uint32_t>(c.y_bias)),
            vdupq_n_u32(static_cast<uint32_t>(c.c_bias)),
            vdupq_n_u32(static_cast<uint32_t>(block_bias(c))),
            vdupq_n_u32(static_cast<uint32_t>(left_bias(c))),
            byte_lanes(s.h[0]),
            byte_lanes(s.h[1]),
            byte_lanes(s.h[2]),
            sbyte_lanes(s.l[0]),
            sbyte_lanes(s.l[1]),
            sbyte_lanes(s.l[2]),
            vdupq_n_s16(s.k0),
            vdupq_n_u16(s.bias),
            vdupq_n_u8(0x80)};
}

// One register per byte coefficient: clang would otherwise keep a second
// copy of each for the products of the low halves (see keep_lanes).
WQ_NEON_INLINE void keep_consts(ForwardConsts &k) {
    keep_lanes(k.h_r), keep_lanes(k.h_g), keep_lanes(k.h_b);
    keep_lanes(k.l_r), keep_lanes(k.l_g), keep_lanes(k.l_b);
}

struct Rgb {
    uint8x16_t r, g, b;
};

template <Order O>
WQ_NEON_INLINE Rgb load_rgb(const uint8_t *p) {
    constexpr OrderInfo o = order_info(O);
    if constexpr (o.bpp == 4) {
        const uint8x16x4_t v = vld4q_u8(p);
        return {v.val[o.r], v.val[o.g], v.val[o.b]};
    } else {
        const uint8x16x3_t v = vld3q_u8(p);
        return {v.val[o.r], v.val[o.g], v.val[o.b]};
    }
}

// Words in, (w0 k0 + w1 k1 + w2 k2) mod 2^32 with the signs of `Sub`
// (false: all added; true: the first added, the others subtracted).
template <bool kSub>
WQ_NEON_INLINE uint32x4_t dot(uint16x4_t first, uint16x4_t second, uint16x4_t third, uint16x4_t k) {
    const uint32x4_t a = vmull_lane_u16(first, k, 0);
    if constexpr (kSub)
        return vmlsl_lane_u16(vmlsl_lane_u16(a, second, k, 1), third, k, 2);
    else
        return vmlal_lane_u16(vmlal_lane_u16(a, second, k, 1), third, k, 2);
}

// A sum as it is: clang would otherwise start the sum from a copy of the
// bias that a narrowing add adds afterwards (one register copy per sum).
template <class V>
WQ_NEON_INLINE V as_is(V v) {
#if defined(__clang__)
    asm("" : "+w"(v));
#endif
    return v;
}

// (sum + bias) >> 16 of 8 lanes, as words.
WQ_NEON_INLINE uint16x8_t high_halves(uint32x4_t lo, uint32x4_t hi, uint32x4_t bias) {
    return vcombine_u16(vaddhn_u32(lo, bias), vaddhn_u32(hi, bias));
}

// The 16 Y bytes of a block: byte products (kSplit) or 32-bit ones.
// kAsIs: the unsigned sums as_is (fewer instructions in the 4:2:0 rows;
// more in ARMv7's 4:4:4 rows, which leave them to the compiler).
template <bool kSplit, bool kAsIs = true>
WQ_NEON_INLINE uint8x16_t luma16(const Rgb &p, const ForwardConsts &k) {
    if constexpr (kSplit) {
        uint16x8_t a0 = umlal_lo(umlal_lo(umull_lo(p.r, k.h_r), p.g, k.h_g), p.b, k.h_b);
        uint16x8_t a1 = umlal_hi(umlal_hi(umull_hi(p.r, k.h_r), p.g, k.h_g), p.b, k.h_b);
        if constexpr (kAsIs) a0 = as_is(a0), a1 = as_is(a1);
        const int8x16_t r = vreinterpretq_s8_u8(veorq_u8(p.r, k.top)), g = vreinterpretq_s8_u8(veorq_u8(p.g, k.top)),
                        b = vreinterpretq_s8_u8(veorq_u8(p.b, k.top));
        const int16x8_t b0 = smlal_lo(smlal_lo(smlal_lo(k.k0, r, k.l_r), g, k.l_g), b, k.l_b);
        const int16x8_t b1 = smlal_hi(smlal_hi(smlal_hi(k.k0, r, k.l_r), g, k.l_g), b, k.l_b);
        // A + (B' >> 8) modulo 2^16; with the bias added the true value.
        const uint16x8_t v0 = vreinterpretq_u16_s16(vsraq_n_s16(vreinterpretq_s16_u16(a0), b0, 8));
        const uint16x8_t v1 = vreinterpretq_u16_s16(vsraq_n_s16(vreinterpretq_s16_u16(a1), b1, 8));
#if defined(__aarch64__)
        return vaddhn_high_u16(vaddhn_u16(v0, k.split_bias), v1, k.split_bias);
#else
        return vcombine_u8(vaddhn_u16(v0, k.split_bias), vaddhn_u16(v1, k.split_bias));
#endif
    } else {
        const uint16x8_t rl = vmovl_u8(vget_low_u8(p.r)), gl = vmovl_u8(vget_low_u8(p.g)),
                         bl = vmovl_u8(vget_low_u8(p.b));
        const uint16x8_t rh = vmovl_u8(vget_high_u8(p.r)), gh = vmovl_u8(vget_high_u8(p.g)),
                         bh = vmovl_u8(vget_high_u8(p.b));
        const uint16x8_t lo = high_halves(dot<false>(vget_low_u16(rl), vget_low_u16(gl), vget_low_u16(bl), k.y),
                                          dot<false>(vget_high_u16(rl), vget_high_u16(gl), vget_high_u16(bl), k.y),
                                          k.y_bias);
        const uint16x8_t hi = high_halves(dot<false>(vget_low_u16(rh), vget_low_u16(gh), vget_low_u16(bh), k.y),
                                          dot<false>(vget_high_u16(rh), vget_high_u16(gh), vget_high_u16(bh), k.y),
                                          k.y_bias);
        return vcombine_u8(vmovn_u16(lo), vmovn_u16(hi));
    }
}

// Cb and Cr of 8 words per channel (even pixels, or 2x2 sums), before the
// final shift: (sum + bias) >> 16 as words. The weights sum to zero, so
// each is two products, of G - R and G - B (signed words) by minus the R
// and B weights.
struct ChromaWords {
    uint16x8_t cb, cr;
};

template <int kR>
WQ_NEON_INLINE uint32x4_t chroma4(int16x4_t gr, int16x4_t gb, int16x4_t k) {
    return vreinterpretq_u32_s32(as_is(vmlal_lane_s16(vmull_lane_s16(gr, k, kR), gb, k, kR + 1)));
}

WQ_NEON_INLINE ChromaWords chroma8(uint16x8_t r, uint16x8_t g, uint16x8_t b, const ForwardConsts &k,
                                   uint32x4_t bias) {
    const int16x8_t gr = vreinterpretq_s16_u16(vsubq_u16(g, r)), gb = vreinterpretq_s16_u16(vsubq_u16(g, b));
    const int16x4_t grl = vget_low_s16(gr), gbl = vget_low_s16(gb), grh = vget_high_s16(gr), gbh = vget_high_s16(gb);
    return {high_halves(chroma4<kCbR>(grl, gbl, k.c), chroma4<kCbR>(grh, gbh, k.c), bias),
            high_halves(chroma4<kCrR>(grl, gbl, k.c), chroma4<kCrR>(grh, gbh, k.c), bias)};
}

// On ARMv7 a row takes two passes over its blocks, luma then chroma, each
// loading the pixels: one pass holding both sets of sums and constants takes
// more registers than there are (16 q), and the second load costs less than
// the spills would. AArch64 (32 registers) loads each block once.
#if defined(__arm__)
constexpr bool kTwoPasses = true;
#else
constexpr bool kTwoPasses = false;
#endif

// ---- Inverse ----------------------------------------------------------------

// The multipliers of the products below, each within 16 unsigned bits.
constexpr bool inverse_products_fit() {
    for (const auto &m : kInverseColours)
        for (const InverseColour &c : m)
            if (c.y_scale > 65535 || 2 * c.cr_r > 65535 || c.cb_b > 65535 || -c.cb_g > 65535 || -c.cr_g > 65535)
                return false;
    return true;
}
static_assert(inverse_products_fit(), "inverse colour kernels: multiplier sizes");

struct InverseConsts {
    uint16x4_t k;  // ys, 2 cr_r, cb_b, unused
    uint16x4_t g;  // Cb to G and Cr to G, negated
    alignas(16) uint32_t bias[12];  // R, G, B, 4 lanes each (see reload)
};

// Four times each channel's sum (twice G's, whose sum has 15 fraction bits),
// so that every channel is the high half of a 32-bit sum:
//   4 (L + TR) = 4 L + (2 cr_r) (2 Cr) + bias_r,
//   2 (2 L + TG) = 4 L - |cb_g| (2 Cb) - |cr_g| (2 Cr) + bias_g,
//   4 (L + TB) = 4 L + cb_b (4 Cb) + bias_b,
// with 4 L = ys (4 Y) and the offsets of Y (y_offset) and of chroma (128) in
// the biases. The sums are taken modulo 2^32; the true ones lie well within
// int32 and their high halves (the channel before saturation) within int16,
// so a narrowing add (vaddhn) and a saturating narrow to bytes give sat().
WQ_NEON_INLINE InverseConsts inverse_consts(const InverseColour &c) {
    const int32_t l0 = 4 * ((1 << 13) - c.y_scale * c.y_offset);
    const int32_t br = l0 - 512 * c.cr_r;
    const int32_t bg = l0 - 256 * c.cb_g - 256 * c.cr_g;
    const int32_t bb = l0 - 512 * c.cb_b;
    InverseConsts k{lanes(c.y_scale, 2 * c.cr_r, c.cb_b, 0), lanes(-c.cb_g, -c.cr_g, 0, 0), {}};
    for (int i = 0; i < 4; ++i) {
        k.bias[i] = static_cast<uint32_t>(br);
        k.bias[4 + i] = static_cast<uint32_t>(bg);
        k.bias[8 + i] = static_cast<uint32_t>(bb);
    }
    return k;
}

// ARMv7 (16 q registers) loads the biases afresh for each block: the sums
// accumulate into their registers, and a load costs what the copy of a held
// register would, without holding three q registers. AArch64 holds them.
WQ_NEON_INLINE const uint32_t *reload(const uint32_t *p) {
#if defined(__arm__)
    asm volatile("" : "+r"(p));
#endif
    return p;
}

// 4 L of 8 pixels (even or odd ones), as two vectors of 4.
struct Luma4 {
    uint32x4_t lo, hi;
};

WQ_NEON_INLINE Luma4 luma4(uint8x8_t y, const InverseConsts &k) {
    const uint16x8_t y4 = vshll_n_u8(y, 2);
    return {vmull_lane_u16(vget_low_u16(y4), k.k, 0), vmull_lane_u16(vget_high_u16(y4), k.k, 0)};
}

// sat() of the 8 pixels of l with the terms t, as bytes.
WQ_NEON_INLINE uint8x8_t channel8(const Luma4 &l, const uint32x4_t (&t)[2]) {
#if defined(__aarch64__)
    const uint16x8_t s = vaddhn_high_u32(vaddhn_u32(l.lo, t[0]), l.hi, t[1]);
#else
    const uint16x8_t s = vcombine_u16(vaddhn_u32(l.lo, t[0]), vaddhn_u32(l.hi, t[1]));
#endif
    return vqmovun_s16(vreinterpretq_s16_u16(s));
}

#if defined(__arm__)
// The constants of the ARMv7 limited-range loops, written out in registers
// (colour.cpp, full_chroma_colour.cpp): the multipliers for one 16-byte
// load into q0, then each channel's bias in 8 lanes, so that one load fills
// the two q registers its sums accumulate into.
struct alignas(16) Armv7Consts {
    uint16_t k[8];       // ys, 2 cr_r, cb_b, 0, |cb_g|, |cr_g|, 0, 0
    uint32_t bias[24];   // R, G, B, 8 lanes each
};

WQ_NEON_INLINE Armv7Consts armv7_consts(const InverseColour &c) {
    const InverseConsts k = inverse_consts(c);
    Armv7Consts a{{static_cast<uint16_t>(c.y_scale), static_cast<uint16_t>(2 * c.cr_r), static_cast<uint16_t>(c.cb_b),
                   0, static_cast<uint16_t>(-c.cb_g), static_cast<uint16_t>(-c.cr_g), 0, 0},
                  {}};
    for (int i = 0; i < 24; ++i) a.bias[i] = k.bias[4 * (i / 8)];
    return a;
}

// What those loops clobber: every NEON register.
#define WQ_V7_CLOBBERS                                                                                                \
    "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12", "d13", "d14", \
        "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29",   \
        "d30", "d31"
#endif

}  // namespace wqcsc::neon::colour_ops
