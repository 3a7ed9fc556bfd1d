/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 colour kernels: any matrix and range, with the coefficients of one
// conversion (arithmetic.h) broadcast into vectors once per row call, and
// averaged chroma. The same families as kernels.h (one template over the
// chroma layout and the byte order, which only pick lanes and stores), on
// its loaders, spreading shuffles, stores and row drivers: blocks, tails,
// short rows and streaming forms are those of the default kernels.
//
// Forward, every sum is the portable one in 32-bit lanes of multiply-adds of
// 16-bit words. Luma: (R, B) words times (kR, kB), plus (G, G) words times
// G's weight split in two halves (luma G weights reach 46871). Chroma, whose
// weights sum to zero: one multiply-add of the words d = (R - G, B - G)
// times (kR, kB), computed negated, so that the added coefficient of full
// range, exactly 32768, is -32768 and fits a word: Cb = frac - (-Cb sum),
// whose high word is Cb - 128 (c_bias less its 128 << 16, which the final
// byte flip adds). Averaged chroma does the same with the 2x2 sums of the
// channels (words up to 1020) and 18 fraction bits.
//
// Inverse, full range takes the default kernels' blocks with the
// conversion's coefficients; limited range is exact in 16-bit words, one
// word per chroma pair (see InverseBlocks).
//
// Include after kernels.h, once per instruction set.
#pragma once

#include <cstring>

#include "kernels/x86/kernels.h"

namespace wqcsc::x86 {
namespace {
namespace colour {

// ---- What the word forms need of the coefficients ------------------------

constexpr bool fits_word(int64_t v) { return v >= -32768 && v <= 32767; }
constexpr int32_t half_of(int32_t v) { return v / 2; }
constexpr bool splits(int32_t v) { return fits_word(half_of(v)) && fits_word(v - half_of(v)); }

constexpr bool forward_fits(const ForwardColour &c) {
    const int32_t *chroma[2] = {c.cb, c.cr};
    bool ok = fits_word(c.y[0]) && fits_word(c.y[2]) && splits(c.y[1]);
    for (const int32_t *k : chroma) ok = ok && fits_word(-k[0]) && fits_word(-k[2]) && k[0] + k[1] + k[2] == 0;
    // The sums stay within int32 for differences of 11-bit weighted sums
    // (left siting, weight 8).
    int64_t worst = 0;
    for (const int32_t *k : chroma) {
        int64_t m = 0;
        for (int i = 0; i < 3; i += 2) m += (k[i] < 0 ? -int64_t{k[i]} : k[i]) * 2040;
        worst = m > worst ? m : worst;
    }
    return ok && worst + (int64_t{1} << 20) < (int64_t{1} << 31) && (c.c_bias >> 16) == 128 &&
           (c.y_bias >> 16) + (255 * (int64_t{c.y[0]} + c.y[1] + c.y[2]) >> 16) < 256;
}

constexpr bool inverse_fits(const InverseColour &c) {
    const int64_t l_max = 4 * int64_t{c.y_scale} * 255, k = (int64_t{1} << 15) - 4 * int64_t{c.y_scale} * c.y_offset;
    const int64_t chroma_max = int64_t{4} * 128 * (int64_t{c.cb_b} + c.cr_r - c.cb_g - c.cr_g);
    return fits_word(c.y_scale) && fits_word(c.cr_r) && splits(c.cb_b) && fits_word(c.cb_g) && fits_word(c.cr_g) &&
           l_max + chroma_max + (k < 0 ? -k : k) < (int64_t{1} << 31) && c.y_offset >= 0 && c.y_offset < 256;
}

constexpr bool every_combination_fits() {
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r)
            if (!forward_fits(kForwardColours[m][r]) || !inverse_fits(kInverseColours[m][r])) return false;
    return true;
}
static_assert(every_combination_fits(), "a coefficient does not fit the word forms of these kernels");

constexpr uint32_t split_pair(int32_t v) { return word_pair(half_of(v), v - half_of(v)); }

// ---- Forward ---------------------------------------------------------------

// The broadcast coefficients of one conversion for order O and layout L,
// beside the order's shuffles and masks. A is the chroma channel that takes
// the first byte of a pair (Cb, except NV21), B the other.
template <class I, Order O, Layout L>
struct Forward : fwd::Consts<I, O> {
    using V = typename I::V;
    using C = fwd::Channels<O>;
    static constexpr bool kCbFirst = !layout_info(L).interleaved || layout_info(L).cb_offset == 0;

