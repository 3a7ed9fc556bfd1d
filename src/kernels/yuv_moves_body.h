/* SPDX-License-Identifier: BSD-3-Clause */
// The move loops of yuv_moves.h, once: included by each kernel set's file,
// so that every set has them compiled with its own instruction set's flags
// (internal linkage: no set's instance can stand in for another's).
#pragma once

#include <cstring>
#include <utility>

#include "kernels/yuv_moves.h"

namespace wqcsc::moves {
namespace {

template <Packed422 P>
void unpack_group(size_t groups, const uint8_t *in, uint8_t *y, uint8_t *cb, uint8_t *cr) {
    // The byte positions are compile-time constants, so each instance indexes its group with fixed
    // offsets and the loop never looks up the order. Three groups read 12 bytes and write 6 luma,
    // 3 Cb and 3 Cr bytes.
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, in += 4) {
        y[2 * i] = in[g.y0];
        y[2 * i + 1] = in[g.y1];
        cb[i] = in[g.cb];
        cr[i] = in[g.cr];
    }
}

template <Packed422 P>
void pack_group(size_t groups, const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *out) {
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, out += 4) {
        out[g.y0] = y[2 * i];
        out[g.y1] = y[2 * i + 1];
        out[g.cb] = cb[i];
        out[g.cr] = cr[i];
    }
}

template <Packed422 P>
void unpack_luma(size_t groups, const uint8_t *in, uint8_t *y) {
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, in += 4) {
        y[2 * i] = in[g.y0];
        y[2 * i + 1] = in[g.y1];
    }
}

template <Packed422 From, Packed422 To>
void repack_groups(size_t groups, const uint8_t *in, uint8_t *out) {
    constexpr Packed422Info f = packed422_info(From), t = packed422_info(To);
    for (size_t i = 0; i < groups; ++i, in += 4, out += 4) {
        // All four bytes are loaded before the first store, so a group's stores cannot disturb its
        // own loads, even when out equals in.
        const uint8_t y0 = in[f.y0], cb = in[f.cb], y1 = in[f.y1], cr = in[f.cr];
        out[t.y0] = y0;
        out[t.cb] = cb;
        out[t.y1] = y1;
        out[t.cr] = cr;
    }
}

void split_pairs(size_t n, const uint8_t *in, uint8_t *a, uint8_t *b) {
    for (size_t i = 0; i < n; ++i) {
        a[i] = in[2 * i];
        b[i] = in[2 * i + 1];
    }
}

