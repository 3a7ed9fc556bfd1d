/* SPDX-License-Identifier: BSD-3-Clause */
/* A YUYV frame as USB webcams and capture cards hand it out (packed 4:2:2,
 * limited range; BT.601 below 720 rows) to NV12 for an encoder. The samples
 * move unchanged, so the range and matrix stay the camera's and the encoder
 * is told those; the only choice is how two rows' chroma become one: their
 * mean, which keeps vertical edges free of false colour. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <wqcore/frame.h>

/* A YUYV frame, rows `stride` bytes apart, to NV12 (tight planes). */
int32_t webcam_to_nv12(const uint8_t *yuyv, ptrdiff_t stride, int32_t w, int32_t h, uint8_t *y, uint8_t *uv)
{
    wqcsc_frame src = { WQCSC_FORMAT_YUYV, w, h, { (uint8_t *)yuyv, 0, 0 }, { stride, 0, 0 } };
    wqcsc_frame dst = { WQCSC_FORMAT_NV12, w, h, { y, uv, 0 }, { w, 2 * ((w + 1) / 2), 0 } };
    /* Matrix and range do not change a move; they are named for the reader. */
    wqcsc_options encoder = { sizeof(wqcsc_options), 0, NULL, h >= 720 ? WQCSC_MATRIX_BT709 : WQCSC_MATRIX_BT601,
                              WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE, 0, WQCSC_UPSAMPLING_NEAREST };
    return wqcsc_convert(&src, &dst, &encoder);
}

enum { W = 640, H = 480, STRIDE = 2 * W };

int main(void) {
    static uint8_t yuyv[STRIDE * H], y[W * H], uv[W * H / 2];
    /* Even rows red-ish chroma (Cb 90, Cr 240), odd rows blue-ish (Cb 240,
     * Cr 110), luma rising along each row. */
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W / 2; ++x) {
            uint8_t *g = yuyv + (size_t)r * STRIDE + 4 * (size_t)x;
            g[0] = (uint8_t)(16 + x % 200), g[2] = (uint8_t)(17 + x % 200);
            g[1] = r % 2 ? 240 : 90, g[3] = r % 2 ? 110 : 240;
        }
    const int32_t rc = webcam_to_nv12(yuyv, STRIDE, W, H, y, uv);
    if (rc != WQCSC_OK) {
        fprintf(stderr, "webcam: %s\n", wqcsc_strerror(rc));
        return 1;
    }
    /* Luma moves unchanged; each chroma sample is the mean of two rows':
     * Cb (90 + 240 + 1) / 2 = 165, Cr (240 + 110 + 1) / 2 = 175. */
    printf("YUYV webcam frame to NV12: Y %d %d, Cb %d, Cr %d\n", y[0], y[1], uv[0], uv[1]);
    return y[0] == 16 && y[1] == 17 && uv[0] == 165 && uv[1] == 175 ? 0 : 1;
}
