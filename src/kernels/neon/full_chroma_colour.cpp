// SPDX-License-Identifier: BSD-3-Clause
// NEON 4:4:4 colour kernels: any matrix and range, both directions, with
// the arithmetic of colour_ops.h, 16 pixels per block; one template per
// direction over the byte order and the chroma layout (planar Cb and Cr, or
// Cb Cr pairs). Both families take them.
//
// Forward: luma as the 4:2:0 colour kernels make it; chroma of every pixel
// from its differences R - G and B - G (see DiffWeights). Inverse: the channel sums of the 4:2:0
// colour kernels, with a chroma term per pixel instead of per pair.
//
// Rows of a block or more (16 pixels; 8 for the ARMv7 inverse) end with one
// block at the row's last pixels (it overlaps the one before and writes the
// same bytes again); shorter rows go to the portable kernel. Nothing
// outside the rows is read or written.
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

// Chroma from differences: with v = R - G and u = B - G, and the weights of
// every combination summing to 0,
//   Cb = cb0 v + cb2 u + bias,  Cr = cr0 v + cr2 u + bias:
// two 16 x 16 -> 32-bit products per sample. The products are signed (v and
// u in -255..255), so the weight of 32768 (full range's added one) is
// subtracted as -32768.
struct DiffWeights {
    int16_t k[4];  // cb0, -cb2, cr2, -cr0
    bool holds;    // every multiplier fits 16 signed bits
};

constexpr bool fits_s16(int32_t v) { return v >= -32768 && v <= 32767; }

constexpr DiffWeights diff_weights(const ForwardColour &c) {
    const int32_t k[4] = {c.cb[0], -c.cb[2], c.cr[2], -c.cr[0]};
    DiffWeights d{{}, c.cb[0] + c.cb[1] + c.cb[2] == 0 && c.cr[0] + c.cr[1] + c.cr[2] == 0};
    for (int i = 0; i < 4; ++i) {
        d.holds = d.holds && fits_s16(k[i]);
        d.k[i] = static_cast<int16_t>(fits_s16(k[i]) ? k[i] : 0);
    }
    return d;
}

constexpr bool every_diff_weight_holds() {
    for (const auto &m : kForwardColours)
        for (const ForwardColour &c : m)
            if (!diff_weights(c).holds || !luma_split(c).holds) return false;
    return true;
}
static_assert(every_diff_weight_holds(), "4:4:4 colour chroma: weights beyond 16 signed bits");

struct ChromaConsts {
    int16x4_t k0;  // cb0 -cb2 cr2 -cr0
    uint32x4_t bias;
};

// Words of the low and the high 8 bytes of a channel.
struct Words {
    int16x8_t lo, hi;
};

WQ_NEON_INLINE Words difference(uint8x16_t a, uint8x16_t b) {
#if defined(__aarch64__)
    const uint16x8_t hi = vsubl_high_u8(a, b);
#else
    const uint16x8_t hi = vsubl_u8(vget_high_u8(a), vget_high_u8(b));
#endif
    return {vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(a), vget_low_u8(b))), vreinterpretq_s16_u16(hi)};
}

// (w0 v + w1 u + bias) >> 16 of 4 lanes, by lanes I and I + 1 of k0 (w1
// negated).
template <int I>
WQ_NEON_INLINE uint16x4_t sample4(int16x4_t v, int16x4_t u, const ChromaConsts &k) {
    int32x4_t a = vmlsl_lane_s16(vmull_lane_s16(v, k.k0, I), u, k.k0, I + 1);
#if defined(__clang__)
    // The bias added by the narrowing add, not by a copy of it per sum,
    // which clang would make (the statement emits nothing).
    asm("" : "+w"(a));
#endif
    return vaddhn_u32(vreinterpretq_u32_s32(a), k.bias);
}

