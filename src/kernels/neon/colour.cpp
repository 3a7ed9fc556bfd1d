// SPDX-License-Identifier: BSD-3-Clause
// NEON colour kernels: any matrix and range, and averaged chroma, from the
// coefficients of one conversion (kernels/arithmetic.h), loaded once per
// call. 16 pixels per block; one template per kernel kind over the byte
// order (which de-interleaved register is R, G, B) and the chroma layout
// (how the chroma bytes are stored). Both families use these kernels.
//
// Forward: luma from 8 x 8 -> 16-bit products (the byte split below) where
// the weights allow it, which every combination's do; otherwise the
// channels widened to 16-bit lanes and 16 x 16 -> 32-bit products by
// coefficient lanes. Chroma, whose weights sum to zero: two signed 16 x 16
// -> 32-bit products per sample, of G - R and G - B by minus the R and B
// weights (chroma8). Sums are taken modulo 2^32 and, with the bias added,
// are the exact sums of arithmetic.h, which lie in 0..2^27, so a narrowing
// add of the bias (vaddhn) gives (sum + bias) >> 16 directly. Top-left
// chroma uses the even pixels, the low bytes of the 16-bit view of a
// channel. Averaged chroma: the 2x2 channel sums (pairwise widening adds of
// both rows), the same products, and >> 18 as >> 16 (narrowing add of
// block_bias) then >> 2; a single row is counted twice (block_sum4 of
// n = 2). Left-sited chroma: the same with the pairwise sums of the block
// and of the block one pixel to the left (weights 1 2 1), >> 19.
//
// Inverse: each channel as the high half of a 32-bit sum, four times its
// sum (see inverse_consts): per chroma pair a term with the offsets folded
// in, per pixel ys (4 Y), shared by R, G and B; a narrowing add and a
// saturating narrow give the bytes. The even and the odd pixels of a row are
// taken apart (one de-interleaving load), so each pair's terms serve both
// as they are, and the bytes are zipped back. Full range (ys = 2^14) needs
// no products per pixel: the default kernels' saturating byte adds of each
// pair's positive and negative parts. On ARMv7 the limited-range loops (and
// GCC's full-range ones) are written out in registers (armv7_loop): the
// compilers spill them.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/colour_kernels.h"
#include "kernels/neon/colour_ops.h"
#include "kernels/neon/neon_common.h"
#include "kernels/portable/portable.h"

namespace wqcsc::neon {
namespace {

using namespace colour_ops;

// ---- Forward ----------------------------------------------------------------

// 8 Cb and 8 Cr bytes: 16 bytes of pairs (NV12/NV21) or 8 bytes to each plane.
template <Layout L>
WQ_NEON_INLINE void store_chroma(uint8_t *c1, uint8_t *c2, uint8x8_t cb, uint8x8_t cr) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        uint8x8x2_t v;
        v.val[l.cb_offset] = cb;
        v.val[l.cr_offset] = cr;
        vst2_u8(c1, v);
    } else {
        vst1_u8(c1, cb);
        vst1_u8(c2, cr);
    }
}

template <Layout L>
constexpr size_t chroma_offset(size_t x) {
    return layout_info(L).interleaved ? x : x / 2;
}

struct ForwardRows {
    const uint8_t *s[2];
    uint8_t *y[2];
    uint8_t *c1, *c2;
};


template <Order O>
WQ_NEON_INLINE Rgb load_at(const ForwardRows &at, int i, size_t x) {
    return load_rgb<O>(at.s[i] + size_t{order_info(O).bpp} * x);
}

// The Y bytes of the block p at pixel x of row i.
template <bool kSplit>
WQ_NEON_INLINE void luma_block(const Rgb &p, const ForwardRows &at, int i, size_t x, const ForwardConsts &k) {
    vst1q_u8(at.y[i] + x, luma16<kSplit>(p, k));
}

// The top-left chroma of the block p at pixel x (even).
template <Layout L>
WQ_NEON_INLINE void chroma_block(const Rgb &p, const ForwardRows &at, size_t x, const ForwardConsts &k,
                                 uint16x8_t low_byte) {
    // The even pixels: the low byte of each 16-bit lane.
    const ChromaWords w = chroma8(vandq_u16(vreinterpretq_u16_u8(p.r), low_byte),
                                  vandq_u16(vreinterpretq_u16_u8(p.g), low_byte),
                                  vandq_u16(vreinterpretq_u16_u8(p.b), low_byte), k, k.c_bias);
    store_chroma<L>(at.c1 + chroma_offset<L>(x), layout_info(L).interleaved ? nullptr : at.c2 + x / 2,
                    vmovn_u16(w.cb), vmovn_u16(w.cr));
}

