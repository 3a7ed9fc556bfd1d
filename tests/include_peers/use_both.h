/* SPDX-License-Identifier: BSD-3-Clause */
/* Names of both libraries side by side: libyuv's FOURCC enumerators must
 * not be macros of ours, and both APIs must stay callable. */
#if defined(FOURCC_NV12) || defined(FOURCC_NV21) || defined(FOURCC_RGBA) || defined(FOURCC_I420)
#error "a name of libyuv's FourCC enumeration is a macro"
#endif

#ifdef __cplusplus
using namespace libyuv;
#endif

int use_both(const wqcsc_frame *src, const wqcsc_frame *dst);
int use_both(const wqcsc_frame *src, const wqcsc_frame *dst) {
    const enum FourCC peers[] = {FOURCC_NV12, FOURCC_NV21, FOURCC_RGBA, FOURCC_I420};
    const csc_convert_fn ours = rgba8888_to_nv12;
    const wqcsc_options opts = {sizeof(wqcsc_options), 0, 0, 0, 0, 0, 0, 0};
    (void)ours;
    if (CanonicalFourCC(peers[0]) != (uint32_t)FOURCC_NV12) return -1;
    return (int)wqcsc_convert(src, dst, &opts) + (int)(sizeof peers / sizeof peers[0]) - 4;
}
