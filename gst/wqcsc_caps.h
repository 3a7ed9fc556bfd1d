/* SPDX-License-Identifier: BSD-3-Clause */
/* wqcscconvert's caps: what each side offers for the other, fixation, and
 * why caps are refused. */
#ifndef GST_WQCSC_CAPS_H
#define GST_WQCSC_CAPS_H

#include <gst/gst.h>
#include <gst/video/video.h>
#include <stdint.h>

G_BEGIN_DECLS

GST_DEBUG_CATEGORY_EXTERN(wqcsc_debug);

#define WQ_YCBCR "BT.601, BT.709 or BT.2020, full or limited range"

/* GStreamer's YCbCr matrix and range -> wqcsc options. Anything else
 * (SMPTE 240M, FCC, ...) is not offered: videoconvert takes those. */
typedef struct {
    GstVideoColorMatrix matrix;
    GstVideoColorRange range;
    int32_t wq_matrix;
    int32_t wq_range;
} WqColorimetry;

/* Tries each colorimetry entry (and each siting) on a 2x2 frame: a
 * libwqcore_csc older than the plugin may take fewer options than frame.h
 * names. Once, before any other call here. */
void wq_probe_library(void);
/* Does the library take this wqcsc_chroma siting? */
gboolean wq_siting_available(int32_t siting);
const WqColorimetry *wq_find_colorimetry(GstVideoColorMatrix matrix, GstVideoColorRange range);
const WqColorimetry *wq_first_colorimetry(void);
gboolean wq_rgb_colorimetry_ok(const GstVideoColorimetry *c);
/* GRAY8 needs no matrix to be read: an unknown one is BT.601 and an unknown
 * range full, GStreamer's own GRAY8 default (what untagged grey is). */
void wq_grey_defaults(GstVideoColorimetry *c);

/* Both pads' template: the table's formats, any size and rate. A new
 * reference. */
GstCaps *wq_template_caps(void);
/* What the other side may be for `caps`: of the input when `sink`, else of
 * the output. RGB to YCbCr offers chroma-site `site` first (the `chroma`
 * property's), then, when `filters`, the library's other sitings. */
GstCaps *wq_transform_caps(GstObject *obj, GstCaps *caps, gboolean sink, GstVideoChromaSite site, gboolean filters);
/* Fixes othercaps (taken) for the fixed caps on the other side. */
GstCaps *wq_fixate_caps(GstObject *obj, GstCaps *caps, GstCaps *othercaps);

/* "NV12 1920x1080 interleaved colorimetry bt709" */
gchar *wq_describe(const GstVideoInfo *info);
gchar *wq_describe_caps(GstCaps *caps);
/* What in `caps` the element cannot take whatever is downstream ("format
 * GRAY16_BE (it takes RGBA, ...)"); NULL when nothing is. */
gchar *wq_why_refused(GstCaps *caps);

G_END_DECLS

#endif
