// SPDX-License-Identifier: BSD-3-Clause
// NEON 4:4:4 row kernels with the default arithmetic, both directions, 16
// pixels per block: one template per direction over the byte order (which
// de-interleaved register is R, G, B) and the chroma layout (planar Cb and
// Cr, or Cb Cr pairs). Both families take them. Same bytes as
// kernels/arithmetic.h, with the fast family's arithmetic:
//
// Forward (fast_forward_ops.h): luma from the byte products; Cb and Cr of
// every pixel from its B - G and R - G words, a doubling high multiply and a
// halving subtract each, whose low bytes (flipped top bit) are the samples.
//
// Inverse (fast_inverse_ops.h): the terms dR and dB of every pixel from one
// rounding doubling high multiply each, dG from two 32-bit products; with
// no pair to share them, each channel is sat(Y + d) directly: a widening add
// of the luma bytes to d and a saturating narrow.
//
// Rows of 16 pixels or more end with one block at the row's last 16 pixels
// (it overlaps the one before and writes the same bytes again); shorter rows
// go to the portable kernel. Nothing outside the rows is read or written.
#include <type_traits>

#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/fast_forward_ops.h"
#include "kernels/neon/fast_inverse_ops.h"
#include "kernels/neon/fast_ops.h"
#include "kernels/neon/full_chroma_kernels.h"

namespace wqcsc::neon::fast {
namespace {

// ---- Forward ----------------------------------------------------------------

// 16 Cb and 16 Cr bytes from the words of the low (w0) and high (w1) 8
// pixels: planar into c1 and c2, or 32 bytes of pairs into c1.
template <Layout L>
WQ_NEON_INLINE void store_chroma16(const ChromaWords &w0, const ChromaWords &w1, uint8_t *c1, uint8_t *c2,
                                   const ForwardConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        // One 16-bit lane per pair, its first sample in the low byte.
        const auto pairs = [&](const ChromaWords &w) {
            const uint16x8_t first = vreinterpretq_u16_s16(l.cb_offset == 0 ? w.cb : w.cr);
            const uint16x8_t second = vreinterpretq_u16_s16(l.cb_offset == 0 ? w.cr : w.cb);
            return veorq_u8(vreinterpretq_u8_u16(vsliq_n_u16(first, second, 8)), k.centre);
        };
        vst1q_u8(c1, pairs(w0));
        vst1q_u8(c1 + kBlock, pairs(w1));
    } else {
        vst1q_u8(c1, veorq_u8(low_bytes(w0.cb, w1.cb), k.centre));
        vst1q_u8(c2, veorq_u8(low_bytes(w0.cr, w1.cr), k.centre));
    }
}

// The block of pixels at s: 16 Y bytes at y, the chroma of each pixel at c1
// (and c2); the addresses move past the block.
template <Order O, Layout L>
WQ_NEON_INLINE void forward_block(const uint8_t *&s, uint8_t *&y, uint8_t *&c1, uint8_t *&c2,
                                  const ForwardConsts &k) {
    const Rgb px = load_rgb<O, false>(s);
    luma_block<false>(px, y, k);
    const ChromaWords w0 = chroma_words(sub_lo(px.r, px.g), sub_lo(px.b, px.g), k);
    const ChromaWords w1 = chroma_words(sub_hi(px.r, px.g), sub_hi(px.b, px.g), k);
    store_chroma16<L>(w0, w1, c1, c2, k);
    if constexpr (layout_info(L).interleaved) {
        c1 += 2 * kBlock;
    } else {
        c1 += kBlock, c2 += kBlock;
    }
#if defined(__clang__)
    // Keeps clang from computing the addresses as offsets from the rows'
    // starts, an add per load or store (the statement emits nothing).
    asm("" : "+r"(s), "+r"(y), "+r"(c1), "+r"(c2));
#endif
}

template <Layout L>
constexpr size_t chroma_bytes(size_t pixels) {
    return layout_info(L).interleaved ? 2 * pixels : pixels;
}

// Whole blocks, four per iteration where the compiler keeps the addresses
// post-incremented (clang; GCC on ARMv7 would compute them anew), then the
// last 16 pixels when the width is not a multiple of 16.
template <Order O, Layout L>
void forward444(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2) {
    constexpr size_t kBpp = order_info(O).bpp;
    const size_t w = static_cast<size_t>(width);
    if (w < kBlock) {
        portable_kernels().forward444_for(L, O)(width, src, y, c1, c2);
        return;
    }
    // y: a valid address never written, for the planar Cr row of NV24.
    uint8_t *const cr = layout_info(L).interleaved ? y : c2;
    ForwardConsts k = load_forward_consts();
    const auto keep = [&k] {
#if defined(__aarch64__)
        keep_lanes(k.a_r), keep_lanes(k.a_g), keep_lanes(k.a_b);
        keep_lanes(k.b_r), keep_lanes(k.b_g), keep_lanes(k.b_b);
#endif
        keep_lanes(k.q);
    };
    const uint8_t *ps = src;
    uint8_t *py = y, *p1 = c1, *p2 = cr;
    size_t n = w / kBlock;
#if defined(__clang__)
    for (size_t m = n / 4; m != 0; --m) {
        keep();
        forward_block<O, L>(ps, py, p1, p2, k);
        forward_block<O, L>(ps, py, p1, p2, k);
        forward_block<O, L>(ps, py, p1, p2, k);
        forward_block<O, L>(ps, py, p1, p2, k);
    }
    n %= 4;
#endif
    for (; n != 0; --n) {
        keep();
        forward_block<O, L>(ps, py, p1, p2, k);
    }
    if (w % kBlock == 0) return;
    const size_t last = w - kBlock;
    ps = src + kBpp * last, py = y + last, p1 = c1 + chroma_bytes<L>(last), p2 = cr + last;
    forward_block<O, L>(ps, py, p1, p2, k);
}

// ---- Inverse ----------------------------------------------------------------

struct InverseConsts {
    int16x4_t rb;  // Cr to R, its negation, Cb to B, its negation (lanes 0 and 2 used)
    int16x4_t g;   // Cb to G, Cr to G
    uint8x16_t centre, alpha;
};

WQ_NEON_INLINE InverseConsts load_inverse_consts() {
    const int16x8_t m = vld1q_s16(opaque(kMultipliers));
    return {vget_low_s16(m), vget_high_s16(m), vdupq_n_u8(0x80), vdupq_n_u8(0xFF)};
}

// 2 (x - 128) of the low and of the high 8 bytes, as words.
struct Centred {
    int16x8_t lo, hi;
};

WQ_NEON_INLINE Centred centred2(uint8x16_t x, uint8x16_t centre) {
    const int8x16_t s = vreinterpretq_s8_u8(veorq_u8(x, centre));
#if defined(__aarch64__)
    return {vshll_n_s8(vget_low_s8(s), 1), vshll_high_n_s8(s, 1)};
#else
    return {vshll_n_s8(vget_low_s8(s), 1), vshll_n_s8(vget_high_s8(s), 1)};
#endif
}

// dG of 8 pixels: both products summed in 32 bits, rounded and narrowed.
WQ_NEON_INLINE int16x8_t green_term(int16x8_t cb2, int16x8_t cr2, int16x4_t k) {
    return round_narrow16(mlal_lo<1>(mull_lo<0>(cb2, k), cr2, k), mlal_hi<1>(mull_hi<0>(cb2, k), cr2, k));
}

// sat(Y + d) of 16 pixels, from the terms of the low and the high 8.
WQ_NEON_INLINE uint8x16_t add_saturate(uint8x16_t y, int16x8_t lo, int16x8_t hi) {
    const int16x8_t s0 = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(lo), vget_low_u8(y)));
