// SPDX-License-Identifier: BSD-3-Clause
// YCbCr to RGB with linear chroma: each chunk of a row gets its chroma
// interpolated to a sample per pixel, then converts as 4:4:4 with the 4:4:4
// kernels of the conversion's matrix and range. Two rows that read the same
// chroma rows (4:2:0) are interpolated together.
#include <algorithm>

#include "drivers/chroma_upsample.h"
#include "drivers/row_order.h"
#include "drivers/rows_422_444.h"

namespace wqcsc {

void inverse_rows_linear(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    constexpr size_t kChunk = ChromaUpsampler::kChunk;
    // Cb Cr pairs (NV12, NV16) stay pairs: the 4:4:4 kernels take them as
    // NV24's; Cr Cb pairs are split.
    const bool pairs = !c.src_yuv.packed && c.src_yuv.layout == Layout::nv12;
    const Layout layout = pairs ? Layout::nv12 : Layout::yuv420;
    const Inverse444Fn plain = c.colour ? nullptr : k.inverse444_for(layout, c.dst_order);
    const ColourInverse444Fn coloured = c.colour ? k.colour_inverse444_for(layout, c.dst_order) : nullptr;
    const auto bpp = static_cast<size_t>(order_info(c.dst_order).bpp);
    ChromaUpsampler up(k, c);
    // Per row of a group: planar Cb in c1, Cr in c2; interleaved, the pairs in c1.
    alignas(64) uint8_t c1[2][2 * kChunk], c2[2][kChunk];
    uint8_t *const cb[2] = {c1[0], c1[1]}, *const cr[2] = {c2[0], c2[1]};
    const auto rows = [&](size_t y, size_t count) {
        for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
            const size_t n = std::min(kChunk, c.width - x0);
            const uint8_t *luma = c.src[0].row(y) + x0;
            if (pairs) up.pairs(y, count, x0, n, cb);
            else up.full(y, count, x0, n, cb, cr, c.src_yuv.packed ? &luma : nullptr);
            const auto w = static_cast<int32_t>(n);
            for (size_t r = 0; r < count; ++r) {
                if (r != 0) luma = c.src[0].row(y + r) + x0;
                uint8_t *out = c.dst[0].row(y + r) + bpp * x0;
                if (coloured != nullptr) coloured(w, luma, cb[r], cr[r], out, c.inverse_colour);
                else plain(w, luma, cb[r], cr[r], out);
            }
        }
    };
    // In ascending addresses of the source's first plane, as for_each_row.
    if (c.src[0].stride >= 0) {
        for (size_t y = first; y < end;) {
            const size_t count = y + 1 < end && up.shares(y) ? 2 : 1;
            rows(y, count);
            y += count;
        }
    } else {
        for (size_t y = end; y > first;) {
            const size_t count = y - first >= 2 && up.shares(y - 2) ? 2 : 1;
            y -= count;
            rows(y, count);
        }
    }
}

}  // namespace wqcsc