    V y_rb, y_gg, y_bias, a_d, b_d, frac, block_frac, left_frac;

    explicit Forward(const ForwardColour &c)
        : y_rb(I::set1_32(C::in_rb_order(c.y[0], c.y[2]))),
          y_gg(I::set1_32(split_pair(c.y[1]))),
          y_bias(I::set1_32(static_cast<uint32_t>(c.y_bias))),
          a_d(negated_rb(kCbFirst ? c.cb : c.cr)),
          b_d(negated_rb(kCbFirst ? c.cr : c.cb)),
          frac(I::set1_32(static_cast<uint32_t>(c.c_bias - (128 << 16)))),
          block_frac(I::set1_32(static_cast<uint32_t>(block_bias(c) - (128 << 18)))),
          left_frac(I::set1_32(static_cast<uint32_t>(left_bias(c) - (128 << 19)))) {}

    static V negated_rb(const int32_t *k) { return I::set1_32(C::in_rb_order(-k[0], -k[2])); }

    WQCSC_INLINE V luma(V rb, V gg) const { return I::add32(I::add32(I::madd16(rb, y_rb), I::madd16(gg, y_gg)), y_bias); }
    // Signed chroma words (A - 128 low, B - 128 high) of single pixels from
    // their words d = (R - G, B - G) in the order's word order.
    WQCSC_INLINE V chroma(V d) const {
        const V a = I::sub32(frac, I::madd16(d, a_d)), b = I::sub32(frac, I::madd16(d, b_d));
        return I::template blend16<0xAA>(I::template srli32<16>(a), b);
    }
    // The same from the differences of block sums scaled to four pixels
    // (fraction bits 16 + kShift, `bias` the matching fraction).
    template <int kShift>
    WQCSC_INLINE V sum_chroma(V d, V bias) const {
        const V a = I::sub32(bias, I::madd16(d, a_d)), b = I::sub32(bias, I::madd16(d, b_d));
        return I::template blend16<0xAA>(I::template srai32<16 + kShift>(a), I::template srai32<kShift>(b));
    }
    WQCSC_INLINE V block_chroma(V d) const { return sum_chroma<2>(d, block_frac); }
    // From left-sited sums scaled to weight 8, 19 fraction bits.
    WQCSC_INLINE V left_chroma(V d) const { return sum_chroma<3>(d, left_frac); }
};

// The Y words of two rows' worth of pixels in pixel order (low word of each
// dword the even pixel), from the even and odd pixels' sums.
template <class I>
WQCSC_INLINE typename I::V pixel_order_luma(typename I::V even, typename I::V odd) {
    return I::template blend16<0xAA>(I::template srli32<16>(even), odd);
}

// The even and odd pixels of vectors 2h and 2h + 1 of the block at s, as
// (R, B) and (G, G) words.
template <class I, Order O, int H, bool kInside>
struct Halves {
    typename I::V rbe, gge, rbo, ggo;
    template <class K>
    WQCSC_INLINE Halves(const uint8_t *s, const K &k) {
        using V = typename I::V;
        const V p0 = fwd::pixels<I, O, 2 * H, kInside>(s, k);
        const V p1 = fwd::pixels<I, O, 2 * H + 1, kInside>(s, k);
        const V even = I::even_dwords(p0, p1), odd = I::odd_dwords(p0, p1);
        gge = I::shuffle8(even, k.gg_shuffle());
        ggo = I::shuffle8(odd, k.gg_shuffle());
        rbe = fwd::rb_words<I, O>(even, k);
        rbo = fwd::rb_words<I, O>(odd, k);
    }
};

// One block of N pixels of one row: Y, and with kChroma the chroma of the
// even pixels (see fwd::block for the flags).
template <class I, Order O, Layout L, bool kChroma, bool kInside, bool kStreamY, bool kStreamC>
WQCSC_INLINE void row_block(const uint8_t *s, uint8_t *y, fwd::ChromaOut c, const Forward<I, O, L> &k) {
    using V = typename I::V;
    V w[2], x[2];
    auto half = [&](auto hc) WQCSC_INLINE_LAMBDA {
        constexpr int h = decltype(hc)::value;
        if constexpr (!kChroma) {
            V rb0, gg0, rb1, gg1;
            fwd::luma_words<I, O, 2 * h, kInside>(s, k, rb0, gg0);
            fwd::luma_words<I, O, 2 * h + 1, kInside>(s, k, rb1, gg1);
            w[h] = pixel_order_luma<I>(k.luma(rb0, gg0), k.luma(rb1, gg1));
        } else {
            const Halves<I, O, h, kInside> p(s, k);
            w[h] = pixel_order_luma<I>(k.luma(p.rbe, p.gge), k.luma(p.rbo, p.ggo));
            x[h] = k.chroma(I::sub16(p.rbe, p.gge));
        }
    };
    half(std::integral_constant<int, 0>{});
    half(std::integral_constant<int, 1>{});
    if constexpr (!kChroma)
        put<I, kStreamY>(y, I::forward_fix(I::shuffle8(I::packus16(w[0], w[1]), k.luma_order())));
    else
        fwd::store_block<I, O, L, kStreamY, kStreamC>(y, c, w, x, k);
}

// Sited left, the pixels before the even ones of a half (pixel 2i - 1 beside
// 2i) are its odd ones a pair later: the odd words rotated so (AVX2: in the
// lanes' pair order 1 3 9 11 | 5 7 13 15 of even_dwords), with the first
// dword, pixel 2i - 1 of the half's first pair, from the half before's
// rotated words or, for a block's first half, from the pixel before the
// block (broadcast).
template <class I>
WQCSC_INLINE typename I::V odd_rotated(typename I::V odd) {
    if constexpr (I::kLanes == 2)
        return _mm256_permutevar8x32_epi32(odd, _mm256_setr_epi32(7, 0, 5, 2, 1, 4, 3, 6));
    else
        return _mm_shuffle_epi32(odd, 0x93);
}
template <class I>
WQCSC_INLINE typename I::V with_first_dword(typename I::V v, typename I::V from) {
    if constexpr (I::kLanes == 2)
        return _mm256_blend_epi32(v, from, 0x01);
    else
        return _mm_blend_epi16(v, from, 0x03);
}

// The words (R - G, B - G) of the pixel at p in every dword (a three-byte
// pixel read with the byte after it, which the words leave out).
template <class I, Order O, Layout L>
WQCSC_INLINE typename I::V pixel_words(const uint8_t *p, const Forward<I, O, L> &k) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    const typename I::V px = I::set1_32(v);
    return I::sub16(fwd::rb_words<I, O>(px, k), I::shuffle8(px, k.gg_shuffle()));
}

// The Y words of one row's vectors 2h and 2h + 1 of the block at s, and the
// words (R - G, B - G) for its pairs' chroma: averaged, in d the sums of
// each pair's two pixels; sited left (kLeft), in d the even pixels' and in
// odd the odd pixels'.
template <class I, Order O, Layout L, int H, bool kInside, bool kLeft>
WQCSC_INLINE typename I::V row_half(const uint8_t *s, const Forward<I, O, L> &k, typename I::V &d,
                                    typename I::V &odd) {
    const Halves<I, O, H, kInside> p(s, k);
    if constexpr (kLeft) {
        d = I::sub16(p.rbe, p.gge);
        odd = I::sub16(p.rbo, p.ggo);
    } else {
        d = I::sub16(I::add16(p.rbe, p.rbo), I::add16(p.gge, p.ggo));
    }
    return pixel_order_luma<I>(k.luma(p.rbe, p.gge), k.luma(p.rbo, p.ggo));
}

// One block of N pixels of both rows of a pair (kRows 2; 1: the frame's odd
// last row): their Y, and the chroma of each 2x2 block's mean or, sited left,
// of its weighted sums. The second row lies `ds` source and `dy` Y bytes
// after the first; sl0 and sl1 are the rows' pixels before the block
// (kLeft).
template <class I, Order O, Layout L, int kRows, bool kLeft, bool kInside, bool kStreamY, bool kStreamC>
WQCSC_INLINE void average_block(const uint8_t *s, uint8_t *y, fwd::ChromaOut c, uintptr_t ds, uintptr_t dy,
                                const uint8_t *sl0, const uint8_t *sl1, const Forward<I, O, L> &k) {
    using V = typename I::V;
    V w0[2], w1[2], x[2], carry;
    // Sited left: the rows' pixels before the block (see odd_rotated), one
    // row counted twice.
    if constexpr (kLeft) {
        carry = pixel_words(sl0, k);
        carry = I::add16(carry, kRows == 2 ? pixel_words(sl1, k) : carry);
    }
    auto half = [&](auto hc) WQCSC_INLINE_LAMBDA {
        constexpr int h = decltype(hc)::value;
        V d, e, odd, odd1;
        w0[h] = row_half<I, O, L, h, kInside, kLeft>(s, k, d, odd);
        if constexpr (kRows == 2) {
            // The second row may lie in another buffer: it is reached by the
            // rows' address difference, not by arithmetic across objects.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            const auto *s1 = reinterpret_cast<const uint8_t *>(reinterpret_cast<uintptr_t>(s) + ds);
            w1[h] = row_half<I, O, L, h, kInside, kLeft>(s1, k, e, odd1);
        } else {
            // One row: its sums count twice.
            e = d;
            odd1 = odd;
        }
        d = I::add16(d, e);
        if constexpr (kLeft) {
            // Weights 1 2 1: the pixels before the even ones, the even ones
            // twice, the odd ones.
            odd = I::add16(odd, odd1);
            const V rotated = odd_rotated<I>(odd);
            const V before = with_first_dword<I>(rotated, carry);
            carry = rotated;
            d = I::add16(I::add16(d, d), I::add16(odd, before));
            x[h] = k.left_chroma(d);
        } else {
            x[h] = k.block_chroma(d);
        }
    };
    half(std::integral_constant<int, 0>{});
    half(std::integral_constant<int, 1>{});
    fwd::store_block<I, O, L, kStreamY, kStreamC>(y, c, w0, x, k);
    if constexpr (kRows == 2)
        // NOLINTNEXTLINE(performance-no-int-to-ptr): as the second source row
        put<I, kStreamY>(reinterpret_cast<uint8_t *>(reinterpret_cast<uintptr_t>(y) + dy),
                         I::forward_fix(I::packus16(w1[0], w1[1])));
}

template <class I, Order O, Layout L, bool kChroma>
struct RowBody {
    Forward<I, O, L> k;
    template <bool kInside, bool kStreamY, bool kStreamC>
    WQCSC_INLINE void block(const uint8_t *s, uint8_t *y, fwd::ChromaOut c) const {
        row_block<I, O, L, kChroma, kInside, kStreamY, kStreamC>(s, y, c, k);
    }
};

// Averaged or, with kLeft, left-sited blocks, which read the pixel before
// them: the row's first block its pixel 0 again (column 0 standing in for
// the missing column -1).
template <class I, Order O, Layout L, int kRows, bool kLeft>
struct AverageBody {
    static constexpr size_t kBpp = order_info(O).bpp;
    Forward<I, O, L> k;
    uintptr_t ds, dy;
    const uint8_t *row0;
    template <bool kInside, bool kStreamY, bool kStreamC>
    WQCSC_INLINE void block(const uint8_t *s, uint8_t *y, fwd::ChromaOut c) const {
        const uint8_t *sl0 = nullptr, *sl1 = nullptr;
        if constexpr (kLeft) {
            sl0 = s == row0 ? s : s - kBpp;
            // NOLINTNEXTLINE(performance-no-int-to-ptr): as the second source row
            sl1 = reinterpret_cast<const uint8_t *>(reinterpret_cast<uintptr_t>(sl0) + ds);
        }
        average_block<I, O, L, kRows, kLeft, kInside, kStreamY, kStreamC>(s, y, c, ds, dy, sl0, sl1, k);
    }
};

template <Layout L>
inline fwd::ChromaOut chroma_out(uint8_t *c1, uint8_t *c2, size_t p) {
    if constexpr (layout_info(L).interleaved)
        return {c1 + p, nullptr};
    else
        return {c1 + p / 2, c2 + p / 2};
}

template <class I, Order O, Layout L, bool kChroma, bool kStream>
void row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c);