// The weighted channel sums of a block's chroma: the pairwise sums of each
// row's block p (columns 2i, 2i + 1), and sited left those of the pixels one
// to its left too (2i - 1, 2i: weights 1 2 1). A single row is counted
// twice, as block_sum4 and left_sum8 do.
struct BlockSums {
    uint16x8_t r, g, b;
};

WQ_NEON_INLINE BlockSums pair_sums(const Rgb &p) { return {vpaddlq_u8(p.r), vpaddlq_u8(p.g), vpaddlq_u8(p.b)}; }

WQ_NEON_INLINE void add_pair_sums(BlockSums &s, const Rgb &q) {
    s.r = vpadalq_u8(s.r, q.r), s.g = vpadalq_u8(s.g, q.g), s.b = vpadalq_u8(s.b, q.b);
}

// Pixels x - 1 .. x + 14 of row i, p being x .. x + 15; at x = 0 column 0
// stands in for the missing column -1.
template <Order O>
WQ_NEON_INLINE Rgb left_of(const ForwardRows &at, int i, size_t x, const Rgb &p) {
    if (x != 0) return load_at<O>(at, i, x - 1);
    auto shift = [](uint8x16_t v) { return vextq_u8(vdupq_n_u8(vgetq_lane_u8(v, 0)), v, 15); };
    return {shift(p.r), shift(p.g), shift(p.b)};
}

// The sums of one row's block p at pixel x: its pairs and, sited left, the
// pairs one pixel to the left.
template <Order O, bool kLeft>
WQ_NEON_INLINE void add_row_sums(BlockSums &s, const Rgb &p, const ForwardRows &at, int i, size_t x) {
    add_pair_sums(s, p);
    if constexpr (kLeft) add_pair_sums(s, left_of<O>(at, i, x, p));
}

// The chroma of the block at pixel x (even) from its sums: 18 fraction bits
// averaged, 19 sited left.
template <Layout L, bool kLeft>
WQ_NEON_INLINE void average_block(const BlockSums &s, const ForwardRows &at, size_t x, const ForwardConsts &k) {
    const ChromaWords w = chroma8(s.r, s.g, s.b, k, kLeft ? k.left_bias : k.block_bias);
    constexpr int kShift = kLeft ? 3 : 2;
    store_chroma<L>(at.c1 + chroma_offset<L>(x), layout_info(L).interleaved ? nullptr : at.c2 + x / 2,
                    vshrn_n_u16(w.cb, kShift), vshrn_n_u16(w.cr, kShift));
}

// Every block of a row of w >= 16 pixels: whole ones, then one ending at the
// last even column when w is not a multiple of 16.
// kKeep: keep_consts at each block (which of the loops it helps, the counts
// decide).
template <bool kKeep = true, class Block>
WQ_NEON_INLINE void each_block(size_t w, ForwardConsts &k, Block &&block) {
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        if constexpr (kKeep) keep_consts(k);
        block(x, k);
    }
    if (x != w) block((w - kBlock) & ~size_t{1}, k);
}

// A cursor table of the rows moved to pixel p (even), for the portable kernels.
struct Moved {
    uint8_t *src[2];
    uint8_t *cells[4][1];
    uint8_t **table[4];
    Moved(const ForwardRows &at, size_t p, size_t bpp, bool interleaved) {
        src[0] = const_cast<uint8_t *>(at.s[0]) + bpp * p;
        src[1] = at.s[1] != nullptr ? const_cast<uint8_t *>(at.s[1]) + bpp * p : nullptr;
        cells[0][0] = at.y[0] + p;
        cells[1][0] = at.c1 != nullptr ? at.c1 + (interleaved ? p : p / 2) : nullptr;
        cells[2][0] = at.c2 != nullptr ? at.c2 + p / 2 : nullptr;
        cells[3][0] = at.y[1] != nullptr ? at.y[1] + p : nullptr;
        for (int i = 0; i < 4; ++i) table[i] = cells[i];
    }
};

template <Order O, Layout L, bool kChroma, bool kSplit>
WQ_NEON_INLINE void forward_blocks(size_t w, const ForwardRows &at, ForwardConsts k, uint16x8_t low_byte) {
    if constexpr (kTwoPasses || !kChroma) {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) { luma_block<kSplit>(load_at<O>(at, 0, x), at, 0, x, c); });
        if constexpr (kChroma)
            each_block(w, k, [&](size_t x, const ForwardConsts &c) {
                chroma_block<L>(load_at<O>(at, 0, x), at, x, c, low_byte);
            });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            chroma_block<L>(p, at, x, k, low_byte);
            luma_block<kSplit>(p, at, 0, x, k);
        });
    }
}

