/* SPDX-License-Identifier: BSD-3-Clause */
// Linear chroma upsampling of a YCbCr source, a chunk of a row at a time:
// the samples around each pixel at their sites (the conversion's siting),
// weighted and rounded once to a byte. YCbCr to RGB then converts every
// pixel as 4:4:4; a move writes the result in its destination's layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/frame_rows.h"

namespace wqcsc {

class ChromaUpsampler {
public:
    // Pixels of a row handled at a time (even).
    static constexpr size_t kChunk = 2048;

    ChromaUpsampler(const KernelSet &k, const Conversion &c) : moves_(k.moves), c_(c) {}

    // Image row y's chroma for pixels [x0, x0 + n) (x0 even, n <= kChunk):
    // at full resolution (n samples each of Cb and Cr) when `full`, else
    // only vertically (a 4:2:0 source to 4:2:2: ceil(n / 2) samples). A
    // packed 4:2:2 source also gives the chunk's Y bytes (`luma`, n of them).
    void row(size_t y, size_t x0, size_t n, bool full, uint8_t *cb, uint8_t *cr, const uint8_t **luma);

private:
    // Samples [i0 - 1, i0 + count] of chroma row m into ext (edge samples
    // replicated), for Cb and Cr.
    void read(size_t m, size_t i0, size_t count, int slot);

    const MoveKernels &moves_;
    const Conversion &c_;
    static constexpr size_t kExt = kChunk / 2 + 2;
    alignas(64) uint8_t ext_[2][2][kExt]{};   // [row][Cb, Cr]
    alignas(64) uint16_t sums_[2][kExt]{};    // [Cb, Cr]
    alignas(64) uint8_t luma_[kChunk + 4]{};  // a packed source's Y
};

}  // namespace wqcsc