// Cb and Cr of 8 pixels, as words (0..255).
WQ_NEON_INLINE void chroma8(int16x8_t v, int16x8_t u, const ChromaConsts &k, uint16x8_t &cb, uint16x8_t &cr) {
    const int16x4_t vl = vget_low_s16(v), ul = vget_low_s16(u);
    const int16x4_t vh = vget_high_s16(v), uh = vget_high_s16(u);
    cb = vcombine_u16(sample4<0>(vl, ul, k), sample4<0>(vh, uh, k));
    // Cr: cr2 u - (-cr0) v, the same form with the operands swapped.
    cr = vcombine_u16(sample4<2>(ul, vl, k), sample4<2>(uh, vh, k));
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
WQ_NEON_INLINE void chroma_block(const Rgb &p, uint8_t *c1, uint8_t *c2, const ChromaConsts &k) {
    const Words v = difference(p.r, p.g), u = difference(p.b, p.g);
    uint16x8_t cb0, cr0, cb1, cr1;
    chroma8(v.lo, u.lo, k, cb0, cr0);
    chroma8(v.hi, u.hi, k, cb1, cr1);
    if constexpr (layout_info(L).interleaved) {
        constexpr bool kCbFirst = layout_info(L).cb_offset == 0;
        vst1q_u8(c1, vreinterpretq_u8_u16(kCbFirst ? vsliq_n_u16(cb0, cr0, 8) : vsliq_n_u16(cr0, cb0, 8)));
        vst1q_u8(c1 + kBlock, vreinterpretq_u8_u16(kCbFirst ? vsliq_n_u16(cb1, cr1, 8) : vsliq_n_u16(cr1, cb1, 8)));
    } else {
        vst1q_u8(c1, narrow16(cb0, cb1));
        vst1q_u8(c2, narrow16(cr0, cr1));
    }
}

// Every block of a row of w >= 16 pixels, at pixel x: whole ones, then one
// at the last 16 pixels when w is not a multiple of 16. keep_consts helps
// on AArch64 only (ARMv7 clang copies the constants for it: 5.84 against
// 5.96 instructions a pixel, BGRA to I444 BT.709 limited at 640x480).
constexpr bool kKeepConsts = !kTwoPasses;
template <class Block>
WQ_NEON_INLINE void each_block(size_t w, ForwardConsts &k, Block &&block) {
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        if (kKeepConsts) keep_consts(k);
        block(x, k);
    }
    if (x != w) block(w - kBlock, k);
}

template <Order O, Layout L>
WQ_NEON_INLINE void forward_blocks(size_t w, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                                   ForwardConsts k, ChromaConsts ck) {
    constexpr size_t kBpp = order_info(O).bpp;
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const auto chroma = [&](const Rgb &p, size_t x) {
        keep_lanes(ck.k0);
        chroma_block<L>(p, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, ck);
    };
    if constexpr (kTwoPasses) {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) {
            vst1q_u8(y + x, (luma16<true, kKeepConsts>(load_rgb<O>(src + kBpp * x), c)));
        });
        each_block(w, k, [&](size_t x, const ForwardConsts &) { chroma(load_rgb<O>(src + kBpp * x), x); });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) {
            const Rgb p = load_rgb<O>(src + kBpp * x);
            vst1q_u8(y + x, (luma16<true, kKeepConsts>(p, c)));
            chroma(p, x);
        });
    }
}

template <Order O, Layout L>
void forward444(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    const LumaSplit split = luma_split(c);
    const DiffWeights d = diff_weights(c);
    // (Weights beyond the byte split or 16-bit multipliers, which no
    // combination has, are left to the portable kernel.)
    if (w < kBlock || !split.holds || !d.holds) {
        portable_kernels().colour_forward444_for(L, O)(width, src, y, c1, c2, c);
        return;
    }
    const ForwardConsts k = forward_consts(c, split);
    const ChromaConsts ck{vld1_s16(d.k), vdupq_n_u32(static_cast<uint32_t>(c.c_bias))};
    forward_blocks<O, L>(w, src, y, c1, c2, k, ck);
}

// ---- Inverse ----------------------------------------------------------------

// The pixels of one inverse block: 16 on AArch64; 8 on ARMv7, whose loop
// (below) has the q registers for 8 (a channel's sums at a time).
#if defined(__aarch64__)
constexpr size_t kInverseBlock = 16;
#else
constexpr size_t kInverseBlock = 8;
#endif

#if defined(__aarch64__)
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

// The multipliers and the channels' biases of InverseConsts in registers.
struct Held {
    uint16x4_t k, g;
    uint32x4_t br, bg, bb;
};

WQ_NEON_INLINE Held held_consts(const InverseConsts &c) {
    return {c.k, c.g, vld1q_u32(c.bias), vld1q_u32(c.bias + 4), vld1q_u32(c.bias + 8)};
}

// R, G and B of 8 pixels: luma bytes y, chroma bytes cb and cr.
WQ_NEON_INLINE Bytes3 pixels8(uint8x8_t y, uint8x8_t cb, uint8x8_t cr, const Held &k) {
    const uint16x8_t y4 = vshll_n_u8(y, 2);
    Luma4 l{vmull_lane_u16(vget_low_u16(y4), k.k, 0), vmull_lane_u16(vget_high_u16(y4), k.k, 0)};
#if defined(__clang__)
    // One product per pixel for the three channels: clang would otherwise
    // fold it into each channel's sum, three products per pixel (the
    // statement emits nothing).
    asm("" : "+w"(l.lo), "+w"(l.hi));
#endif
    const uint16x8_t cb2 = vshll_n_u8(cb, 1), cb4 = vshll_n_u8(cb, 2), cr2 = vshll_n_u8(cr, 1);
    return {added<1>(l, k.br, cr2, k.k), green(l, k.bg, cb2, cr2, k.g), added<2>(l, k.bb, cb4, k.k)};
}

