/* SPDX-License-Identifier: BSD-3-Clause */
/* A program that uses the installed library the way an application would:
 * it converts a small image with an entry point and through a converter
 * handle over imaging-library records, checks a few bytes, and exits 0. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <tevimaging/wqimage.h>
#include <wqcore/csc.h>
#include <wqcore/frame.h>
#include <wqcore/threadpool.h>

#define W 8
#define H 4
#define YUV_BYTES (W * H + 2 * ((W + 1) / 2) * ((H + 1) / 2))

static int failures = 0;

static void expect(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "consumer: FAILED: %s\n", what);
        ++failures;
    }
}

/* Columns 0-3 white, 4-5 red, 6-7 black; alpha varies (it is ignored). */
static void fill(uint8_t *rgba) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t *p = rgba + 4 * (y * W + x);
            p[0] = x < 6 ? 255 : 0;
            p[1] = p[2] = x < 4 ? 255 : 0;
            p[3] = (uint8_t)(x * 30);
        }
}

int main(void) {
    uint8_t rgba[4 * W * H], nv12[YUV_BYTES], nv21[YUV_BYTES], i420[YUV_BYTES], back[4 * W * H];
    fill(rgba);

    /* Entry point: RGBA to NV12. Full-range BT.601: white (255,128,128),
     * red (76,85,255), black (0,128,128). */
    rgba8888_to_nv12(W, H, rgba, nv12);
    expect(nv12[0] == 255 && nv12[4] == 76 && nv12[7] == 0 && nv12[3 * W + 5] == 76, "NV12 luma");
    const uint8_t *uv = nv12 + W * H;
    expect(uv[0] == 128 && uv[1] == 128 && uv[4] == 85 && uv[5] == 255 && uv[6] == 128 && uv[7] == 128,
           "NV12 chroma pairs");

    /* Handle: RGBA to NV21 over image records; same luma, swapped pairs. */
    wq_csc_handle *to_nv21 = wq_csc_init(1, 2, WQ_FOURCC_RGBA, WQ_FOURCC_NV21);
    WQImage src = {0, rgba, W, H, WQ_FOURCC_RGBA};
    WQImage dst = {0, nv21, W, H, WQ_FOURCC_NV21};
    expect(to_nv21 != NULL, "wq_csc_init(RGBA, NV21)");
    expect(WQImage_size(&dst) == YUV_BYTES, "WQImage_size of the NV21 record");
    expect(wq_csc_convert(to_nv21, &src, &dst) == CSC_OK, "wq_csc_convert to NV21");
    expect(memcmp(nv21, nv12, W * H) == 0, "NV21 luma equals NV12 luma");
    expect(nv21[W * H + 4] == 255 && nv21[W * H + 5] == 85, "NV21 pair is Cr, Cb");
    dst.format = WQ_FOURCC_NV12;
    expect(wq_csc_convert(to_nv21, &src, &dst) == CSC_ERR_FORMAT, "wrong destination format is refused");
    wq_csc_release(to_nv21);

    /* Handle: I420 back to RGBA. */
    rgba8888_to_yuv420(W, H, rgba, i420);
    wq_csc_handle *to_rgba = wq_csc_init(0, 0, WQ_FOURCC_YUVP, WQ_FOURCC_RGBA);
    WQImage yuv = {0, i420, W, H, WQ_FOURCC_YUVP};
    WQImage out = {0, back, W, H, WQ_FOURCC_RGBA};
    expect(to_rgba != NULL && wq_csc_convert(to_rgba, &yuv, &out) == CSC_OK, "wq_csc_convert from I420");
    expect(back[0] == 255 && back[1] == 255 && back[2] == 255 && back[3] == 255, "white comes back white");
    expect(back[28] == 0 && back[29] == 0 && back[30] == 0 && back[31] == 255, "black comes back black");
    expect(back[16] >= 250 && back[17] <= 5 && back[18] <= 5, "red comes back red");
    wq_csc_release(to_rgba);
    expect(wq_csc_init(0, 0, WQ_FOURCC_NV12, WQ_FOURCC_RGBA) == NULL, "no handle for NV12 to RGBA");

    /* Frame interface: the RGBA image as a bottom-up BGRA frame with padded
     * rows, to NV12: the same bytes as the entry point's. */
    {
        enum { STRIDE = 4 * W + 12 };
        uint8_t bgra[STRIDE * H], nv12f[YUV_BYTES];
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t *p = rgba + 4 * (y * W + x);
                uint8_t *q = bgra + (H - 1 - y) * STRIDE + 4 * x;
                q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
            }
        wqcsc_frame from = {WQCSC_FORMAT_BGRA, W, H, {bgra + (H - 1) * STRIDE, NULL, NULL}, {-STRIDE, 0, 0}};
        wqcsc_frame to = {WQCSC_FORMAT_NV12, W, H, {nv12f, nv12f + W * H, NULL}, {W, 2 * ((W + 1) / 2), 0}};
        wqcsc_options opts = {sizeof(wqcsc_options), 1, NULL, 0, 0, 0, 0, 0};
        expect(wqcsc_convert(&from, &to, &opts) == WQCSC_OK, "wqcsc_convert BGRA to NV12");
        expect(memcmp(nv12f, nv12, YUV_BYTES) == 0, "wqcsc_convert gives the entry point's bytes");
        to.stride[0] = W - 1;
        expect(wqcsc_convert(&from, &to, NULL) == WQCSC_E_STRIDE, "a short stride is refused");
        char version[32];
        snprintf(version, sizeof version, "%d.%d.%d", WQCSC_VERSION_MAJOR, WQCSC_VERSION_MINOR, WQCSC_VERSION_PATCH);
        expect(strcmp(wqcsc_version(), version) == 0, "wqcsc_version matches the header");
    }

    if (failures != 0) return 1;
    printf("consumer: ok\n");
    return 0;
}
