/* SPDX-License-Identifier: BSD-3-Clause */
/* The frame interface: a camera frame in BGRA whose rows are padded, to NV12
 * as an encoder expects it (the README's camera_to_nv12, at 48 and at 720
 * rows); then a bottom-up RGBA image (the row order of BMP files and OpenGL
 * read-backs) to planar I420 with the default arithmetic, on the calling
 * thread only. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <wqcore/frame.h>

/* A BGRA camera frame, rows `stride` bytes apart, to NV12 for an encoder. */
int32_t camera_to_nv12(uint8_t *bgra, ptrdiff_t stride, int32_t w, int32_t h, uint8_t *y, uint8_t *uv)
{
    wqcsc_frame src = { WQCSC_FORMAT_BGRA, w, h, { bgra, 0, 0 }, { stride, 0, 0 } };
    wqcsc_frame dst = { WQCSC_FORMAT_NV12, w, h, { y, uv, 0 }, { w, 2 * ((w + 1) / 2), 0 } };
    /* Encoders read NV12 as limited range, and players assume BT.601 below
     * 720 rows and BT.709 from 720 on; averaged chroma keeps edges free of
     * false colour. */
    wqcsc_options video = { sizeof(wqcsc_options), 0, NULL, h >= 720 ? WQCSC_MATRIX_BT709 : WQCSC_MATRIX_BT601,
                            WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE, 0, WQCSC_UPSAMPLING_NEAREST };
    return wqcsc_convert(&src, &dst, &video); /* WQCSC_OK or a code for wqcsc_strerror */
}

enum { W = 64, H = 48, STRIDE = 4 * W + 64, TALL_W = 16, TALL_H = 720 };

static void fill_blue(uint8_t *bgra, ptrdiff_t stride, int w, int h) {
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = bgra + r * stride + 4 * x;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
}

int main(void) {
    static uint8_t bgra[STRIDE * H], y[W * H], uv[W * H / 2];
    fill_blue(bgra, STRIDE, W, H);
    int32_t rc = camera_to_nv12(bgra, STRIDE, W, H, y, uv);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* Limited-range BT.601 blue: Y 41, Cb 240, Cr 110. */
    printf("blue camera frame, %d rows, to NV12: Y %d, Cb %d, Cr %d\n", H, y[0], uv[0], uv[1]);
    const int sd_ok = y[0] == 41 && uv[0] == 240 && uv[1] == 110;

    /* From 720 rows on, BT.709. */
    static uint8_t tall[4 * TALL_W * TALL_H], tall_y[TALL_W * TALL_H], tall_uv[TALL_W * TALL_H / 2];
    fill_blue(tall, 4 * TALL_W, TALL_W, TALL_H);
    rc = camera_to_nv12(tall, 4 * TALL_W, TALL_W, TALL_H, tall_y, tall_uv);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* Limited-range BT.709 blue: Y 32, Cb 240, Cr 118. */
    printf("blue camera frame, %d rows, to NV12: Y %d, Cb %d, Cr %d\n", TALL_H, tall_y[0], tall_uv[0], tall_uv[1]);
    const int hd_ok = tall_y[0] == 32 && tall_uv[0] == 240 && tall_uv[1] == 118;

    /* The same picture as bottom-up RGBA: row 0 is the last one in memory. */
    static uint8_t rgba[4 * W * H], yp[W * H], cb[W * H / 4], cr[W * H / 4];
    for (int i = 0; i < W * H; ++i) rgba[4 * i + 2] = 255, rgba[4 * i + 3] = 255;
    const ptrdiff_t row = 4 * W;
    wqcsc_frame bottom_up = {WQCSC_FORMAT_RGBA, W, H, {rgba + (H - 1) * row, NULL, NULL}, {-row, 0, 0}};
    wqcsc_frame i420 = {WQCSC_FORMAT_I420, W, H, {yp, cb, cr}, {W, W / 2, W / 2}};
    wqcsc_options one_thread = {sizeof(wqcsc_options), 1, NULL, 0, 0, 0, 0, 0};
    rc = wqcsc_convert(&bottom_up, &i420, &one_thread);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* The defaults, full-range BT.601 (as JPEG): Y 29, Cb 255, Cr 107. */
    printf("bottom-up RGBA to I420: Y %d, Cb %d, Cr %d (kernels %s, library %s)\n", yp[0], cb[0], cr[0],
           wqcsc_kernels(), wqcsc_version());
    const int full_ok = yp[0] == 29 && cb[0] == 255 && cr[0] == 107;

    /* A destination row that would overlap the source is refused, and the
     * destination is left as it was. */
    wqcsc_frame camera = {WQCSC_FORMAT_BGRA, W, H, {bgra, NULL, NULL}, {STRIDE, 0, 0}};
    wqcsc_frame nv12 = {WQCSC_FORMAT_NV12, W, H, {bgra + 8, uv, NULL}, {W, W, 0}};
    rc = wqcsc_convert(&camera, &nv12, NULL);
    printf("overlapping planes: %s\n", wqcsc_strerror(rc));
    return sd_ok && hd_ok && full_ok && rc == WQCSC_E_OVERLAP ? 0 : 1;
}
