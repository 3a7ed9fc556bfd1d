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

}  // namespace wqcsc
