/* SPDX-License-Identifier: BSD-3-Clause */
// Linear chroma upsampling (MoveKernels::upsample_planar, upsample_pairs)
// for the vector-operation set I, in one pass: each output pair's two
// weighted sums of up to four bytes come from byte pairs (one row: sample
// i - 1 with i for the even output, i with i + 1 for the odd one)
// multiplied and added by pmaddubsw, so the vertical and horizontal
// weights are one set of sixteenths and no 16-bit sum goes through memory. The even sum, rounded
// and shifted, fills the low byte of a word and the odd one its high byte:
// the words are the interleaved output. Where both chroma rows count, the
// pairs are taken down the rows instead (a sample of row a with the same
// sample of row b), three pairs for four taps per output; two output rows
// that read the same chroma rows share them. Bytes as the portable loop's.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/yuv_moves_body.h"

namespace wqcsc::x86 {
namespace {
namespace up {

template <class I>
typename I::V set1_16(int v) {
    if constexpr (I::kLanes == 2) return _mm256_set1_epi16(static_cast<short>(v));
    else return _mm_set1_epi16(static_cast<short>(v));
}

template <class I>
typename I::V blend8(typename I::V a, typename I::V b, typename I::V mask) {
    if constexpr (I::kLanes == 2) return _mm256_blendv_epi8(a, b, mask);
    else return _mm_blendv_epi8(a, b, mask);
}

// Words of pairs 0-7 | 16-23 and 8-15 | 24-31 (AVX2) into memory order.
template <class I>
void store_pair(uint8_t *out, typename I::V lo, typename I::V hi) {
    if constexpr (I::kLanes == 2) {
        I::store(out, _mm256_permute2x128_si256(lo, hi, 0x20));
        I::store(out + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    } else {
        I::store(out, lo);
        I::store(out + 16, hi);
    }
}

// One row's weights as pmaddubsw takes them, for byte pairs of the sample
// before with the sample (even outputs) and the sample with the one after
// (odd): across a row's neighbouring samples when only row a counts
// (first, second: even, odd), else down the two rows at one sample (even:
// first on the pairs before, second at; odd: third at, fourth after).
template <class I>
struct Weights {
    using V = typename I::V;
    V first, second, third, fourth, round_even, round_odd, high;
    Weights() = default;
    Weights(const UpsampleWeights &w, bool one)
        : first(one ? pair(w.even[0], w.even[1]) : pair(w.even[0], w.even[2])),
          second(one ? pair(w.odd[0], w.odd[1]) : pair(w.even[1], w.even[3])), third(pair(w.odd[0], w.odd[2])),
          fourth(pair(w.odd[1], w.odd[3])), round_even(set1_16<I>(w.round_even)),
          round_odd(set1_16<I>(w.round_odd)), high(set1_16<I>(0xFF00)) {}
    static V pair(uint8_t lo, uint8_t hi) { return set1_16<I>(lo | hi << 8); }
};

// Cb Cr words (even | odd << 8) to Cb-even Cr-even Cb-odd Cr-odd.
template <class I>
typename I::V pair_order(typename I::V v) {
    constexpr char kOrder[16] = {0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15};
    if constexpr (I::kLanes == 2) {
        return I::shuffle8(v, _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kOrder))));
    } else {
        return I::shuffle8(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kOrder)));
    }
}

// Output words (even result in the low byte) from the even and odd sums.
template <class I>
typename I::V finish(typename I::V even, typename I::V odd, const Weights<I> &k) {
    // Sums below 4096: the odd one shifted up by 4 has its byte in the high half.
    return blend8<I>(I::template srli16<4>(I::add16(even, k.round_even)),
                     I::template slli16<4>(I::add16(odd, k.round_odd)), k.high);
}

