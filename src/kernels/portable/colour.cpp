// SPDX-License-Identifier: BSD-3-Clause
// Portable colour kernels: any matrix and range from the coefficients of one
// conversion, and averaged chroma. One template over the byte order and the
// chroma layout per kernel kind: the reference that every vector set's
// colour kernels must match byte for byte.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/portable/chroma_cells.h"
#include "kernels/portable/portable.h"

namespace wqcsc::portable {
namespace {

// One row's Y and, with kChroma, the chroma of its even pixels.
template <Order O, Layout L, bool kChroma>
void colour_row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    constexpr OrderInfo o = order_info(O);
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *c1 = kChroma ? cursors[1][0] : nullptr;
    uint8_t *c2 = kChroma ? cr_cell<L>(cursors, 0) : nullptr;
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x, s += o.bpp) {
        const uint8_t r = s[o.r], g = s[o.g], b = s[o.b];
        y[x] = colour_luma(c, r, g, b);
        if constexpr (kChroma)
            if ((x & 1) == 0) store_chroma<L>(c1, c2, x / 2, colour_cb(c, r, g, b), colour_cr(c, r, g, b));
    }
}

// Both rows' Y, and the chroma of each block's mean over the pixels it has.
template <Order O, Layout L>
void average_rows(int32_t width, int32_t rows, row_list src, cursor_table cursors, const ForwardColour &c) {
    constexpr OrderInfo o = order_info(O);
    constexpr size_t bpp = static_cast<size_t>(o.bpp);
    const auto w = static_cast<size_t>(width);
    uint8_t *c1 = cursors[1][0];
    uint8_t *c2 = cr_cell<L>(cursors, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t *s = src[i];
        uint8_t *y = cursors[i == 0 ? 0 : 3][0];
        for (size_t x = 0; x < w; ++x) y[x] = colour_luma(c, s[bpp * x + o.r], s[bpp * x + o.g], s[bpp * x + o.b]);
    }
    for (size_t x = 0; x < w; x += 2) {
        int32_t r = 0, g = 0, b = 0, n = 0;
        for (int32_t i = 0; i < rows; ++i)
            for (size_t k = x; k < x + 2 && k < w; ++k, ++n) {
                const uint8_t *p = src[i] + bpp * k;
                r += p[o.r];
                g += p[o.g];
                b += p[o.b];
            }
        store_chroma<L>(c1, c2, x / 2, colour_cb_block(c, r, g, b, n), colour_cr_block(c, r, g, b, n));
    }
}

// Both rows' Y, and each block's chroma sited left: weights 1 2 1 across
// columns 2j - 1, 2j, 2j + 1 (the nearest column inside the row for a
// missing one), every row alike.
template <Order O, Layout L>
void left_rows(int32_t width, int32_t rows, row_list src, cursor_table cursors, const ForwardColour &c) {
    constexpr OrderInfo o = order_info(O);
    constexpr size_t bpp = static_cast<size_t>(o.bpp);
    const auto w = static_cast<size_t>(width);
    uint8_t *c1 = cursors[1][0];
    uint8_t *c2 = cr_cell<L>(cursors, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t *s = src[i];
        uint8_t *y = cursors[i == 0 ? 0 : 3][0];
        for (size_t x = 0; x < w; ++x) y[x] = colour_luma(c, s[bpp * x + o.r], s[bpp * x + o.g], s[bpp * x + o.b]);
    }
    for (size_t x = 0; x < w; x += 2) {
        const size_t cols[3] = {x == 0 ? 0 : x - 1, x, x + 1 < w ? x + 1 : x};
        constexpr int32_t weights[3] = {1, 2, 1};
        int32_t r = 0, g = 0, b = 0;
        for (int32_t i = 0; i < rows; ++i)
            for (int k = 0; k < 3; ++k) {
                const uint8_t *p = src[i] + bpp * cols[k];
                r += weights[k] * p[o.r];
                g += weights[k] * p[o.g];
                b += weights[k] * p[o.b];
            }
        store_chroma<L>(c1, c2, x / 2, colour_cb_left(c, r, g, b, 4 * rows), colour_cr_left(c, r, g, b, 4 * rows));
    }
}

template <Order O>
inline void store_rgb(uint8_t *p, RgbBytes v) {
    constexpr OrderInfo o = order_info(O);
    p[o.r] = v.r;
    p[o.g] = v.g;
    p[o.b] = v.b;
    if constexpr (o.a >= 0) p[o.a] = 255;
}

// Up to two luma rows sharing one chroma row; each pair's chroma serves both
// pixels of both rows.
template <Layout L, Order O>
void colour_rows(size_t width, int rows, const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2,
                 uint8_t *const out[2], const InverseColour &c) {
    constexpr size_t bpp = static_cast<size_t>(order_info(O).bpp);
    for (size_t x = 0; x < width; ++x) {
        const size_t j = x / 2;
        const uint8_t cb = cb_at<L>(c1, j), cr = cr_at<L>(c1, c2, j);
        for (int r = 0; r < rows; ++r) store_rgb<O>(out[r] + bpp * x, colour_rgb(c, luma[r][x], cb, cr));
    }
}

template <Layout L, Order O>
void colour_pair(int32_t width, cursor_table cursors, dest_rows dest, const InverseColour &c) {
    const uint8_t *const luma[2] = {cursors[0][0], cursors[3][0]};
    colour_rows<L, O>(static_cast<size_t>(width), 2, luma, cursors[1][0], cr_cell<L>(cursors, 0), dest, c);
}

template <Layout L, Order O>
void colour_line(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count,
                 const InverseColour &c) {
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *const luma[2] = {cursors[0][at], nullptr};
        uint8_t *const out[2] = {dest[i], nullptr};
        colour_rows<L, O>(static_cast<size_t>(width), 1, luma, cursors[1][at], cr_cell<L>(cursors, at), out, c);
    }
}

struct ColourForwardFamily {
    template <Order O, Layout L>
    static constexpr ColourRowFn row = &colour_row<O, L, true>;
    template <Order O>
    static constexpr ColourRowFn luma = &colour_row<O, Layout::nv12, false>;
    template <Order O, Layout L>
    static constexpr AverageFn average = &average_rows<O, L>;
    template <Order O, Layout L>
    static constexpr AverageFn left = &left_rows<O, L>;
};

struct ColourInverseFamily {
    template <Layout L, Order O>
    static constexpr ColourPairFn pair = &colour_pair<L, O>;
    template <Layout L, Order O>
    static constexpr ColourLineFn line = &colour_line<L, O>;
};

}  // namespace

void fill_colour_kernels(KernelSet &k) {
    fill_colour_forward_table<ColourForwardFamily>(k);
    fill_left_table<ColourForwardFamily>(k);
    fill_colour_inverse_table<ColourInverseFamily>(k);
}

}  // namespace wqcsc::portable
