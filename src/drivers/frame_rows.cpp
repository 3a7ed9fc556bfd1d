// SPDX-License-Identifier: BSD-3-Clause
#include "drivers/frame_rows.h"

#include <cstring>

#include "drivers/row_order.h"
#include "drivers/rows_422_444.h"
#include "kernels/moves.h"

namespace wqcsc {
namespace {

// Rows r and r + 1 of a pair share one chroma row: image rows 6 and 7 both use chroma row 3.
// Interleaved layouts keep both components in plane 1, so cell 2 is null for them and plane 2 is
// not read.
void place_chroma(const PlaneRows *yuv, Layout layout, size_t row, Cursors &at) {
    at.cells[1][0] = yuv[1].row(row / 2);
    at.cells[2][0] = layout_info(layout).interleaved ? nullptr : yuv[2].row(row / 2);
}

// Averaged or left-sited chroma: both rows of each pair in one call.
void average_rows(const AverageFn average, const Conversion &c, size_t first, size_t end) {
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *src_rows[2] = {};
    for_each_pair(c, first, end, [&](size_t r, bool) {
        // False only when the run ends on an unpaired row, as row 4 of a 5-row frame. The kernel
        // is then told 1 row and gets null for the second source and luma rows, which clears the
        // pointers left from the previous pair.
        const bool lower = r + 1 < end;
        src_rows[0] = c.src[0].row(r);
        src_rows[1] = lower ? c.src[0].row(r + 1) : nullptr;
        at.cells[0][0] = c.dst[0].row(r);
        at.cells[3][0] = lower ? c.dst[0].row(r + 1) : nullptr;
        place_chroma(c.dst, c.dst_yuv.layout, r, at);
        average(w, lower ? 2 : 1, src_rows, at.table, c.forward_colour);
    });
}

// Averaged chroma takes precedence over left-sited. With neither set, chroma comes from the upper
// row of each pair alone, and the lower row gives only luma.
void forward_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    if (c.average) return average_rows(k.average_for(c.dst_yuv.layout, c.src_order), c, first, end);
    if (c.left) return average_rows(k.left_for(c.dst_yuv.layout, c.src_order), c, first, end);
    const ForwardKernels f = forward_kernels(k, c, c.dst_yuv.layout);
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *src_row[1] = {};
    auto row_with_chroma = [&](size_t r) {
        src_row[0] = c.src[0].row(r);
        at.cells[0][0] = c.dst[0].row(r);
        place_chroma(c.dst, c.dst_yuv.layout, r, at);
        f.chroma(w, src_row, at.table);
    };
    auto luma_row_of = [&](size_t r) {
        src_row[0] = c.src[0].row(r);
        at.cells[0][0] = c.dst[0].row(r);
        f.luma(w, src_row, at.table);
    };
    // At most one of the two luma calls runs for a pair, so the lower row is converted once:
    // before row r when rising, after it otherwise.
    for_each_pair(c, first, end, [&](size_t r, bool rising) {
        const bool lower = r + 1 < end;
        if (rising && lower) luma_row_of(r + 1);
        row_with_chroma(r);
        if (!rising && lower) luma_row_of(r + 1);
    });
}

void inverse_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    // Only the kernels matching c.colour are looked up and the other two stay null, so the calls
    // below must branch on the same flag.
    const PairFn pair = c.colour ? nullptr : k.pair_for(c.src_yuv.layout, c.dst_order);
    const LineFn line = c.colour ? nullptr : k.line_for(c.src_yuv.layout, c.dst_order);
    const ColourPairFn colour_pair = c.colour ? k.colour_pair_for(c.src_yuv.layout, c.dst_order) : nullptr;
    const ColourLineFn colour_line = c.colour ? k.colour_line_for(c.src_yuv.layout, c.dst_order) : nullptr;
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *out[2] = {};
    for_each_pair(c, first, end, [&](size_t r, bool) {
        at.cells[0][0] = c.src[0].row(r);
        place_chroma(c.src, c.src_yuv.layout, r, at);
        out[0] = c.dst[0].row(r);
        if (r + 1 < end) {
            at.cells[3][0] = c.src[0].row(r + 1);
            out[1] = c.dst[0].row(r + 1);
            if (c.colour) colour_pair(w, at.table, out, c.inverse_colour);
            else pair(w, at.table, out);
        } else {
            // The cursors outlive each pair, so the second luma row of the previous pair must be
            // cleared here.
            at.cells[3][0] = nullptr;
            if (c.colour) colour_line(w, at.table, 0, out, 1, c.inverse_colour);
            else line(w, at.table, 0, out, 1);
        }
    });
}

// No chroma is shared here; rows still go in pairs to follow the same row order as the other
// conversions.
void repack_rows(const Conversion &c, size_t first, size_t end) {
    const RepackRowFn repack = repack_row(c.src_order, c.dst_order);
    for_each_pair(c, first, end, [&](size_t r, bool rising) {
        const bool lower = r + 1 < end;
        if (rising && lower) repack(c.width, c.src[0].row(r + 1), c.dst[0].row(r + 1));
        repack(c.width, c.src[0].row(r), c.dst[0].row(r));
        if (!rising && lower) repack(c.width, c.src[0].row(r + 1), c.dst[0].row(r + 1));
    });
}

}  // namespace

// An odd first row would break the chroma pairing: a run from row 3 would join rows 3 and 4 on
// chroma row 1, though row 4 belongs to chroma row 2.
void convert_rows(const KernelSet &k, const Conversion &c, size_t first, size_t count) {
    const size_t end = first + count;
    switch (c.kind) {
    case PairKind::forward:
        if (c.dst_yuv.sub == Subsampling::s420) forward_rows(k, c, first, end);
        else forward_rows_422_444(k, c, first, end);
        break;
    case PairKind::inverse:
        // Tested before the subsampling, so interpolated 4:2:0 sources go this way too.
        if (c.linear) inverse_rows_linear(k, c, first, end);
        else if (c.src_yuv.sub == Subsampling::s420) inverse_rows(k, c, first, end);
        else inverse_rows_422_444(k, c, first, end);
        break;
    case PairKind::yuv_move: yuv_move_rows(k, c, first, end); break;
    case PairKind::repack: repack_rows(c, first, end); break;
    }
}

// Returns the stored total, which must be set before run_conversion picks the kernel set and plans
// helpers from it.
size_t conversion_bytes(const Conversion &c) { return c.bytes; }

}  // namespace wqcsc