// One vector of samples from kStep-byte samples at a and b (and the samples
// before and after each, kStep bytes away) for kRows rows: the byte pairs
// once, the sums of each row with its weights. Output words of the lower and
// upper halves (per lane); the pairs form puts each channel's even and odd
// outputs together.
template <class I, size_t kStep, bool kOne, size_t kRows>
void block(const uint8_t *a, const uint8_t *b, const Weights<I> *w, uint8_t *const *out, size_t at) {
    using V = typename I::V;
    const V am = I::load(a - kStep), a0 = I::load(a), ap = I::load(a + kStep);
    V lo[kRows], hi[kRows];
    if constexpr (kOne) {
        const V e_lo = I::unpacklo8(am, a0), e_hi = I::unpackhi8(am, a0);
        const V o_lo = I::unpacklo8(a0, ap), o_hi = I::unpackhi8(a0, ap);
        for (size_t r = 0; r < kRows; ++r) {
            const Weights<I> &k = w[r];
            lo[r] = finish<I>(I::maddubs(e_lo, k.first), I::maddubs(o_lo, k.second), k);
            hi[r] = finish<I>(I::maddubs(e_hi, k.first), I::maddubs(o_hi, k.second), k);
        }
    } else {
        const V bm = I::load(b - kStep), b0 = I::load(b), bp = I::load(b + kStep);
        const V m_lo = I::unpacklo8(am, bm), z_lo = I::unpacklo8(a0, b0), p_lo = I::unpacklo8(ap, bp);
        for (size_t r = 0; r < kRows; ++r) {
            const Weights<I> &k = w[r];
            lo[r] = finish<I>(I::add16(I::maddubs(m_lo, k.first), I::maddubs(z_lo, k.second)),
                              I::add16(I::maddubs(z_lo, k.third), I::maddubs(p_lo, k.fourth)), k);
        }
        const V m_hi = I::unpackhi8(am, bm), z_hi = I::unpackhi8(a0, b0), p_hi = I::unpackhi8(ap, bp);
        for (size_t r = 0; r < kRows; ++r) {
            const Weights<I> &k = w[r];
            hi[r] = finish<I>(I::add16(I::maddubs(m_hi, k.first), I::maddubs(z_hi, k.second)),
                              I::add16(I::maddubs(z_hi, k.third), I::maddubs(p_hi, k.fourth)), k);
        }
    }
    for (size_t r = 0; r < kRows; ++r) {
        if constexpr (kStep == 2) lo[r] = pair_order<I>(lo[r]), hi[r] = pair_order<I>(hi[r]);
        store_pair<I>(out[r] + at, lo[r], hi[r]);
    }
}

template <class I, size_t kStep, bool kOne, size_t kRows>
void run(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *uw, uint8_t *const *out) {
    constexpr size_t kBytes = 16 * I::kLanes;
    constexpr size_t kSamples = kBytes / kStep;  // samples (output pairs) a block
    const size_t pairs = n_out / 2;
    if (pairs < kSamples) {
        if constexpr (I::kLanes == 2) {
            using S = typename I::Smaller;
            if (pairs >= 16 / kStep) return run<S, kStep, kOne, kRows>(n_out, a, b, uw, out);
        }
        return moves::upsample<kStep>(n_out, a, b, uw, kRows, out);
    }
    Weights<I> w[kRows];
    for (size_t r = 0; r < kRows; ++r) w[r] = Weights<I>(uw[r], kOne);
    // The last block ends at the last pair, overlapping the one before.
    for (size_t i = 0;; i += kSamples) {
        if (i + kSamples > pairs) i = pairs - kSamples;
        block<I, kStep, kOne, kRows>(a + kStep * i, b + kStep * i, w, out, 2 * kStep * i);
        if (i + kSamples == pairs) break;
    }
    // The lone last output of an odd count: an even one.
    if (n_out % 2 != 0)
        for (size_t r = 0; r < kRows; ++r)
            for (size_t c = 0, at = kStep * pairs; c < kStep; ++c)
                out[r][2 * at + c] =
                    upsample_even(uw[r], a[at + c - kStep], a[at + c], b[at + c - kStep], b[at + c]);
}

template <class I, size_t kStep>
void upsample(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w, size_t rows,
              uint8_t *const *out) {
    const bool one = w[0].one_row && (rows == 1 || w[1].one_row);
    if (rows == 2) {
        if (one) run<I, kStep, true, 2>(n_out, a, b, w, out);
        else run<I, kStep, false, 2>(n_out, a, b, w, out);
    } else {
        if (one) run<I, kStep, true, 1>(n_out, a, b, w, out);
        else run<I, kStep, false, 1>(n_out, a, b, w, out);
    }
}

}  // namespace up

template <class I>
constexpr void fill_upsample(MoveKernels &m) {
    m.upsample_planar = &up::upsample<I, 1>;
    m.upsample_pairs = &up::upsample<I, 2>;
}

}  // namespace
}  // namespace wqcsc::x86
