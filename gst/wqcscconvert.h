/* SPDX-License-Identifier: BSD-3-Clause */
/* wqcscconvert: a GstVideoFilter that converts between packed RGB, YCbCr
 * (4:2:0, 4:2:2, 4:4:4) and grey through wqcsc_convert, on the mapped frames' own planes and strides
 * (an interlaced frame a field at a time). */
#ifndef GST_WQCSC_CONVERT_H
#define GST_WQCSC_CONVERT_H

#include <gst/gst.h>
#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

G_BEGIN_DECLS

#define GST_TYPE_WQCSC_CONVERT (gst_wqcsc_convert_get_type())
G_DECLARE_FINAL_TYPE(GstWqcscConvert, gst_wqcsc_convert, GST, WQCSC_CONVERT, GstVideoFilter)

/* Where RGB to YCbCr puts the chroma when the output's chroma-site is open
 * (the values of wqcsc_chroma). */
typedef enum {
    GST_WQCSC_CHROMA_TOPLEFT = 0,
    GST_WQCSC_CHROMA_AVERAGE = 1,
    GST_WQCSC_CHROMA_LEFT = 2
} GstWqcscChroma;

#define GST_TYPE_WQCSC_CHROMA (gst_wqcsc_chroma_get_type())
GType gst_wqcsc_chroma_get_type(void);

G_END_DECLS

#endif
