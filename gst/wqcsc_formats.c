/* SPDX-License-Identifier: BSD-3-Clause */
/* The element's format table and the plane geometry that follows from it. */
#include "wqcsc_formats.h"

#include <string.h>

#define PACKED(n) {{n, 0, 0}, {0, 0, 0}, {0, 0, 0}}
#define SEMI_420 {{1, 0, 0}, {2, 1, 1}, {0, 0, 0}}
#define PLANAR_420 {{1, 0, 0}, {1, 1, 1}, {1, 1, 1}}
#define PACKED_422 {{4, 1, 0}, {0, 0, 0}, {0, 0, 0}}
#define SEMI_422 {{1, 0, 0}, {2, 1, 0}, {0, 0, 0}}
#define PLANAR_422 {{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}
#define SEMI_444 {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}}
#define PLANAR_444 {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}

/* In the order caps list them (and fixation falls back to). A format the
 * library gains is one row here: caps, messages and plane checks follow.
 * chroma-site maps to the library's sitings alike for 4:2:0 and 4:2:2
 * (wqcsc_siting.c): in 4:2:2 mpeg2 and cosited are both the even column
 * (LEFT weighs 1 2 1 around it, TOPLEFT takes it), jpeg the pair's centre;
 * 4:4:4 and GRAY8 have no site. GRAY8 counts as YCbCr: Y alone, with a
 * matrix and range as the library reads it. */
const WqFormat wq_formats[] = {
    {GST_VIDEO_FORMAT_RGBA, WQCSC_FORMAT_RGBA, FALSE, 3, FALSE, PACKED(4)},
    {GST_VIDEO_FORMAT_BGRA, WQCSC_FORMAT_BGRA, FALSE, 3, FALSE, PACKED(4)},
    {GST_VIDEO_FORMAT_ARGB, WQCSC_FORMAT_ARGB, FALSE, 0, FALSE, PACKED(4)},
    {GST_VIDEO_FORMAT_ABGR, WQCSC_FORMAT_ABGR, FALSE, 0, FALSE, PACKED(4)},
    {GST_VIDEO_FORMAT_RGBx, WQCSC_FORMAT_RGBA, FALSE, 3, TRUE, PACKED(4)},
    {GST_VIDEO_FORMAT_BGRx, WQCSC_FORMAT_BGRA, FALSE, 3, TRUE, PACKED(4)},
    {GST_VIDEO_FORMAT_xRGB, WQCSC_FORMAT_ARGB, FALSE, 0, TRUE, PACKED(4)},
    {GST_VIDEO_FORMAT_xBGR, WQCSC_FORMAT_ABGR, FALSE, 0, TRUE, PACKED(4)},
    {GST_VIDEO_FORMAT_RGB, WQCSC_FORMAT_RGB24, FALSE, -1, FALSE, PACKED(3)},
    {GST_VIDEO_FORMAT_BGR, WQCSC_FORMAT_BGR24, FALSE, -1, FALSE, PACKED(3)},
    {GST_VIDEO_FORMAT_NV12, WQCSC_FORMAT_NV12, TRUE, -1, FALSE, SEMI_420},
    {GST_VIDEO_FORMAT_NV21, WQCSC_FORMAT_NV21, TRUE, -1, FALSE, SEMI_420},
    {GST_VIDEO_FORMAT_I420, WQCSC_FORMAT_I420, TRUE, -1, FALSE, PLANAR_420},
    {GST_VIDEO_FORMAT_YUY2, WQCSC_FORMAT_YUYV, TRUE, -1, FALSE, PACKED_422},
    {GST_VIDEO_FORMAT_UYVY, WQCSC_FORMAT_UYVY, TRUE, -1, FALSE, PACKED_422},
    {GST_VIDEO_FORMAT_YVYU, WQCSC_FORMAT_YVYU, TRUE, -1, FALSE, PACKED_422},
    {GST_VIDEO_FORMAT_Y42B, WQCSC_FORMAT_I422, TRUE, -1, FALSE, PLANAR_422},
    {GST_VIDEO_FORMAT_NV16, WQCSC_FORMAT_NV16, TRUE, -1, FALSE, SEMI_422},
    {GST_VIDEO_FORMAT_Y444, WQCSC_FORMAT_I444, TRUE, -1, FALSE, PLANAR_444},
    {GST_VIDEO_FORMAT_NV24, WQCSC_FORMAT_NV24, TRUE, -1, FALSE, SEMI_444},
    {GST_VIDEO_FORMAT_GRAY8, WQCSC_FORMAT_GRAY8, TRUE, -1, FALSE, PACKED(1)},
};
const guint wq_n_formats = G_N_ELEMENTS(wq_formats);

