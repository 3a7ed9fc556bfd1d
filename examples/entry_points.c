/* SPDX-License-Identifier: BSD-3-Clause */
/* The entry points: tightly packed RGBA to NV12 and back. Below 1200 rows
 * they convert on the calling thread; from 1200 rows on in 32-row bands on
 * four worker threads, with the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <wqcore/csc.h>

int main(void) {
    const int32_t w = 640, h = 1200;
    const size_t pixels = (size_t)w * h, yuv_bytes = pixels + 2 * (size_t)((w + 1) / 2) * ((h + 1) / 2);
    uint8_t *rgba = malloc(4 * pixels), *nv12 = malloc(yuv_bytes), *back = malloc(4 * pixels);
    if (rgba == NULL || nv12 == NULL || back == NULL) return 1;
    for (size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = (uint8_t)(i % 251), rgba[4 * i + 1] = 128, rgba[4 * i + 2] = 64, rgba[4 * i + 3] = 0;
    }

    rgba8888_to_nv12(w, h, rgba, nv12);  /* 1200 rows: banded on four threads */
    nv12_to_rgba8888(w, h, nv12, back);  /* always one pass */

    int worst = 0;
    for (size_t i = 0; i < 4 * pixels; ++i) {
        if (i % 4 == 3) continue; /* alpha comes back 255 */
        const int d = abs(rgba[i] - back[i]);
        worst = d > worst ? d : worst;
    }
    const int alpha = back[3];
    printf("RGBA to NV12 and back, %dx%d: largest channel difference %d, alpha %d\n", w, h, worst, alpha);
    free(rgba);
    free(nv12);
    free(back);
    return worst <= 4 && alpha == 255 ? 0 : 1;
}