template <class I, Order O, Layout L, bool kChroma>
[[gnu::noinline]] void short_row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    row<I, O, L, kChroma, false>(width, src, cursors, c);
}

template <Order O, Layout L, bool kChroma>
inline ColourRowFn portable_row() {
    const KernelSet &p = portable_kernels();
    return kChroma ? p.colour_forward_for(L, O) : p.colour_luma_for(O);
}

// One row's Y and, with kChroma, the chroma of its even pixels.
template <class I, Order O, Layout L, bool kChroma, bool kStream>
void row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr size_t bpp = order_info(O).bpp;
    constexpr bool planar = kChroma && !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    if (w < N) {
        if constexpr (std::is_void_v<typename I::Smaller>)
            portable_row<O, L, kChroma>()(width, src, cursors, c);
        else
            short_row<typename I::Smaller, O, L, kChroma>(width, src, cursors, c);
        return;
    }
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *c1 = kChroma ? cursors[1][0] : nullptr;
    uint8_t *c2 = planar ? cursors[2][0] : nullptr;
    const RowBody<I, O, L, kChroma> body{Forward<I, O, L>(c)};
    if (!fwd::row_blocks<I, O, L, kChroma, kStream>(w, s, y, c1, c2, body)) return;
    const size_t p = w - 1;
    uint8_t *const src_row[1] = {const_cast<uint8_t *>(s) + bpp * p};
    const fwd::ChromaOut out = kChroma ? chroma_out<L>(c1, c2, p) : fwd::ChromaOut{nullptr, nullptr};
    fwd::PixelCells cells(y + p, out, out.c1);
    portable_row<O, L, kChroma>()(1, src_row, cells.table, c);
}

