/* SPDX-License-Identifier: BSD-3-Clause */
// Rows of samples moved without arithmetic between YCbCr layouts and
// chroma resolutions: split and merged byte pairs (Cb Cr pairs, packed
// 4:2:2 groups seen as Y and chroma byte pairs), and chroma halved (a pair's
// first sample or its mean), averaged over two rows, or repeated. Every
// function is a plain loop over whole bytes that the compiler vectorises;
// averages round halves up, once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/formats.h"

namespace wqcsc {

// The weights, in sixteenths, of one output row's linear upsampling: out[2i]
// = (even . (a[i-1], a[i], b[i-1], b[i]) + round_even) >> 4 and out[2i+1] =
// (odd . (a[i], a[i+1], b[i], b[i+1]) + round_odd) >> 4, a and b the two
// chroma rows around the output row. Every siting and subsampling is a set
// of these (the vertical weights times the horizontal ones), so one loop
// serves all. one_row: b has no weight and is not read.
struct UpsampleWeights {
    uint8_t even[4], odd[4];
    uint8_t round_even, round_odd;
    bool one_row;
};

// Output 2i and 2i + 1 from samples p = i - 1, i of row a (am, a0) and
// row b, and i, i + 1 = n (a0, an, b0, bn).
inline uint8_t upsample_even(const UpsampleWeights &w, unsigned am, unsigned a0, unsigned bm, unsigned b0) {
    return static_cast<uint8_t>((w.even[0] * am + w.even[1] * a0 + w.even[2] * bm + w.even[3] * b0 + w.round_even) >> 4);
}
inline uint8_t upsample_odd(const UpsampleWeights &w, unsigned a0, unsigned an, unsigned b0, unsigned bn) {
    return static_cast<uint8_t>((w.odd[0] * a0 + w.odd[1] * an + w.odd[2] * b0 + w.odd[3] * bn + w.round_odd) >> 4);
}

// A kernel set's moves: the loops of yuv_moves_body.h compiled with its
// instruction set's flags.
struct MoveKernels {
    // a[i] = in[2i], b[i] = in[2i + 1] for i < n.
    void (*split_pairs)(size_t n, const uint8_t *in, uint8_t *a, uint8_t *b);
    // out[2i] = a[i], out[2i + 1] = b[i] for i < n.
    void (*merge_pairs)(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out);
    // Packed 4:2:2 groups to and from Y (2 bytes a group), Cb and Cr (one
    // each), by group order; Y alone; one group order to another.
    void (*unpack422[kPacked422Count])(size_t groups, const uint8_t *in, uint8_t *y, uint8_t *cb, uint8_t *cr);
    void (*pack422[kPacked422Count])(size_t groups, const uint8_t *y, const uint8_t *cb, const uint8_t *cr,
                                     uint8_t *out);
    void (*unpack422_luma[kPacked422Count])(size_t groups, const uint8_t *in, uint8_t *y);
    void (*repack422[kPacked422Count][kPacked422Count])(size_t groups, const uint8_t *in, uint8_t *out);
    // Chroma at half the horizontal resolution from n_in samples (out has
    // ceil(n_in / 2)): each pair's first sample, or its mean (a last lone
    // sample as it is); the mean of each 2x2 group of two rows (of each
    // vertical pair at an odd last column).
    void (*halve_first)(size_t n_in, const uint8_t *in, uint8_t *out);
    void (*halve_mean)(size_t n_in, const uint8_t *in, uint8_t *out);
    void (*halve_mean2)(size_t n_in, const uint8_t *a, const uint8_t *b, uint8_t *out);
    // The mean of two rows, sample by sample.
    void (*mean_rows)(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out);
    // Twice the horizontal resolution: out[x] = in[x / 2] for x < n_out.
    void (*repeat_samples)(size_t n_out, const uint8_t *in, uint8_t *out);

    // Linear upsampling. widen_rows: s[i] = wa a[i] + wb b[i] (a 4:2:0 row
    // pair's vertical weights in quarters); narrow_quarters: (s + 2) >> 2.
    void (*widen_rows)(size_t n, const uint8_t *a, const uint8_t *b, uint16_t wa, uint16_t wb, uint16_t *s);
    void (*narrow_quarters)(size_t n, const uint16_t *s, uint8_t *out);
    // Chroma at full resolution, n_out samples, for `rows` (1 or 2) output
    // rows that read the same chroma rows a and b, row r with the weights
    // w[r] into out[r]: samples a[-1] to a[n_out / 2] and the same of b (b
    // may be a where no row weighs it). Planar: one channel, bytes in
    // and out. Pairs: interleaved byte pairs (two channels) in, n_out pairs
    // out.
    void (*upsample_planar)(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w,
                            size_t rows, uint8_t *const *out);
    void (*upsample_pairs)(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w,
                           size_t rows, uint8_t *const *out);
    // Left-sited halving: out[j] from in[2j - 1], in[2j], in[2j + 1] with
    // weights 1 2 1 (in[-1] and in[n_in] readable: the caller replicates the
    // edges there), over one row ((sum + 2) >> 2) or two ((sum + 4) >> 3).
    void (*halve_left)(size_t n_in, const uint8_t *in, uint8_t *out);
    void (*halve_left2)(size_t n_in, const uint8_t *a, const uint8_t *b, uint8_t *out);
};

namespace moves {

// A row of 128s, the chroma of grey, at least this long.
inline constexpr size_t kNeutralSamples = 4096;
const uint8_t *neutral_chroma();

}  // namespace moves
}  // namespace wqcsc
