// SPDX-License-Identifier: BSD-3-Clause
// YCbCr to RGB with linear chroma: each chunk of a row gets its chroma
// interpolated to a sample per pixel, then converts as 4:4:4 with the 4:4:4
// kernels of the conversion's matrix and range.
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
    // Planar: Cb in c1, Cr in c2; interleaved: the pairs in c1.
    alignas(64) uint8_t c1[2 * kChunk], c2[kChunk];
    for_each_row(c, first, end, [&](size_t r) {
        const uint8_t *y_row = c.src[0].row(r);
        uint8_t *out = c.dst[0].row(r);
        for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
            const size_t n = std::min(kChunk, c.width - x0);
            const uint8_t *luma = y_row + x0;
            if (pairs) up.pairs(r, x0, n, c1);
            else up.row(r, x0, n, true, c1, c2, c.src_yuv.packed ? &luma : nullptr);
            const auto w = static_cast<int32_t>(n);
            if (coloured != nullptr) coloured(w, luma, c1, c2, out + bpp * x0, c.inverse_colour);
            else plain(w, luma, c1, c2, out + bpp * x0);
        }
    });
}

}  // namespace wqcsc