template <class I, Order O, Layout L, int kRows, bool kLeft, bool kStream>
void average_rows(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c);

template <class I, Order O, Layout L, int kRows, bool kLeft>
[[gnu::noinline]] void short_average(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    average_rows<I, O, L, kRows, kLeft, false>(width, src, cursors, c);
}

template <class I, Order O, Layout L, int kRows, bool kLeft, bool kStream>
void average_rows(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr size_t bpp = order_info(O).bpp;
    constexpr bool planar = !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    const ColourKernels &ref = portable_kernels().colour;
    const AverageFn portable = (kLeft ? ref.left : ref.average)[static_cast<int>(L)][static_cast<int>(O)];
    if (w < N) {
        if constexpr (std::is_void_v<typename I::Smaller>)
            portable(width, kRows, src, cursors, c);
        else
            short_average<typename I::Smaller, O, L, kRows, kLeft>(width, src, cursors, c);
        return;
    }
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *y1 = kRows == 2 ? cursors[3][0] : y;
    uint8_t *c1 = cursors[1][0];
    uint8_t *c2 = planar ? cursors[2][0] : nullptr;
    const uintptr_t ds = reinterpret_cast<uintptr_t>(kRows == 2 ? src[1] : s) - reinterpret_cast<uintptr_t>(s);
    const uintptr_t dy = reinterpret_cast<uintptr_t>(y1) - reinterpret_cast<uintptr_t>(y);
    const AverageBody<I, O, L, kRows, kLeft> body{Forward<I, O, L>(c), ds, dy, s};
    bool odd;
    // Both Y rows stream only when their lines fall alike.
    if constexpr (kStream) {
        if (dy % 64 == 0)
            odd = fwd::row_blocks<I, O, L, true, true>(w, s, y, c1, c2, body);
        else
            odd = fwd::row_blocks<I, O, L, true, false>(w, s, y, c1, c2, body);
    } else {
        odd = fwd::row_blocks<I, O, L, true, false>(w, s, y, c1, c2, body);
    }
    if (!odd) return;
    if constexpr (kLeft) {
        portable::left_last_pixel(O, L, width, kRows, src, cursors, c);
    } else {
        const size_t p = w - 1;
        uint8_t *const src_rows[2] = {const_cast<uint8_t *>(s) + bpp * p, kRows == 2 ? src[1] + bpp * p : nullptr};
        fwd::PixelCells cells(y + p, chroma_out<L>(c1, c2, p), y1 + p);
        portable(1, kRows, src_rows, cells.table, c);
    }
}

