// SPDX-License-Identifier: BSD-3-Clause
#include "drivers/chroma_upsample.h"

#include <algorithm>
#include <cstring>

namespace wqcsc {

ChromaUpsampler::ChromaUpsampler(const KernelSet &k, const Conversion &c)
    : moves_(k.moves), c_(c), samples_(chroma_columns(c.src_yuv.sub, c.width)) {
    // Horizontal weights in quarters and the rounding in sixteenths.
    unsigned even[2] = {0, 4}, odd[2] = {2, 2}, round_even = 8, round_odd = 8;  // cosited
    if (c.siting == Siting::center) {
        // 3 to 1 with the nearer sample; libjpeg-turbo's biases (4:2:0: 8
        // and 7 in sixteenths; 4:2:2: 1 and 2 in quarters, 4 and 8 here).
        even[0] = 1, even[1] = 3, odd[0] = 3, odd[1] = 1;
        round_even = c.src_yuv.sub == Subsampling::s422 ? 4 : 8;
        round_odd = c.src_yuv.sub == Subsampling::s422 ? 8 : 7;
    }
    for (unsigned wa = 0; wa <= 4; ++wa) {
        // Times the vertical weights: wa on row a, 4 - wa on row b.
        UpsampleWeights &w = weights_[wa];
        const unsigned wb = 4 - wa;
        for (int i = 0; i < 2; ++i) {
            w.even[i] = static_cast<uint8_t>(wa * even[i]);
            w.even[2 + i] = static_cast<uint8_t>(wb * even[i]);
            w.odd[i] = static_cast<uint8_t>(wa * odd[i]);
            w.odd[2 + i] = static_cast<uint8_t>(wb * odd[i]);
        }
        w.round_even = static_cast<uint8_t>(round_even), w.round_odd = static_cast<uint8_t>(round_odd);
        w.one_row = wb == 0;
    }
}

ChromaUpsampler::Taps ChromaUpsampler::taps(size_t y) const {
    if (c_.src_yuv.sub == Subsampling::s422) return {y, y, 4, 0};
    // 4:2:0: the row's own chroma row and the nearer neighbour (centre and
    // left sitings: 3 to 1), or, cosited, the row's samples on even rows and
    // the mean of the two around it on odd ones.
    const size_t last = chroma_rows(c_.src_yuv.sub, c_.height) - 1, m = y / 2;
    Taps t{m, m, 4, 0};
    if (c_.siting == Siting::topleft) {
        if (y % 2 != 0) t = {m, std::min(m + 1, last), 2, 2};
    } else if (y % 2 != 0) {
        t = {m, std::min(m + 1, last), 3, 1};
    } else {
        t = {m == 0 ? 0 : m - 1, m, 1, 3};
    }
    if (t.m0 == t.m1) t = {t.m0, t.m0, 4, 0};  // an edge row: the same row twice
    return t;
}

bool ChromaUpsampler::shares(size_t y) const {
    if (c_.src_yuv.packed) return false;
    const Taps t = taps(y), u = taps(y + 1);
    return std::max(t.m0, u.m0) <= std::min(t.m1, u.m1) && std::max(t.m1, u.m1) - std::min(t.m0, u.m0) <= 1;
}

ChromaUpsampler::Group ChromaUpsampler::group(size_t y, size_t rows) const {
    Taps t[2] = {taps(y), taps(y)};
    if (rows == 2) t[1] = taps(y + 1);
    Group g{std::min(t[0].m0, t[1].m0), std::max(t[0].m1, t[1].m1), {}};
    for (size_t r = 0; r < 2; ++r) {
        // Each row's weight on the group's row a (b has the rest).
        const unsigned wa = (t[r].m0 == g.a ? t[r].w0 : 0) + (t[r].m1 == g.a ? t[r].w1 : 0);
        g.w[r] = weights_[wa];
    }
    return g;
}

void ChromaUpsampler::upsample(UpsampleFn fn, size_t step, const uint8_t *ra, const uint8_t *rb, const Group &g,
                               size_t rows, size_t x0, size_t n, uint8_t *const *out) const {
    // Outputs [2, 2 * samples - 1) read samples 0 to samples - 1 only.
    const size_t end = x0 + n, inside = 2 * samples_ - 1;
    const size_t l = std::min(end, std::max(x0, size_t{2})), r = std::max(l, std::min(end, inside));
    const auto start = step == 1 ? &ChromaUpsampler::upsample_start<1> : &ChromaUpsampler::upsample_start<2>;
    const auto edge = step == 1 ? &ChromaUpsampler::upsample_edge<1> : &ChromaUpsampler::upsample_edge<2>;
    for (size_t k = 0; k < rows; ++k) {
        if (x0 < l) (this->*start)(ra, rb, g.w[k], l, out[k]);  // x0 even and below 2: the row's start
        if (r < end) (this->*edge)(ra, rb, g.w[k], r, end, out[k] + step * (r - x0));
    }
    if (l < r) {
        uint8_t *middle[2] = {out[0] + step * (l - x0), rows == 2 ? out[1] + step * (l - x0) : nullptr};
        fn(r - l, ra + step * (l / 2), rb + step * (l / 2), g.w, rows, middle);
    }
}

template <size_t kStep>
void ChromaUpsampler::upsample_start(const uint8_t *ra, const uint8_t *rb, const UpsampleWeights &w, size_t n,
                                     uint8_t *out) const {
    // Outputs 0 and (n = 2) 1: sample -1 is sample 0.
    const size_t next = samples_ > 1 ? kStep : 0;
    for (size_t c = 0; c < kStep; ++c) {
        out[c] = upsample_even(w, ra[c], ra[c], rb[c], rb[c]);
        if (n > 1) out[kStep + c] = upsample_odd(w, ra[c], ra[next + c], rb[c], rb[next + c]);
    }
}

template <size_t kStep>
void ChromaUpsampler::upsample_edge(const uint8_t *ra, const uint8_t *rb, const UpsampleWeights &w, size_t xa,
                                    size_t xb, uint8_t *out) const {
    // The few outputs at a row's end that read past it (one, at most two in
    // rows of a sample or two), one at a time: samples past the row are its
    // last one.
    const size_t last = samples_ - 1;
    for (size_t x = xa; x < xb; ++x) {
        const size_t i = x / 2, j = x % 2 == 0 ? (i == 0 ? 0 : i - 1) : std::min(i + 1, last);
        const uint8_t *ai = ra + kStep * i, *aj = ra + kStep * j, *bi = rb + kStep * i, *bj = rb + kStep * j;
        uint8_t *o = out + kStep * (x - xa);
        for (size_t c = 0; c < kStep; ++c)
            o[c] = x % 2 == 0 ? upsample_even(w, aj[c], ai[c], bj[c], bi[c]) : upsample_odd(w, ai[c], aj[c], bi[c], bj[c]);
    }
}

void ChromaUpsampler::read(size_t m, size_t i0, size_t count, int slot) {
    const YuvShape &s = c_.src_yuv;
    const size_t lo = i0 == 0 ? 0 : i0 - 1, hi = std::min(i0 + count + 1, samples_);
    uint8_t *cb = ext_[slot][0] + (i0 == 0 ? 1 : 0), *cr = ext_[slot][1] + (i0 == 0 ? 1 : 0);
    const size_t n = hi - lo;
    if (s.packed) {
        // Whole groups: the row's bytes end at its last group.
        moves_.unpack422[static_cast<int>(s.group)](n, c_.src[0].row(m) + 4 * lo, luma_, cb, cr);
    } else {
        const LayoutInfo l = layout_info(s.layout);
        if (!l.interleaved) {
            std::memcpy(cb, c_.src[1].row(m) + lo, n);
            std::memcpy(cr, c_.src[2].row(m) + lo, n);
        } else {
            moves_.split_pairs(n, c_.src[1].row(m) + 2 * lo, l.cb_offset == 0 ? cb : cr, l.cb_offset == 0 ? cr : cb);
        }
    }
    for (int p = 0; p < 2; ++p) {
        uint8_t *e = ext_[slot][p];
        if (i0 == 0) e[0] = e[1];
        if (hi == i0 + count) e[count + 1] = e[count];
    }
}

void ChromaUpsampler::pairs(size_t y, size_t rows, size_t x0, size_t n, uint8_t *const *out) {
    const Group g = group(y, rows);
    upsample(moves_.upsample_pairs, 2, c_.src[1].row(g.a), c_.src[1].row(g.b), g, rows, x0, n, out);
}

void ChromaUpsampler::full(size_t y, size_t rows, size_t x0, size_t n, uint8_t *const *cb, uint8_t *const *cr,
                           const uint8_t **luma) {
    const YuvShape &s = c_.src_yuv;
    const Group g = group(y, rows);
    if (s.packed) {
        // 4:2:2, one row: unpacked with a sample of margin either side.
        const size_t i0 = x0 / 2;
        read(y, i0, (x0 + n + 1) / 2 - i0, 0);
        if (luma != nullptr) *luma = luma_ + (i0 == 0 ? 0 : 2);
        moves_.upsample_planar(n, ext_[0][0] + 1, ext_[0][0] + 1, g.w, 1, cb);
        moves_.upsample_planar(n, ext_[0][1] + 1, ext_[0][1] + 1, g.w, 1, cr);
        return;
    }
    const LayoutInfo l = layout_info(s.layout);
    if (l.interleaved) {
        uint8_t *const at[2] = {pairs_, pairs_ + 2 * kChunk};
        pairs(y, rows, x0, n, at);
        for (size_t r = 0; r < rows; ++r)
            moves_.split_pairs(n, at[r], l.cb_offset == 0 ? cb[r] : cr[r], l.cb_offset == 0 ? cr[r] : cb[r]);
        return;
    }
    upsample(moves_.upsample_planar, 1, c_.src[1].row(g.a), c_.src[1].row(g.b), g, rows, x0, n, cb);
    upsample(moves_.upsample_planar, 1, c_.src[2].row(g.a), c_.src[2].row(g.b), g, rows, x0, n, cr);
}

void ChromaUpsampler::row(size_t y, size_t x0, size_t n, bool full_resolution, uint8_t *cb, uint8_t *cr,
                          const uint8_t **luma) {
    if (full_resolution) return full(y, 1, x0, n, &cb, &cr, luma);
    // 4:2:0 to 4:2:2: the vertical weights only, in quarters.
    const Taps t = taps(y);
    const size_t i0 = x0 / 2, count = (x0 + n + 1) / 2 - i0;
    read(t.m0, i0, count, 0);
    if (t.w1 != 0) read(t.m1, i0, count, 1);
    const int b = t.w1 != 0 ? 1 : 0;
    for (int p = 0; p < 2; ++p)
        moves_.widen_rows(count, ext_[0][p] + 1, ext_[b][p] + 1, static_cast<uint16_t>(t.w0),
                          static_cast<uint16_t>(t.w1), sums_[p]);
    moves_.narrow_quarters(count, sums_[0], cb);
    moves_.narrow_quarters(count, sums_[1], cr);
}

}  // namespace wqcsc