// Whole blocks, then one more block ending at the last even column when the
// width is not a multiple of 16 (it overlaps the previous one and writes the
// same bytes again), then an odd last pixel by the portable kernel. Rows
// shorter than one block go to the portable kernel.
template <Order O, Layout L, bool kChroma>
void colour_row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const ForwardRows at{{src[0], nullptr},
                         {cursors[0][0], nullptr},
                         kChroma ? cursors[1][0] : nullptr,
                         kChroma && kPlanar ? cursors[2][0] : nullptr};
    const ColourKernels &ref = portable_kernels().colour;
    const ColourRowFn portable =
        kChroma ? ref.forward[static_cast<int>(L)][static_cast<int>(O)] : ref.luma[static_cast<int>(O)];
    if (w < kBlock) {
        Moved m(at, 0, order_info(O).bpp, !kPlanar);
        portable(width, m.src, m.table, c);
        return;
    }
    const LumaSplit split = luma_split(c);
    const ForwardConsts k = forward_consts(c, split);
    const uint16x8_t low_byte = vdupq_n_u16(0xFF);
    if (split.holds)
        forward_blocks<O, L, kChroma, true>(w, at, k, low_byte);
    else
        forward_blocks<O, L, kChroma, false>(w, at, k, low_byte);
    const size_t last = (w - kBlock) & ~size_t{1};
    if (last + kBlock < w) {
        Moved m(at, w - 1, order_info(O).bpp, !kPlanar);
        portable(1, m.src, m.table, c);
    }
}

template <Order O, Layout L, int kRows, bool kLeft, bool kSplit>
WQ_NEON_INLINE void average_blocks(size_t w, const ForwardRows &at, ForwardConsts k) {
    // A single row's sums, counted twice.
    auto sums_of_one = [&](const Rgb &p, size_t x) {
        BlockSums s = pair_sums(p);
        if constexpr (!kLeft) {
            add_pair_sums(s, p);
            return s;
        }
        add_pair_sums(s, left_of<O>(at, 0, x, p));
        return BlockSums{vaddq_u16(s.r, s.r), vaddq_u16(s.g, s.g), vaddq_u16(s.b, s.b)};
    };
    if constexpr (kTwoPasses) {
        for (int i = 0; i < kRows; ++i)
            each_block(w, k, [&](size_t x, const ForwardConsts &c) {
                luma_block<kSplit>(load_at<O>(at, i, x), at, i, x, c);
            });
        each_block<false>(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            BlockSums s;
            if constexpr (kRows == 2) {
                s = pair_sums(p);
                if constexpr (kLeft) add_pair_sums(s, left_of<O>(at, 0, x, p));
                add_row_sums<O, kLeft>(s, load_at<O>(at, 1, x), at, 1, x);
            } else {
                s = sums_of_one(p, x);
            }
            average_block<L, kLeft>(s, at, x, k);
        });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            luma_block<kSplit>(p, at, 0, x, k);
            BlockSums s;
            if constexpr (kRows == 2) {
                s = pair_sums(p);
                if constexpr (kLeft) add_pair_sums(s, left_of<O>(at, 0, x, p));
                const Rgb q = load_at<O>(at, 1, x);
                luma_block<kSplit>(q, at, 1, x, k);
                add_row_sums<O, kLeft>(s, q, at, 1, x);
            } else {
                s = sums_of_one(p, x);
            }
            average_block<L, kLeft>(s, at, x, k);
        });
    }
}

template <Layout L, Order O, bool kLeft>
inline AverageFn portable_average() {
    const ColourKernels &p = portable_kernels().colour;
    return (kLeft ? p.left : p.average)[static_cast<int>(L)][static_cast<int>(O)];
}

template <Order O, Layout L, int kRows, bool kLeft>
WQ_NEON_INLINE void average_of(size_t w, const ForwardRows &at, row_list src, cursor_table cursors,
                               const ForwardColour &c) {
    const LumaSplit split = luma_split(c);
    const ForwardConsts k = forward_consts(c, split);
    if (split.holds)
        average_blocks<O, L, kRows, kLeft, true>(w, at, k);
    else
        average_blocks<O, L, kRows, kLeft, false>(w, at, k);
    const size_t last = (w - kBlock) & ~size_t{1};
    if (last + kBlock < w) {
        if constexpr (kLeft) {
            portable::left_last_pixel(O, L, static_cast<int32_t>(w), kRows, src, cursors, c);
        } else {
            Moved m(at, w - 1, order_info(O).bpp, layout_info(L).interleaved);
            portable_average<L, O, false>()(1, kRows, m.src, m.table, c);
        }
    }
}