template <class I, Order O, Layout L, bool kLeft, bool kStream>
void average(int32_t width, int32_t rows, row_list src, cursor_table cursors, const ForwardColour &c) {
    if (rows == 2)
        average_rows<I, O, L, 2, kLeft, kStream>(width, src, cursors, c);
    else
        average_rows<I, O, L, 1, kLeft, kStream>(width, src, cursors, c);
}

// ---- Inverse ---------------------------------------------------------------

// The two word operations the instruction-set structs leave out.
template <class I>
WQCSC_INLINE typename I::V mullo16(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_mullo_epi16(a, b);
    else
        return _mm_mullo_epi16(a, b);
}
template <class I>
WQCSC_INLINE typename I::V cmpgt16(typename I::V a, typename I::V b) {
    if constexpr (I::kLanes == 2)
        return _mm256_cmpgt_epi16(a, b);
    else
        return _mm_cmpgt_epi16(a, b);
}

// Limited range: every form but full range's, with cb_b above a word's
// signed range and below 2^16 (its products are fixed up), the rest words.
constexpr bool limited_form(const InverseColour &c) {
    return c.cb_b >= 1 << 15 && c.cb_b < 1 << 16 && fits_word(c.y_scale) && fits_word(2 * int64_t{c.y_offset}) &&
           fits_word(c.cr_r) && fits_word(c.cb_g) && fits_word(c.cr_g) &&
           fits_word(2 * (255 - int64_t{c.y_offset}) * c.y_scale >> 15) &&
           fits_word(2 * (int64_t{0} - c.y_offset) * c.y_scale >> 15);
}

