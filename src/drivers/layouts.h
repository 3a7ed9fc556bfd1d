/* SPDX-License-Identifier: BSD-3-Clause */
// Sizes and row spacings of the packed layouts, in one place, so that every
// driver (single pass, banded, both directions) addresses rows alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/formats.h"

namespace wqcsc {

struct ImageGeometry {
    size_t width, height;
    size_t chroma_width, chroma_height;  // ceil(w/2), ceil(h/2)

    ImageGeometry(int32_t w, int32_t h)
        : width(w > 0 ? static_cast<size_t>(w) : 0),
          height(h > 0 ? static_cast<size_t>(h) : 0),
          chroma_width((width + 1) / 2),
          chroma_height((height + 1) / 2) {}

    size_t rgba_stride() const { return 4 * width; }
    size_t luma_bytes() const { return width * height; }
    // NV12/NV21 rows hold ceil(w/2) whole pairs: w + 1 bytes for odd widths,
    // so no chroma row overlaps the next.
    size_t chroma_stride(Layout l) const {
        return layout_info(l).interleaved ? 2 * chroma_width : chroma_width;
    }
    size_t planar_chroma_bytes() const { return chroma_width * chroma_height; }
    size_t yuv_bytes() const { return luma_bytes() + 2 * planar_chroma_bytes(); }
    size_t rgba_bytes() const { return rgba_stride() * height; }
    // Both sides of a conversion in either direction.
    size_t frame_bytes() const { return rgba_bytes() + yuv_bytes(); }
};

// Points a cursor table and its RGBA row list at image row `row` (even).
// RGBA to YCbCr: rgba[0] is the source row; cell 0 the Y row, cell 1 the
// chroma row. YCbCr to RGBA: cells 0..3 as the kernels read them, rgba[0]
// and rgba[1] the two destination rows.
void place_rgba_to_nv(const ImageGeometry &g, const uint8_t *src, uint8_t *dst, size_t row, uint8_t ***cursors,
                      uint8_t **rgba);
void place_yuv_to_rgba(const ImageGeometry &g, Layout layout, const uint8_t *src, uint8_t *dst, size_t row,
                       uint8_t ***cursors, uint8_t **rgba);

// A cursor table with its cells and RGBA rows in the caller's own storage.
struct FrameCursors {
    uint8_t *cells[4][1] = {};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *rgba[2] = {};

    FrameCursors() = default;
    FrameCursors(const FrameCursors &) = delete;
    FrameCursors &operator=(const FrameCursors &) = delete;
};

}  // namespace wqcsc
