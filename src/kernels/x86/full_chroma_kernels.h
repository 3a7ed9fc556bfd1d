/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 4:4:4 kernels: a chroma sample for every pixel, planar (Cb and Cr
// rows, I444) or as Cb Cr pairs (NV24), both directions, with the default
// arithmetic and with any matrix and range. One template per direction over
// the byte order and the layout, on the loaders, word forms, row drivers and
// tails of kernels.h and colour_kernels.h: whole blocks, one overlapping last
// block, an odd last pixel to the portable kernel, rows shorter than a block
// to the next narrower set or the portable kernels. The streaming forms of a
// set take these plain kernels (as they take the plain colour kernels).
//
// Forward: each vector of four-byte pixels gives its (R, B) and (G, G) words
// as in the 4:2:0 kernels, and every pixel, not only the even ones, takes
// the chroma arithmetic of the pixel that carries a 4:2:0 block's chroma:
// the (R - G, B - G) identity of fwd::block for the default arithmetic, the
// negated multiply-adds of (R - G, B - G) of colour::Forward for the others. Y comes out
// as in the luma-only rows; the chroma words of a vector are one dword per
// pixel in pixel order, so a saturating pack gives the pairs of NV24 as they
// are, and an in-quad split and a dword pick give the Cb and Cr rows.
//
// Inverse: the block's Cb and Cr bytes are brought into the lanes of its Y
// bytes (I::luma_block's order) and every chroma term is computed per pixel
// with the 4:2:0 kernels' exact word forms: full range (the default
// arithmetic among them) as words added to Y's and packed with saturation;
// limited range as the high and low words
// of its 32-bit sums with the carry taken by a compare (colour::InverseBlocks),
// here with a chroma word per pixel for the even and for the odd pixels.
// Three-byte pixels are stored with whole vector stores inside the block (no
// masked stores): see Ops444::store_rgb24.
//
// Include after colour_kernels.h, once per instruction set.
#pragma once

#include "kernels/x86/colour_kernels.h"

namespace wqcsc::x86 {
namespace {
namespace full {

// ---- Operations the instruction-set structs leave out --------------------

template <class I>
WQCSC_INLINE typename I::V packs32(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_packs_epi32(a, b);
    else
        return _mm_packs_epi32(a, b);
}
template <class I>
WQCSC_INLINE typename I::V packus32(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_packus_epi32(a, b);
    else
        return _mm_packus_epi32(a, b);
}
template <class I>
WQCSC_INLINE typename I::V unpacklo64(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_unpacklo_epi64(a, b);
    else
        return _mm_unpacklo_epi64(a, b);
}
template <class I>
WQCSC_INLINE typename I::V unpackhi64(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_unpackhi_epi64(a, b);
    else
        return _mm_unpackhi_epi64(a, b);
}

// The operations of I with a three-byte store that writes whole vectors
// only. AVX2: each vector's eight pixels squeezed to 24 bytes in two lane
// halves of 12, placed by one dword permutation each, and the four joined by
// blends into three 32-byte stores that end exactly at the block's end.
template <class I>
struct Ops444 : I {
    using V = typename I::V;
    static void store_rgb24(uint8_t *out, V o0, V o1, V o2, V o3) {
        if constexpr (I::kLanes == 1) {
            I::store_rgb24(out, o0, o1, o2, o3);
        } else {
            constexpr char z = -128;
            const V squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z,  //
                                               0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
            // Dwords 0-2 and 4-6 of a squeezed vector are its 24 bytes; 7
            // marks a place the blends fill from the neighbouring vector.
            const V p0 = _mm256_permutevar8x32_epi32(I::shuffle8(o0, squeeze), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
            const V p1 = _mm256_permutevar8x32_epi32(I::shuffle8(o1, squeeze), _mm256_setr_epi32(2, 4, 5, 6, 7, 7, 0, 1));
            const V p2 = _mm256_permutevar8x32_epi32(I::shuffle8(o2, squeeze), _mm256_setr_epi32(5, 6, 7, 7, 0, 1, 2, 4));
            const V p3 = _mm256_permutevar8x32_epi32(I::shuffle8(o3, squeeze), _mm256_setr_epi32(7, 7, 0, 1, 2, 4, 5, 6));
            I::store(out, _mm256_blend_epi32(p0, p1, 0xC0));
            I::store(out + 32, _mm256_blend_epi32(p1, p2, 0xF0));
            I::store(out + 64, _mm256_blend_epi32(p2, p3, 0xFC));
        }
    }
};

// ---- Forward ---------------------------------------------------------------

// Per-quad split of Cb Cr pairs: each 8-byte group's four Cb bytes, then its
// four Cr bytes.
constexpr Bytes64 quad_split() {
    Lane l{};
    for (int i = 0; i < 16; ++i) l.b[i] = static_cast<uint8_t>(i / 8 * 8 + (i % 8 < 4 ? 2 * (i % 8) : 2 * (i % 8 - 4) + 1));
    return lanes(l);
}
struct ForwardTables {
    Bytes64 split = quad_split();
};
constexpr ForwardTables kForwardTables{};

// The default arithmetic of one vector of pixels from its (R, B) and (G, G)
// words: the luma sum whose high word is Y - G, and the signed chroma words
// (A - 128 low, B - 128 high: Cb first for both layouts here).
template <class I, Order O>
struct DefaultArithmetic : fwd::Consts<I, O> {
    using V = typename I::V;
    using K = fwd::Consts<I, O>;
    // B - G in the second word of d: d is rotated to put it in Cb's (the first).
    static constexpr bool kRotateD = fwd::Channels<O>::kRFirst;
    explicit DefaultArithmetic(const ForwardColour &) {}
    WQCSC_INLINE void pixels(V rb, V gg, V &luma, V &chroma) const {
        const V d = I::sub16(rb, gg);
        luma = I::add32(I::madd16(d, K::luma_rb()), K::luma_round());
        const V q = I::mulhi16(d, K::chroma_q());
        const V cbcr = kRotateD ? I::sub16(I::shuffle8(d, K::rotate()), q) : I::sub16(d, I::shuffle8(q, K::rotate()));
        chroma = I::template srai16<1>(cbcr);
    }
    // The Y words of two vectors (the luma-only rows' word order).
    WQCSC_INLINE V luma_words(V l0, V l1, V gg0, V gg1) const {
        return I::add16(I::template blend16<0xAA>(I::template srli32<16>(l0), l1), I::template blend16<0xAA>(gg0, gg1));
    }
};

// Any matrix and range: colour::Forward's sums.
template <class I, Order O>
struct ColourArithmetic : colour::Forward<I, O, Layout::yuv420> {
    using V = typename I::V;
    using F = colour::Forward<I, O, Layout::yuv420>;
    explicit ColourArithmetic(const ForwardColour &c) : F(c) {}
    WQCSC_INLINE void pixels(V rb, V gg, V &luma, V &chroma) const {
        luma = F::luma(rb, gg);
        chroma = F::chroma(I::sub16(rb, gg));
    }
    WQCSC_INLINE V luma_words(V l0, V l1, V, V) const { return colour::pixel_order_luma<I>(l0, l1); }
};

// One block of N pixels at s: N Y bytes, and N chroma samples into c1 (the
// pairs, or the Cb row) and c2 (the Cr row, planar).
template <class I, Order O, Layout L, bool kInside, class A>
WQCSC_INLINE void forward_block(const uint8_t *s, uint8_t *y, uint8_t *c1, uint8_t *c2, const A &k) {
    using V = typename I::V;
    V luma[4], gg[4], chroma[4];
    auto one = [&](auto gc) WQCSC_INLINE_LAMBDA {
        constexpr int g = decltype(gc)::value;
        V rb;
        fwd::luma_words<I, O, g, kInside>(s, k, rb, gg[g]);
        k.pixels(rb, gg[g], luma[g], chroma[g]);
    };
    one(std::integral_constant<int, 0>{});
    one(std::integral_constant<int, 1>{});
    one(std::integral_constant<int, 2>{});
    one(std::integral_constant<int, 3>{});
    const V w0 = k.luma_words(luma[0], luma[1], gg[0], gg[1]);
    const V w1 = k.luma_words(luma[2], luma[3], gg[2], gg[3]);
    I::store(y, I::forward_fix(I::shuffle8(I::packus16(w0, w1), k.luma_order())));
    // Pairs of 8 * kLanes pixels per vector, in quads of four pixels (AVX2:
    // quads 0, 2 | 1, 3 of the vector's pixels).
    const V p0 = I::xor_(I::packs16(chroma[0], chroma[1]), k.offset128());
    const V p1 = I::xor_(I::packs16(chroma[2], chroma[3]), k.offset128());
    if constexpr (layout_info(L).interleaved) {
        constexpr size_t kVector = 16 * I::kLanes;
        I::store(c1, I::planar_halves(p0));
        I::store(c1 + kVector, I::planar_halves(p1));
    } else {
        const V split = I::load(opaque(&kForwardTables)->split.b);
        const V s0 = I::shuffle8(p0, split), s1 = I::shuffle8(p1, split);
        I::store(c1, I::forward_fix(I::even_dwords(s0, s1)));
        I::store(c2, I::forward_fix(I::odd_dwords(s0, s1)));
    }
}

// The blocks for fwd::row_blocks, which passes each block's Y address (its
// chroma addresses follow from that: the row driver knows 4:2:0 chroma only).
template <class I, Order O, Layout L, class A>
struct ForwardBody {
    A k;
    const uint8_t *y0;
    uint8_t *c1, *c2;
    template <bool kInside, bool, bool>
    WQCSC_INLINE void block(const uint8_t *s, uint8_t *y, fwd::ChromaOut) const {
        const auto p = static_cast<size_t>(y - y0);
        if constexpr (layout_info(L).interleaved)
            forward_block<I, O, L, kInside>(s, y, c1 + 2 * p, nullptr, k);
        else
            forward_block<I, O, L, kInside>(s, y, c1 + p, c2 + p, k);
    }
};

template <Layout L>
constexpr size_t pair_bytes() {
    return layout_info(L).interleaved ? 2 : 1;
}

// The portable kernel for pixels [p, p + n) of a row.
template <Order O, Layout L, bool kDefault>
inline void forward_portable(size_t p, size_t n, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                             const ForwardColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    const auto n32 = static_cast<int32_t>(n);
    uint8_t *b = layout_info(L).interleaved ? nullptr : c2 + p;
    if constexpr (kDefault)
        portable_kernels().forward444_for(L, O)(n32, src + bpp * p, y + p, c1 + pair_bytes<L>() * p, b);
    else
        portable_kernels().colour_forward444_for(L, O)(n32, src + bpp * p, y + p, c1 + pair_bytes<L>() * p, b, c);
}

template <class I, Order O, Layout L, template <class, Order> class A>
void forward_row(size_t w, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2, const ForwardColour &c);

template <class I, Order O, Layout L, template <class, Order> class A>
[[gnu::noinline]] void short_forward_row(size_t w, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                                         const ForwardColour &c) {
    forward_row<I, O, L, A>(w, src, y, c1, c2, c);
}

template <class I, Order O, Layout L, template <class, Order> class A>
void forward_row(size_t w, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2, const ForwardColour &c) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr bool kDefault = std::is_same_v<A<I, O>, DefaultArithmetic<I, O>>;
    if (w < N) {
        if constexpr (std::is_void_v<typename I::Smaller>)
            forward_portable<O, L, kDefault>(0, w, src, y, c1, c2, c);
        else
            short_forward_row<typename I::Smaller, O, L, A>(w, src, y, c1, c2, c);
        return;
    }
    const ForwardBody<I, O, L, A<I, O>> body{A<I, O>(c), y, c1, c2};
    if (fwd::row_blocks<I, O, L, false, false>(w, src, y, nullptr, nullptr, body))
        forward_portable<O, L, kDefault>(w - 1, 1, src, y, c1, c2, c);
}

template <class I, Order O, Layout L>
void forward(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2) {
    forward_row<I, O, L, DefaultArithmetic>(static_cast<size_t>(width), src, y, c1, c2, kForwardColours[0][0]);
}

template <class I, Order O, Layout L>
void colour_forward(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2, const ForwardColour &c) {
    forward_row<I, O, L, ColourArithmetic>(static_cast<size_t>(width), src, y, c1, c2, c);
}

// ---- Inverse ---------------------------------------------------------------

// The Cb and Cr bytes of the block at pixel x in the lanes of its Y bytes.
template <class I, Layout L>
WQCSC_INLINE void chroma_bytes(const uint8_t *c1, const uint8_t *c2, size_t x, typename I::V &cb, typename I::V &cr) {
    using V = typename I::V;
    if constexpr (layout_info(L).interleaved) {
        // Two vectors of pairs (AVX2: quads 0, 2 | 1, 3 of each after
        // planar_halves), each split per lane into its Cb and Cr halves.
        constexpr size_t kVector = 16 * I::kLanes;
        const V split = I::load(fwd::Tables::planar_split.b);
        const V a = I::shuffle8(I::planar_halves(I::load(c1 + 2 * x)), split);
        const V b = I::shuffle8(I::planar_halves(I::load(c1 + 2 * x + kVector)), split);
        cb = unpacklo64<I>(a, b);
        cr = unpackhi64<I>(a, b);
    } else {
        cb = I::luma_block(c1 + x);
        cr = I::luma_block(c2 + x);
    }
}

// Full range, the default arithmetic among it (ys = 2^14, no offset): the
// luma term is Y itself, and each channel is sat(Y + d) with the term d of
// the pixel's own chroma, as a word sum and a saturating pack. The terms are
// the 4:2:0 kernels' word forms: dR = mulhrs(2 cr', cr_r), dB likewise, dG
// the high word of madd((2 cb', 2 cr'), (cb_g, cr_g)) + 2^15.
template <Layout L, Order O>
struct FullRangeBlocks {
    using Arg = InverseColour;
    template <class I>
    struct Body {
        using V = typename I::V;
        // The terms' words, [0] and [1] the halves of I::unpacklo8/hi8.
        struct Terms {
            V r[2], g[2], b[2];
        };
        V kr, kb, g, g_round, minus, centre, first2, second2, flip, alpha;

        explicit Body(const InverseColour &c)
            : kr(I::set1_32(word_pair(c.cr_r, c.cr_r))),
              kb(I::set1_32(word_pair(c.cb_b, c.cb_b))),
              g(I::set1_32(word_pair(c.cb_g, c.cr_g))),
              g_round(I::set1_32(1u << 15)),
              minus(I::set1_32(0x80808080u)),
              centre(I::set1_32(0xFE02FE02u)),  // bytes (2, -2)
              first2(I::set1_32(0x00020002u)),
              second2(I::set1_32(0x02000200u)),
              flip(I::set1_32(0x80808080u)),
              alpha(I::set1_32(0xFFFFFFFFu)) {}

        WQCSC_INLINE Terms terms(const uint8_t *c1, const uint8_t *c2, size_t x) const {
            // 2 (Cb - 128) and 2 (Cr - 128) words of the block's two halves.
            V u[2], v[2];
            if constexpr (layout_info(L).interleaved) {
                // Straight from the pairs: the Cb (even) or Cr (odd) byte of
                // each, centred, times 2.
                constexpr size_t kVector = 16 * I::kLanes;
                const V a = I::xor_(I::planar_halves(I::load(c1 + 2 * x)), flip);
                const V b = I::xor_(I::planar_halves(I::load(c1 + 2 * x + kVector)), flip);
                u[0] = I::maddubs(first2, a);
                v[0] = I::maddubs(second2, a);
                u[1] = I::maddubs(first2, b);
                v[1] = I::maddubs(second2, b);
            } else {
                const V cb = I::luma_block(c1 + x), cr = I::luma_block(c2 + x);
                u[0] = I::maddubs(I::unpacklo8(cb, minus), centre);
                u[1] = I::maddubs(I::unpackhi8(cb, minus), centre);
                v[0] = I::maddubs(I::unpacklo8(cr, minus), centre);
                v[1] = I::maddubs(I::unpackhi8(cr, minus), centre);
            }
            Terms t;
            for (int j = 0; j < 2; ++j) {
                t.r[j] = I::mulhrs16(v[j], kr);
                t.b[j] = I::mulhrs16(u[j], kb);
                const V lo = I::add32(I::madd16(I::unpacklo16(u[j], v[j]), g), g_round);
                const V hi = I::add32(I::madd16(I::unpackhi16(u[j], v[j]), g), g_round);
                t.g[j] = packs32<I>(I::template srai32<16>(lo), I::template srai32<16>(hi));
            }
            return t;
        }

        template <bool>
        WQCSC_INLINE void store(const uint8_t *luma, uint8_t *out, const Terms &t) const {
            const V y = I::luma_block(luma);
            const V yw[2] = {I::unpacklo8(y, I::zero()), I::unpackhi8(y, I::zero())};
            auto channel = [&](const V d[2]) WQCSC_INLINE_LAMBDA {
                return I::packus16(I::add16(yw[0], d[0]), I::add16(yw[1], d[1]));
            };
            inv::store_pixels<Ops444<I>, O>(out, channel(t.r), channel(t.g), channel(t.b), alpha);
        }
    };
};

// Limited range: colour::InverseBlocks' form, every channel (P + 2^15 + Q)
// >> 16 as pa + qa - (pb > (qb ^ 0x7FFF)) from the high (qa) and low (qb)
// words of the chroma sum Q, with the even pixels' and the odd pixels'
// chroma words apart (k = 0, 1) as their Y words are. Unlike the 4:2:0
// kernels the terms serve one pixel each, so they are formed beside the Y
// words that take them.
template <Layout L, Order O>
struct LimitedBlocks {
    using Arg = InverseColour;
    template <class I>
    struct Body {
        using V = typename I::V;
        struct Terms {
            V cbx, crx;
        };
        const colour::InverseTables *tables = opaque(&colour::kInverseTables);
        V pick2[2], pick4[2], off2, ys, ys2, flip, cr_r, cb_b, g_k, low_flip, low_word, alpha;

        explicit Body(const InverseColour &c)
            : pick2{I::set1_32(word_pair(2, 2)), I::set1_32(word_pair(2 << 8, 2 << 8))},
              pick4{I::set1_32(word_pair(4, 4)), I::set1_32(word_pair(4 << 8, 4 << 8))},
              off2(I::set1_32(word_pair(2 * c.y_offset, 2 * c.y_offset))),
              ys(I::set1_32(word_pair(c.y_scale, c.y_scale))),
              ys2(I::set1_32(word_pair(2 * c.y_scale, 2 * c.y_scale))),
              flip(I::set1_32(0x80808080u)),
              cr_r(I::set1_32(word_pair(c.cr_r, c.cr_r))),
              cb_b(I::set1_32(word_pair(c.cb_b, c.cb_b))),
              g_k(I::set1_32(word_pair(c.cb_g, c.cr_g))),
              low_flip(I::set1_32(word_pair(0x7FFF, 0x7FFF))),
              low_word(I::set1_32(0x0000FFFFu)),
              alpha(I::set1_32(0xFFFFFFFFu)) {}

        // The block's centred chroma bytes; the terms are formed in store(),
        // a parity at a time, so that few of them are live at once.
        WQCSC_INLINE Terms terms(const uint8_t *c1, const uint8_t *c2, size_t x) const {
            V cb, cr;
            chroma_bytes<I, L>(c1, c2, x, cb, cr);
            return {I::xor_(cb, flip), I::xor_(cr, flip)};  // Cb - 128, Cr - 128 as signed bytes
        }

        template <bool>
        WQCSC_INLINE void store(const uint8_t *luma, uint8_t *out, const Terms &t) const {
            const V y = I::luma_block(luma);
            V r[2], g[2], b[2];
            for (int k = 0; k < 2; ++k) {
                const V x = I::sub16(I::maddubs(y, pick2[k]), off2);
                const V pa = I::mulhrs16(x, ys), pb = colour::mullo16<I>(x, ys2);
                auto channel = [&](V qa, V qb) WQCSC_INLINE_LAMBDA {
                    return I::sub16(I::add16(pa, qa), colour::cmpgt16<I>(pb, I::xor_(qb, low_flip)));
                };
                const V u4 = I::maddubs(pick4[k], t.cbx), v4 = I::maddubs(pick4[k], t.crx);
                r[k] = channel(I::mulhi16(v4, cr_r), colour::mullo16<I>(v4, cr_r));
                // cb_b read as a signed word is cb_b - 2^16: its high word is 4 u short.
                b[k] = channel(I::add16(I::mulhi16(u4, cb_b), u4), colour::mullo16<I>(u4, cb_b));
                // G's sums in dwords from (2 u, 2 v) words, their high and low
                // words packed back into the order of the pixels.
                const V u2 = I::template srai16<1>(u4), v2 = I::template srai16<1>(v4);
                const V lo = I::madd16(I::unpacklo16(u2, v2), g_k), hi = I::madd16(I::unpackhi16(u2, v2), g_k);
                g[k] = channel(packs32<I>(I::template srai32<16>(lo), I::template srai32<16>(hi)),
                               packus32<I>(I::and_(lo, low_word), I::and_(hi, low_word)));
            }
            const V order = I::load(tables->interleave.b);
            auto pixels = [&](const V c[2]) WQCSC_INLINE_LAMBDA { return I::shuffle8(I::packus16(c[0], c[1]), order); };
            inv::store_pixels<Ops444<I>, O>(out, pixels(r), pixels(g), pixels(b), alpha);
        }
    };
};

template <class I, Layout L, Order O, bool kDefault, class B>
inline void inverse_row(size_t w, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst,
                        const InverseColour &c) {
    static_assert(L != Layout::nv21, "4:4:4 pairs come Cb first");
    const uint8_t *const luma[2] = {y, nullptr};
    uint8_t *const out[2] = {dst, nullptr};
    inv::rows<I, L, O, 1, false, B>(w, luma, c1, c2, out, c, [&](size_t p, size_t n) {
        constexpr size_t bpp = order_info(O).bpp;
        const auto n32 = static_cast<int32_t>(n);
        const uint8_t *b = layout_info(L).interleaved ? nullptr : c2 + p;
        if constexpr (kDefault)
            portable_kernels().inverse444_for(L, O)(n32, y + p, c1 + pair_bytes<L>() * p, b, dst + bpp * p);
        else
            portable_kernels().colour_inverse444_for(L, O)(n32, y + p, c1 + pair_bytes<L>() * p, b, dst + bpp * p, c);
    });
}

template <class I, Layout L, Order O>
void inverse(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst) {
    inverse_row<I, L, O, true, FullRangeBlocks<L, O>>(static_cast<size_t>(width), y, c1, c2, dst,
                                                      kInverseColours[0][0]);
}

template <class I, Layout L, Order O>
void colour_inverse(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst,
                    const InverseColour &c) {
    const auto w = static_cast<size_t>(width);
    if (colour::full_range_form(c))
        inverse_row<I, L, O, false, FullRangeBlocks<L, O>>(w, y, c1, c2, dst, c);
    else
        inverse_row<I, L, O, false, LimitedBlocks<L, O>>(w, y, c1, c2, dst, c);
}

}  // namespace full

template <class I>
struct FullChromaFamily {
    template <Order O, Layout L>
    static constexpr Forward444Fn forward444 = &full::forward<I, O, L>;
    template <Layout L, Order O>
    static constexpr Inverse444Fn inverse444 = &full::inverse<I, L, O>;
};

template <class I>
struct FullChromaColourFamily {
    template <Order O, Layout L>
    static constexpr Colour444Fn forward444 = &full::colour_forward<I, O, L>;
    template <Layout L, Order O>
    static constexpr ColourInverse444Fn inverse444 = &full::colour_inverse<I, L, O>;
};

}  // namespace
}  // namespace wqcsc::x86