// Pixel k of a lane from byte k / 2 (even k) or 8 + k / 2 (odd k): a pack
// of the even pixels' words and the odd pixels' words back into pixel order.
constexpr Bytes64 interleave_halves() {
    Lane l{};
    for (int i = 0; i < 16; ++i) l.b[i] = static_cast<uint8_t>(i % 2 == 0 ? i / 2 : 8 + i / 2);
    return lanes(l);
}
// The two chroma bytes of pair 2j (odd: 2j + 1) as the words of dword j.
constexpr Bytes64 pick_pairs(bool odd) {
    Lane l{};
    for (int i = 0; i < 16; ++i) {
        const int p = 2 * (i / 4) + (odd ? 1 : 0), k = i % 4;
        l.b[i] = k % 2 != 0 ? kZ : static_cast<uint8_t>(2 * p + k / 2);
    }
    return lanes(l);
}
struct InverseTables {
    Bytes64 interleave = interleave_halves();
    Bytes64 pick_even = pick_pairs(false);
    Bytes64 pick_odd = pick_pairs(true);
};
constexpr InverseTables kInverseTables{};

// Limited range in 16-bit words, one word per chroma pair: the even pixels
// of the pairs in one vector, the odd ones in another. With P = 4 ys (Y -
// off) and Q the channel's chroma sum times 4 (R, B) or 2 (G), every
// channel is (P + 2^15 + Q) >> 16. The pixel part comes as its high word pa
// = mulhrs(2 (Y - off), ys) (the 2^15 included) and its low word pb = P mod
// 2^16 (the low word of P + 2^15 with its top bit flipped); Q as its high
// word qa and low word qb, once per pair. The carry of the low words is a
// signed compare of pb with qb ^ 0x7FFF, so the channel is pa + qa - mask,
// saturated by the pack.
template <Layout L, Order O>
struct InverseBlocks {
    using Arg = InverseColour;
    template <class I>
    struct Body {
        using V = typename I::V;
        using K = inv::Consts<I, L>;
        struct Terms {
            V qa_r, thr_r, qa_g, thr_g, qa_b, thr_b;
        };
        K k;
        const InverseTables *tables = opaque(&kInverseTables);
        V even2, odd2, off2, ys, ys2, flip, four_cb, four_cr, cr_r, cb_b, g_k, low_flip;

        explicit Body(const InverseColour &c)
            : even2(I::set1_32(word_pair(2, 2))),
              odd2(I::set1_32(word_pair(2 << 8, 2 << 8))),
              off2(I::set1_32(word_pair(2 * c.y_offset, 2 * c.y_offset))),
              ys(I::set1_32(word_pair(c.y_scale, c.y_scale))),
              ys2(I::set1_32(word_pair(2 * c.y_scale, 2 * c.y_scale))),
              flip(I::set1_32(0x80808080u)),
              four_cb(I::set1_32(word_pair(K::kCbFirst ? 4 : 4 << 8, K::kCbFirst ? 4 : 4 << 8))),
              four_cr(I::set1_32(word_pair(K::kCbFirst ? 4 << 8 : 4, K::kCbFirst ? 4 << 8 : 4))),
              cr_r(I::set1_32(word_pair(c.cr_r, c.cr_r))),
              cb_b(I::set1_32(word_pair(c.cb_b, c.cb_b))),
              g_k(I::set1_32(K::pair_of(c.cb_g, c.cr_g))),
              low_flip(I::set1_32(word_pair(0x7FFF, 0x7FFF))) {}