void merge_pairs(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

void halve_first(size_t n_in, const uint8_t *in, uint8_t *out) {
    // Rounding up keeps a lone last sample: n_in = 5 gives 3 outputs, from in[0], in[2] and in[4],
    // and nothing past the row is read.
    const size_t n = (n_in + 1) / 2;
    for (size_t j = 0; j < n; ++j) out[j] = in[2 * j];
}

void halve_mean(size_t n_in, const uint8_t *in, uint8_t *out) {
    const size_t pairs = n_in / 2;
    // The bytes promote to int, so the sum cannot wrap: 255 + 255 + 1 = 511 still gives 255. A
    // half goes up: 10 and 13 give 24 >> 1 = 12.
    for (size_t j = 0; j < pairs; ++j) out[j] = static_cast<uint8_t>((in[2 * j] + in[2 * j + 1] + 1) >> 1);
    if (n_in % 2 != 0) out[pairs] = in[n_in - 1];
}

void halve_mean2(size_t n_in, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    const size_t pairs = n_in / 2;
    // Four samples are summed and rounded once. Averaging the rows first would round twice: rows
    // (0, 1) and (0, 0) give 3 >> 2 = 0 here, but 1 in two steps.
    for (size_t j = 0; j < pairs; ++j)
        out[j] = static_cast<uint8_t>((a[2 * j] + a[2 * j + 1] + b[2 * j] + b[2 * j + 1] + 2) >> 2);
    // The odd last column holds only two samples, hence the divisor of two.
    if (n_in % 2 != 0) out[pairs] = static_cast<uint8_t>((a[n_in - 1] + b[n_in - 1] + 1) >> 1);
}

void mean_rows(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void repeat_samples(size_t n_out, const uint8_t *in, uint8_t *out) {
    const size_t pairs = n_out / 2;
    for (size_t j = 0; j < pairs; ++j) {
        out[2 * j] = in[j];
        out[2 * j + 1] = in[j];
    }
    // Only an odd n_out reads in[pairs]: for 5 outputs, in[2] is used once.
    if (n_out % 2 != 0) out[n_out - 1] = in[pairs];
}

template <size_t... I>
constexpr auto packed_tables(std::index_sequence<I...>) {
    // A function cannot return bare arrays, so a struct carries them. Taking the types from
    // MoveKernels keeps signatures and lengths in step with it.
    struct Tables {
        decltype(MoveKernels::unpack422) unpack;
        decltype(MoveKernels::pack422) pack;
        decltype(MoveKernels::unpack422_luma) luma;
    };
    return Tables{{&unpack_group<static_cast<Packed422>(I)>...},
                  {&pack_group<static_cast<Packed422>(I)>...},
                  {&unpack_luma<static_cast<Packed422>(I)>...}};
}

void widen_rows(size_t n, const uint8_t *a, const uint8_t *b, uint16_t wa, uint16_t wb, uint16_t *s) {
    // The result must fit 16 bits, so wa + wb may be at most 257. Weights in quarters stay far
    // below: 3 * 255 + 1 * 255 = 1020.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint16_t>(wa * a[i] + wb * b[i]);
}

// Output pair i (and a last lone even output) from byte `at` of each row:
// the interleaved form reads and writes kStep channels per sample.
template <size_t kStep>
void upsample_row(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights &w, uint8_t *out) {
    // The first sample is at i = 0, so kStep bytes before a and before b must be readable. one_row
    // is not consulted here: b is loaded even when its weights are zero, so it must point to a
    // readable row, and a itself will do.
    const uint8_t *a_before = a - kStep, *b_before = b - kStep;  // sample i - 1 without an unsigned wrap
    const size_t pairs = n_out / 2;
    for (size_t i = 0; i < pairs; ++i)
        for (size_t c = 0; c < kStep; ++c) {
            // For pairs (kStep 2), i = 1 and c = 1 give at = 3: the neighbours are bytes 1 and 5,
            // and the outputs are bytes 5 and 7, so a channel never mixes with the other.
            const size_t at = kStep * i + c;
            out[2 * kStep * i + c] = upsample_even(w, a_before[at], a[at], b_before[at], b[at]);
            out[2 * kStep * i + kStep + c] = upsample_odd(w, a[at], a[at + kStep], b[at], b[at + kStep]);
        }
    // With n_out = 5, output 4 is an even one, taken from samples 1 and 2; no sample after a[n_out
    // / 2] is needed.
    if (n_out % 2 != 0)
        for (size_t c = 0; c < kStep; ++c) {
            const size_t at = kStep * pairs + c;
            out[2 * kStep * pairs + c] = upsample_even(w, a_before[at], a[at], b_before[at], b[at]);
        }
}

template <size_t kStep>
void upsample(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w, size_t rows,
              uint8_t *const *out) {
    // Each row reads a and b afresh, so no output row may overlap them.
    for (size_t r = 0; r < rows; ++r) upsample_row<kStep>(n_out, a, b, w[r], out[r]);
}

void narrow_quarters(size_t n, const uint16_t *s, uint8_t *out) {
    // Adding 2 rounds the quarters to nearest: 3 * 10 + 1 * 13 = 43 gives 45 >> 2 = 11.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((s[i] + 2) >> 2);
}

void halve_left(size_t n_in, const uint8_t *in, uint8_t *out) {
    const size_t n = (n_in + 1) / 2;
    const uint8_t *before = in - 1;
    // An odd n_in makes the last step read in[n_in]; an even one stops at in[n_in - 1]. Samples
    // 10, 20, 40 give (10 + 40 + 40 + 2) >> 2 = 23.
    for (size_t j = 0; j < n; ++j)
        out[j] = static_cast<uint8_t>((before[2 * j] + 2 * in[2 * j] + in[2 * j + 1] + 2) >> 2);
}

void halve_left2(size_t n_in, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    const size_t n = (n_in + 1) / 2;
    const uint8_t *a_before = a - 1, *b_before = b - 1;
    // The weights of both rows add up to 8, so the sum is rounded once, by 4 before the shift by
    // 3.
    for (size_t j = 0; j < n; ++j)
        out[j] = static_cast<uint8_t>((a_before[2 * j] + 2 * a[2 * j] + a[2 * j + 1] + b_before[2 * j] + 2 * b[2 * j] +
                                       b[2 * j + 1] + 4) >>
                                      3);
}

using RepackFn = void (*)(size_t, const uint8_t *, uint8_t *);
// From is fixed for a whole row and the fold fills one column per target order. Taking the row as
// an array reference makes the compiler check its length.
template <Packed422 From, size_t... I>
constexpr void fill_repack(RepackFn (&row)[kPacked422Count], std::index_sequence<I...>) {
    ((row[I] = &repack_groups<From, static_cast<Packed422>(I)>), ...);
}

// This file's instances, as a table.
constexpr MoveKernels move_kernels() {
    using Groups = std::make_index_sequence<kPacked422Count>;
    constexpr auto packed = packed_tables(Groups{});
    // Value initialisation leaves null in every pointer not assigned below, so a member added to
    // MoveKernels compiles without an entry here but stays null.
    MoveKernels m{};
    m.split_pairs = &split_pairs;
    m.merge_pairs = &merge_pairs;
    for (int i = 0; i < kPacked422Count; ++i) {
        m.unpack422[i] = packed.unpack[i];
        m.pack422[i] = packed.pack[i];
        m.unpack422_luma[i] = packed.luma[i];
    }
    // The first index is the source order, the second the target. These rows are written out by
    // hand, unlike the tables above, so another packed order needs its own line, at the index
    // equal to its enumerator value.
    fill_repack<Packed422::yuyv>(m.repack422[0], Groups{});
    fill_repack<Packed422::uyvy>(m.repack422[1], Groups{});
    fill_repack<Packed422::yvyu>(m.repack422[2], Groups{});
    m.halve_first = &halve_first;
    m.halve_mean = &halve_mean;
    m.halve_mean2 = &halve_mean2;
    m.mean_rows = &mean_rows;
    m.repeat_samples = &repeat_samples;
    m.widen_rows = &widen_rows;
    m.narrow_quarters = &narrow_quarters;
    m.upsample_planar = &upsample<1>;
    m.upsample_pairs = &upsample<2>;
    m.halve_left = &halve_left;
    m.halve_left2 = &halve_left2;
    return m;
}

}  // namespace
}  // namespace wqcsc::moves
