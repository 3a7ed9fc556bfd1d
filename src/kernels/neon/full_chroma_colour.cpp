// NEON 4:4:4 colour kernels: any matrix and range, both directions, with
// the arithmetic of colour_ops.h, 16 pixels per block; one template per
// direction over the byte order and the chroma layout (planar Cb and Cr, or
// Cb Cr pairs). Both families take them.
//
// Forward: luma as the 4:2:0 colour kernels make it; chroma of every pixel
// from the channels widened to words, the 32-bit products of chroma8 for
// the low and the high 8 pixels. Inverse: the channel sums of the 4:2:0
// colour kernels, with a chroma term per pixel instead of per pair.
//
// Rows of 16 pixels or more end with one block at the row's last 16 pixels
// (it overlaps the one before and writes the same bytes again); shorter rows
// go to the portable kernel. Nothing outside the rows is read or written.
#include <type_traits>

#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/colour_ops.h"
#include "kernels/neon/full_chroma_kernels.h"
#include "kernels/neon/neon_common.h"

namespace wqcsc::neon {
namespace {

using namespace colour_ops;

template <Layout L>
constexpr size_t chroma_bytes(size_t pixels) {
    return layout_info(L).interleaved ? 2 * pixels : pixels;
}

// ---- Forward ----------------------------------------------------------------

// The words of the low and the high 8 bytes of a channel.
struct Words {
    uint16x8_t lo, hi;
};

WQ_NEON_INLINE Words widen(uint8x16_t v) {
#if defined(__aarch64__)
    return {vmovl_u8(vget_low_u8(v)), vmovl_high_u8(v)};
#else
    return {vmovl_u8(vget_low_u8(v)), vmovl_u8(vget_high_u8(v))};
#endif
}

// The bytes of two vectors of words below 256, in order.
WQ_NEON_INLINE uint8x16_t narrow16(uint16x8_t lo, uint16x8_t hi) {
#if defined(__aarch64__)
    return vmovn_high_u16(vmovn_u16(lo), hi);
#else
    return vcombine_u8(vmovn_u16(lo), vmovn_u16(hi));
#endif
}

// Cb and Cr of the 16 pixels p to c1 (and c2): planar bytes, or pairs made
// of one 16-bit lane each (the first sample in the low byte).
template <Layout L>
WQ_NEON_INLINE void chroma_block(const Rgb &p, uint8_t *c1, uint8_t *c2, const ForwardConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    const Words r = widen(p.r), g = widen(p.g), b = widen(p.b);
    const ChromaWords lo = chroma8(r.lo, g.lo, b.lo, k, k.c_bias);
    const ChromaWords hi = chroma8(r.hi, g.hi, b.hi, k, k.c_bias);
    if constexpr (l.interleaved) {
        const auto pairs = [](const ChromaWords &w) {
            constexpr bool kCbFirst = layout_info(L).cb_offset == 0;
            const uint16x8_t first = kCbFirst ? w.cb : w.cr, second = kCbFirst ? w.cr : w.cb;
            return vreinterpretq_u8_u16(vsliq_n_u16(first, second, 8));
        };
        vst1q_u8(c1, pairs(lo));
        vst1q_u8(c1 + kBlock, pairs(hi));
    } else {
        vst1q_u8(c1, narrow16(lo.cb, hi.cb));
        vst1q_u8(c2, narrow16(lo.cr, hi.cr));
    }
}

// Every block of a row of w >= 16 pixels, at pixel x: whole ones, then one
// at the last 16 pixels when w is not a multiple of 16.
template <class Block>
WQ_NEON_INLINE void each_block(size_t w, ForwardConsts &k, Block &&block) {
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        keep_consts(k);
        block(x, k);
    }
    if (x != w) block(w - kBlock, k);
}

template <Order O, Layout L, bool kSplit>
WQ_NEON_INLINE void forward_blocks(size_t w, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                                   ForwardConsts k) {
    constexpr size_t kBpp = order_info(O).bpp;
    constexpr bool kPlanar = !layout_info(L).interleaved;
    if constexpr (kTwoPasses) {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) {
            vst1q_u8(y + x, luma16<kSplit>(load_rgb<O>(src + kBpp * x), c));
        });
        each_block(w, k, [&](size_t x, const ForwardConsts &c) {
            chroma_block<L>(load_rgb<O>(src + kBpp * x), c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, c);
        });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) {
            const Rgb p = load_rgb<O>(src + kBpp * x);
            vst1q_u8(y + x, luma16<kSplit>(p, c));
            chroma_block<L>(p, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, c);
        });
    }
}