        // The three channels' per-pair words for a block.
        WQCSC_INLINE Terms terms(const uint8_t *c1, const uint8_t *c2, size_t x) const {
            V v;
            if constexpr (layout_info(L).interleaved)
                v = I::interleaved_chroma_block(c1 + x);
            else
                v = I::planar_chroma_block(c1 + x / 2, c2 + x / 2);
            const V centred = I::xor_(v, flip);  // Cb - 128, Cr - 128 as signed bytes
            const V u4 = I::maddubs(four_cb, centred), v4 = I::maddubs(four_cr, centred);
            Terms t;
            t.qa_r = I::mulhi16(v4, cr_r);
            t.thr_r = I::xor_(mullo16<I>(v4, cr_r), low_flip);
            // cb_b read as a signed word is cb_b - 2^16: its high word is 4 u short.
            t.qa_b = I::add16(I::mulhi16(u4, cb_b), u4);
            t.thr_b = I::xor_(mullo16<I>(u4, cb_b), low_flip);
            // G's sums per pair in dwords, from (2 u, 2 v) words: pairs 2j in
            // even, 2j + 1 in odd, which the word blends interleave.
            auto g_sums = [&](const Bytes64 &pick) WQCSC_INLINE_LAMBDA {
                return I::madd16(I::maddubs(even2, I::shuffle8(centred, I::load(pick.b))), g_k);
            };
            const V even = g_sums(tables->pick_even), odd = g_sums(tables->pick_odd);
            t.qa_g = I::template blend16<0xAA>(I::template srli32<16>(even), odd);
            t.thr_g = I::xor_(I::template blend16<0xAA>(even, I::template slli32<16>(odd)), low_flip);
            return t;
        }

        template <bool kStream>
        WQCSC_INLINE void store(const uint8_t *luma, uint8_t *out, const Terms &t) const {
            const V y = I::luma_block(luma);
            const V x[2] = {I::sub16(I::maddubs(y, even2), off2), I::sub16(I::maddubs(y, odd2), off2)};
            V pa[2], pb[2];
            for (int j = 0; j < 2; ++j) {
                pa[j] = I::mulhrs16(x[j], ys);
                pb[j] = mullo16<I>(x[j], ys2);
            }
            const V order = I::load(tables->interleave.b);
            auto channel = [&](V qa, V thr) WQCSC_INLINE_LAMBDA {
                const V e = I::sub16(I::add16(pa[0], qa), cmpgt16<I>(pb[0], thr));
                const V o = I::sub16(I::add16(pa[1], qa), cmpgt16<I>(pb[1], thr));
                return I::shuffle8(I::packus16(e, o), order);
            };
            inv::store_pixels<I, O, kStream>(out, channel(t.qa_r, t.thr_r), channel(t.qa_g, t.thr_g),
                                             channel(t.qa_b, t.thr_b), k.alpha());
        }
    };
};

// Full range (ys = 2^14, no offset): the luma term is Y itself, and the
// default kernels' blocks (saturating byte sums of Y and the per-pair
// chroma terms) serve with these coefficients when they fit a word. They
// also need that no chroma term rounds a tie (negating it then commutes
// with rounding), which holds for every full-range combination.
constexpr bool full_range_form(const InverseColour &c) {
    return c.y_scale == 1 << 14 && c.y_offset == 0 && fits_word(c.cr_r) && fits_word(c.cb_b) && fits_word(c.cb_g) &&
           fits_word(c.cr_g);
}
constexpr bool no_ties(const InverseColour &c) {
    for (int v = -128; v < 128; ++v)
        if ((v * c.cr_r + (1 << 13)) % (1 << 14) == 0 || (v * c.cb_b + (1 << 13)) % (1 << 14) == 0) return false;
    return true;
}
constexpr bool full_range_forms_exact() {
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r)
            if (full_range_form(kInverseColours[m][r]) && !no_ties(kInverseColours[m][r])) return false;
    return full_range_form(kInverseColours[0][0]) && full_range_form(kInverseColours[1][0]) &&
           full_range_form(kInverseColours[2][0]);
}
static_assert(full_range_forms_exact());
constexpr bool limited_forms_fit() {
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r)
            if (!full_range_form(kInverseColours[m][r]) && !limited_form(kInverseColours[m][r])) return false;
    return true;
}
static_assert(limited_forms_fit(), "a limited-range coefficient does not fit the word form");

template <Layout L, Order O>
struct FullRangeBlocks {
    using Arg = InverseColour;
    template <class I>
    struct Body {
        using V = typename I::V;
        using K = inv::Consts<I, L>;
        // The default kernels' constants, the coefficients broadcast.
        struct Coefficients : K {
            V rb_, rb_neg_, g_;
            V rb() const { return rb_; }
            V rb_neg() const { return rb_neg_; }
            V g() const { return g_; }
        };
        Coefficients k;
        explicit Body(const InverseColour &c) {
            k.rb_ = I::set1_32(K::pair_of(c.cb_b, c.cr_r));
            k.rb_neg_ = I::set1_32(K::pair_of(-c.cb_b, -c.cr_r));
            k.g_ = I::set1_32(K::pair_of(c.cb_g, c.cr_g));
        }
        WQCSC_INLINE inv::Terms<I> terms(const uint8_t *c1, const uint8_t *c2, size_t x) const {
            return inv::terms<I, L>(c1, c2, x, k);
        }
        template <bool kStream>
        WQCSC_INLINE void store(const uint8_t *luma, uint8_t *out, const inv::Terms<I> &t) const {
            inv::store_row<I, L, O, kStream>(luma, out, t, k);
        }
    };
};