// Both rows' Y and each block's chroma: averaged, or sited left (kLeft).
template <Order O, Layout L, bool kLeft>
void average_rows(int32_t width, int32_t rows, row_list src, cursor_table cursors, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    const ForwardRows at{{src[0], rows == 2 ? src[1] : nullptr},
                         {cursors[0][0], rows == 2 ? cursors[3][0] : nullptr},
                         cursors[1][0],
                         layout_info(L).interleaved ? nullptr : cursors[2][0]};
    if (w < kBlock) {
        portable_average<L, O, kLeft>()(width, rows, src, cursors, c);
        return;
    }
    if (rows == 2)
        average_of<O, L, 2, kLeft>(w, at, src, cursors, c);
    else
        average_of<O, L, 1, kLeft>(w, at, src, cursors, c);
}

// ---- Inverse ----------------------------------------------------------------

// The chroma terms of the 8 pairs of a block, pairs 0-3 and 4-7; the even
// and the odd pixels of a row each take them as they are.
struct PairTerms {
    uint32x4_t r[2], g[2], b[2];
};

template <Layout L>
WQ_NEON_INLINE void pair_terms(PairTerms &t, const uint8_t *c1, const uint8_t *c2, const InverseConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    uint8x8_t cb8, cr8;
    if constexpr (l.interleaved) {
        const uint8x8x2_t v = vld2_u8(c1);
        cb8 = v.val[l.cb_offset];
        cr8 = v.val[l.cr_offset];
    } else {
        cb8 = vld1_u8(c1);
        cr8 = vld1_u8(c2);
    }
    const uint16x8_t cb2 = vshll_n_u8(cb8, 1), cb4 = vshll_n_u8(cb8, 2), cr2 = vshll_n_u8(cr8, 1);
    const uint32_t *bias = reload(k.bias);
    const uint32x4_t br = vld1q_u32(bias), bg = vld1q_u32(bias + 4), bb = vld1q_u32(bias + 8);
    t.r[0] = vmlal_lane_u16(br, vget_low_u16(cr2), k.k, 1);
    t.r[1] = vmlal_lane_u16(br, vget_high_u16(cr2), k.k, 1);
    t.g[0] = vmlsl_lane_u16(vmlsl_lane_u16(bg, vget_low_u16(cb2), k.g, 0), vget_low_u16(cr2), k.g, 1);
    t.g[1] = vmlsl_lane_u16(vmlsl_lane_u16(bg, vget_high_u16(cb2), k.g, 0), vget_high_u16(cr2), k.g, 1);
    t.b[0] = vmlal_lane_u16(bb, vget_low_u16(cb4), k.k, 2);
    t.b[1] = vmlal_lane_u16(bb, vget_high_u16(cb4), k.k, 2);
}


// The even and the odd pixels' bytes back in pixel order.
WQ_NEON_INLINE uint8x16_t interleave(uint8x8_t even, uint8x8_t odd) {
#if defined(__aarch64__)
    // One zip of the low halves; written out, as compilers split it into
    // two 8-byte zips and a move.
    uint8x16_t r;
    asm("zip1 %0.16b, %1.16b, %2.16b" : "=w"(r) : "w"(even), "w"(odd));
    return r;
#else
    const uint8x8x2_t z = vzip_u8(even, odd);
    return vcombine_u8(z.val[0], z.val[1]);
#endif
}

template <Order O>
WQ_NEON_INLINE void store_row(const uint8_t *luma, uint8_t *out, const PairTerms &t, const InverseConsts &k) {
    constexpr OrderInfo o = order_info(O);
    const uint8x8x2_t y = vld2_u8(luma);
    const Luma4 e = luma4(y.val[0], k);
    const uint8x8_t re = channel8(e, t.r), ge = channel8(e, t.g), be = channel8(e, t.b);
    const Luma4 d = luma4(y.val[1], k);
    const uint8x8_t ro = channel8(d, t.r), go = channel8(d, t.g), bo = channel8(d, t.b);
    if constexpr (o.bpp == 4) {
        uint8x16x4_t v;
        v.val[o.r] = interleave(re, ro);
        v.val[o.g] = interleave(ge, go);
        v.val[o.b] = interleave(be, bo);
        v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        uint8x16x3_t v;
        v.val[o.r] = interleave(re, ro);
        v.val[o.g] = interleave(ge, go);
        v.val[o.b] = interleave(be, bo);
        vst3q_u8(out, v);
    }
}

struct InverseRows {
    const uint8_t *luma[2];
    const uint8_t *c1, *c2;
    uint8_t *out[2];
};