template <Order O>
WQ_NEON_INLINE void store16(uint8_t *out, const Bytes3 &lo, const Bytes3 &hi) {
    constexpr OrderInfo o = order_info(O);
    if constexpr (o.bpp == 4) {
        uint8x16x4_t v;
        v.val[o.r] = vcombine_u8(lo.r, hi.r), v.val[o.g] = vcombine_u8(lo.g, hi.g);
        v.val[o.b] = vcombine_u8(lo.b, hi.b), v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        uint8x16x3_t v;
        v.val[o.r] = vcombine_u8(lo.r, hi.r), v.val[o.g] = vcombine_u8(lo.g, hi.g);
        v.val[o.b] = vcombine_u8(lo.b, hi.b);
        vst3q_u8(out, v);
    }
}

// The kInverseBlock pixels at luma, c1 (and c2) to out.
template <Layout L, Order O>
WQ_NEON_INLINE void inverse_block(const uint8_t *luma, const uint8_t *c1, const uint8_t *c2, uint8_t *out,
                                  const Held &k) {
    constexpr LayoutInfo l = layout_info(L);
    uint8x16_t cb, cr;
    if constexpr (l.interleaved) {
        const uint8x16x2_t v = vld2q_u8(c1);
        cb = v.val[l.cb_offset], cr = v.val[l.cr_offset];
    } else {
        cb = vld1q_u8(c1), cr = vld1q_u8(c2);
    }
    const uint8x16_t y = vld1q_u8(luma);
    const Bytes3 lo = pixels8(vget_low_u8(y), vget_low_u8(cb), vget_low_u8(cr), k);
    const Bytes3 hi = pixels8(vget_high_u8(y), vget_high_u8(cb), vget_high_u8(cr), k);
    store16<O>(out, lo, hi);
}
#endif

#if defined(__arm__)
// ARMv7: the blocks of 8 pixels as one loop written out in registers (the
// intrinsics spill), each channel's sums in the same two q registers:
//   q0      the multipliers (Armv7Consts; by-lane ones must sit in d0-d7)
//   d2-d4   Y, Cb, Cr bytes
//   q3-q6   4 Y, 2 Cb, 4 Cb, 2 Cr
//   q7, q8  4 L
//   q9, q10 a channel's sums, from its bias loaded for each block
//   q11     their high halves
//   d24-d27 the store's channel registers (the alpha one set once)
#define WQ_V7_OUT(D) \
    "vaddhn.i32 d22, q7, q9\n\t" \
    "vaddhn.i32 d23, q8, q10\n\t" \
    "vqmovun.s16 " D ", q11\n\t"
#define WQ_V7_LOOP(ALPHA, LOAD, CB, CR, RD, GD, BD, STORE) \
    asm volatile("vld1.16 {d0, d1}, [%[b]:128]!\n\t" ALPHA \
                 "1:\n\t" LOAD \
                 "vshll.u8 q3, d2, #2\n\t" \
                 "vshll.u8 q4, " CB ", #1\n\t" \
                 "vshll.u8 q5, " CB ", #2\n\t" \
                 "vshll.u8 q6, " CR ", #1\n\t" \
                 "vmull.u16 q7, d6, d0[0]\n\t" \
                 "vmull.u16 q8, d7, d0[0]\n\t" \
                 "vld1.32 {d18-d21}, [%[b]:128]!\n\t" \
                 "vmlal.u16 q9, d12, d0[1]\n\t" \
                 "vmlal.u16 q10, d13, d0[1]\n\t" WQ_V7_OUT(RD) \
                 "vld1.32 {d18-d21}, [%[b]:128]!\n\t" \
                 "vmlsl.u16 q9, d8, d1[0]\n\t" \
                 "vmlsl.u16 q10, d9, d1[0]\n\t" \
                 "vmlsl.u16 q9, d12, d1[1]\n\t" \
                 "vmlsl.u16 q10, d13, d1[1]\n\t" WQ_V7_OUT(GD) \
                 "vld1.32 {d18-d21}, [%[b]:128]\n\t" \
                 "vmlal.u16 q9, d10, d0[2]\n\t" \
                 "vmlal.u16 q10, d11, d0[2]\n\t" WQ_V7_OUT(BD) \
                 "sub %[b], %[b], #64\n\t" STORE "[%[o]]!\n\t" \
                 "subs %[n], %[n], #1\n\t" \
                 "bne 1b\n\t" \
                 : [y] "+r"(y), [c1] "+r"(c1), [c2] "+r"(c2), [o] "+r"(o), [n] "+r"(n), [b] "+r"(b) \
                 : \
                 : WQ_V7_CLOBBERS)