template <Order O, Layout L>
void forward444(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    if (w < kBlock) {
        portable_kernels().colour_forward444_for(L, O)(width, src, y, c1, c2, c);
        return;
    }
    const LumaSplit split = luma_split(c);
    const ForwardConsts k = forward_consts(c, split);
    if (split.holds)
        forward_blocks<O, L, true>(w, src, y, c1, c2, k);
    else
        forward_blocks<O, L, false>(w, src, y, c1, c2, k);
}

// ---- Inverse ----------------------------------------------------------------

// One channel of 8 pixels from their 4 L and their chroma words a (and b),
// each 4 lanes added to the channel's bias by multiplier lanes.
template <int kLane>
WQ_NEON_INLINE uint8x8_t added(const Luma4 &l, uint32x4_t bias, uint16x8_t a, uint16x4_t k) {
    const uint32x4_t t[2] = {vmlal_lane_u16(bias, vget_low_u16(a), k, kLane),
                             vmlal_lane_u16(bias, vget_high_u16(a), k, kLane)};
    return channel8(l, t);
}

WQ_NEON_INLINE uint8x8_t green(const Luma4 &l, uint32x4_t bias, uint16x8_t cb2, uint16x8_t cr2, uint16x4_t g) {
    const uint32x4_t t[2] = {
        vmlsl_lane_u16(vmlsl_lane_u16(bias, vget_low_u16(cb2), g, 0), vget_low_u16(cr2), g, 1),
        vmlsl_lane_u16(vmlsl_lane_u16(bias, vget_high_u16(cb2), g, 0), vget_high_u16(cr2), g, 1)};
    return channel8(l, t);
}

struct Bytes3 {
    uint8x8_t r, g, b;
};

// R, G and B of 8 pixels: luma bytes y, chroma bytes cb and cr.
WQ_NEON_INLINE Bytes3 pixels8(uint8x8_t y, uint8x8_t cb, uint8x8_t cr, const InverseConsts &k) {
    const uint32_t *bias = reload(k.bias);
    const Luma4 l = luma4(y, k);
    const uint16x8_t cb2 = vshll_n_u8(cb, 1), cb4 = vshll_n_u8(cb, 2), cr2 = vshll_n_u8(cr, 1);
    return {added<1>(l, vld1q_u32(bias), cr2, k.k), green(l, vld1q_u32(bias + 4), cb2, cr2, k.g),
            added<2>(l, vld1q_u32(bias + 8), cb4, k.k)};
}

template <Order O>
using PixelVectors = std::conditional_t<order_info(O).bpp == 4, uint8x16x4_t, uint8x16x3_t>;

template <Layout L, Order O>
WQ_NEON_INLINE void inverse_block(const uint8_t *luma, const uint8_t *c1, const uint8_t *c2, uint8_t *out,
                                  const InverseConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    constexpr OrderInfo o = order_info(O);
    uint8x16_t cb, cr;
    if constexpr (l.interleaved) {
        const uint8x16x2_t v = vld2q_u8(c1);
        cb = v.val[l.cb_offset];
        cr = v.val[l.cr_offset];
    } else {
        cb = vld1q_u8(c1);
        cr = vld1q_u8(c2);
    }
    const uint8x16_t y = vld1q_u8(luma);
    const Bytes3 lo = pixels8(vget_low_u8(y), vget_low_u8(cb), vget_low_u8(cr), k);
    const Bytes3 hi = pixels8(vget_high_u8(y), vget_high_u8(cb), vget_high_u8(cr), k);
    PixelVectors<O> v;
    v.val[o.r] = vcombine_u8(lo.r, hi.r);
    v.val[o.g] = vcombine_u8(lo.g, hi.g);
    v.val[o.b] = vcombine_u8(lo.b, hi.b);
    if constexpr (o.a >= 0) {
        v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        vst3q_u8(out, v);
    }
}

template <Layout L, Order O>
void inverse444(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst,
                const InverseColour &c) {
    constexpr size_t kBpp = order_info(O).bpp;
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    if (w < kBlock) {
        portable_kernels().colour_inverse444_for(L, O)(width, y, c1, c2, dst, c);
        return;
    }
    const InverseConsts k = inverse_consts(c);
    // One d register per set of multipliers, used by lane (see keep_lanes).
    InverseConsts held = k;
    const auto block = [&](size_t x) {
        inverse_block<L, O>(y + x, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, dst + kBpp * x, held);
    };
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        keep_lanes(held.k), keep_lanes(held.g);
        block(x);
    }
    if (x != w) block(w - kBlock);
}

struct ColourFamily {
    template <Order O, Layout L>
    static constexpr Colour444Fn forward444 = &neon::forward444<O, L>;
    template <Layout L, Order O>
    static constexpr ColourInverse444Fn inverse444 = &neon::inverse444<L, O>;
};

}  // namespace

void fill_colour_full_chroma_kernels(KernelSet &k) { fill_444_table<ColourFamily>(k.colour); }

}  // namespace wqcsc::neon