// Full range (ys = 2^14, no offset of Y): 4 L = 2^16 Y, so each channel is
// sat(Y + d) with d the high half of the pair's term, and the pixels take
// the default kernels' two saturating byte operations: the positive and the
// negative part of d, each pair's in the lanes of both of its pixels.
struct ByteTerms {
    uint8x16_t rp, rn, gp, gn, bp, bn;
};

WQ_NEON_INLINE void byte_parts(const uint32x4_t (&t)[2], uint8x16_t &plus, uint8x16_t &minus) {
    const int16x8_t d = vreinterpretq_s16_u16(vcombine_u16(vshrn_n_u32(t[0], 16), vshrn_n_u32(t[1], 16)));
    const uint8x8_t p = vqmovun_s16(d), n = vqmovun_s16(vnegq_s16(d));
    plus = interleave(p, p);
    minus = interleave(n, n);
}

WQ_NEON_INLINE ByteTerms byte_terms(const PairTerms &t) {
    ByteTerms b;
    byte_parts(t.r, b.rp, b.rn);
    byte_parts(t.g, b.gp, b.gn);
    byte_parts(t.b, b.bp, b.bn);
    return b;
}

WQ_NEON_INLINE uint8x16_t apply(uint8x16_t y, uint8x16_t plus, uint8x16_t minus) {
    return vqsubq_u8(vqaddq_u8(y, plus), minus);
}

template <Order O>
WQ_NEON_INLINE void store_full_row(const uint8_t *luma, uint8_t *out, const ByteTerms &t) {
    constexpr OrderInfo o = order_info(O);
    const uint8x16_t y = vld1q_u8(luma);
    if constexpr (o.bpp == 4) {
        uint8x16x4_t v;
        v.val[o.r] = apply(y, t.rp, t.rn);
        v.val[o.g] = apply(y, t.gp, t.gn);
        v.val[o.b] = apply(y, t.bp, t.bn);
        v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        uint8x16x3_t v;
        v.val[o.r] = apply(y, t.rp, t.rn);
        v.val[o.g] = apply(y, t.gp, t.gn);
        v.val[o.b] = apply(y, t.bp, t.bn);
        vst3q_u8(out, v);
    }
}

template <Layout L, Order O, int kRows, bool kFull>
WQ_NEON_INLINE void inverse_block(const InverseRows &at, size_t x, const InverseConsts &k) {
    constexpr size_t bpp = order_info(O).bpp;
    const uint8_t *c1 = at.c1 + chroma_offset<L>(x);
    const uint8_t *c2 = layout_info(L).interleaved ? nullptr : at.c2 + x / 2;
    PairTerms t;
    pair_terms<L>(t, c1, c2, k);
    if constexpr (kFull) {
        const ByteTerms b = byte_terms(t);
        store_full_row<O>(at.luma[0] + x, at.out[0] + bpp * x, b);
        if constexpr (kRows == 2) store_full_row<O>(at.luma[1] + x, at.out[1] + bpp * x, b);
    } else {
        store_row<O>(at.luma[0] + x, at.out[0] + bpp * x, t, k);
        if constexpr (kRows == 2) store_row<O>(at.luma[1] + x, at.out[1] + bpp * x, t, k);
    }
}

#if defined(__arm__)
// ARMv7, limited range: the same sums, but whole loops of blocks written
// out in registers. With 16 q registers the intrinsics spill (6 q of terms,
// 4 of products, 4 for the store); here every register has one use:
//   q0      d0 = ys, 2 cr_r, cb_b; d1 = |cb_g|, |cr_g| (by-lane multipliers
//           must sit in d0-d7)
//   q1-q6   the terms of a block: R pairs 0-3, 4-7; G; B
//   q7      the chroma bytes, then each row's luma bytes, then the channel
//           words before their narrowing
//   q8-q11  the store's four channel registers (even pixels in the low d,
//           odd in the high; the alpha one set once)
//   q12-q15 2 Cb, 4 Cb, 2 Cr, then 4 Y and 4 L of each half row
// The biases are loaded into the term registers for each block (the sums
// accumulate into them; one load fills two registers: Armv7Consts).
// One channel of 8 pixels (the 4 L in q14, q15) with the terms T0, T1 into D.
#define WQ_V7_CHANNEL(D, T0, T1) \
    "vaddhn.i32 d14, q14, " T0 "\n\t" \
    "vaddhn.i32 d15, q15, " T1 "\n\t" \
    "vqmovun.s16 " D ", q7\n\t"
