// SPDX-License-Identifier: BSD-3-Clause
// NEON linear chroma upsampling (MoveKernels::upsample_planar and
// upsample_pairs), both families and both architectures, in one pass: 16
// output pairs a block per channel, each output's four weighted bytes
// summed by widening multiply-adds onto its rounding term, narrowed with a
// shift by 4, and stored even and odd interleaved (vst2; pairs: vld2 splits
// the channels, vst4 writes both channels' even and odd outputs). Rows of 16
// pairs or more end with a block at their last 16 pairs (it overlaps the one
// before and writes the same bytes again); shorter rows and an odd row's
// lone last output go to the portable loop. Rows come one at a time: two
// that read the same chroma rows could share the loads, but their weights
// and sums then exceed the registers (measured: more instructions on both
// architectures). Bytes as the portable loop's.
#include <arm_neon.h>

#include "kernels/neon/upsample_kernels.h"

namespace wqcsc::neon {
namespace {

// Weights in every lane: AArch64 takes the high half's products from full
// vectors, ARMv7 from the same 8 lanes (d registers: half the register
// pressure). Made opaque to the compiler, which would otherwise duplicate
// them from a byte again in every block.
#if defined(__aarch64__)
using WeightV = uint8x16_t;
inline WeightV weight(uint8_t v) {
    WeightV w = vdupq_n_u8(v);
    __asm__("" : "+w"(w));
    return w;
}
inline uint16x8_t mla_low(uint16x8_t acc, uint8x16_t p, WeightV w) {
    return vmlal_u8(acc, vget_low_u8(p), vget_low_u8(w));
}
inline uint16x8_t mla_high(uint16x8_t acc, uint8x16_t p, WeightV w) { return vmlal_high_u8(acc, p, w); }
#else
using WeightV = uint8x8_t;
inline WeightV weight(uint8_t v) {
    WeightV w = vdup_n_u8(v);
    __asm__("" : "+w"(w));
    return w;
}
inline uint16x8_t mla_low(uint16x8_t acc, uint8x16_t p, WeightV w) { return vmlal_u8(acc, vget_low_u8(p), w); }
inline uint16x8_t mla_high(uint16x8_t acc, uint8x16_t p, WeightV w) { return vmlal_u8(acc, vget_high_u8(p), w); }
#endif

struct Weights {
    WeightV even[4], odd[4];
    uint16x8_t round_even, round_odd;
    Weights() = default;
    explicit Weights(const UpsampleWeights &w)
        : round_even(vdupq_n_u16(w.round_even)), round_odd(vdupq_n_u16(w.round_odd)) {
        for (int k = 0; k < 4; ++k) even[k] = weight(w.even[k]), odd[k] = weight(w.odd[k]);
    }
};

// (w0 p + w1 q [+ w2 r + w3 s] + round) >> 4 for 16 samples.
template <bool kOne>
inline uint8x16_t weigh(uint16x8_t round, const WeightV *w, uint8x16_t p, uint8x16_t q, uint8x16_t r,
                        uint8x16_t s) {
    uint16x8_t lo = mla_low(mla_low(round, p, w[0]), q, w[1]);
    uint16x8_t hi = mla_high(mla_high(round, p, w[0]), q, w[1]);
    if constexpr (!kOne) {
        lo = mla_low(mla_low(lo, r, w[2]), s, w[3]);
        hi = mla_high(mla_high(hi, r, w[2]), s, w[3]);
    }
    return vcombine_u8(vshrn_n_u16(lo, 4), vshrn_n_u16(hi, 4));
}

// Even and odd outputs of 16 samples of one channel: samples before (m),
// at (z) and after (p) in rows a and b.
template <bool kOne>
inline uint8x16x2_t outputs(const Weights &w, uint8x16_t am, uint8x16_t az, uint8x16_t ap, uint8x16_t bm,
                            uint8x16_t bz, uint8x16_t bp) {
    uint8x16x2_t r;
    r.val[0] = weigh<kOne>(w.round_even, w.even, am, az, bm, bz);
    r.val[1] = weigh<kOne>(w.round_odd, w.odd, az, ap, bz, bp);
    return r;
}

template <size_t kStep, bool kOne>
inline void block(const uint8_t *a, const uint8_t *b, const Weights &w, uint8_t *out) {
    if constexpr (kStep == 1) {
        const uint8x16_t am = vld1q_u8(a - 1), az = vld1q_u8(a), ap = vld1q_u8(a + 1);
        const uint8x16_t bm = kOne ? am : vld1q_u8(b - 1), bz = kOne ? az : vld1q_u8(b),
                         bp = kOne ? ap : vld1q_u8(b + 1);
        vst2q_u8(out, outputs<kOne>(w, am, az, ap, bm, bz, bp));
    } else {
        const uint8x16x2_t am = vld2q_u8(a - 2), az = vld2q_u8(a), ap = vld2q_u8(a + 2);
        const uint8x16x2_t bm = kOne ? am : vld2q_u8(b - 2), bz = kOne ? az : vld2q_u8(b),
                           bp = kOne ? ap : vld2q_u8(b + 2);
        const uint8x16x2_t c0 = outputs<kOne>(w, am.val[0], az.val[0], ap.val[0], bm.val[0], bz.val[0], bp.val[0]);
        const uint8x16x2_t c1 = outputs<kOne>(w, am.val[1], az.val[1], ap.val[1], bm.val[1], bz.val[1], bp.val[1]);
        uint8x16x4_t o;
        o.val[0] = c0.val[0], o.val[1] = c1.val[0], o.val[2] = c0.val[1], o.val[3] = c1.val[1];
        vst4q_u8(out, o);
    }
}

template <size_t kStep, bool kOne>
void run(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights &uw, uint8_t *out) {
    constexpr size_t kSamples = 16;
    const MoveKernels &portable = portable_kernels().moves;
    const auto fallback = kStep == 1 ? portable.upsample_planar : portable.upsample_pairs;
    const size_t pairs = n_out / 2;
    if (pairs < kSamples) return fallback(n_out, a, b, &uw, 1, &out);
    const Weights w(uw);
    for (size_t i = 0;; i += kSamples) {
        if (i + kSamples > pairs) i = pairs - kSamples;
        block<kStep, kOne>(a + kStep * i, b + kStep * i, w, out + 2 * kStep * i);
        if (i + kSamples == pairs) break;
    }
    // The lone last output of an odd count: an even one.
    if (n_out % 2 != 0)
        for (size_t c = 0, at = kStep * pairs; c < kStep; ++c)
            out[2 * at + c] = upsample_even(uw, a[at + c - kStep], a[at + c], b[at + c - kStep], b[at + c]);
}

template <size_t kStep>
void upsample(size_t n_out, const uint8_t *a, const uint8_t *b, const UpsampleWeights *w, size_t rows,
              uint8_t *const *out) {
    for (size_t r = 0; r < rows; ++r) {
        if (w[r].one_row) run<kStep, true>(n_out, a, b, w[r], out[r]);
        else run<kStep, false>(n_out, a, b, w[r], out[r]);
    }
}

}  // namespace

void fill_upsample_kernels(KernelSet &k) {
    k.moves.upsample_planar = &upsample<1>;
    k.moves.upsample_pairs = &upsample<2>;
}

}  // namespace wqcsc::neon
