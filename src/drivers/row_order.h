/* SPDX-License-Identifier: BSD-3-Clause */
// What the frame driver's row routines share: the order in which they visit
// rows, the cursor table they hand the row kernels, and the choice of
// forward kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/frame_rows.h"

namespace wqcsc {

// Cells 0-3 of the kernels' cursor table: upper luma, first and second
// chroma, lower luma.
struct Cursors {
    uint8_t *cells[4][1] = {};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
};

// The row kernels of a forward conversion: the default arithmetic's own, or
// the colour kernels bound to this conversion's coefficients.
struct ForwardKernels {
    ForwardRowFn with_chroma = nullptr, luma_row = nullptr;
    ColourRowFn colour_chroma = nullptr, colour_luma = nullptr;
    const ForwardColour *coeffs = nullptr;
    void chroma(int32_t w, row_list src, cursor_table at) const {
        if (coeffs != nullptr) colour_chroma(w, src, at, *coeffs);
        else with_chroma(w, src, at);
    }
    void luma(int32_t w, row_list src, cursor_table at) const {
        if (coeffs != nullptr) colour_luma(w, src, at, *coeffs);
        else luma_row(w, src, at);
    }
};

inline ForwardKernels forward_kernels(const KernelSet &k, const Conversion &c, Layout l) {
    if (c.colour)
        return {nullptr, nullptr, k.colour_forward_for(l, c.src_order), k.colour_luma_for(c.src_order),
                &c.forward_colour};
    return {k.forward_for(l, c.src_order), k.luma_for(c.src_order), nullptr, nullptr, nullptr};
}

// Runs `pair` on the row pairs of [first, end) (first even; the last pair
// may be one row), each given by its upper row, in ascending addresses of
// the source's first plane: from the last pair up when that plane is stored
// bottom-up, so that the reads run forward through memory as the hardware
// prefetchers expect (read downward, a frame from memory takes more than
// twice as long). Every pair writes rows of its own, so the order changes no
// byte.
template <class PairOp>
void for_each_pair(const Conversion &c, size_t first, size_t end, PairOp &&pair) {
    if (first >= end) return;
    if (c.src[0].stride >= 0) {
        for (size_t r = first; r < end; r += 2) pair(r, false);
        return;
    }
    for (size_t r = first + (end - 1 - first) / 2 * 2 + 2; r > first;) {
        r -= 2;
        pair(r, true);
    }
}

// Runs `row` on every row of [first, end), in ascending addresses of the
// source's first plane, as for_each_pair does for pairs.
template <class RowOp>
void for_each_row(const Conversion &c, size_t first, size_t end, RowOp &&row) {
    if (c.src[0].stride >= 0) {
        for (size_t r = first; r < end; ++r) row(r);
        return;
    }
    for (size_t r = end; r > first;) row(--r);
}

}  // namespace wqcsc
