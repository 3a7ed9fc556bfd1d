/* SPDX-License-Identifier: BSD-3-Clause */
/* The converter handle over the imaging library's records: a handle for one
 * pair of formats, then any number of conversions between records of that
 * pair, checked before anything is written. */
#include <stdint.h>
#include <stdio.h>

#include <tevimaging/wqimage.h>
#include <wqcore/csc.h>

enum { W = 16, H = 8 };

int main(void) {
    static uint8_t rgba[4 * W * H], nv21[W * H + W * H / 2];
    for (int i = 0; i < W * H; ++i) rgba[4 * i] = 255, rgba[4 * i + 3] = 255; /* red */

    wq_csc_handle *to_nv21 = wq_csc_init(0, 0, WQ_FOURCC_RGBA, WQ_FOURCC_NV21);
    if (to_nv21 == NULL) return 1;
    WQImage src = {0, rgba, W, H, WQ_FOURCC_RGBA};
    WQImage dst = {0, nv21, W, H, WQ_FOURCC_NV21};
    const int32_t ok = wq_csc_convert(to_nv21, &src, &dst);
    printf("red RGBA to NV21: result %d, Y %d, Cr %d, Cb %d\n", ok, nv21[0], nv21[W * H], nv21[W * H + 1]);

    dst.width = W / 2; /* records that disagree are refused */
    const int32_t refused = wq_csc_convert(to_nv21, &src, &dst);
    printf("mismatched sizes: result %d\n", refused);
    wq_csc_release(to_nv21);
    return ok == CSC_OK && refused == CSC_ERR_GEOMETRY && nv21[0] == 76 && nv21[W * H] == 255 ? 0 : 1;
}
