/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 grey to RGB kernels: R = G = B is one byte per pixel, so a row is
// a byte expansion of Y (full range, every matrix) or of a scaled Y
// (limited range), by one shuffle per output vector of 16 Y bytes held in
// each lane; alpha is ORed in. The limited-range scale is the inverse
// arithmetic's luma term exactly: sat((ys (Y - offset) + 2^13) >> 14) is
// mulhrs(2 (Y - offset), ys) = (2 (Y - offset) ys + 2^14) >> 15, packed with
// saturation. Blocks of 16 pixels (three-byte orders with AVX2: 32), one
// overlapping last block, rows shorter than a block to the portable kernel.
// Plain stores in both forms of a set.
//
// Include after the ops of one instruction set, once per set.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/arithmetic.h"
#include "kernels/kernel_set.h"
#include "kernels/portable/direct_rows.h"

namespace wqcsc::x86 {
namespace {
namespace grey {

// Output vector j's shuffle of a block, per lane L and byte b: the index of
// its pixel's byte within the lane's 16 source bytes, 0x80 (zero) for alpha.
// Four-byte orders: vector j covers pixels 4 (j kLanes + L) + b / 4 of one
// 16-pixel load (in every lane). Three-byte orders: 16 kLanes pixels make
// three vectors, lane L of vector j reading source piece (2j + L) / 3 (AVX2;
// SSE: j / 3 = 0), the Y bytes 16 (2j + L) / 3 onwards.
template <Order O, int kLanes>
struct Masks {
    static constexpr OrderInfo o = order_info(O);
    static constexpr int kVectors = o.bpp == 4 ? 4 / kLanes : 3;
    alignas(32) uint8_t shuffle[kVectors][32]{};
    alignas(32) uint8_t alpha[32]{};
    constexpr Masks() {
        for (int j = 0; j < kVectors; ++j)
            for (int lane = 0; lane < kLanes; ++lane)
                for (int b = 0; b < 16; ++b) {
                    uint8_t &m = shuffle[j][16 * lane + b];
                    if (o.bpp == 4) {
                        m = b % 4 == o.a ? 0x80 : static_cast<uint8_t>(4 * (j * kLanes + lane) + b / 4);
                    } else {
                        const int at = 16 * (kLanes * j + lane) + b, piece = kLanes == 1 ? 0 : (2 * j + lane) / 3;
                        m = static_cast<uint8_t>(at / 3 - 16 * piece);
                    }
                }
        for (int b = 0; b < 32; ++b) alpha[b] = o.a >= 0 && b % 4 == o.a ? 0xFF : 0;
    }
};
template <Order O, int kLanes>
constexpr Masks<O, kLanes> kMasks{};

// 16 Y bytes at p, scaled in limited range.
template <bool kScale>
WQCSC_INLINE __m128i values(const uint8_t *p, __m128i offset, __m128i scale) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if constexpr (!kScale) {
        return v;
    } else {
        auto words = [&](__m128i w) WQCSC_INLINE_LAMBDA {
            return _mm_mulhrs_epi16(_mm_slli_epi16(_mm_sub_epi16(w, offset), 1), scale);
        };
        return _mm_packus_epi16(words(_mm_cvtepu8_epi16(v)), words(_mm_cvtepu8_epi16(_mm_srli_si128(v, 8))));
    }
}

template <class I, Order O, bool kScale>
void row(size_t w, const uint8_t *y, uint8_t *dst, const InverseColour &c) {
    using V = typename I::V;
    constexpr OrderInfo o = order_info(O);
    constexpr auto bpp = static_cast<size_t>(o.bpp);
    constexpr int kLanes = I::kLanes;
    constexpr size_t kBlock = bpp == 4 ? 16 : 16 * kLanes;
    const auto &m = kMasks<O, kLanes>;
    const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(c.y_offset));
    const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(c.y_scale));
    auto both = [](__m128i v) WQCSC_INLINE_LAMBDA -> V {
        if constexpr (kLanes == 1) return v;
        else return _mm256_broadcastsi128_si256(v);
    };
    auto block = [&](size_t x) WQCSC_INLINE_LAMBDA {
        uint8_t *out = dst + bpp * x;
        if constexpr (bpp == 4) {
            const V v = both(values<kScale>(y + x, offset, scale));
            const V alpha = I::load(m.alpha);
            for (size_t j = 0; j < size_t(Masks<O, kLanes>::kVectors); ++j)
                I::store(out + 16 * size_t(kLanes) * j, I::or_(I::shuffle8(v, I::load(m.shuffle[j])), alpha));
        } else if constexpr (kLanes == 1) {
            const V v = values<kScale>(y + x, offset, scale);
            for (size_t j = 0; j < 3; ++j) I::store(out + 16 * j, I::shuffle8(v, I::load(m.shuffle[j])));
        } else {
            const __m128i lo = values<kScale>(y + x, offset, scale), hi = values<kScale>(y + x + 16, offset, scale);
            I::store(out, I::shuffle8(both(lo), I::load(m.shuffle[0])));
            I::store(out + 32, I::shuffle8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),
                                           I::load(m.shuffle[1])));
            I::store(out + 64, I::shuffle8(both(hi), I::load(m.shuffle[2])));
        }
    };
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) block(x);
    if (x < w) block(w - kBlock);  // overlaps the last whole block, same bytes
}

template <class I, Order O>
void grey_kernel(int32_t width, const uint8_t *y, uint8_t *dst, const InverseColour &c) {
    const auto w = static_cast<size_t>(width);
    constexpr size_t kBlock = order_info(O).bpp == 4 ? 16 : 16 * I::kLanes;
    if (w >= kBlock && c.y_scale == 1 << 14 && c.y_offset == 0) return row<I, O, false>(w, y, dst, c);
    // mulhrs's exact form needs the scale and 2 (Y - offset) in a signed word.
    const bool scalable = c.y_scale > 0 && c.y_scale < 32768 && c.y_offset >= 0 && c.y_offset <= 255;
    if (w >= kBlock && scalable) return row<I, O, true>(w, y, dst, c);
    portable_kernels().grey_for(O)(width, y, dst, c);
}

template <class I>
struct Family {
    template <Order O>
    static constexpr GreyFn kernel = grey_kernel<I, O>;
};

}  // namespace grey

template <class I>
constexpr void fill_grey_table(KernelSet &k) {
    fill_orders<grey::Family<I>>(k.grey);
}

}  // namespace
}  // namespace wqcsc::x86
