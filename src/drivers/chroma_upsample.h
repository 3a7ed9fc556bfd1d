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

    ChromaUpsampler(const KernelSet &k, const Conversion &c);

    // Image row y's chroma for pixels [x0, x0 + n) (x0 even, n <= kChunk):
    // at full resolution (n samples each of Cb and Cr) when `full`, else
    // only vertically (a 4:2:0 source to 4:2:2: ceil(n / 2) samples). A
    // packed 4:2:2 source also gives the chunk's Y bytes (`luma`, n of them).
    void row(size_t y, size_t x0, size_t n, bool full, uint8_t *cb, uint8_t *cr, const uint8_t **luma);

    // Whether rows y and y + 1 read a chroma row in common and no more than
    // two between them (4:2:0, not packed): then upsampled together, each
    // pair of samples read once for both.
    bool shares(size_t y) const;

    // Rows y to y + rows - 1 (rows 1, or 2 where shares(y)) at full
    // resolution, row r into cb[r] and cr[r].
    void full(size_t y, size_t rows, size_t x0, size_t n, uint8_t *const *cb, uint8_t *const *cr,
              const uint8_t **luma);

    // The same for an interleaved (not packed) source, as n byte pairs in
    // the source's order into out[r], read from its chroma plane.
    void pairs(size_t y, size_t rows, size_t x0, size_t n, uint8_t *const *out);

private:
    using UpsampleFn = decltype(MoveKernels::upsample_planar);
    // The chroma rows image row y reads (m0 <= m1) and their vertical
    // weights in quarters (w1 = 0 where m0 = m1).
    struct Taps {
        size_t m0, m1;
        unsigned w0, w1;
    };
    Taps taps(size_t y) const;
    // The two chroma rows a group of rows reads and each row's weights.
    struct Group {
        size_t a, b;
        UpsampleWeights w[2];
    };
    Group group(size_t y, size_t rows) const;
    // Pixels [x0, x0 + n) from chroma rows ra and rb (their first samples,
    // `step` bytes apart): straight from the rows where every sample read is
    // inside them, one at a time with the edge samples repeated elsewhere.
    void upsample(UpsampleFn fn, size_t step, const uint8_t *ra, const uint8_t *rb, const Group &g, size_t rows,
                  size_t x0, size_t n, uint8_t *const *out) const;
    template <size_t kStep>
    void upsample_start(const uint8_t *ra, const uint8_t *rb, const UpsampleWeights &w, size_t n,
                        uint8_t *out) const;
    template <size_t kStep>
    void upsample_edge(const uint8_t *ra, const uint8_t *rb, const UpsampleWeights &w, size_t xa, size_t xb,
                       uint8_t *out) const;
    // Samples [i0 - 1, i0 + count] of chroma row m into ext (edge samples
    // replicated), for Cb and Cr.
    void read(size_t m, size_t i0, size_t count, int slot);

    const MoveKernels &moves_;
    const Conversion &c_;
    size_t samples_ = 0;  // chroma samples a row
    // The weights of the siting with wa quarters on row a, 4 - wa on row b.
    UpsampleWeights weights_[5]{};
    static constexpr size_t kExt = kChunk / 2 + 2;
    alignas(64) uint8_t ext_[2][2][kExt]{};   // [row][Cb, Cr]
    alignas(64) uint16_t sums_[2][kExt]{};    // [Cb, Cr]
    alignas(64) uint8_t luma_[kChunk + 4]{};  // a packed source's Y
    alignas(64) uint8_t pairs_[4 * kChunk]{};  // an interleaved source's pairs of two rows, for planar output
};

}  // namespace wqcsc
