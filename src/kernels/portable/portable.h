/* SPDX-License-Identifier: BSD-3-Clause */
// The portable kernel set's members, visible to the other sets so that a
// vector kernel may finish a row's last pixels with them.
#pragma once

#include <utility>

#include "kernels/arithmetic.h"

#include "kernels/kernel_set.h"

namespace wqcsc::portable {

// Fills forward[][] and luma[] with the portable template instances.
void fill_forward_kernels(KernelSet &k);

// The portable forward row kernel for an order and layout (kChroma false:
// the luma-only kernel), for vector kernels that finish a row with it.
inline ForwardRowFn forward_row(Order o, Layout l, bool chroma) {
    const KernelSet &p = portable_kernels();
    return chroma ? p.forward_for(l, o) : p.luma_for(o);
}

// The RGBA kernels as the vector sets name them: kCbAt is the byte of each
// pair that receives Cb (0 NV12, 1 NV21), or -1 for the luma-only kernel.
template <int kCbAt>
inline ForwardRowFn forward_row() {
    return forward_row(Order::rgba8888, kCbAt == 1 ? Layout::nv21 : Layout::nv12, kCbAt >= 0);
}

// The odd last pixel p = width - 1 (an even column, p >= 2) of a row or row
// pair with chroma sited left, for vector kernels that stop at the last
// whole pair: the portable kernel over pixels p - 2 .. p, so that p's left
// neighbour is read. The pair at p - 2 that it converts on the way lacks its
// own left neighbour there, so its chroma bytes, already right, are kept.
inline void left_last_pixel(Order o, Layout l, int32_t width, int32_t rows, row_list src, cursor_table cursors,
                            const ForwardColour &c) {
    const LayoutInfo li = layout_info(l);
    const auto bpp = static_cast<size_t>(order_info(o).bpp);
    const size_t q = static_cast<size_t>(width) - 3;  // pixel p - 2
    uint8_t *const rows_at[2] = {src[0] + bpp * q, rows == 2 ? src[1] + bpp * q : nullptr};
    uint8_t *cells[4] = {cursors[0][0] + q, cursors[1][0] + (li.interleaved ? q : q / 2),
                         li.interleaved ? nullptr : cursors[2][0] + q / 2, rows == 2 ? cursors[3][0] + q : nullptr};
    uint8_t *const *const table[4] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    uint8_t *second = li.interleaved ? cells[1] + 1 : cells[2];
    const uint8_t kept[2] = {cells[1][0], second[0]};
    portable_kernels().colour.left[static_cast<int>(l)][static_cast<int>(o)](3, rows, rows_at, table, c);
    cells[1][0] = kept[0];
    second[0] = kept[1];
}

// Fills pair[][] and line[][] with the portable template instances.
void fill_inverse_kernels(KernelSet &k);

// Fills the colour table: the reference for every set's colour kernels.
void fill_colour_kernels(KernelSet &k);

// Fills the moves with the portable build of the move loops.
void fill_move_kernels(KernelSet &k);

// Fills the 4:4:4 tables, default and colour: the reference for every set's.
void fill_full_chroma_kernels(KernelSet &k);

}  // namespace wqcsc::portable
