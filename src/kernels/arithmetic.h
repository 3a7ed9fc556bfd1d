/* SPDX-License-Identifier: BSD-3-Clause */
// The library's colour arithmetic, written once. Portable kernels call the
// per-pixel functions below; vector kernels load the same constant blocks.
#pragma once

#include <cstdint>

namespace wqcsc {

// ---- Forward: RGB to full-range BT.601 YCbCr, 16 fraction bits -----------

struct alignas(16) RgbToYuvCoeffs {
    uint16_t c[8];     // Y: R G B added; Cb: R G subtracted, B added; Cr: R added, G B subtracted
    uint32_t bias[4];  // chroma bias 128 * 65536 + 32767, one per vector lane
};

enum RgbToYuvIndex { kYR = 0, kYG, kYB, kCbR, kCbG, kCbB_CrR, kCrG, kCrB };

inline constexpr RgbToYuvCoeffs rgb_to_yuv_coeffs = {
    {19595, 38470, 7471, 11059, 21709, 32768, 27439, 5329},
    {8421375, 8421375, 8421375, 8421375},
};
inline constexpr uint32_t kLumaRound = 32768;  // Y rounds halves upwards
inline constexpr uint32_t kChromaBias = 8421375;

static_assert(rgb_to_yuv_coeffs.c[kYR] + rgb_to_yuv_coeffs.c[kYG] + rgb_to_yuv_coeffs.c[kYB] == 65536);
static_assert(rgb_to_yuv_coeffs.c[kCbR] + rgb_to_yuv_coeffs.c[kCbG] == 32768);
static_assert(rgb_to_yuv_coeffs.c[kCrG] + rgb_to_yuv_coeffs.c[kCrB] == 32768);

// Every partial sum stays in 0..16777215 in the order written, so unsigned
// 32-bit arithmetic is exact and every result fits a byte unclamped.
constexpr uint8_t luma_of(uint32_t r, uint32_t g, uint32_t b) {
    const auto &k = rgb_to_yuv_coeffs.c;
    return static_cast<uint8_t>((k[kYR] * r + k[kYG] * g + k[kYB] * b + kLumaRound) >> 16);
}
constexpr uint8_t cb_of(uint32_t r, uint32_t g, uint32_t b) {
    const auto &k = rgb_to_yuv_coeffs.c;
    return static_cast<uint8_t>((kChromaBias - k[kCbR] * r - k[kCbG] * g + k[kCbB_CrR] * b) >> 16);
}
constexpr uint8_t cr_of(uint32_t r, uint32_t g, uint32_t b) {
    const auto &k = rgb_to_yuv_coeffs.c;
    return static_cast<uint8_t>((kChromaBias + k[kCbB_CrR] * r - k[kCrG] * g - k[kCrB] * b) >> 16);
}

// ---- Inverse: YCbCr to RGB, 14 fraction bits for R and B, 15 for G -------

struct alignas(16) YuvToRgbCoeffs {
    int16_t v[16];  // 0-3 placeholder lanes, 4-7 multipliers, 8-15 chroma offset
};

enum YuvToRgbIndex { kCrToR = 4, kCbToG = 5, kCrToG = 6, kCbToB = 7, kChromaOffset = 8 };

inline constexpr YuvToRgbCoeffs yuv_to_rgb_coeffs = {
    {0, 0, 0, 0, 22971, -11277, -23401, 29033, -128, -128, -128, -128, -128, -128, -128, -128},
};

// The per-pair chroma terms, added to the luma of the four pixels that share
// the pair. G's two products are summed before its shift.
struct ChromaTerms {
    int16_t r, g, b;
};

constexpr ChromaTerms chroma_terms(uint8_t cb_byte, uint8_t cr_byte) {
    const auto &k = yuv_to_rgb_coeffs.v;
    const int32_t cb = cb_byte + k[kChromaOffset];
    const int32_t cr = cr_byte + k[kChromaOffset];
    const int32_t tr = k[kCrToR] * cr;
    const int32_t tg = k[kCbToG] * cb + k[kCrToG] * cr;
    const int32_t tb = k[kCbToB] * cb;
    // Arithmetic shifts: rounding towards minus infinity after adding half.
    return {static_cast<int16_t>((tr + (1 << 13)) >> 14), static_cast<int16_t>((tg + (1 << 14)) >> 15),
            static_cast<int16_t>((tb + (1 << 13)) >> 14)};
}

constexpr uint8_t saturate_u8(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// ---- Scalar RGBA to I420: its own arithmetic on a 4096 scale -------------

struct Q12Weights {
    int32_t yr, yg, yb;     // luma, summing to 4096
    int32_t cbb, cbr, cbg;  // Cb: B added, R and G subtracted (sum 0)
    int32_t crr, crg, crb;  // Cr: R added, G and B subtracted (sum 0)
};

inline constexpr Q12Weights q12_weights = {1225, 2404, 467, 2048, 691, 1357, 2048, 1715, 333};

// >> on a negative int is an arithmetic shift (C++20 guarantees it; every
// compiler this library supports does it in C++17): truncation towards
// minus infinity, no rounding term.
constexpr uint8_t q12_luma(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>((q12_weights.yr * r + q12_weights.yg * g + q12_weights.yb * b) >> 12);
}
constexpr uint8_t q12_cb(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>(((q12_weights.cbb * b - q12_weights.cbr * r - q12_weights.cbg * g) >> 12) + 128);
}
constexpr uint8_t q12_cr(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>(((q12_weights.crr * r - q12_weights.crg * g - q12_weights.crb * b) >> 12) + 128);
}


// ---- Colour options: matrices and ranges ------------------------------------
//
// A matrix is its luma weights Kr and Kb (Kg = 1 - Kr - Kb):
//   Y = Kr R + Kg G + Kb B,  Cb = (B - Y) / (2 (1 - Kb)),  Cr = (R - Y) / (2 (1 - Kr))
// and a range scales the result: full range keeps Y in 0..255 and Cb, Cr in
// 128 +- 127.5; limited range maps Y to 16 + 219/255 Y and Cb, Cr to
// 128 + 224/255 Cb (Y 16..235, Cb and Cr 16..240).
//
// Forward, 16 fraction bits: each luma coefficient is its real value times
// 65536 rounded to nearest; the three weights of Cb (and of Cr), whose real
// values sum to zero, are rounded so that their sum stays zero: each rounded
// down, then one more to the weights with the largest fractions (which for
// most channels is plain rounding). So chroma is a sum of two products of
// differences, one multiply-add per sample in the vector kernels. The
// results round half up:
//   Y  = (y[0] R + y[1] G + y[2] B + y_bias) >> 16,   y_bias = (offset << 16) + 32768
//   Cb = (cb[0] (R - G) + cb[2] (B - G) + c_bias) >> 16, c_bias = (128 << 16) + 32768
// except full-range chroma, whose largest value is 255.5: it rounds half
// down (c_bias = (128 << 16) + 32767), so that it stays a byte.
// Inverse, 14 fraction bits for R and B and 15 for G, with saturation:
//   R = sat((ys (Y - offset) + cr_r (Cr - 128) + 2^13) >> 14)
//   G = sat((2 ys (Y - offset) + cb_g (Cb - 128) + cr_g (Cr - 128) + 2^14) >> 15)
//   B = sat((ys (Y - offset) + cb_b (Cb - 128) + 2^13) >> 14)
// with ys = 255/219 * 2^14 in limited range and 2^14 in full range, where the
// luma term is a whole multiple of the divisor and the sums are those of
// chroma_terms. Full-range BT.601 keeps the blocks above, byte for byte (its
// chroma rounds half down, its Cb weights and two inverse coefficients
// differ by one from plain rounding; its chroma weights sum to zero too).

enum class ColourMatrix : int { bt601 = 0, bt709 = 1, bt2020 = 2 };
enum class ColourRange : int { full = 0, limited = 1 };
inline constexpr int kMatrixCount = 3;
inline constexpr int kRangeCount = 2;

struct LumaWeights {
    double kr, kb;
};

constexpr LumaWeights luma_weights(ColourMatrix m) {
    switch (m) {
    case ColourMatrix::bt601: return {0.299, 0.114};
    case ColourMatrix::bt709: return {0.2126, 0.0722};
    case ColourMatrix::bt2020: return {0.2627, 0.0593};
    }
    return {0, 0};
}

// The real-valued scale of luma and chroma and the luma offset of a range.
struct RangeScale {
    double luma, chroma;
    int32_t offset;
};

constexpr RangeScale range_scale(ColourRange r) {
    return r == ColourRange::limited ? RangeScale{219.0 / 255.0, 224.0 / 255.0, 16} : RangeScale{1.0, 1.0, 0};
}

// Rounds to nearest, halves away from zero (std::lround is not constexpr).
constexpr int32_t round_to_int(double v) {
    const double m = v < 0 ? -v : v;
    const auto whole = static_cast<int32_t>(m);
    const int32_t rounded = m - whole >= 0.5 ? whole + 1 : whole;
    return v < 0 ? -rounded : rounded;
}

struct ForwardColour {
    int32_t y[3], cb[3], cr[3];  // R, G, B weights, 16 fraction bits
    int32_t y_bias, c_bias;
};

struct InverseColour {
    int32_t y_scale, y_offset;     // 14 fraction bits
    int32_t cr_r, cb_b;            // 14 fraction bits
    int32_t cb_g, cr_g;            // 15 fraction bits
};

// Weights of real values v[0..2] summing to zero, rounded so that their sum
// stays zero: each rounded down, then one added to the weights with the
// largest fractions, the first of equal ones first.
struct ChromaWeights {
    int32_t w[3];
};
constexpr int32_t floor_to_int(double v) {
    const auto t = static_cast<int32_t>(v);
    return t > v ? t - 1 : t;
}
constexpr ChromaWeights zero_sum_weights(double v0, double v1, double v2) {
    const double v[3] = {v0, v1, v2};
    ChromaWeights c{{floor_to_int(v0), floor_to_int(v1), floor_to_int(v2)}};
    const int32_t missing = -(c.w[0] + c.w[1] + c.w[2]);
    for (int n = 0; n < missing; ++n) {
        int best = 0;
        bool found = false;
        for (int i = 0; i < 3; ++i)
            if (c.w[i] == floor_to_int(v[i]) && (!found || v[i] - c.w[i] > v[best] - c.w[best])) best = i, found = true;
        ++c.w[best];
    }
    return c;
}

constexpr ForwardColour forward_colour(ColourMatrix m, ColourRange r) {
    const auto &k = rgb_to_yuv_coeffs.c;
    if (m == ColourMatrix::bt601 && r == ColourRange::full)
        return {{k[kYR], k[kYG], k[kYB]},
                {-k[kCbR], -k[kCbG], k[kCbB_CrR]},
                {k[kCbB_CrR], -k[kCrG], -k[kCrB]},
                static_cast<int32_t>(kLumaRound),
                static_cast<int32_t>(kChromaBias)};
    const LumaWeights w = luma_weights(m);
    const RangeScale s = range_scale(r);
    const double kg = 1.0 - w.kr - w.kb, ys = 65536.0 * s.luma, cs = 65536.0 * s.chroma;
    const double cb_div = 2.0 * (1.0 - w.kb), cr_div = 2.0 * (1.0 - w.kr);
    const ChromaWeights cb = zero_sum_weights(-w.kr / cb_div * cs, -kg / cb_div * cs, 0.5 * cs);
    const ChromaWeights cr = zero_sum_weights(0.5 * cs, -kg / cr_div * cs, -w.kb / cr_div * cs);
    return {{round_to_int(w.kr * ys), round_to_int(kg * ys), round_to_int(w.kb * ys)},
            {cb.w[0], cb.w[1], cb.w[2]},
            {cr.w[0], cr.w[1], cr.w[2]},
            (s.offset << 16) + 32768,
            r == ColourRange::full ? (128 << 16) + 32767 : (128 << 16) + 32768};
}

constexpr InverseColour inverse_colour(ColourMatrix m, ColourRange r) {
    const auto &k = yuv_to_rgb_coeffs.v;
    if (m == ColourMatrix::bt601 && r == ColourRange::full)
        return {1 << 14, 0, k[kCrToR], k[kCbToB], k[kCbToG], k[kCrToG]};
    const LumaWeights w = luma_weights(m);
    const RangeScale s = range_scale(r);
    const double kg = 1.0 - w.kr - w.kb, c14 = 16384.0 / s.chroma, c15 = 32768.0 / s.chroma;
    return {round_to_int(16384.0 / s.luma),
            s.offset,
            round_to_int(2.0 * (1.0 - w.kr) * c14),
            round_to_int(2.0 * (1.0 - w.kb) * c14),
            round_to_int(-2.0 * w.kb * (1.0 - w.kb) / kg * c15),
            round_to_int(-2.0 * w.kr * (1.0 - w.kr) / kg * c15)};
}

// Every combination's coefficients, computed at compile time.
constexpr ForwardColour forward_colour(int m, int r) {
    return forward_colour(static_cast<ColourMatrix>(m), static_cast<ColourRange>(r));
}
constexpr InverseColour inverse_colour(int m, int r) {
    return inverse_colour(static_cast<ColourMatrix>(m), static_cast<ColourRange>(r));
}
inline constexpr ForwardColour kForwardColours[kMatrixCount][kRangeCount] = {
    {forward_colour(0, 0), forward_colour(0, 1)},
    {forward_colour(1, 0), forward_colour(1, 1)},
    {forward_colour(2, 0), forward_colour(2, 1)},
};
constexpr bool chroma_sums_zero() {
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r) {
            const ForwardColour &c = kForwardColours[m][r];
            if (c.cb[0] + c.cb[1] + c.cb[2] != 0 || c.cr[0] + c.cr[1] + c.cr[2] != 0) return false;
        }
    return true;
}
static_assert(chroma_sums_zero(), "the chroma of every table is a sum over R - G and B - G");
inline constexpr InverseColour kInverseColours[kMatrixCount][kRangeCount] = {
    {inverse_colour(0, 0), inverse_colour(0, 1)},
    {inverse_colour(1, 0), inverse_colour(1, 1)},
    {inverse_colour(2, 0), inverse_colour(2, 1)},
};

// Every partial sum of these stays within int32 for bytes in: the weights
// are below 2^16 and a sum of three products below 2^25.
constexpr uint8_t colour_luma(const ForwardColour &c, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>((c.y[0] * r + c.y[1] * g + c.y[2] * b + c.y_bias) >> 16);
}
// Chroma from the differences R - G and B - G (the G weight is minus the
// sum of the other two): the same sum as the three products.
constexpr int32_t chroma_sum(const int32_t *k, int32_t r, int32_t g, int32_t b) {
    return k[0] * (r - g) + k[2] * (b - g);
}
constexpr uint8_t colour_cb(const ForwardColour &c, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>((chroma_sum(c.cb, r, g, b) + c.c_bias) >> 16);
}
constexpr uint8_t colour_cr(const ForwardColour &c, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>((chroma_sum(c.cr, r, g, b) + c.c_bias) >> 16);
}

// The chroma of a 2x2 block from the sums of its channels over its n pixels
// (4; 2 at an odd right edge or bottom row; 1 at an odd corner), scaled to
// four pixels and rounded once: the mean's chroma, with 18 fraction bits.
// Ties round as the range's single-pixel chroma does (c_bias's fraction,
// 32767 or 32768, at 18 bits).
constexpr int32_t block_sum4(int32_t sum, int n) { return n == 4 ? sum : n == 2 ? 2 * sum : 4 * sum; }
constexpr int32_t block_bias(const ForwardColour &c) {
    const int32_t fraction = c.c_bias & 0xFFFF;
    return (128 << 18) + 4 * fraction + (fraction & 1 ? 3 : 0);
}
constexpr uint8_t colour_cb_block(const ForwardColour &c, int32_t r, int32_t g, int32_t b, int n) {
    return static_cast<uint8_t>(
        (chroma_sum(c.cb, block_sum4(r, n), block_sum4(g, n), block_sum4(b, n)) + block_bias(c)) >> 18);
}
constexpr uint8_t colour_cr_block(const ForwardColour &c, int32_t r, int32_t g, int32_t b, int n) {
    return static_cast<uint8_t>(
        (chroma_sum(c.cr, block_sum4(r, n), block_sum4(g, n), block_sum4(b, n)) + block_bias(c)) >> 18);
}

// The chroma of a block sited left (between its two left pixels) from the
// sums of its channels weighted 1 2 1 across columns 2i - 1, 2i, 2i + 1
// (the nearest column inside the image standing in for a missing one) over
// its rows: weight 4 from one row, 8 from two. Scaled to weight 8 and
// rounded once with 19 fraction bits, ties as the range's single-pixel
// chroma rounds them.
constexpr int32_t left_sum8(int32_t sum, int weight) { return weight == 8 ? sum : 2 * sum; }
constexpr int32_t left_bias(const ForwardColour &c) {
    const int32_t fraction = c.c_bias & 0xFFFF;
    return (128 << 19) + 8 * fraction + (fraction & 1 ? 7 : 0);
}
constexpr uint8_t colour_cb_left(const ForwardColour &c, int32_t r, int32_t g, int32_t b, int weight) {
    return static_cast<uint8_t>(
        (chroma_sum(c.cb, left_sum8(r, weight), left_sum8(g, weight), left_sum8(b, weight)) + left_bias(c)) >> 19);
}
constexpr uint8_t colour_cr_left(const ForwardColour &c, int32_t r, int32_t g, int32_t b, int weight) {
    return static_cast<uint8_t>(
        (chroma_sum(c.cr, left_sum8(r, weight), left_sum8(g, weight), left_sum8(b, weight)) + left_bias(c)) >> 19);
}

struct RgbBytes {
    uint8_t r, g, b;
};

constexpr RgbBytes colour_rgb(const InverseColour &c, int32_t y, int32_t cb, int32_t cr) {
    const int32_t l = c.y_scale * (y - c.y_offset), u = cb - 128, v = cr - 128;
    return {saturate_u8((l + c.cr_r * v + (1 << 13)) >> 14),
            saturate_u8((2 * l + c.cb_g * u + c.cr_g * v + (1 << 14)) >> 15),
            saturate_u8((l + c.cb_b * u + (1 << 13)) >> 14)};
}

}  // namespace wqcsc