// 16 pixels of the luma row Y into OUT: even pixels, odd pixels, zip, store.
#define WQ_V7_ROW(Y, OUT, RE, RO, GE, GO, BE, BO, S0, S1) \
    "vld2.8 {d14, d15}, [" Y "]!\n\t" \
    "vshll.u8 q12, d14, #2\n\t" \
    "vshll.u8 q13, d15, #2\n\t" \
    "vmull.u16 q14, d24, d0[0]\n\t" \
    "vmull.u16 q15, d25, d0[0]\n\t" \
    WQ_V7_CHANNEL(RE, "q1", "q2") WQ_V7_CHANNEL(GE, "q3", "q4") WQ_V7_CHANNEL(BE, "q5", "q6") \
    "vmull.u16 q14, d26, d0[0]\n\t" \
    "vmull.u16 q15, d27, d0[0]\n\t" \
    WQ_V7_CHANNEL(RO, "q1", "q2") WQ_V7_CHANNEL(GO, "q3", "q4") WQ_V7_CHANNEL(BO, "q5", "q6") \
    "vzip.8 " RE ", " RO "\n\t" \
    "vzip.8 " GE ", " GO "\n\t" \
    "vzip.8 " BE ", " BO "\n\t" \
    S0 "[" OUT "]!\n\t" S1 "[" OUT "]!\n\t"
#define WQ_V7_ROW_(...) WQ_V7_ROW(__VA_ARGS__)
// The terms of the block's 8 pairs from the Cb and Cr bytes in CB, CR.
#define WQ_V7_TERMS(CB, CR) \
    "vshll.u8 q12, " CB ", #1\n\t" \
    "vshll.u8 q13, " CB ", #2\n\t" \
    "vshll.u8 q14, " CR ", #1\n\t" \
    "vld1.32 {d2-d5}, [%[b]:128]!\n\t" \
    "vld1.32 {d6-d9}, [%[b]:128]!\n\t" \
    "vld1.32 {d10-d13}, [%[b]:128]\n\t" \
    "sub %[b], %[b], #64\n\t" \
    "vmlal.u16 q1, d28, d0[1]\n\t" \
    "vmlal.u16 q2, d29, d0[1]\n\t" \
    "vmlsl.u16 q3, d24, d1[0]\n\t" \
    "vmlsl.u16 q4, d25, d1[0]\n\t" \
    "vmlsl.u16 q3, d28, d1[1]\n\t" \
    "vmlsl.u16 q4, d29, d1[1]\n\t" \
    "vmlal.u16 q5, d26, d0[2]\n\t" \
    "vmlal.u16 q6, d27, d0[2]\n\t"
// The store's channel registers of positions 0-3 (even, odd pixels) and
// the two stores of 4- and 3-byte pixels.
#define WQ_V7_P0 "d16", "d17"
#define WQ_V7_P1 "d18", "d19"
#define WQ_V7_P2 "d20", "d21"
#define WQ_V7_P3 "d22", "d23"
#define WQ_V7_ST4 "vst4.8 {d16, d18, d20, d22}, ", "vst4.8 {d17, d19, d21, d23}, "
#define WQ_V7_ST3 "vst3.8 {d16, d18, d20}, ", "vst3.8 {d17, d19, d21}, "
// n blocks: the constants (and the alpha register, ALPHA), then per block
// the chroma bytes (LOAD, into CB and CR), the terms and ROWS.
#define WQ_V7_LOOP(ALPHA, LOAD, CB, CR, ROWS) \
    asm volatile("vld1.16 {d0, d1}, [%[b]:128]!\n\t" ALPHA \
                 "1:\n\t" LOAD WQ_V7_TERMS(CB, CR) ROWS \
                 "subs %[n], %[n], #1\n\t" \
                 "bne 1b\n\t" \
                 : [y0] "+r"(y0), [y1] "+r"(y1), [o0] "+r"(o0), [o1] "+r"(o1), [c1] "+r"(c1), [c2] "+r"(c2), \
                   [n] "+r"(n), [b] "+r"(b) \
                 : \
                 : WQ_V7_CLOBBERS)
#define WQ_V7_ROWS1(...) WQ_V7_ROW_("%[y0]", "%[o0]", __VA_ARGS__)
#define WQ_V7_ROWS2(...) WQ_V7_ROW_("%[y0]", "%[o0]", __VA_ARGS__) WQ_V7_ROW_("%[y1]", "%[o1]", __VA_ARGS__)

// The chroma loads of each layout, for one order's registers.
#define WQ_V7_LAYOUTS(ALPHA, ROWS)                                                          \
    if constexpr (L == Layout::yuv420)                                                      \
        WQ_V7_LOOP(ALPHA, "vld1.8 {d14}, [%[c1]]!\n\tvld1.8 {d15}, [%[c2]]!\n\t", "d14", "d15", ROWS); \
    else if constexpr (L == Layout::nv12)                                                   \
        WQ_V7_LOOP(ALPHA, "vld2.8 {d14, d15}, [%[c1]]!\n\t", "d14", "d15", ROWS);            \
    else                                                                                    \
        WQ_V7_LOOP(ALPHA, "vld2.8 {d14, d15}, [%[c1]]!\n\t", "d15", "d14", ROWS);

