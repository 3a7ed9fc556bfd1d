/* The frame interface: a camera frame in BGRA whose rows are padded, to NV12
 * (full range, then limited-range BT.709 with averaged chroma, as an HD
 * video encoder wants it); then a bottom-up RGBA image (the row order of BMP files and
 * OpenGL read-backs) to planar I420, on the calling thread only. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <wqcore/frame.h>

enum { W = 64, H = 48, STRIDE = 4 * W + 64 };

int main(void) {
    static uint8_t bgra[STRIDE * H], y[W * H], uv[W * H / 2];
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x) {
            uint8_t *p = bgra + r * STRIDE + 4 * x;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255; /* blue */
        }

    wqcsc_frame camera = {WQCSC_FORMAT_BGRA, W, H, {bgra, NULL, NULL}, {STRIDE, 0, 0}};
    wqcsc_frame nv12 = {WQCSC_FORMAT_NV12, W, H, {y, uv, NULL}, {W, W, 0}};
    int32_t rc = wqcsc_convert(&camera, &nv12, NULL); /* threads: automatic */
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* Full-range BT.601 blue: Y 29, Cb 255, Cr 107. */
    printf("blue BGRA to NV12: Y %d, Cb %d, Cr %d\n", y[0], uv[0], uv[1]);
    const int full_ok = y[0] == 29 && uv[0] == 255 && uv[1] == 107;

    wqcsc_options video = {sizeof(wqcsc_options), 0, NULL, WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED,
                           WQCSC_CHROMA_AVERAGE};
    rc = wqcsc_convert(&camera, &nv12, &video);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* Limited-range BT.709 blue: Y 32, Cb 240, Cr 118. */
    printf("blue BGRA to limited-range BT.709 NV12: Y %d, Cb %d, Cr %d\n", y[0], uv[0], uv[1]);
    const int video_ok = y[0] == 32 && uv[0] == 240 && uv[1] == 118;

    /* The same picture as bottom-up RGBA: row 0 is the last one in memory. */
    static uint8_t rgba[4 * W * H], yp[W * H], cb[W * H / 4], cr[W * H / 4];
    for (int i = 0; i < W * H; ++i) rgba[4 * i + 2] = 255, rgba[4 * i + 3] = 255;
    const ptrdiff_t row = 4 * W;
    wqcsc_frame bottom_up = {WQCSC_FORMAT_RGBA, W, H, {rgba + (H - 1) * row, NULL, NULL}, {-row, 0, 0}};
    wqcsc_frame i420 = {WQCSC_FORMAT_I420, W, H, {yp, cb, cr}, {W, W / 2, W / 2}};
    wqcsc_options one_thread = {sizeof(wqcsc_options), 1, NULL, 0, 0, 0};
    rc = wqcsc_convert(&bottom_up, &i420, &one_thread);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "frames: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    printf("bottom-up RGBA to I420: Y %d, Cb %d, Cr %d (kernels %s, library %s)\n", yp[0], cb[0], cr[0],
           wqcsc_kernels(), wqcsc_version());

    /* A destination row that would overlap the source is refused, and the
     * destination is left as it was. */
    nv12.plane[0] = bgra + 8;
    rc = wqcsc_convert(&camera, &nv12, NULL);
    printf("overlapping planes: %s\n", wqcsc_strerror(rc));
    return full_ok && video_ok && yp[0] == 29 && cb[0] == 255 && cr[0] == 107 && rc == WQCSC_E_OVERLAP ? 0 : 1;
}