const WqFormat *wq_find_format(GstVideoFormat f)
{
    for (guint i = 0; i < wq_n_formats; i++)
        if (wq_formats[i].gst == f)
            return &wq_formats[i];
    return NULL;
}

const gchar *wq_format_names(void)
{
    static gsize names = 0;
    if (g_once_init_enter(&names)) {
        GString *s = g_string_new(NULL);
        for (guint i = 0; i < wq_n_formats; i++)
            g_string_append_printf(s, "%s%s", i ? ", " : "", gst_video_format_to_string(wq_formats[i].gst));
        g_once_init_leave(&names, (gsize)g_string_free(s, FALSE));
    }
    return (const gchar *)names;
}

void wq_format_list(GValue *value, gboolean yuv)
{
    gst_value_list_init(value, wq_n_formats);
    for (guint i = 0; i < wq_n_formats; i++) {
        if (wq_formats[i].yuv != yuv)
            continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_STRING);
        g_value_set_static_string(&v, gst_video_format_to_string(wq_formats[i].gst));
        gst_value_list_append_and_take_value(value, &v);
    }
}

gsize wq_plane_rows(const WqFormat *f, guint p, int32_t height)
{
    if (p >= WQ_MAX_PLANES || f->plane[p].bytes == 0 || height <= 0)
        return 0;
    gsize unit = (gsize)1 << f->plane[p].vsub;
    return ((gsize)height + unit - 1) / unit;
}

gsize wq_plane_row_bytes(const WqFormat *f, guint p, int32_t width)
{
    if (p >= WQ_MAX_PLANES || f->plane[p].bytes == 0 || width <= 0)
        return 0;
    gsize unit = (gsize)1 << f->plane[p].hsub;
    return ((gsize)width + unit - 1) / unit * f->plane[p].bytes;
}

void wq_frame_of(const GstVideoFrame *frame, const WqFormat *f, int field, wqcsc_frame *out)
{
    int32_t h = GST_VIDEO_FRAME_HEIGHT(frame);
    memset(out, 0, sizeof *out);
    out->format = f->wq;
    out->width = GST_VIDEO_FRAME_WIDTH(frame);
    /* the top field has the extra row of an odd height */
    out->height = field < 0 ? h : field == 0 ? (h + 1) / 2 : h / 2;
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(frame) && i < WQ_MAX_PLANES; i++) {
        ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, i);
        uint8_t *row0 = GST_VIDEO_FRAME_PLANE_DATA(frame, i);
        out->plane[i] = field > 0 ? row0 + stride : row0;
        out->stride[i] = field < 0 ? stride : 2 * stride;
    }
}

gboolean wq_frame_fits(const GstVideoFrame *frame, const WqFormat *f, const wqcsc_frame *wf)
{
    for (guint i = 0; i < WQ_MAX_PLANES; i++) {
        gsize rows = wq_plane_rows(f, i, wf->height), bytes = wq_plane_row_bytes(f, i, wf->width);
        if (rows == 0 || bytes == 0)
            continue;
        if (i >= GST_VIDEO_FRAME_N_PLANES(frame))
            return FALSE;
        const GstMapInfo *map = frame->meta ? &frame->map[i] : &frame->map[0];
        ptrdiff_t stride = wf->stride[i];
        gsize step = (gsize)(stride < 0 ? -stride : stride);
        uintptr_t lo = (uintptr_t)map->data, hi = lo + map->size;
        uintptr_t first = (uintptr_t)wf->plane[i];
        if (first < lo || first > hi)
            return FALSE;
        /* from the first row to the last, without overflow */
        if (step != 0 && rows - 1 > G_MAXSIZE / step)
            return FALSE;
        gsize span = (rows - 1) * step;
        if (stride < 0 ? span > first - lo : span > hi - first)
            return FALSE;
        uintptr_t last = stride < 0 ? first - span : first + span;
        if (bytes > hi - last)
            return FALSE;
    }
    return TRUE;
}
