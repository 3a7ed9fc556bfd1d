/* SPDX-License-Identifier: BSD-3-Clause */
// Linear chroma upsampling (MoveKernels::upsample_planar, upsample_pairs)
// for the vector-operation set I, in one pass: each output pair's two
// weighted sums of four bytes come from byte pairs (sample i - 1 with i for
// the even output, i with i + 1 for the odd one) multiplied and added by
// pmaddubsw, so the vertical and horizontal weights are one set of
// sixteenths and no 16-bit sum goes through memory. The even sum, rounded
// and shifted, fills the low byte of a word and the odd one its high byte:
// the words are the interleaved output. Bytes as the portable loop's.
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

template <class I>
struct Weights {
    using V = typename I::V;
    V even_a, even_b, odd_a, odd_b, round_even, round_odd, high;
    explicit Weights(const UpsampleWeights &w)
        : even_a(set1_16<I>(w.even[0] | w.even[1] << 8)), even_b(set1_16<I>(w.even[2] | w.even[3] << 8)),
          odd_a(set1_16<I>(w.odd[0] | w.odd[1] << 8)), odd_b(set1_16<I>(w.odd[2] | w.odd[3] << 8)),
          round_even(set1_16<I>(w.round_even)), round_odd(set1_16<I>(w.round_odd)),
          high(set1_16<I>(0xFF00)) {}
};

// One vector of samples from kStep-byte samples at a and b (and the samples
// before and after each, kStep bytes away): the output words of its lower
// and upper halves (per lane), even result in the low byte.
template <class I, size_t kStep, bool kOne>
void block(const uint8_t *a, const uint8_t *b, const Weights<I> &w, typename I::V &lo, typename I::V &hi) {
    using V = typename I::V;
    const V am = I::load(a - kStep), a0 = I::load(a), ap = I::load(a + kStep);
    V e_lo = I::maddubs(I::unpacklo8(am, a0), w.even_a), e_hi = I::maddubs(I::unpackhi8(am, a0), w.even_a);
    V o_lo = I::maddubs(I::unpacklo8(a0, ap), w.odd_a), o_hi = I::maddubs(I::unpackhi8(a0, ap), w.odd_a);
    if constexpr (!kOne) {
        const V bm = I::load(b - kStep), b0 = I::load(b), bp = I::load(b + kStep);
        e_lo = I::add16(e_lo, I::maddubs(I::unpacklo8(bm, b0), w.even_b));
        e_hi = I::add16(e_hi, I::maddubs(I::unpackhi8(bm, b0), w.even_b));
        o_lo = I::add16(o_lo, I::maddubs(I::unpacklo8(b0, bp), w.odd_b));
        o_hi = I::add16(o_hi, I::maddubs(I::unpackhi8(b0, bp), w.odd_b));
    }
    // Sums below 4096: the odd one shifted up by 4 has its byte in the high half.
    lo = blend8<I>(I::template srli16<4>(I::add16(e_lo, w.round_even)),
                   I::template slli16<4>(I::add16(o_lo, w.round_odd)), w.high);
    hi = blend8<I>(I::template srli16<4>(I::add16(e_hi, w.round_even)),
                   I::template slli16<4>(I::add16(o_hi, w.round_odd)), w.high);
}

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

template <class I, size_t kStep, bool kOne>
void run(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights &uw, uint8_t *out) {
    constexpr size_t kBytes = 16 * I::kLanes;
    constexpr size_t kSamples = kBytes / kStep;  // samples (output pairs) a block
    const size_t pairs = n_out / 2;
    if (pairs < kSamples) {
        if constexpr (I::kLanes == 2) {
            using S = typename I::Smaller;
            if (pairs >= 16 / kStep) return run<S, kStep, kOne>(n_out, a, b, uw, out);
        }
        return moves::upsample<kStep>(n_out, a, b, uw, out);
    }
    const Weights<I> w(uw);
    typename I::V lo, hi;
    // The last block ends at the last pair, overlapping the one before.
    for (size_t i = 0;; i += kSamples) {
        if (i + kSamples > pairs) i = pairs - kSamples;
        block<I, kStep, kOne>(a + kStep * i, b + kStep * i, w, lo, hi);
        if constexpr (kStep == 2) lo = pair_order<I>(lo), hi = pair_order<I>(hi);
        store_pair<I>(out + 2 * kStep * i, lo, hi);
        if (i + kSamples == pairs) break;
    }
    // The lone last output of an odd count: an even one.
    if (n_out % 2 != 0) moves::upsample<kStep>(1, a + kStep * pairs, b + kStep * pairs, uw, out + 2 * kStep * pairs);
}

template <class I, size_t kStep>
void upsample(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights &w, uint8_t *out) {
    if (w.one_row) run<I, kStep, true>(n_out, a, b, w, out);
    else run<I, kStep, false>(n_out, a, b, w, out);
}

}  // namespace up

template <class I>
constexpr void fill_upsample(MoveKernels &m) {
    m.upsample_planar = &up::upsample<I, 1>;
    m.upsample_pairs = &up::upsample<I, 2>;
}

}  // namespace
}  // namespace wqcsc::x86
