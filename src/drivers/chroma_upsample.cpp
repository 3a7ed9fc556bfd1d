// SPDX-License-Identifier: BSD-3-Clause
#include "drivers/chroma_upsample.h"

#include <algorithm>
#include <cstring>

namespace wqcsc {

void ChromaUpsampler::read(size_t m, size_t i0, size_t count, int slot) {
    const YuvShape &s = c_.src_yuv;
    const size_t samples = chroma_columns(s.sub, c_.width);
    const size_t lo = i0 == 0 ? 0 : i0 - 1, hi = std::min(i0 + count + 1, samples);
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

void ChromaUpsampler::row(size_t y, size_t x0, size_t n, bool full, uint8_t *cb, uint8_t *cr, const uint8_t **luma) {
    const YuvShape &s = c_.src_yuv;
    const size_t i0 = x0 / 2, count = (x0 + n + 1) / 2 - i0;
    if (s.sub == Subsampling::s422) {
        read(y, i0, count, 0);
        if (luma != nullptr) *luma = luma_ + (i0 == 0 ? 0 : 2);
        if (c_.siting == Siting::center) {
            moves_.interpolate_center422(n, ext_[0][0] + 1, cb);
            moves_.interpolate_center422(n, ext_[0][1] + 1, cr);
            return;
        }
        // Cosited horizontally: the samples in quarters, as a 4:2:0 pair's.
        for (int p = 0; p < 2; ++p) moves_.widen_rows(count + 2, ext_[0][p], ext_[0][p], 4, 0, sums_[p]);
    } else {
        // 4:2:0: the row's own chroma row and the nearer neighbour (centre
        // and left sitings: 3 to 1), or, cosited, the row's samples on even
        // rows and the mean of the two around it on odd ones.
        const size_t rows = chroma_rows(s.sub, c_.height), m = y / 2;
        size_t other = m;
        uint16_t wa = 4, wb = 0;
        if (c_.siting == Siting::topleft) {
            if (y % 2 != 0) other = std::min(m + 1, rows - 1), wa = wb = 2;
        } else {
            other = y % 2 != 0 ? std::min(m + 1, rows - 1) : (m == 0 ? 0 : m - 1);
            wa = 3, wb = 1;
        }
        read(m, i0, count, 0);
        if (wb != 0) read(other, i0, count, 1);
        const int b = wb != 0 ? 1 : 0;
        for (int p = 0; p < 2; ++p) moves_.widen_rows(count + 2, ext_[0][p], ext_[b][p], wa, wb, sums_[p]);
        if (!full) {
            moves_.narrow_quarters(count, sums_[0] + 1, cb);
            moves_.narrow_quarters(count, sums_[1] + 1, cr);
            return;
        }
    }
    const auto interpolate = c_.siting == Siting::center ? moves_.interpolate_center : moves_.interpolate_cosited;
    interpolate(n, sums_[0] + 1, cb);
    interpolate(n, sums_[1] + 1, cr);
}

}  // namespace wqcsc