#define WQ_V7_LOOP_(...) WQ_V7_LOOP(__VA_ARGS__)
#define WQ_V7_LAYOUTS(ALPHA, ...)                                                                                \
    if constexpr (L == Layout::yuv420)                                                                           \
        WQ_V7_LOOP_(ALPHA, "vld1.8 {d2}, [%[y]]!\n\tvld1.8 {d3}, [%[c1]]!\n\tvld1.8 {d4}, [%[c2]]!\n\t", "d3", "d4", \
                    __VA_ARGS__);                                                                                \
    else                                                                                                         \
        WQ_V7_LOOP_(ALPHA, "vld1.8 {d2}, [%[y]]!\n\tvld2.8 {d3, d4}, [%[c1]]!\n\t", "d3", "d4", __VA_ARGS__);

#define WQ_V7_ST4 "vst4.8 {d24, d25, d26, d27}, "
#define WQ_V7_ST3 "vst3.8 {d24, d25, d26}, "

// n >= 1 blocks of 8 pixels.
template <Layout L, Order O>
void armv7_loop(const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *o, size_t n, const Armv7Consts &k) {
    static_assert(L == Layout::yuv420 || L == Layout::nv12, "4:4:4 chroma: planes, or Cb Cr pairs");
    static_assert(layout_info(Layout::nv12).cb_offset == 0);
    static_assert(order_info(Order::rgba8888).r == 0 && order_info(Order::bgra8888).r == 2 &&
                  order_info(Order::abgr8888).r == 3 && order_info(Order::argb8888).r == 1 &&
                  order_info(Order::rgb888).r == 0 && order_info(Order::bgr888).r == 2);
    if constexpr (layout_info(L).interleaved) c2 = c1;
    const uint16_t *b = k.k;
    if constexpr (O == Order::rgba8888) {
        WQ_V7_LAYOUTS("vmov.i8 d27, #255\n\t", "d24", "d25", "d26", WQ_V7_ST4)
    } else if constexpr (O == Order::bgra8888) {
        WQ_V7_LAYOUTS("vmov.i8 d27, #255\n\t", "d26", "d25", "d24", WQ_V7_ST4)
    } else if constexpr (O == Order::abgr8888) {
        WQ_V7_LAYOUTS("vmov.i8 d24, #255\n\t", "d27", "d26", "d25", WQ_V7_ST4)
    } else if constexpr (O == Order::argb8888) {
        WQ_V7_LAYOUTS("vmov.i8 d24, #255\n\t", "d25", "d26", "d27", WQ_V7_ST4)
    } else if constexpr (O == Order::rgb888) {
        WQ_V7_LAYOUTS("", "d24", "d25", "d26", WQ_V7_ST3)
    } else {
        WQ_V7_LAYOUTS("", "d26", "d25", "d24", WQ_V7_ST3)
    }
}
#undef WQ_V7_OUT
#undef WQ_V7_LOOP
#undef WQ_V7_LOOP_
#undef WQ_V7_LAYOUTS
#undef WQ_V7_ST4
#undef WQ_V7_ST3
#endif

template <Layout L, Order O>
void inverse444(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst,
                const InverseColour &c) {
    constexpr size_t kBpp = order_info(O).bpp;
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    if (w < kInverseBlock) {
        portable_kernels().colour_inverse444_for(L, O)(width, y, c1, c2, dst, c);
        return;
    }
#if defined(__arm__)
    const Armv7Consts a = armv7_consts(c);
    armv7_loop<L, O>(y, c1, c2, dst, w / kInverseBlock, a);
    if (w % kInverseBlock != 0) {
        const size_t x = w - kInverseBlock;
        armv7_loop<L, O>(y + x, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, dst + kBpp * x, 1, a);
    }
#else
    // One d register per set of multipliers, used by lane (see keep_lanes).
    Held held = held_consts(inverse_consts(c));
    const auto block = [&](size_t x) {
        inverse_block<L, O>(y + x, c1 + chroma_bytes<L>(x), kPlanar ? c2 + x : nullptr, dst + kBpp * x, held);
    };
    size_t x = 0;
    for (; x + kInverseBlock <= w; x += kInverseBlock) {
        keep_lanes(held.k), keep_lanes(held.g);
        block(x);
    }
    if (x != w) block(w - kInverseBlock);
#endif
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
