// SPDX-License-Identifier: BSD-3-Clause
// NEON linear chroma upsampling (MoveKernels::upsample_planar and
// upsample_pairs), both families and both architectures, in one pass: 16
// output pairs a block per channel, each output's four weighted bytes
// summed by widening multiply-adds onto its rounding term, narrowed with a
// shift by 4, and stored even and odd interleaved (vst2; pairs: vld2 splits
// the channels, vst4 writes both channels' even and odd outputs). Rows of 16
// pairs or more end with a block at their last 16 pairs (it overlaps the one
// before and writes the same bytes again); shorter rows and an odd row's
// lone last output go to the portable loop. Two output rows that read the
// same chroma rows share the loads. Bytes as the portable loop's.
#include <arm_neon.h>

#include "kernels/neon/upsample_kernels.h"

namespace wqcsc::neon {
namespace {

struct Weights {
    uint8x8_t even[4], odd[4];
    uint16x8_t round_even, round_odd;
    Weights() = default;
    explicit Weights(const UpsampleWeights &w)
        : round_even(vdupq_n_u16(w.round_even)), round_odd(vdupq_n_u16(w.round_odd)) {
        for (int k = 0; k < 4; ++k) even[k] = vdup_n_u8(w.even[k]), odd[k] = vdup_n_u8(w.odd[k]);
    }
};

// (w0 p + w1 q [+ w2 r + w3 s] + round) >> 4 for 8 samples.
template <bool kOne>
inline uint8x8_t weigh(uint16x8_t round, const uint8x8_t *w, uint8x8_t p, uint8x8_t q, uint8x8_t r, uint8x8_t s) {
    uint16x8_t sum = vmlal_u8(vmlal_u8(round, p, w[0]), q, w[1]);
    if constexpr (!kOne) sum = vmlal_u8(vmlal_u8(sum, r, w[2]), s, w[3]);
    return vshrn_n_u16(sum, 4);
}

// Even and odd outputs of 16 samples of one channel: samples before (m),
// at (z) and after (p) in rows a and b.
template <bool kOne>
inline uint8x16x2_t outputs(const Weights &w, uint8x16_t am, uint8x16_t az, uint8x16_t ap, uint8x16_t bm,
                            uint8x16_t bz, uint8x16_t bp) {
    uint8x16x2_t r;
    r.val[0] = vcombine_u8(
        weigh<kOne>(w.round_even, w.even, vget_low_u8(am), vget_low_u8(az), vget_low_u8(bm), vget_low_u8(bz)),
        weigh<kOne>(w.round_even, w.even, vget_high_u8(am), vget_high_u8(az), vget_high_u8(bm), vget_high_u8(bz)));
    r.val[1] = vcombine_u8(
        weigh<kOne>(w.round_odd, w.odd, vget_low_u8(az), vget_low_u8(ap), vget_low_u8(bz), vget_low_u8(bp)),
        weigh<kOne>(w.round_odd, w.odd, vget_high_u8(az), vget_high_u8(ap), vget_high_u8(bz), vget_high_u8(bp)));
    return r;
}

template <size_t kStep, bool kOne, size_t kRows>
inline void block(const uint8_t *a, const uint8_t *b, const Weights *w, uint8_t *const *out, size_t at) {
    if constexpr (kStep == 1) {
        const uint8x16_t am = vld1q_u8(a - 1), az = vld1q_u8(a), ap = vld1q_u8(a + 1);
        const uint8x16_t bm = kOne ? am : vld1q_u8(b - 1), bz = kOne ? az : vld1q_u8(b),
                         bp = kOne ? ap : vld1q_u8(b + 1);
        for (size_t r = 0; r < kRows; ++r) vst2q_u8(out[r] + at, outputs<kOne>(w[r], am, az, ap, bm, bz, bp));
    } else {
        const uint8x16x2_t am = vld2q_u8(a - 2), az = vld2q_u8(a), ap = vld2q_u8(a + 2);
        const uint8x16x2_t bm = kOne ? am : vld2q_u8(b - 2), bz = kOne ? az : vld2q_u8(b),
                           bp = kOne ? ap : vld2q_u8(b + 2);
        for (size_t r = 0; r < kRows; ++r) {
            const uint8x16x2_t c0 =
                outputs<kOne>(w[r], am.val[0], az.val[0], ap.val[0], bm.val[0], bz.val[0], bp.val[0]);
            const uint8x16x2_t c1 =
                outputs<kOne>(w[r], am.val[1], az.val[1], ap.val[1], bm.val[1], bz.val[1], bp.val[1]);
            uint8x16x4_t o;
            o.val[0] = c0.val[0], o.val[1] = c1.val[0], o.val[2] = c0.val[1], o.val[3] = c1.val[1];
            vst4q_u8(out[r] + at, o);
        }
    }
}

template <size_t kStep, bool kOne, size_t kRows>
void run(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *uw, uint8_t *const *out) {
    constexpr size_t kSamples = 16;
    const MoveKernels &portable = portable_kernels().moves;
    const auto fallback = kStep == 1 ? portable.upsample_planar : portable.upsample_pairs;
    const size_t pairs = n_out / 2;
    if (pairs < kSamples) return fallback(n_out, a, b, uw, kRows, out);
    Weights w[kRows];
    for (size_t r = 0; r < kRows; ++r) w[r] = Weights(uw[r]);
    for (size_t i = 0;; i += kSamples) {
        if (i + kSamples > pairs) i = pairs - kSamples;
        block<kStep, kOne, kRows>(a + kStep * i, b + kStep * i, w, out, 2 * kStep * i);
        if (i + kSamples == pairs) break;
    }
    if (n_out % 2 != 0) {
        // The lone last output of an odd count: an even one.
        uint8_t *last[2] = {out[0] + 2 * kStep * pairs, kRows == 2 ? out[kRows - 1] + 2 * kStep * pairs : nullptr};
        fallback(1, a + kStep * pairs, b + kStep * pairs, uw, kRows, last);
    }
}

template <size_t kStep>
void upsample(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w, size_t rows,
              uint8_t *const *out) {
    const bool one = w[0].one_row && (rows == 1 || w[1].one_row);
    if (rows == 2) {
        if (one) run<kStep, true, 2>(n_out, a, b, w, out);
        else run<kStep, false, 2>(n_out, a, b, w, out);
    } else {
        if (one) run<kStep, true, 1>(n_out, a, b, w, out);
        else run<kStep, false, 1>(n_out, a, b, w, out);
    }
}

}  // namespace

void fill_upsample_kernels(KernelSet &k) {
    k.moves.upsample_planar = &upsample<1>;
    k.moves.upsample_pairs = &upsample<2>;
}

}  // namespace wqcsc::neon