// Each order's registers of R, G and B, its store and its alpha register.
#define WQ_V7_ORDERS(ROWS)                                                                          \
    if constexpr (O == Order::rgba8888) {                                                           \
        WQ_V7_LAYOUTS("vmov.i8 q11, #255\n\t", ROWS(WQ_V7_P0, WQ_V7_P1, WQ_V7_P2, WQ_V7_ST4))       \
    } else if constexpr (O == Order::bgra8888) {                                                    \
        WQ_V7_LAYOUTS("vmov.i8 q11, #255\n\t", ROWS(WQ_V7_P2, WQ_V7_P1, WQ_V7_P0, WQ_V7_ST4))       \
    } else if constexpr (O == Order::abgr8888) {                                                    \
        WQ_V7_LAYOUTS("vmov.i8 q8, #255\n\t", ROWS(WQ_V7_P3, WQ_V7_P2, WQ_V7_P1, WQ_V7_ST4))        \
    } else if constexpr (O == Order::argb8888) {                                                    \
        WQ_V7_LAYOUTS("vmov.i8 q8, #255\n\t", ROWS(WQ_V7_P1, WQ_V7_P2, WQ_V7_P3, WQ_V7_ST4))        \
    } else if constexpr (O == Order::rgb888) {                                                      \
        WQ_V7_LAYOUTS("", ROWS(WQ_V7_P0, WQ_V7_P1, WQ_V7_P2, WQ_V7_ST3))                            \
    } else {                                                                                        \
        WQ_V7_LAYOUTS("", ROWS(WQ_V7_P2, WQ_V7_P1, WQ_V7_P0, WQ_V7_ST3))                            \
    }

// n >= 1 blocks of 16 pixels from the rows of at (kRows of them).
template <Layout L, Order O, int kRows>
void armv7_loop(const InverseRows &at, size_t n, const Armv7Consts &k) {
    static_assert(layout_info(Layout::nv12).cb_offset == 0 && layout_info(Layout::nv21).cb_offset == 1);
    static_assert(order_info(Order::rgba8888).r == 0 && order_info(Order::bgra8888).r == 2 &&
                  order_info(Order::abgr8888).r == 3 && order_info(Order::argb8888).r == 1 &&
                  order_info(Order::rgb888).r == 0 && order_info(Order::bgr888).r == 2);
    const uint8_t *y0 = at.luma[0], *y1 = kRows == 2 ? at.luma[1] : at.luma[0];
    uint8_t *o0 = at.out[0], *o1 = kRows == 2 ? at.out[1] : at.out[0];
    const uint8_t *c1 = at.c1, *c2 = layout_info(L).interleaved ? at.c1 : at.c2;
    const uint16_t *b = k.k;
    if constexpr (kRows == 2) {
        WQ_V7_ORDERS(WQ_V7_ROWS2)
    } else {
        WQ_V7_ORDERS(WQ_V7_ROWS1)
    }
}
#undef WQ_V7_CHANNEL
#undef WQ_V7_ROW
#undef WQ_V7_ROW_
#undef WQ_V7_TERMS
#undef WQ_V7_P0
#undef WQ_V7_P1
#undef WQ_V7_P2
#undef WQ_V7_P3
#undef WQ_V7_ST4
#undef WQ_V7_ST3
#undef WQ_V7_LOOP
#undef WQ_V7_ROWS1
#undef WQ_V7_ROWS2
#undef WQ_V7_LAYOUTS
#undef WQ_V7_ORDERS
#endif

// Full range takes the byte form (inverse_blocks), but on ARMv7 with GCC,
// whose build of it executes more instructions than armv7_loop (3.0-3.2
// per pixel against 2.5; clang's 2.2-2.4).
#if defined(__arm__) && !defined(__clang__)
constexpr bool kFullRangeBytes = false;
#else
constexpr bool kFullRangeBytes = true;
#endif

