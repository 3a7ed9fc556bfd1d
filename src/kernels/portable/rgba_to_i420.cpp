// SPDX-License-Identifier: BSD-3-Clause
// Scalar RGBA to I420 with the 12-bit weights: one pass in memory order, each
// 2x2 block's chroma from its upper left pixel.
#include <cstddef>

#include "kernels/arithmetic.h"
#include "wqcore/csc.h"

extern "C" WQCSC_API void rgba8888_to_yuv420(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    using namespace wqcsc;
    if (height <= 0 || width <= 0) return;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    uint8_t *y = dst;
    uint8_t *cb = dst + w * h;
    uint8_t *cr = cb + cw * ch;
    const uint8_t *p = src;
    for (size_t m = 0; m < ch; ++m) {
        // Upper row: luma of every pixel, chroma of the even ones.
        for (size_t x = 0; x < w; ++x, p += 4) {
            *y++ = q12_luma(p[0], p[1], p[2]);
            if ((x & 1) == 0) {
                *cb++ = q12_cb(p[0], p[1], p[2]);
                *cr++ = q12_cr(p[0], p[1], p[2]);
            }
        }
        if (2 * m + 1 >= h) break;
        for (size_t x = 0; x < w; ++x, p += 4) *y++ = q12_luma(p[0], p[1], p[2]);
    }
}
