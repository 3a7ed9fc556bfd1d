/* SPDX-License-Identifier: BSD-3-Clause */
#include "tevimaging/wqimage.h"

/* Sizes a packed image buffer by its format code, whose first character sits in the lowest byte. */
enum {
    CODE_RGBA = 0x41424752u,
    CODE_NV12 = 0x3231564Eu,
    CODE_NV21 = 0x3132564Eu,
    CODE_YUVP = 0x50565559u
};

uint32_t WQImage_size(const WQImage *image)
{
    if (image == NULL || image->pixels == NULL || image->width <= 0 || image->height <= 0)
        return 0;
    /* Widened before multiplying: even 4 * w * h with both at INT32_MAX fits in 64 bits. */
    const uint64_t w = (uint64_t)image->width;
    const uint64_t h = (uint64_t)image->height;
    uint64_t size;
    switch (image->format) {
    case CODE_RGBA:
        size = 4 * w * h;
        break;
    case CODE_NV12:
    case CODE_NV21:
    case CODE_YUVP:
        /* Chroma dimensions round up: 3x3 takes 9 + 2 * 2 * 2 = 17 bytes. */
        size = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
        break;
    default:
        return 0;
    }
    return size > UINT32_MAX ? 0 : (uint32_t)size;
}
