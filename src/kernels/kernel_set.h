/* SPDX-License-Identifier: BSD-3-Clause */
// The row kernels of one instruction set, and the one choice of set that the
// drivers use. A cursor table is four cell addresses; a cell is a list of row
// addresses of which the drivers use entry 0:
//   cell 0 upper luma row, cell 1 Cb row (I420) or interleaved chroma row,
//   cell 2 Cr row (I420 only), cell 3 lower luma row.
// Kernels only read the table, the cells and the row lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernels/formats.h"
#include "kernels/yuv_moves.h"

namespace wqcsc {

using cursor_table = uint8_t *const *const *;
using row_list = uint8_t *const *;
using dest_rows = uint8_t *const *;

// One packed row (row_list[0]) into the Y row of cell 0 and, for the chroma
// kernels, the chroma of its even pixels: NV12/NV21 2*ceil(w/2) bytes of
// pairs into cell 1, I420 ceil(w/2) Cb bytes into cell 1 and Cr into cell 2.
using ForwardRowFn = void (*)(int32_t width, row_list src, cursor_table cursors);
// Two luma rows sharing one chroma row into two packed rows (dest[0], dest[1]).
using PairFn = void (*)(int32_t width, cursor_table cursors, dest_rows dest);
// Rows start..start+count-1 of cells 0-2 into dest[0..count-1], one at a time.
using LineFn = void (*)(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count);

// Colour kernels: the rows above for any matrix and range, with the
// coefficients of one conversion (arithmetic.h) passed in, so that one body
// serves every combination. AverageFn converts the two rows of a pair at
// once (src[0] and src[1]; rows 1 for a frame's odd last row): their Y rows
// into cells 0 and 3 and, into cells 1 (and 2), the chroma of the mean of
// each 2x2 block's pixels.
struct ForwardColour;
struct InverseColour;
using ColourRowFn = void (*)(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c);
using AverageFn = void (*)(int32_t width, int32_t rows, row_list src, cursor_table cursors,
                           const ForwardColour &c);
using ColourPairFn = void (*)(int32_t width, cursor_table cursors, dest_rows dest, const InverseColour &c);
using ColourLineFn = void (*)(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count,
                              const InverseColour &c);

// 4:4:4, a chroma sample per pixel: one packed row into its Y row and, for
// every pixel, Cb at byte x of c1 and Cr at byte x of c2 (planar) or the
// pair at bytes 2x, 2x + 1 of c1 (interleaved, c2 unused); and back.
using Forward444Fn = void (*)(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2);
using Inverse444Fn = void (*)(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst);
using Colour444Fn = void (*)(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                             const ForwardColour &c);
using ColourInverse444Fn = void (*)(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2,
                                    uint8_t *dst, const InverseColour &c);

// Grey to RGB: a row of Y bytes into a packed row, every pixel the inverse
// arithmetic of (Y, 128, 128) under c, so R = G = B (Y itself in full range).
using GreyFn = void (*)(int32_t width, const uint8_t *y, uint8_t *dst, const InverseColour &c);
// Packed 4:2:2 (ceil(width / 2) four-byte groups) to a packed RGB row with
// the default arithmetic, each pixel with its pair's chroma.
using Packed422RgbFn = void (*)(int32_t width, const uint8_t *in, uint8_t *dst);

// A set's colour kernels; an entry left null is the portable one.
struct ColourKernels {
    ColourRowFn forward[kLayoutCount][kOrderCount];  // top-left chroma
    ColourRowFn luma[kOrderCount];
    AverageFn average[kLayoutCount][kOrderCount];
    AverageFn left[kLayoutCount][kOrderCount];  // chroma sited left: weights 1 2 1 across columns
    ColourPairFn pair[kLayoutCount][kOrderCount];
    ColourLineFn line[kLayoutCount][kOrderCount];
    Colour444Fn forward444[kLayoutCount][kOrderCount];
    ColourInverse444Fn inverse444[kLayoutCount][kOrderCount];
};

struct KernelSet {
    const char *name;
    ForwardRowFn forward[kLayoutCount][kOrderCount];  // row_<order>_to_<layout>
    ForwardRowFn luma[kOrderCount];                   // row_<order>_to_y
    PairFn pair[kLayoutCount][kOrderCount];  // pair_<layout>_to_<order>
    // line_<layout>_to_<order>: yuv420 reads Cb and Cr rows from cells 1 and 2;
    // nv12/nv21 read one interleaved chroma row from cell 1.
    LineFn line[kLayoutCount][kOrderCount];
    // 4:4:4 rows (yuv420: planar Cb and Cr; nv12: Cb Cr pairs); an entry
    // left null is the portable one.
    Forward444Fn forward444[kLayoutCount][kOrderCount]{};
    Inverse444Fn inverse444[kLayoutCount][kOrderCount]{};
    GreyFn grey[kOrderCount]{};  // null: the portable one
    // Null: this set has none, and packed rows go through its 4:2:0 line
    // kernels a chunk at a time.
    Packed422RgbFn packed422_rgb[kPacked422Count][kOrderCount]{};
    // Sample moves between YCbCr layouts and chroma resolutions.
    MoveKernels moves{};
    // The conversions with colour options other than the defaults (and
    // averaged chroma with any), which the entries above do not take.
    ColourKernels colour{};
    // The same kernels writing with non-temporal stores, for frames larger
    // than the last-level cache (null: this set has no such form).
    const KernelSet *streaming = nullptr;
    // Called once after a run of this set's kernels when non-null: makes
    // their non-temporal stores visible before the caller's next store.
    void (*drain)() = nullptr;

    ForwardRowFn forward_for(Layout l, Order o) const { return forward[static_cast<int>(l)][static_cast<int>(o)]; }
    ForwardRowFn luma_for(Order o) const { return luma[static_cast<int>(o)]; }
    PairFn pair_for(Layout l, Order o) const { return pair[static_cast<int>(l)][static_cast<int>(o)]; }
    LineFn line_for(Layout l, Order o) const { return line[static_cast<int>(l)][static_cast<int>(o)]; }
    ColourRowFn colour_forward_for(Layout l, Order o) const;
    ColourRowFn colour_luma_for(Order o) const;
    AverageFn average_for(Layout l, Order o) const;
    AverageFn left_for(Layout l, Order o) const;
    ColourPairFn colour_pair_for(Layout l, Order o) const;
    ColourLineFn colour_line_for(Layout l, Order o) const;
    Forward444Fn forward444_for(Layout l, Order o) const;
    Inverse444Fn inverse444_for(Layout l, Order o) const;
    Colour444Fn colour_forward444_for(Layout l, Order o) const;
    ColourInverse444Fn colour_inverse444_for(Layout l, Order o) const;
    GreyFn grey_for(Order o) const;
};

const KernelSet &portable_kernels();

// The set to convert one frame of `frame_bytes` (source plus destination)
// with: k's streaming form when the frame exceeds the last-level cache and
// k has one, else k. Decided once per conversion, never per row.
const KernelSet &kernels_for_frame(const KernelSet &k, size_t frame_bytes);

// The set the drivers use: chosen once, on first use (thread-safe), from the
// CPU's features; never changes afterwards. Out of memory on first use, it
// is the portable set for that call and the choice is made on a later one.
const KernelSet &active_kernels() noexcept;

// Every set this CPU can run, portable first, best last.
std::vector<const KernelSet *> supported_kernel_sets();

}  // namespace wqcsc