#if defined(__aarch64__)
    const int16x8_t s1 = vreinterpretq_s16_u16(vaddw_high_u8(vreinterpretq_u16_s16(hi), y));
    return vqmovun_high_s16(vqmovun_s16(s0), s1);
#else
    const int16x8_t s1 = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(hi), vget_high_u8(y)));
    return vcombine_u8(vqmovun_s16(s0), vqmovun_s16(s1));
#endif
}

template <Order O>
using PixelVectors = std::conditional_t<order_info(O).bpp == 4, uint8x16x4_t, uint8x16x3_t>;

// The block of 16 pixels at luma, c1 (and c2) to out; the byte order only
// decides which vector feeds which lane of the interleaving store.
template <Layout L, Order O>
WQ_NEON_INLINE void inverse_block(const uint8_t *luma, const uint8_t *c1, const uint8_t *c2, uint8_t *out,
                                  const InverseConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    constexpr OrderInfo o = order_info(O);
    uint8x16_t cb8, cr8;
    if constexpr (l.interleaved) {
        const uint8x16x2_t v = vld2q_u8(c1);
        cb8 = v.val[l.cb_offset];
        cr8 = v.val[l.cr_offset];
    } else {
        cb8 = vld1q_u8(c1);
        cr8 = vld1q_u8(c2);
    }
    const Centred cb = centred2(cb8, k.centre), cr = centred2(cr8, k.centre);
    const uint8x16_t y = vld1q_u8(luma);
    PixelVectors<O> v;
    v.val[o.r] = add_saturate(y, vqrdmulhq_lane_s16(cr.lo, k.rb, 0), vqrdmulhq_lane_s16(cr.hi, k.rb, 0));
    v.val[o.g] = add_saturate(y, green_term(cb.lo, cr.lo, k.g), green_term(cb.hi, cr.hi, k.g));
    v.val[o.b] = add_saturate(y, vqrdmulhq_lane_s16(cb.lo, k.rb, 2), vqrdmulhq_lane_s16(cb.hi, k.rb, 2));
    if constexpr (o.a >= 0) {
        v.val[o.a] = k.alpha;
        vst4q_u8(out, v);
    } else {
        vst3q_u8(out, v);
    }
}

template <Layout L, Order O>
void inverse444(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst) {
    constexpr size_t kBpp = order_info(O).bpp;
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    if (w < kBlock) {
        portable_kernels().inverse444_for(L, O)(width, y, c1, c2, dst);
        return;
    }
    InverseConsts k = load_inverse_consts();
    for (size_t n = w / kBlock, x = 0; n != 0; --n, x += kBlock) {
        keep_lanes(k.rb), keep_lanes(k.g);
        inverse_block<L, O>(y + x, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, dst + kBpp * x, k);
    }
    if (w % kBlock == 0) return;
    const size_t last = w - kBlock;
    inverse_block<L, O>(y + last, c1 + chroma_bytes<L>(last), kPlanar ? c2 + last : nullptr, dst + kBpp * last, k);
}

struct DefaultFamily {
    template <Order O, Layout L>
    static constexpr Forward444Fn forward444 = &fast::forward444<O, L>;
    template <Layout L, Order O>
    static constexpr Inverse444Fn inverse444 = &fast::inverse444<L, O>;
};

}  // namespace
}  // namespace wqcsc::neon::fast

namespace wqcsc::neon {

void fill_full_chroma_kernels(KernelSet &k) { fill_444_table<fast::DefaultFamily>(k); }

}  // namespace wqcsc::neon