template <class I, Layout L, Order O, int kRows, bool kStream, class Portable>
inline void inverse_rows(size_t w, const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2,
                         uint8_t *const out[2], const InverseColour &c, Portable portable) {
    if (full_range_form(c))
        inv::rows<I, L, O, kRows, kStream, FullRangeBlocks<L, O>>(w, luma, c1, c2, out, c, portable);
    else
        inv::rows<I, L, O, kRows, kStream, InverseBlocks<L, O>>(w, luma, c1, c2, out, c, portable);
}

template <class I, Layout L, Order O, bool kStream>
void pair(int32_t width, cursor_table cursors, dest_rows dest, const InverseColour &c) {
    constexpr bool planar = !layout_info(L).interleaved;
    const uint8_t *const luma[2] = {cursors[0][0], cursors[3][0]};
    const uint8_t *c1 = cursors[1][0];
    const uint8_t *c2 = planar ? cursors[2][0] : nullptr;
    uint8_t *const out[2] = {dest[0], dest[1]};
    inverse_rows<I, L, O, 2, kStream>(
        static_cast<size_t>(width), luma, c1, c2, out, c, [&](size_t p, size_t n) {
            constexpr size_t bpp = order_info(O).bpp;
            uint8_t *cells[4][1] = {{const_cast<uint8_t *>(luma[0]) + p},
                                    {const_cast<uint8_t *>(inv::chroma_at<L>(c1, p))},
                                    {planar ? const_cast<uint8_t *>(c2) + p / 2 : nullptr},
                                    {const_cast<uint8_t *>(luma[1]) + p}};
            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
            uint8_t *moved[2] = {out[0] + bpp * p, out[1] + bpp * p};
            portable_kernels().colour_pair_for(L, O)(static_cast<int32_t>(n), table, moved, c);
        });
}

template <class I, Layout L, Order O, bool kStream>
void line(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count, const InverseColour &c) {
    constexpr bool planar = !layout_info(L).interleaved;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *const luma[2] = {cursors[0][at], nullptr};
        const uint8_t *c1 = cursors[1][at];
        const uint8_t *c2 = planar ? cursors[2][at] : nullptr;
        uint8_t *const out[2] = {dest[i], nullptr};
        inverse_rows<I, L, O, 1, kStream>(
            static_cast<size_t>(width), luma, c1, c2, out, c, [&](size_t p, size_t n) {
                constexpr size_t bpp = order_info(O).bpp;
                uint8_t *cells[4][1] = {{const_cast<uint8_t *>(luma[0]) + p},
                                        {const_cast<uint8_t *>(inv::chroma_at<L>(c1, p))},
                                        {planar ? const_cast<uint8_t *>(c2) + p / 2 : nullptr},
                                        {nullptr}};
                uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                uint8_t *moved[1] = {out[0] + bpp * p};
                portable_kernels().colour_line_for(L, O)(static_cast<int32_t>(n), table, 0, moved, 1, c);
            });
    }
}

}  // namespace colour

template <class I, bool kStream>
struct ColourForwardFamily {
    template <Order O, Layout L>
    static constexpr ColourRowFn row = &colour::row<I, O, L, true, kStream>;
    template <Order O>
    static constexpr ColourRowFn luma = &colour::row<I, O, Layout::nv12, false, kStream>;
    template <Order O, Layout L>
    static constexpr AverageFn average = &colour::average<I, O, L, false, kStream>;
    template <Order O, Layout L>
    static constexpr AverageFn left = &colour::average<I, O, L, true, kStream>;
};

template <class I, bool kStream>
struct ColourInverseFamily {
    template <Layout L, Order O>
    static constexpr ColourPairFn pair = &colour::pair<I, L, O, kStream>;
    template <Layout L, Order O>
    static constexpr ColourLineFn line = &colour::line<I, L, O, kStream>;
};

}  // namespace
}  // namespace wqcsc::x86
