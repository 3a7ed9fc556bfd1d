// SPDX-License-Identifier: BSD-3-Clause
#include "drivers/row_walk.h"

namespace wqcsc {

// Sets only rgba[0] and cells 0 and 1, the addresses walk_rgba_to_nv advances. Two image rows
// share a chroma row, so row must be even: row 4 starts at luma row 4 and chroma row 2.
void place_rgba_to_nv(const ImageGeometry &g, const uint8_t *src, uint8_t *dst, size_t row, uint8_t ***cursors,
                      uint8_t **rgba) {
    // The source is only read; the row list type is shared with the
    // destination rows of the other direction.
    rgba[0] = const_cast<uint8_t *>(src) + row * g.rgba_stride();
    cursors[0][0] = dst + row * g.width;
    cursors[1][0] = dst + g.luma_bytes() + (row / 2) * g.chroma_stride(Layout::nv12);
}

// Points cells 0 and 3 at the upper and lower luma rows of the first pair, and rgba[0] and rgba[1]
// at their output rows. The lower addresses are set even when a single row is to be converted; the
// walk then takes its lone-row path.
void place_yuv_to_rgba(const ImageGeometry &g, Layout layout, const uint8_t *src, uint8_t *dst, size_t row,
                       uint8_t ***cursors, uint8_t **rgba) {
    uint8_t *s = const_cast<uint8_t *>(src);
    const size_t chroma_row = (row / 2) * g.chroma_stride(layout);
    cursors[0][0] = s + row * g.width;
    cursors[1][0] = s + g.luma_bytes() + chroma_row;
    // Interleaved layouts carry both chroma components in cell 1, so cell 2 stays null and the
    // walk must not advance it.
    cursors[2][0] = layout_info(layout).interleaved ? nullptr : s + g.luma_bytes() + g.planar_chroma_bytes() + chroma_row;
    cursors[3][0] = s + (row + 1) * g.width;
    rgba[0] = dst + row * g.rgba_stride();
    rgba[1] = dst + (row + 1) * g.rgba_stride();
}

void walk_rgba_to_nv(const KernelSet &k, Layout layout, int32_t width, int32_t rows, uint8_t **rgba,
                     uint8_t ***cursors) {
    // Height 1 is enough: only the width and the row strides are read from this geometry.
    const ImageGeometry g(width, 1);
    const ForwardRowFn chroma_row = k.forward_for(layout, Order::rgba8888);
    const ForwardRowFn luma_row = k.luma_for(Order::rgba8888);
    // With 5 rows, left goes 5, 3, 1: rows 0, 2 and 4 give luma and chroma, rows 1 and 3 luma
    // alone. Zero rows write nothing.
    for (int32_t left = rows; left > 0; left -= 2) {
        chroma_row(width, rgba, cursors);
        if (left == 1) break;
        rgba[0] += g.rgba_stride();
        cursors[0][0] += g.width;
        cursors[1][0] += g.chroma_stride(layout);
        luma_row(width, rgba, cursors);
        rgba[0] += g.rgba_stride();
        cursors[0][0] += g.width;
    }
}

void walk_yuv_to_rgba(const KernelSet &k, Layout layout, int32_t width, int32_t rows, uint8_t **rgba,
                      uint8_t ***cursors) {
    const ImageGeometry g(width, 1);
    const PairFn pair = k.pair_for(layout, Order::rgba8888);
    const size_t chroma_step = g.chroma_stride(layout);
    int32_t left = rows;
    for (; left >= 2; left -= 2) {
        pair(width, cursors, rgba);
        // Each luma cell skips the row the other one covers, while chroma moves a single row per
        // pair.
        cursors[0][0] += 2 * g.width;
        cursors[3][0] += 2 * g.width;
        cursors[1][0] += chroma_step;
        if (!layout_info(layout).interleaved) cursors[2][0] += chroma_step;
        rgba[0] += 2 * g.rgba_stride();
        rgba[1] += 2 * g.rgba_stride();
    }
    // The pairs have already moved cell 0, the chroma cells and rgba[0] on to this last row, so it
    // needs no placing of its own.
    if (left == 1) k.line_for(layout, Order::rgba8888)(width, cursors, 0, rgba, 1);
}

void convert_rgba_to_nv_rows(const KernelSet &k, Layout layout, const ImageGeometry &g, size_t first_row,
                             int32_t rows, const uint8_t *src, uint8_t *dst) {
    FrameCursors c;
    place_rgba_to_nv(g, src, dst, first_row, c.table, c.rgba);
    walk_rgba_to_nv(k, layout, static_cast<int32_t>(g.width), rows, c.rgba, c.table);
}

void convert_yuv_to_rgba_rows(const KernelSet &k, Layout layout, const ImageGeometry &g, size_t first_row,
                              int32_t rows, const uint8_t *src, uint8_t *dst) {
    FrameCursors c;
    place_yuv_to_rgba(g, layout, src, dst, first_row, c.table, c.rgba);
    walk_yuv_to_rgba(k, layout, static_cast<int32_t>(g.width), rows, c.rgba, c.table);
}

}  // namespace wqcsc
