/* SPDX-License-Identifier: BSD-3-Clause */
/* The formats wqcscconvert takes: one table row each (GStreamer's format,
 * the library's, the layout of its planes), and what follows from a row:
 * the caps' format list, the bytes each plane's rows hold, the wqcsc frame
 * of a mapped GstVideoFrame or of one of its fields. */
#ifndef GST_WQCSC_FORMATS_H
#define GST_WQCSC_FORMATS_H

#include <gst/video/video.h>
#include <stdint.h>

#include "wqcore/frame.h"

G_BEGIN_DECLS

#define WQ_MAX_PLANES 3

/* One plane: `bytes` per unit of 2^hsub pixels of a row (rounded up at an
 * odd edge), a row per 2^vsub rows of the image. bytes 0: no such plane. */
typedef struct {
    guint8 bytes, hsub, vsub;
} WqPlane;

typedef struct {
    GstVideoFormat gst;
    int32_t wq;
    gboolean yuv;     /* YCbCr samples (a matrix and range apply) */
    int alpha;        /* byte of A (or x) in a 4-byte pixel; -1: none */
    gboolean padding; /* x formats: that byte is padding, always written 255 */
    WqPlane plane[WQ_MAX_PLANES];
} WqFormat;

extern const WqFormat wq_formats[];
extern const guint wq_n_formats;

const WqFormat *wq_find_format(GstVideoFormat f);
/* "RGBA, BGRA, ..." in the table's order; owned by the table, made once. */
const gchar *wq_format_names(void);
/* A GstValueList of the format names of one kind (yuv or not); `value` is
 * initialised here. */
void wq_format_list(GValue *value, gboolean yuv);

/* Rows and bytes a row of plane p holds for an image of width x height. */
gsize wq_plane_rows(const WqFormat *f, guint p, int32_t height);
gsize wq_plane_row_bytes(const WqFormat *f, guint p, int32_t width);

/* The frame as wqcsc sees it: field -1 the whole frame; 0 (top) or 1
 * (bottom) one field of an interleaved frame: its rows start at row
 * `field` and are two strides apart. */
void wq_frame_of(const GstVideoFrame *frame, const WqFormat *f, int field, wqcsc_frame *out);

/* Every row of every plane of `wf` lies inside the memory `frame` mapped
 * (a GstVideoMeta may describe planes its buffer does not hold). */
gboolean wq_frame_fits(const GstVideoFrame *frame, const WqFormat *f, const wqcsc_frame *wf);

G_END_DECLS

#endif
