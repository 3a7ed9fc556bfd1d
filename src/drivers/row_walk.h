/* SPDX-License-Identifier: BSD-3-Clause */
// The row sequence of a conversion over a run of rows starting at an even
// image row: what a single-pass driver runs over the whole image and a band
// task over its band, so both give the same bytes by construction.
#pragma once

#include <cstdint>

#include "drivers/layouts.h"
#include "kernels/kernel_set.h"

namespace wqcsc {

// Row pairs through `chroma_row` (upper) and row_rgba8888_to_y (lower); a
// lone last row through `chroma_row`. Advances rgba[0] and cells 0 and 1.
void walk_rgba_to_nv(const KernelSet &k, Layout layout, int32_t width, int32_t rows, uint8_t **rgba,
                     uint8_t ***cursors);

// Row pairs through pair_<layout>_to_rgba8888; a lone last row through
// line_<layout>_to_rgba8888 with the last chroma row. Advances every address.
void walk_yuv_to_rgba(const KernelSet &k, Layout layout, int32_t width, int32_t rows, uint8_t **rgba,
                      uint8_t ***cursors);

// Image rows first_row .. first_row + rows - 1 (first_row even) on the
// calling thread, with the cursor table and its cells in this frame.
void convert_rgba_to_nv_rows(const KernelSet &k, Layout layout, const ImageGeometry &g, size_t first_row,
                             int32_t rows, const uint8_t *src, uint8_t *dst);
void convert_yuv_to_rgba_rows(const KernelSet &k, Layout layout, const ImageGeometry &g, size_t first_row,
                              int32_t rows, const uint8_t *src, uint8_t *dst);

}  // namespace wqcsc