// Pixels p.. p + n - 1 (p even) by the portable kernel.
template <Layout L, Order O, int kRows>
void inverse_portable(const InverseRows &at, size_t p, size_t n, const InverseColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    const bool planar = !layout_info(L).interleaved;
    uint8_t *cells[4][1] = {{const_cast<uint8_t *>(at.luma[0]) + p},
                            {const_cast<uint8_t *>(at.c1) + chroma_offset<L>(p)},
                            {planar ? const_cast<uint8_t *>(at.c2) + p / 2 : nullptr},
                            {kRows == 2 ? const_cast<uint8_t *>(at.luma[1]) + p : nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *moved[2] = {at.out[0] + bpp * p, kRows == 2 ? at.out[1] + bpp * p : nullptr};
    const ColourKernels &ref = portable_kernels().colour;
    if constexpr (kRows == 2)
        ref.pair[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, moved, c);
    else
        ref.line[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, 0, moved, 1, c);
}

template <Layout L, Order O, int kRows, bool kFull>
WQ_NEON_INLINE void inverse_blocks(size_t w, const InverseRows &at, const InverseConsts &k, const InverseColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    // One d register per set of coefficients, used by lane (see keep_lanes).
    InverseConsts held = k;
    // The rows' addresses advance with the blocks (post-incremented loads
    // and stores) rather than being recomputed from x for each.
    InverseRows p = at;
    for (size_t n = w / kBlock; n != 0; --n) {
#if defined(__arm__)
        keep_lanes(held.k), keep_lanes(held.g);
#endif
        inverse_block<L, O, kRows, kFull>(p, 0, held);
        p.luma[0] += kBlock;
        p.out[0] += bpp * kBlock;
        if constexpr (kRows == 2) {
            p.luma[1] += kBlock;
            p.out[1] += bpp * kBlock;
        }
        p.c1 += chroma_offset<L>(kBlock);
        if constexpr (!layout_info(L).interleaved) p.c2 += kBlock / 2;
    }
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    inverse_block<L, O, kRows, kFull>(at, last, k);
    if (last + kBlock < w) inverse_portable<L, O, kRows>(at, w - 1, 1, c);
}

template <Layout L, Order O, int kRows>
WQ_NEON_INLINE void inverse_rows(size_t w, const InverseRows &at, const InverseConsts &k, const InverseColour &c) {
    if (w < kBlock) {
        if (w != 0) inverse_portable<L, O, kRows>(at, 0, w, c);
        return;
    }
    if (kFullRangeBytes && c.y_scale == 1 << 14 && c.y_offset == 0) {
        inverse_blocks<L, O, kRows, true>(w, at, k, c);
        return;
    }
#if defined(__arm__)
    const Armv7Consts a = armv7_consts(c);
    armv7_loop<L, O, kRows>(at, w / kBlock, a);
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    InverseRows p = at;
    for (int i = 0; i < kRows; ++i) {
        p.luma[i] += last;
        p.out[i] += order_info(O).bpp * last;
    }
    p.c1 += chroma_offset<L>(last);
    if constexpr (!layout_info(L).interleaved) p.c2 += last / 2;
    armv7_loop<L, O, kRows>(p, 1, a);
    if (last + kBlock < w) inverse_portable<L, O, kRows>(at, w - 1, 1, c);
#else
    inverse_blocks<L, O, kRows, false>(w, at, k, c);
#endif
}

template <Layout L, Order O>
void colour_pair(int32_t width, cursor_table cursors, dest_rows dest, const InverseColour &c) {
    const InverseConsts k = inverse_consts(c);
    const uint8_t *c2 = layout_info(L).interleaved ? nullptr : cursors[2][0];
    const InverseRows at{{cursors[0][0], cursors[3][0]}, cursors[1][0], c2, {dest[0], dest[1]}};
    inverse_rows<L, O, 2>(static_cast<size_t>(width), at, k, c);
}

template <Layout L, Order O>
void colour_line(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count,
                 const InverseColour &c) {
    const InverseConsts k = inverse_consts(c);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *c2 = layout_info(L).interleaved ? nullptr : cursors[2][at];
        const InverseRows rows{{cursors[0][at], nullptr}, cursors[1][at], c2, {dest[i], nullptr}};
        inverse_rows<L, O, 1>(static_cast<size_t>(width), rows, k, c);
    }
}

struct ForwardFamily {
    template <Order O, Layout L>
    static constexpr ColourRowFn row = &colour_row<O, L, true>;
    template <Order O>
    static constexpr ColourRowFn luma = &colour_row<O, Layout::nv12, false>;
    template <Order O, Layout L>
    static constexpr AverageFn average = &average_rows<O, L, false>;
    template <Order O, Layout L>
    static constexpr AverageFn left = &average_rows<O, L, true>;
};

struct InverseFamily {
    template <Layout L, Order O>
    static constexpr ColourPairFn pair = &colour_pair<L, O>;
    template <Layout L, Order O>
    static constexpr ColourLineFn line = &colour_line<L, O>;
};

}  // namespace

void fill_colour_kernels(KernelSet &k) {
    fill_colour_forward_table<ForwardFamily>(k);
    fill_left_table<ForwardFamily>(k);
    fill_colour_inverse_table<InverseFamily>(k);
}

}  // namespace wqcsc::neon
