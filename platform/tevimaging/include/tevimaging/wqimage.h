/* SPDX-License-Identifier: BSD-3-Clause */
/* Image record of the imaging library, as the conversion library reads it. */
#ifndef TEVIMAGING_WQIMAGE_H
#define TEVIMAGING_WQIMAGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WQImage {
    uint32_t tag;    /* owned by the imaging library */
    void *pixels;    /* first pixel byte of a tightly packed buffer */
    int32_t width;   /* pixels per row */
    int32_t height;  /* rows */
    uint32_t format; /* four-character format code ("RGBA", "NV12", "NV21", "YUVP") */
} WQImage;

#if UINTPTR_MAX == 0xffffffffu
/* The record is a run of 32-bit words on 32-bit targets. */
#ifdef __cplusplus
static_assert(offsetof(WQImage, pixels) == 4 && offsetof(WQImage, width) == 8 &&
                  offsetof(WQImage, height) == 12 && offsetof(WQImage, format) == 16,
              "WQImage layout");
#else
_Static_assert(offsetof(WQImage, pixels) == 4 && offsetof(WQImage, width) == 8 &&
                   offsetof(WQImage, height) == 12 && offsetof(WQImage, format) == 16,
               "WQImage layout");
#endif
#endif

/* Byte size of the tightly packed buffer for the record's format and
 * dimensions; 0 when the record must not be converted (null record or
 * pixels, a width or height of 0 or less, an unknown format, or a size that
 * does not fit in 32 bits). */
uint32_t WQImage_size(const WQImage *image);

#ifdef __cplusplus
}
#endif

#endif
