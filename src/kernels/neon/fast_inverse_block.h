/* SPDX-License-Identifier: BSD-3-Clause */
// The block of the fast NEON inverse kernels: the chroma terms of 8 pairs
// and the 16 pixels of a row they make (fast_inverse.cpp's 4:2:0 rows,
// fast_packed422.cpp's packed 4:2:2 rows).
//
// A channel is sat(Y + d) = (Y +sat max(d, 0)) -sat max(-d, 0), two byte
// operations per 16 pixels: the chroma of 8 pairs becomes six byte vectors
// (positive and negative parts of dR, dG, dB), each pair's value doubled
// into the lanes of its two pixels by a zip.
#pragma once

#include <type_traits>

#include "kernels/arithmetic.h"
#include "kernels/neon/fast_inverse_ops.h"
#include "kernels/neon/fast_ops.h"

namespace wqcsc::neon::fast {
namespace {

struct Consts {
    int16x4_t rb;  // Cr to R, its negation, Cb to B, its negation
    int16x4_t g;   // Cb to G, Cr to G
    uint8x8_t centre;
    uint8x16_t alpha;
};

WQ_NEON_INLINE Consts load_consts() {
    const int16x8_t m = vld1q_s16(opaque(kMultipliers));
    return {vget_low_s16(m), vget_high_s16(m), vdup_n_u8(0x80), vdupq_n_u8(0xFF)};
}

// Positive and negative parts of each chroma term, per pixel of a block.
struct Terms {
    uint8x16_t rp, rn, gp, gn, bp, bn;
};

// 2 (x - 128) as words: the top bit flipped gives x - 128 as a signed byte.
WQ_NEON_INLINE int16x8_t centred2(uint8x8_t x, uint8x8_t centre) {
    return vshll_n_s8(vreinterpret_s8_u8(veor_u8(x, centre)), 1);
}

// The chroma of the 8 pairs of one block.
WQ_NEON_INLINE Terms terms_of(uint8x8_t cb8, uint8x8_t cr8, const Consts &k) {
    const int16x8_t cb = centred2(cb8, k.centre), cr = centred2(cr8, k.centre);
    const int16x8_t rp = vqrdmulhq_lane_s16(cr, k.rb, 0), rn = vqrdmulhq_lane_s16(cr, k.rb, 1);
    const int16x8_t bp = vqrdmulhq_lane_s16(cb, k.rb, 2), bn = vqrdmulhq_lane_s16(cb, k.rb, 3);
    // G's two products are summed before the shift.
    const int16x8_t dg = round_narrow16(mlal_lo<1>(mull_lo<0>(cb, k.g), cr, k.g),
                                        mlal_hi<1>(mull_hi<0>(cb, k.g), cr, k.g));
    const uint8x16x2_t r = vzipq_u8(positive_parts(rp, rn), positive_parts(rp, rn));
    const uint8x16_t gpn = positive_parts(dg, vnegq_s16(dg));
    const uint8x16x2_t g = vzipq_u8(gpn, gpn);
    const uint8x16x2_t b = vzipq_u8(positive_parts(bp, bn), positive_parts(bp, bn));
    return {r.val[0], r.val[1], g.val[0], g.val[1], b.val[0], b.val[1]};
}

// The same from memory (NV12/NV21: 16 bytes at c1; I420: 8 bytes at c1 and
// at c2).
template <Layout L>
WQ_NEON_INLINE Terms terms(const uint8_t *c1, const uint8_t *c2, const Consts &k) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        const uint8x8x2_t v = vld2_u8(c1);
        return terms_of(v.val[l.cb_offset], v.val[l.cr_offset], k);
    } else {
        return terms_of(vld1_u8(c1), vld1_u8(c2), k);
    }
}

template <Order O>
using PixelVectors = std::conditional_t<order_info(O).bpp == 4, uint8x16x4_t, uint8x16x3_t>;

WQ_NEON_INLINE uint8x16_t apply(uint8x16_t luma, uint8x16_t plus, uint8x16_t minus) {
    return vqsubq_u8(vqaddq_u8(luma, plus), minus);
}

// 16 pixels of one row from their Y bytes; the byte order only decides which
// vector feeds which lane of the interleaving store.
template <Order O>
WQ_NEON_INLINE void store_pixels(uint8x16_t y, uint8_t *out, const Terms &t, const Consts &k) {
    constexpr OrderInfo o = order_info(O);
    PixelVectors<O> v;
    v.val[o.r] = apply(y, t.rp, t.rn);
    v.val[o.g] = apply(y, t.gp, t.gn);
    v.val[o.b] = apply(y, t.bp, t.bn);
    if constexpr (o.a >= 0) {
        v.val[o.a] = k.alpha;
        vst4q_u8(out, v);
    } else {
        vst3q_u8(out, v);
    }
}

template <Order O>
WQ_NEON_INLINE void store_row(const uint8_t *luma, uint8_t *out, const Terms &t, const Consts &k) {
    store_pixels<O>(vld1q_u8(luma), out, t, k);
}

}  // namespace
}  // namespace wqcsc::neon::fast
