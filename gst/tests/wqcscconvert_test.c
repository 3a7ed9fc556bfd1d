/* SPDX-License-Identifier: BSD-3-Clause */
/* wqcscconvert through GStreamer: every format pair against wqcsc_convert on
 * the same mapped frames, caps offered and refused, passthrough, buffers that
 * do not hold their caps. */
#include <gst/check/gstcheck.h>
#include <gst/check/gstharness.h>
#include <gst/base/gstbasetransform.h>
#include <gst/video/video.h>

#include <glib/gstdio.h>
#include <stdlib.h>
#include <string.h>

#include "wqcore/frame.h"

/* Compares the wqcscconvert element with direct calls of wqcsc_convert on the same mapped frames.
   A test usually makes random input, pushes it through a GstHarness, reads the negotiated output
   caps and compares the pulled buffer row by row with one from expected_output or
   expected_output_opts. The fmts table ties these steps together: it maps GStreamer formats to
   library formats and says how their bytes are laid out, so a format must be listed there before
   the helpers can handle it. Other tests run whole launch lines or call transform_caps directly,
   and check caps, error texts and warnings. main loads the needed plugins before the suite runs,
   because the system plugin path is emptied. */
typedef struct {
    GstVideoFormat gst;
    /* Several GStreamer formats can share one value here: RGBA and RGBx both map to
       WQCSC_FORMAT_RGBA, so the library call cannot tell an unused byte from alpha. The padding
       flag below keeps that difference for the test. */
    int32_t wq;
    /* Also tells a 4-byte pixel from a 3-byte one: row_bytes takes 4 bytes a pixel when this is 0
       or more, and 3 for an RGB format with -1. */
    int alpha; /* byte of A/x in a 4-byte pixel, -1 none */
    /* TRUE where the fourth byte carries no alpha. expected_output_opts and assert_same_pixels
       then want 255 in that byte, whatever the input held. */
    gboolean padding;
    /* TRUE means that a YCbCr matrix and range describe the format, so GRAY8 counts although it
       has no chroma. The choice of matrix, siting and colorimetry strings in the tests follows
       this flag. */
    gboolean yuv;
} Fmt;

/* Each GStreamer format stands here once, 21 in all, so test_every_pair makes 441 conversions for
   each size. That test also takes equal indices as the passthrough case; RGBA and RGBx have
   different indices and so must be converted, although both map to the same library format. */
static const Fmt fmts[] = {
    {GST_VIDEO_FORMAT_RGBA, WQCSC_FORMAT_RGBA, 3, FALSE, FALSE}, {GST_VIDEO_FORMAT_BGRA, WQCSC_FORMAT_BGRA, 3, FALSE, FALSE},
    {GST_VIDEO_FORMAT_ARGB, WQCSC_FORMAT_ARGB, 0, FALSE, FALSE}, {GST_VIDEO_FORMAT_ABGR, WQCSC_FORMAT_ABGR, 0, FALSE, FALSE},
    {GST_VIDEO_FORMAT_RGBx, WQCSC_FORMAT_RGBA, 3, TRUE, FALSE},  {GST_VIDEO_FORMAT_BGRx, WQCSC_FORMAT_BGRA, 3, TRUE, FALSE},
    {GST_VIDEO_FORMAT_xRGB, WQCSC_FORMAT_ARGB, 0, TRUE, FALSE},  {GST_VIDEO_FORMAT_xBGR, WQCSC_FORMAT_ABGR, 0, TRUE, FALSE},
    {GST_VIDEO_FORMAT_RGB, WQCSC_FORMAT_RGB24, -1, FALSE, FALSE}, {GST_VIDEO_FORMAT_BGR, WQCSC_FORMAT_BGR24, -1, FALSE, FALSE},
    {GST_VIDEO_FORMAT_NV12, WQCSC_FORMAT_NV12, -1, FALSE, TRUE}, {GST_VIDEO_FORMAT_NV21, WQCSC_FORMAT_NV21, -1, FALSE, TRUE},
    {GST_VIDEO_FORMAT_I420, WQCSC_FORMAT_I420, -1, FALSE, TRUE}, {GST_VIDEO_FORMAT_YUY2, WQCSC_FORMAT_YUYV, -1, FALSE, TRUE},
    {GST_VIDEO_FORMAT_UYVY, WQCSC_FORMAT_UYVY, -1, FALSE, TRUE}, {GST_VIDEO_FORMAT_YVYU, WQCSC_FORMAT_YVYU, -1, FALSE, TRUE},
    {GST_VIDEO_FORMAT_Y42B, WQCSC_FORMAT_I422, -1, FALSE, TRUE}, {GST_VIDEO_FORMAT_NV16, WQCSC_FORMAT_NV16, -1, FALSE, TRUE},
    {GST_VIDEO_FORMAT_Y444, WQCSC_FORMAT_I444, -1, FALSE, TRUE}, {GST_VIDEO_FORMAT_NV24, WQCSC_FORMAT_NV24, -1, FALSE, TRUE},
    {GST_VIDEO_FORMAT_GRAY8, WQCSC_FORMAT_GRAY8, -1, FALSE, TRUE}, /* Y alone: a matrix and range apply */
};

static const Fmt *fmt_of(GstVideoFormat f)
{
    /* A linear search is enough for 21 rows. Callers use the result without a NULL check, so a
       format used in any case table has to be in fmts first; otherwise the test crashes on the
       NULL instead of reporting a failure. */
    for (guint i = 0; i < G_N_ELEMENTS(fmts); i++)
        if (fmts[i].gst == f)
            return &fmts[i];
    return NULL;
}

/* 4:2:0 and 4:2:2: chroma that sits somewhere (4:4:4 and grey have a sample a pixel or none). */
static gboolean subsampled(int32_t wq)
{
    /* The second half is a range test on the enum: it counts on YUYV up to NV16 being 4:2:2
       formats with nothing else between them. A library format added inside that range would be
       taken as 4:2:2 here. */
    return wq == WQCSC_FORMAT_NV12 || wq == WQCSC_FORMAT_NV21 || wq == WQCSC_FORMAT_I420 ||
           (wq >= WQCSC_FORMAT_YUYV && wq <= WQCSC_FORMAT_NV16);
}

static int subsampling(int32_t wq)
{
    /* GRAY8 is picked out first because the remaining tests go by enum order, where I444 and above
       mean 4:4:4 and YUYV and above mean 4:2:2. RGB formats would get a meaningless number, so
       options_for looks at yuv before it calls this. */
    return wq == WQCSC_FORMAT_GRAY8 ? -1 : wq >= WQCSC_FORMAT_I444 ? 444 : wq >= WQCSC_FORMAT_YUYV ? 422 : 420;
}

/* The siting the element gives a YCbCr input of this info (named here, not
 * taken from the element): jpeg the centre, mpeg2 left, cosited top-left;
 * without a site GStreamer's default for the height (jpeg up to 576 rows). */
static int32_t input_siting(const GstVideoInfo *in)
{
    /* Three sites map directly. Any other value, be it unknown or a site such as dv, falls to the
       height rule: 47 rows give the centre and 578 rows give left. For a site the library does not
       have this is just a fallback value; the tests that use one expect a refusal or set the
       siting themselves. */
    switch (in->chroma_site) {
    case GST_VIDEO_CHROMA_SITE_JPEG:
        return WQCSC_CHROMA_CENTER;
    case GST_VIDEO_CHROMA_SITE_MPEG2:
        return WQCSC_CHROMA_LEFT;
    case GST_VIDEO_CHROMA_SITE_COSITED:
        return WQCSC_CHROMA_TOPLEFT;
    default:
        return GST_VIDEO_INFO_HEIGHT(in) > 576 ? WQCSC_CHROMA_LEFT : WQCSC_CHROMA_CENTER;
    }
}

/* The wqcsc options for a conversion between these infos with the element's
 * default properties: the YCbCr side's matrix and range (the input's when
 * both are YCbCr); RGB to YCbCr chroma `chroma`; from 4:2:0 or 4:2:2 to RGB,
 * or between subsamplings, linear at the input's site. */
static wqcsc_options options_for(const GstVideoInfo *in, const GstVideoInfo *out, int32_t chroma, int threads)
{
    wqcsc_options o;
    /* Clearing first means that a field not assigned below goes to the library as zero. Between
       two RGB formats that leaves matrix, range, chroma and upsampling all at zero. */
    memset(&o, 0, sizeof o);
    o.size = sizeof o;
    o.threads = threads;
    const Fmt *a = fmt_of(GST_VIDEO_INFO_FORMAT(in)), *b = fmt_of(GST_VIDEO_INFO_FORMAT(out));
    /* The input wins when both sides are YCbCr, since such a move keeps the matrix and range of
       the input. With RGBA to NV12 the output's info is used instead, and between two RGB formats
       there is none, so the block below is skipped. */
    const GstVideoInfo *y = a->yuv ? in : b->yuv ? out : NULL;
    if (y) {
        GstVideoColorMatrix m = y->colorimetry.matrix;
        /* Any matrix other than BT.709 and BT.2020 ends up as BT.601, an unknown one included.
           That suits grey input without a matrix, but it also means a caller must not expect this
           function to notice an unsupported matrix. */
        o.matrix = m == GST_VIDEO_COLOR_MATRIX_BT709 ? WQCSC_MATRIX_BT709
                   : m == GST_VIDEO_COLOR_MATRIX_BT2020 ? WQCSC_MATRIX_BT2020
                                                         : WQCSC_MATRIX_BT601;
        /* Just the 16-235 range counts as limited. An unknown range therefore becomes full, as in
           the grey cases tagged 0:0:0:0. */
        o.range = y->colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235 ? WQCSC_RANGE_LIMITED : WQCSC_RANGE_FULL;
    }
    /* Applies to RGB going to any format flagged yuv, so Y444 and GRAY8 get a chroma option too,
       although neither has subsampled chroma to place. */
    if (!a->yuv && b->yuv)
        o.chroma = chroma;
    gboolean to_rgb = a->yuv && !b->yuv && subsampled(a->wq);
    /* True when both sides have chroma at different densities: NV12 to NV16 compares 420 with 422,
       and Y444 to NV12 compares 444 with 420. NV12 to I420 compares 420 with 420 and is only a new
       arrangement of the same samples. GRAY8 yields -1 and drops out. */
    gboolean across = a->yuv && b->yuv && subsampling(a->wq) > 0 && subsampling(b->wq) > 0 &&
                      subsampling(a->wq) != subsampling(b->wq);
    if (to_rgb || across) {
        /* The siting comes from the input even when the output has the coarser chroma, as in Y444
           to NV12, because such a move keeps the input's site. */
        o.chroma = input_siting(in);
        o.upsampling = WQCSC_UPSAMPLING_LINEAR;
    }
    return o;
}

static void fill_bytes(guint8 *p, gsize n, guint32 seed)
{
    /* A 32-bit xorshift generator stays at zero once its state is zero, so the + 1 gives seed 0
       the state 1. The multiplier is odd, which leaves a single seed out of 2^32 that would still
       start at zero. It also spreads neighbouring seeds, such as the frame numbers used by the
       tests, far apart. */
    guint32 x = seed * 2654435761u + 1;
    for (gsize i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        /* Takes the top byte of the state. Seed 0 starts at 1, becomes 0x2001 after the first
           shift, keeps that value after the second and becomes 0x42021 after the third, so its
           first byte is 0. The same seed and length give the same bytes on every run, which makes
           a failure repeatable. */
        p[i] = (guint8)(x >> 24);
    }
}

static gchar *caps_of(GstVideoFormat f, int w, int h)
{
    /* The colorimetry is written out so that both sides start from known values: 1:4:0:0 is
       full-range BT.601 with transfer and primaries unknown. The caller frees the string. */
    return g_strdup_printf("video/x-raw,format=%s,width=%d,height=%d,framerate=30/1,colorimetry=%s",
                           gst_video_format_to_string(f), w, h, fmt_of(f)->yuv ? "1:4:0:0" : "sRGB");
}

static GstBuffer *random_buffer(const GstVideoInfo *info, guint32 seed)
{
    /* Sized from the info and filled to the end, so row padding and gaps between planes hold
       random bytes too. A converter that took padding for pixels would then give output that
       differs. The caller owns the buffer, and tests push gst_buffer_ref of it when they still
       need the input to compute the expected output. */
    GstBuffer *buf = gst_buffer_new_allocate(NULL, GST_VIDEO_INFO_SIZE(info), NULL);
    GstMapInfo map;
    fail_unless(gst_buffer_map(buf, &map, GST_MAP_WRITE));
    fill_bytes(map.data, map.size, seed);
    gst_buffer_unmap(buf, &map);
    return buf;
}

static void frame_to_wqcsc(GstVideoFrame *frame, wqcsc_frame *out)
{
    /* Plane pointers and strides beyond the format's planes stay NULL and 0. */
    memset(out, 0, sizeof *out);
    out->format = fmt_of(GST_VIDEO_FRAME_FORMAT(frame))->wq;
    out->width = GST_VIDEO_FRAME_WIDTH(frame);
    out->height = GST_VIDEO_FRAME_HEIGHT(frame);
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(frame); i++) {
        /* The pointer is borrowed from the mapping, not copied. The wqcsc_frame is usable only
           until gst_video_frame_unmap, so conversion and any later change to its pixels have to
           come before that. */
        out->plane[i] = GST_VIDEO_FRAME_PLANE_DATA(frame, i);
        out->stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(frame, i);
    }
}

/* Pixel bytes of one row of plane i (what follows up to the stride is
 * padding), and the rows of plane i (frame.h's geometry). */
static gsize row_bytes(const Fmt *f, guint plane, int w)
{
    /* Chroma columns rounded up, so an odd last pixel has a sample of its own: a width of 65 gives
       33. An NV12 chroma row is then 66 bytes, an I420 chroma row 33 and a YUY2 row 4 * 33 = 132,
       which covers 66 pixels. */
    gsize cw = ((gsize)w + 1) / 2;
    /* RGB has no chroma planes, so the plane number plays no part: 65 pixels take 260 bytes with a
       fourth byte and 195 without. */
    if (!f->yuv)
        return (gsize)w * (f->alpha >= 0 ? 4 : 3);
    switch (f->wq) {
    case WQCSC_FORMAT_YUYV:
    case WQCSC_FORMAT_UYVY:
    case WQCSC_FORMAT_YVYU:
        return 4 * cw;
    case WQCSC_FORMAT_I444:
        return (gsize)w;
    case WQCSC_FORMAT_NV24:
        return plane == 0 ? (gsize)w : 2 * (gsize)w;
    case WQCSC_FORMAT_I420:
    case WQCSC_FORMAT_I422:
        return plane == 0 ? (gsize)w : cw;
    default: /* NV12 NV21 NV16; GRAY8 has plane 0 alone */
        return plane == 0 ? (gsize)w : 2 * cw;
    }
}

static int plane_rows(const Fmt *f, guint plane, int h)
{
    /* Only the chroma planes of 4:2:0 formats have fewer rows; 47 rows of luma go with 24 of
       chroma. For 4:2:2 and 4:4:4 planar formats the chroma planes are as tall as the luma. */
    gboolean halved = plane > 0 && (f->wq == WQCSC_FORMAT_NV12 || f->wq == WQCSC_FORMAT_NV21 || f->wq == WQCSC_FORMAT_I420);
    return halved ? (h + 1) / 2 : h;
}

/* The buffer wqcsc_convert makes from `in` in out_info's layout, with the
 * element's rule on top: a padding byte on either side comes out as 255. */
static GstBuffer *expected_output_opts(GstBuffer *in, GstVideoInfo *in_info, GstVideoInfo *out_info,
                                       const wqcsc_options *o)
{
    GstBuffer *exp = gst_buffer_new_allocate(NULL, GST_VIDEO_INFO_SIZE(out_info), NULL);
    /* Gives the whole buffer a known value before conversion. Bytes outside the pixels, such as
       row padding, then do not depend on what the allocator returned. */
    gst_buffer_memset(exp, 0, 0xA5, GST_VIDEO_INFO_SIZE(out_info));
    GstVideoFrame fi, fo;
    fail_unless(gst_video_frame_map(&fi, in_info, in, GST_MAP_READ));
    fail_unless(gst_video_frame_map(&fo, out_info, exp, GST_MAP_WRITE));
    wqcsc_frame s, d;
    frame_to_wqcsc(&fi, &s);
    frame_to_wqcsc(&fo, &d);
    /* This call is the reference for the tests, so a failure here means that the options or frames
       built above were not accepted; it says nothing about the element. */
    fail_unless_equals_int(wqcsc_convert(&s, &d, o), WQCSC_OK);
    const Fmt *a = fmt_of(GST_VIDEO_INFO_FORMAT(in_info)), *b = fmt_of(GST_VIDEO_INFO_FORMAT(out_info));
    /* Needs four bytes a pixel on both sides and an unused fourth byte on at least one. For RGBx
       to RGBA the library sees RGBA to BGRA-like input with alpha, so the random x byte could come
       through as alpha; the loop overwrites it with 255. For NV12 or RGB input the condition is
       false and the library's own fourth byte stands. */
    if (a->alpha >= 0 && b->alpha >= 0 && (a->padding || b->padding))
        for (int y = 0; y < d.height; y++)
            for (int x = 0; x < d.width; x++)
                d.plane[0][y * d.stride[0] + 4 * x + b->alpha] = 255;
    gst_video_frame_unmap(&fo);
    gst_video_frame_unmap(&fi);
    return exp;
}

static GstBuffer *expected_output(GstBuffer *in, GstVideoInfo *in_info, GstVideoInfo *out_info, int threads)
{
    /* WQCSC_CHROMA_TOPLEFT matches the element's chroma property at 0, its first value in
       test_chroma_average. Tests that set another siting build their own options and call
       expected_output_opts. The caller unrefs the returned buffer. */
    wqcsc_options o = options_for(in_info, out_info, WQCSC_CHROMA_TOPLEFT, threads);
    return expected_output_opts(in, in_info, out_info, &o);
}

/* Compares the pixels of two frames of the same info, row by row. */
static void assert_same_pixels(GstBuffer *got, GstBuffer *exp, GstVideoInfo *info, const gchar *what)
{
    GstVideoFrame g, e;
    const Fmt *f = fmt_of(GST_VIDEO_INFO_FORMAT(info));
    /* Mapping the element's buffer with the negotiated info is a check in itself: it fails when
       the buffer is too small for the caps. That is why this map, unlike the next one, names the
       case in its message. */
    fail_unless(gst_video_frame_map(&g, info, got, GST_MAP_READ), "%s: output does not map", what);
    fail_unless(gst_video_frame_map(&e, info, exp, GST_MAP_READ));
    int w = GST_VIDEO_INFO_WIDTH(info), h = GST_VIDEO_INFO_HEIGHT(info);
    for (guint p = 0; p < GST_VIDEO_FRAME_N_PLANES(&g); p++) {
        int rows = plane_rows(f, p, h);
        /* Only pixel bytes are compared. Each side steps by its own stride, so two buffers with
           different row padding still compare equal when their pixels do. */
        gsize n = row_bytes(f, p, w);
        for (int r = 0; r < rows; r++) {
            const guint8 *gr = (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&g, p) + r * GST_VIDEO_FRAME_PLANE_STRIDE(&g, p);
            const guint8 *er = (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&e, p) + r * GST_VIDEO_FRAME_PLANE_STRIDE(&e, p);
            if (memcmp(gr, er, n) != 0) {
                gsize x = 0;
                /* Needs no bound: memcmp has just found a difference within these n bytes, so the
                   loop stops at its position. */
                while (gr[x] == er[x])
                    x++;
                fail("%s: plane %u row %d byte %" G_GSIZE_FORMAT ": %u, wqcsc_convert gives %u", what, p, r, x, gr[x],
                     er[x]);
            }
        }
        /* The comparison above only shows that both buffers agree. This loop checks the value
           itself, which matters for input without a fourth byte, where the expected buffer was not
           patched: NV12 to BGRx must give 255 there by the library's own doing. */
        if (p == 0 && f->padding)
            for (int r = 0; r < h; r++)
                for (int x = 0; x < w; x++)
                    fail_unless_equals_int(((const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&g, 0))
                                               [r * GST_VIDEO_FRAME_PLANE_STRIDE(&g, 0) + 4 * x + f->alpha],
                                           255);
    }
    gst_video_frame_unmap(&e);
    gst_video_frame_unmap(&g);
}

/* One size with both sides even and one with both odd. In 4:2:0 the odd one has 33x24 chroma
   samples for 65x47 pixels, so its last column and row of chroma cover partial blocks, and its
   rows need padding in several formats. */
static const int sizes[][2] = {{64, 48}, {65, 47}};

/* Every input format to every output format: negotiated caps (the output's
 * colorimetry left open: fixation as videoconvert's, the input's between
 * two YCbCr formats, else limited-range BT.601 (up to 576 rows) or
 * full-range RGB, transfer and primaries carried) and the bytes of
 * wqcsc_convert. */
GST_START_TEST(test_every_pair)
{
    /* The loop index __i__ comes from tcase_add_loop_test, so each size runs as a test of its own
       with its own timeout and result. */
    int w = sizes[__i__][0], h = sizes[__i__][1];
    for (guint a = 0; a < G_N_ELEMENTS(fmts); a++) {
        for (guint b = 0; b < G_N_ELEMENTS(fmts); b++) {
            gchar *what = g_strdup_printf("%s -> %s %dx%d", gst_video_format_to_string(fmts[a].gst),
                                          gst_video_format_to_string(fmts[b].gst), w, h);
            GstHarness *hn = gst_harness_new("wqcscconvert");
            gchar *in_caps = caps_of(fmts[a].gst, w, h);
            /* Only the format is pinned downstream. Size, colorimetry and chroma site are left for
               the element to settle, which is what the checks on out_info look at. */
            gchar *out_caps = g_strdup_printf("video/x-raw,format=%s", gst_video_format_to_string(fmts[b].gst));
            gst_harness_set_src_caps_str(hn, in_caps);
            gst_harness_set_sink_caps_str(hn, out_caps);

            GstVideoInfo in_info, out_info;
            GstCaps *ic = gst_caps_from_string(in_caps);
            fail_unless(gst_video_info_from_caps(&in_info, ic));
            gst_caps_unref(ic);
            /* The seed differs for each pair within a size, so a buffer from one pair cannot pass
               for the result of another. */
            GstBuffer *in = random_buffer(&in_info, a * 131 + b * 7 + (guint)w);
            /* Pushing gives away a reference, hence the extra one. The input is needed again
               below, both for the pointer comparison and as the source of the expected conversion. */
            GstBuffer *out = gst_harness_push_and_pull(hn, gst_buffer_ref(in));
            fail_unless(out != NULL, "%s: no output", what);

            GstCaps *oc = gst_pad_get_current_caps(hn->sinkpad);
            fail_unless(oc != NULL && gst_video_info_from_caps(&out_info, oc), "%s", what);
            gst_caps_unref(oc);
            fail_unless_equals_int(GST_VIDEO_INFO_FORMAT(&out_info), fmts[b].gst);
            fail_unless_equals_int(GST_VIDEO_INFO_WIDTH(&out_info), w);
            fail_unless_equals_int(GST_VIDEO_INFO_HEIGHT(&out_info), h);
            /* RGB to GRAY8: GStreamer's grey default, full-range BT.601, as videoconvert */
            gboolean to_ycbcr = !fmts[a].yuv && fmts[b].yuv;
            /* Only RGB input going to a format with chroma ends up in limited range here. YCbCr
               input is tagged full range by caps_of and keeps that tag, and RGB output is full
               range as well. */
            gboolean limited = to_ycbcr && fmts[b].gst != GST_VIDEO_FORMAT_GRAY8;
            fail_unless_equals_int(out_info.colorimetry.range,
                                   limited ? GST_VIDEO_COLOR_RANGE_16_235 : GST_VIDEO_COLOR_RANGE_0_255);
            fail_unless_equals_int(out_info.colorimetry.matrix,
                                   fmts[b].yuv ? GST_VIDEO_COLOR_MATRIX_BT601 : GST_VIDEO_COLOR_MATRIX_RGB);
            if (to_ycbcr)
                fail_unless_equals_int(out_info.chroma_site, GST_VIDEO_CHROMA_SITE_COSITED);
            fail_unless_equals_int(out_info.colorimetry.transfer, in_info.colorimetry.transfer);
            fail_unless_equals_int(out_info.colorimetry.primaries, in_info.colorimetry.primaries);

            if (a == b) {
                /* Compares pointers, not bytes: an identical copy would fail. Passthrough has to
                   hand on the same GstBuffer. */
                fail_unless(out == in, "%s: not passed through", what);
            } else {
                GstBuffer *exp = expected_output(in, &in_info, &out_info, 1);
                assert_same_pixels(out, exp, &out_info, what);
                gst_buffer_unref(exp);
            }
            gst_buffer_unref(out);
            gst_buffer_unref(in);
            gst_harness_teardown(hn);
            g_free(out_caps);
            g_free(in_caps);
            g_free(what);
        }
    }
}
GST_END_TEST;

/* transform_caps, both directions: which peer caps can meet what the element
 * offers for given caps. IN_ONLY: met when `caps` is the input (sink pad),
 * not when it is the output; OUT_ONLY the other way (chroma-site: RGB gives
 * a site of its own, YCbCr of any site converts to RGB). */
enum { NO, YES, IN_ONLY, OUT_ONLY };
/* Each row is tried with `caps` on the sink side and on the source side, while `other` stands for
   what the peer accepts. A result counts as met as soon as the two caps intersect, so a row says
   nothing about which of several offers would be chosen in negotiation. */
static const struct {
    const gchar *caps;
    const gchar *other;
    /* For example, NV12 with site dv against RGBx is IN_ONLY: RGB can be offered for that input,
       because transform_caps leaves the site to a later check, but RGB input is not offered dv as
       an output site. */
    int expect;
} caps_cases[] = {
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,width=64,height=48,colorimetry=1:4:7:1", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=I420,colorimetry=1:4:0:0", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=BGRx,colorimetry=sRGB", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,colorimetry=bt709", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,colorimetry=bt601", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=YUY2", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=Y444", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=GRAY8,colorimetry=1:4:0:0", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=GRAY16_LE", NO},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=v210", NO},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,width=32", NO},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=RGBA,height=96", NO},
    {"video/x-raw,format=NV12,width=65,height=47,colorimetry=1:4:0:0", "video/x-raw,format=RGBA,colorimetry=1:1:0:0", YES},
    {"video/x-raw,format=NV12,width=65,height=47,colorimetry=1:4:0:0", "video/x-raw,format=xBGR,colorimetry=sRGB", YES},
    {"video/x-raw,format=NV12,width=65,height=47,colorimetry=1:4:0:0", "video/x-raw,format=I420,colorimetry=1:4:0:0", YES},
    {"video/x-raw,format=NV12,width=65,height=47,colorimetry=1:4:0:0", "video/x-raw,format=I420,colorimetry=bt601", NO},
    {"video/x-raw,format=NV12,width=65,height=47,colorimetry=1:4:0:0", "video/x-raw,format=RGB,colorimetry=2:1:0:0", NO},
    /* BT.709 and BT.2020, either range, to RGB and YCbCr; SMPTE 240M: only itself (passthrough) */
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709", "video/x-raw,format=NV12,colorimetry=bt709", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709", "video/x-raw,format=RGBA", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709", "video/x-raw,format=I420", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=2:6:13:7", "video/x-raw,format=BGRx", YES},
    {"video/x-raw,format=I420,width=64,height=48,colorimetry=1:6:0:0", "video/x-raw,format=NV21,colorimetry=1:6:0:0", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=smpte240m", "video/x-raw,format=NV12,colorimetry=smpte240m", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=smpte240m", "video/x-raw,format=RGBA", NO},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=smpte240m", "video/x-raw,format=I420", NO},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,colorimetry=smpte240m", NO},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,colorimetry=2:7:0:0", NO},
    /* chroma-site: RGB gives jpeg, mpeg2 or cosited, nothing else; YCbCr to YCbCr keeps the input's */
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,chroma-site=cosited", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,chroma-site=mpeg2", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=I420,chroma-site=jpeg", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=YUY2,chroma-site=mpeg2", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=NV12,chroma-site=dv", OUT_ONLY},
    {"video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB", "video/x-raw,format=I420,chroma-site=v-cosited", OUT_ONLY},
    {"video/x-raw,format=YUY2,width=64,height=48,colorimetry=bt709,chroma-site=mpeg2", "video/x-raw,format=I420,chroma-site=mpeg2", YES},
    {"video/x-raw,format=YUY2,width=64,height=48,colorimetry=bt709,chroma-site=mpeg2", "video/x-raw,format=I420,chroma-site=jpeg", NO},
    /* GRAY8 is Y alone: to and from YCbCr it keeps the matrix and range like any YCbCr move */
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=1:4:0:0", "video/x-raw,format=NV12,colorimetry=1:4:0:0", YES},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=1:4:0:0", "video/x-raw,format=NV12,colorimetry=bt601", NO},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=1:4:0:0", "video/x-raw,format=BGRx,colorimetry=sRGB", YES},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=bt709", "video/x-raw,format=RGB", YES},
    /* grey without a matrix (or range): GStreamer's grey default, full-range BT.601 */
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=1:0:0:0", "video/x-raw,format=RGBA", YES},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=0:0:0:0", "video/x-raw,format=I420,colorimetry=1:4:0:0", YES},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=2:0:0:0", "video/x-raw,format=I420,colorimetry=1:4:0:0", NO},
    {"video/x-raw,format=GRAY8,width=64,height=48,colorimetry=smpte240m", "video/x-raw,format=RGBA", NO},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709,chroma-site=mpeg2", "video/x-raw,format=I420,chroma-site=mpeg2", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709,chroma-site=mpeg2", "video/x-raw,format=RGBx", YES},
    {"video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709,chroma-site=dv", "video/x-raw,format=RGBx", IN_ONLY},
    /* open colorimetry: set_info checks the fixed caps */
    {"video/x-raw,format=NV12,width=64,height=48", "video/x-raw,format=BGRA", YES},
    {"video/x-raw,format=YUY2,width=64,height=48", "video/x-raw", YES},
    {"video/x-raw,format=GRAY16_BE,width=64,height=48", "video/x-raw", NO},
    {"video/x-raw(memory:DMABuf),format=NV12,width=64,height=48", "video/x-raw(memory:DMABuf)", NO},
    /* interlaced: converted field by field, the output keeps the interlace mode */
    {"video/x-raw,format=RGBA,width=64,height=48,interlace-mode=interleaved", "video/x-raw,format=NV12,interlace-mode=interleaved", YES},
    {"video/x-raw,format=NV12,width=64,height=48,interlace-mode=mixed,colorimetry=bt709", "video/x-raw,format=BGRx,interlace-mode=mixed", YES},
    {"video/x-raw,format=RGBA,width=64,height=48,interlace-mode=interleaved", "video/x-raw,format=NV12,interlace-mode=progressive", NO},
    {"video/x-raw,format=RGBA,width=64,height=48", "video/x-raw,format=NV12,interlace-mode=interleaved", NO},
    {"video/x-raw(format:Interlaced),format=NV12,width=64,height=48,interlace-mode=alternate", "video/x-raw", NO},
};

GST_START_TEST(test_transform_caps)
{
    GstElement *e = gst_element_factory_make("wqcscconvert", NULL);
    fail_unless(e != NULL);
    /* The class method is called directly on an element that has never left its initial state. No
       pads are linked and no caps are negotiated, so the answer depends on the arguments and
       default properties alone. */
    GstBaseTransformClass *klass = GST_BASE_TRANSFORM_GET_CLASS(e);
    for (guint i = 0; i < G_N_ELEMENTS(caps_cases); i++) {
        GstCaps *caps = gst_caps_from_string(caps_cases[i].caps);
        GstCaps *other = gst_caps_from_string(caps_cases[i].other);
        int want = caps_cases[i].expect;
        for (int dir = 0; dir < 2; dir++) {
            /* Direction 0 asks for the sink pad, where `caps` is the input, and direction 1 for
               the source pad. IN_ONLY therefore expects a match at 0 and none at 1, OUT_ONLY the
               reverse, and NO expects none at either. */
            gboolean yes = want == YES || (want == IN_ONLY && !dir) || (want == OUT_ONLY && dir);
            GstCaps *res =
                klass->transform_caps(GST_BASE_TRANSFORM(e), dir ? GST_PAD_SRC : GST_PAD_SINK, caps, NULL);
            gchar *offered = gst_caps_to_string(res);
            /* Both operands are plain 0 or 1 values, so == works as a test for the same answer.
               The offered caps are turned into text beforehand because the failure message needs
               them. */
            fail_unless(gst_caps_can_intersect(res, other) == yes, "%s -> %s: %s expected, offered %s",
                        caps_cases[i].caps, caps_cases[i].other, yes ? "met" : "refused", offered);
            g_free(offered);
            gst_caps_unref(res);
        }
        gst_caps_unref(other);
        gst_caps_unref(caps);
    }
    gst_object_unref(e);
}
GST_END_TEST;

/* Runs a launch line to EOS or an error; returns the error text (or NULL).
 * `warnings`: if given, the warnings posted on the way, one a line. */
static gchar *run_pipeline_warned(const gchar *line, gchar **sink_caps, gchar **warnings)
{
    GError *err = NULL;
    /* With the fatal-errors flag a line that cannot be built completely gives NULL, not a partial
       pipeline. The early return leaves sink_caps and warnings untouched, so callers set those
       variables to NULL first. */
    GstElement *p = gst_parse_launch_full(line, NULL, GST_PARSE_FLAG_FATAL_ERRORS, &err);
    if (!p)
        return g_strdup_printf("parse: %s", err ? err->message : "?");
    /* a failed state change also posts its error on the bus */
    gst_element_set_state(p, GST_STATE_PLAYING);
    /* Messages wait in the bus queue, so those posted during the state change just made are still
       there to be read. */
    GstBus *bus = gst_element_get_bus(p);
    /* a bound, not a timing: these pipelines end in milliseconds */
    GString *warned = g_string_new(NULL);
    GstMessage *m;
    /* Warnings are collected and the loop goes on; EOS, an error or a timeout ends it. Afterwards
       m is NULL or one of the first two, which the branches below count on. The 60 seconds apply
       to each wait, not to the whole run. */
    while ((m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                           GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_WARNING)) &&
           GST_MESSAGE_TYPE(m) == GST_MESSAGE_WARNING) {
        GError *e = NULL;
        gst_message_parse_warning(m, &e, NULL);
        /* Each line starts with the name of the element that posted the warning. Tests search for
           that name to tell the converter's warnings from those of other elements in the pipeline. */
        g_string_append_printf(warned, "%s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(m)), e->message);
        g_error_free(e);
        gst_message_unref(m);
    }
    /* When the caller asked for warnings it takes over the character data and frees it, and gets
       an empty string when there were none. Otherwise the string is thrown away here. */
    if (warnings)
        *warnings = g_string_free(warned, FALSE);
    else
        g_string_free(warned, TRUE);
    gchar *res = NULL;
    if (!m) {
        /* A timeout is returned as an error text, so a pipeline that hangs fails the tests that
           expect it to run. */
        res = g_strdup("no EOS and no error");
    } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
        GError *e = NULL;
        gchar *dbg = NULL;
        gst_message_parse_error(m, &e, &dbg);
        /* Holds the source's name, the message and the debug text. Some tests match on the name at
           the start, others on words that may come from the debug text. */
        res = g_strdup_printf("%s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(m)), e->message, dbg ? dbg : "");
        g_error_free(e);
        g_free(dbg);
    } else if (sink_caps) {
        /* Reached only after EOS. The caps are read while the pipeline is still running, because
           pads lose their caps when they are deactivated on the way to NULL. The sink must be
           named "sink"; a line without one is reported as a failure, and this path releases
           everything itself before it returns. */
        GstElement *sink = gst_bin_get_by_name(GST_BIN(p), "sink");
        if (!sink) {
            gst_message_unref(m);
            gst_object_unref(bus);
            gst_element_set_state(p, GST_STATE_NULL);
            gst_object_unref(p);
            return g_strdup("the pipeline has no element named sink");
        }
        GstPad *pad = gst_element_get_static_pad(sink, "sink");
        GstCaps *c = gst_pad_get_current_caps(pad);
        *sink_caps = c ? gst_caps_to_string(c) : NULL;
        if (c)
            gst_caps_unref(c);
        gst_object_unref(pad);
        gst_object_unref(sink);
    }
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    /* An element must be in the NULL state before its last reference goes, so this comes ahead of
       the unref. */
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    return res;
}

/* For callers with no interest in warnings. They are still drained from the bus, so a warning does
   not end the run early. A NULL sink_caps skips the caps lookup, and the line then needs no
   element named sink. */
static gchar *run_pipeline(const gchar *line, gchar **sink_caps)
{
    return run_pipeline_warned(line, sink_caps, NULL);
}

/* Two buffers and then EOS, so a working pipeline ends by itself and run_pipeline returns well
   before its time limit. */
#define SRC "videotestsrc num-buffers=2 ! "
static const struct {
    const gchar *line;
    /* Only YES and NO of the enum are used here. A YES row must name its fakesink "sink", because
       test_pipelines asks for the caps of that element. */
    int expect;            /* YES: reaches EOS; NO: an error */
    /* Matched as a substring, so a row can pin one caps field and leave the rest open. The text
       has to follow the form of gst_caps_to_string, with the type in brackets, as in
       format=(string)NV12. */
    const gchar *contains; /* in the sink caps (success) or the error text (failure) */
} pipelines[] = {
    /* an untagged source: the output tagged as an untagged NV12 would be read (limited-range BT.601) */
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert ! video/x-raw,format=NV12 ! fakesink name=sink",
     YES, "chroma-site=(string)cosited, colorimetry=(string)bt601"},
    /* videotestsrc picks NV12 with its own (limited-range) colorimetry: passthrough */
    {SRC "video/x-raw,width=64,height=48 ! wqcscconvert ! video/x-raw,format=NV12 ! fakesink name=sink", YES,
     "format=(string)NV12"},
    {SRC "video/x-raw,format=I420,width=65,height=47,colorimetry=1:4:0:0 ! wqcscconvert ! video/x-raw,format=BGRx ! "
         "fakesink name=sink",
     YES, "format=(string)BGRx"},
    {SRC "video/x-raw,format=RGBx,width=65,height=47 ! wqcscconvert threads=2 ! "
         "video/x-raw,format=NV12,colorimetry=1:4:0:0 ! fakesink name=sink",
     YES, "colorimetry=(string)1:4:0:0"},
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert ! video/x-raw,format=YUY2 ! fakesink name=sink",
     YES, "format=(string)YUY2"},
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert ! video/x-raw,format=Y444 ! fakesink name=sink",
     YES, "format=(string)Y444"},
    /* a YUYV webcam's frames to an encoder's NV12, its site kept; grey for vision, both ways */
    {SRC "video/x-raw,format=YUY2,width=64,height=48,colorimetry=bt601,chroma-site=mpeg2 ! wqcscconvert ! "
         "video/x-raw,format=NV12 ! fakesink name=sink",
     YES, "chroma-site=(string)mpeg2"},
    {SRC "video/x-raw,format=RGBx,width=64,height=48,colorimetry=sRGB ! wqcscconvert ! video/x-raw,format=GRAY8 ! "
         "fakesink name=sink",
     YES, "colorimetry=(string)1:4:7:1"},
    {SRC "video/x-raw,format=GRAY8,width=65,height=47 ! wqcscconvert ! video/x-raw,format=I420 ! fakesink name=sink",
     YES, "colorimetry=(string)1:4:0:0"},
    /* an encoder's peer pinning mpeg2 siting gets it */
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert ! video/x-raw,format=I420,chroma-site=mpeg2 ! "
         "fakesink name=sink",
     YES, "chroma-site=(string)mpeg2"},
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert chroma=left ! video/x-raw,format=NV16 ! "
         "fakesink name=sink",
     YES, "chroma-site=(string)mpeg2"},
    {SRC "video/x-raw,format=RGBA ! wqcscconvert ! video/x-raw,format=GRAY16_LE ! fakesink", NO, "GRAY16_LE"},
    {SRC "video/x-raw,format=RGBA,width=64,height=48 ! wqcscconvert ! video/x-raw,width=32 ! fakesink", NO, "width"},
    {SRC "video/x-raw,format=NV12,colorimetry=bt601 ! wqcscconvert ! video/x-raw,format=RGBA ! fakesink name=sink",
     YES, "colorimetry=(string)1:1:16:4"},
    /* sRGB-tagged RGB to an HD encoder's BT.709: transfer and primaries are the peer's tag */
    {SRC "video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB ! wqcscconvert ! "
         "video/x-raw,format=NV12,colorimetry=bt709 ! fakesink name=sink",
     YES, "colorimetry=(string)bt709"},
    {SRC "video/x-raw,format=RGBA,width=64,height=48,colorimetry=sRGB ! wqcscconvert ! "
         "video/x-raw,format=I420,colorimetry=bt601 ! fakesink name=sink",
     YES, "colorimetry=(string)bt601"},
    {SRC "video/x-raw,format=NV12,width=64,height=48,colorimetry=bt709 ! wqcscconvert ! video/x-raw,format=BGRx ! "
         "fakesink name=sink",
     YES, "colorimetry=(string)1:1:5:1"},
    /* open colorimetry, more than 576 rows: limited-range BT.709, as videoconvert */
    {SRC "video/x-raw,format=RGBx,width=64,height=578,colorimetry=sRGB ! wqcscconvert ! video/x-raw,format=NV12 ! "
         "fakesink name=sink",
     YES, "colorimetry=(string)2:3:7:1"},
    /* not offered, so the source's caps query finds nothing (test_refused_with_message has the element's words) */
    {SRC "video/x-raw,format=RGBA ! wqcscconvert ! video/x-raw,format=NV12,colorimetry=smpte240m ! fakesink", NO,
     "not-negotiated"},
};

GST_START_TEST(test_pipelines)
{
    for (guint i = 0; i < G_N_ELEMENTS(pipelines); i++) {
        gboolean yes = pipelines[i].expect == YES;
        /* Stays NULL when the pipeline fails, and g_free accepts NULL, so both branches share the
           cleanup below. */
        gchar *caps = NULL;
        gchar *err = run_pipeline(pipelines[i].line, &caps);
        if (yes) {
            fail_unless(err == NULL, "%s: %s", pipelines[i].line, err);
            fail_unless(caps && strstr(caps, pipelines[i].contains), "%s: negotiated %s", pipelines[i].line, caps);
        } else {
            fail_unless(err != NULL, "%s: ran", pipelines[i].line);
            /* An error alone is not enough: it has to contain the row's text, so a pipeline that
               fails for some unrelated reason does not pass as a refusal. */
            fail_unless(strstr(err, pipelines[i].contains) != NULL, "%s: %s", pipelines[i].line, err);
        }
        g_free(err);
        g_free(caps);
    }
}
GST_END_TEST;

/* The element's error when the input is fixed and nothing fits. */
static gchar *error_of(GstHarness *h)
{
    GstBus *bus = gst_element_get_bus(h->element);
    /* Does not wait. The harness pushes in the calling thread, so an error raised by that push is
       already on the bus when gst_harness_push returns. Without one the result is NULL, which the
       callers check before they search it. */
    GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gchar *res = NULL;
    if (m) {
        GError *e = NULL;
        gst_message_parse_error(m, &e, NULL);
        res = g_strdup_printf("%s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(m)), e->message);
        g_error_free(e);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return res;
}

/* Warnings the element posted (one is enough to fail a direct refusal,
 * which is an error alone). */
static gboolean warned(GstHarness *h)
{
    GstBus *bus = gst_element_get_bus(h->element);
    GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING);
    gboolean any = m != NULL;
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    return any;
}

static GstHarness *harness_with_bus(void)
{
    GstHarness *h = gst_harness_new("wqcscconvert");
    /* An element outside a pipeline has no bus, and the messages it posts would be lost. Tests
       that read errors or warnings need this harness instead of a plain gst_harness_new. */
    GstBus *bus = gst_bus_new();
    gst_element_set_bus(h->element, bus);
    /* The element holds its own reference to the bus, so the local one can go. */
    gst_object_unref(bus);
    return h;
}

static const struct {
    const gchar *in, *out;
    /* Searched for inside the error text. Some rows give the full sentence to pin its wording,
       while others give only the part that tells this refusal from the rest. */
    const gchar *message;
} refused[] = {
    /* a matrix the library does not have, on either side */
    {"video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=smpte240m", "video/x-raw,format=RGBA",
     "cannot take NV12 64x48 colorimetry smpte240m: colorimetry smpte240m (YCbCr: BT.601, BT.709 or BT.2020, full "
     "or limited range)"},
    /* what it cannot take whatever is downstream: the format, the interlacing */
    {"video/x-raw,format=GRAY16_BE,width=64,height=48,framerate=30/1", "video/x-raw,format=RGBA",
     "cannot take GRAY16_BE 64x48 colorimetry 1:4:0:0: format GRAY16_BE (it takes RGBA, BGRA, ARGB, ABGR, RGBx, "
     "BGRx, xRGB, xBGR, RGB, BGR, NV12, NV21, I420, YUY2, UYVY, YVYU, Y42B, NV16, Y444, "
     "NV24, GRAY8)"},
    {"video/x-raw(format:Interlaced),format=NV12,width=64,height=48,framerate=30/1,interlace-mode=alternate,"
     "colorimetry=bt709",
     "video/x-raw(format:Interlaced),format=RGBA",
     "cannot take NV12 64x48 alternate colorimetry bt709: interlace-mode alternate, a field a buffer (it takes "
     "progressive, interleaved, mixed)"},
    {"video/x-raw,format=RGBA,width=64,height=48,framerate=30/1,colorimetry=2:0:0:0", "video/x-raw,format=NV12",
     "colorimetry 2:0:0:0 (RGB: full range)"},
    /* the same size and formats, but downstream takes only another size */
    {"video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=bt709", "video/x-raw,format=RGBA,width=32",
     "cannot convert NV12 64x48 colorimetry bt709 into anything downstream accepts"},
    {"video/x-raw,format=RGBA,width=64,height=48,framerate=30/1", "video/x-raw,format=NV12,colorimetry=smpte240m",
     "BT.601, BT.709 or BT.2020, full or limited range"},
    /* YCbCr to YCbCr keeps the matrix and range */
    {"video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=bt709", "video/x-raw,format=I420,colorimetry=bt601",
     "cannot convert NV12"},
    /* sites the library does not have: not offered from RGB; linear upsampling refuses them */
    {"video/x-raw,format=RGBA,width=64,height=48,framerate=30/1", "video/x-raw,format=NV12,chroma-site=dv",
     "cannot convert RGBA"},
    {"video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=bt709,chroma-site=dv",
     "video/x-raw,format=RGBA",
     "cannot convert NV12 64x48 colorimetry bt709 to RGBA 64x48 colorimetry 1:1:5:1: chroma-site dv: linear "
     "upsampling places chroma samples at jpeg, mpeg2 or cosited (or chroma-resampler=nearest)"},
    {"video/x-raw,format=YUY2,width=64,height=48,framerate=30/1,colorimetry=bt709,chroma-site=v-cosited",
     "video/x-raw,format=BGRx", "chroma-site v-cosited: linear upsampling places chroma samples at"},
    {"video/x-raw,format=RGBA,width=64,height=48,framerate=30/1", "video/x-raw,format=RGBA,width=32",
     "cannot convert RGBA"},
    {"video/x-raw,format=RGBA,width=64,height=48,framerate=30/1", "video/x-raw,format=v210", "cannot convert RGBA"},
    /* GRAY8 keeps the matrix and range to YCbCr, as YCbCr does */
    {"video/x-raw,format=GRAY8,width=64,height=48,framerate=30/1,colorimetry=1:4:0:0",
     "video/x-raw,format=I420,colorimetry=bt601", "cannot convert GRAY8"},
};

GST_START_TEST(test_refused_with_message)
{
    for (guint i = 0; i < G_N_ELEMENTS(refused); i++) {
        GstHarness *h = harness_with_bus();
        /* The downstream caps are in place before the input caps arrive on the next line, so the
           element decides with both sides known. */
        gst_harness_set_sink_caps_str(h, refused[i].out);
        gst_harness_set_src_caps_str(h, refused[i].in);
        GstCaps *c = gst_caps_from_string(refused[i].in);
        GstVideoInfo info;
        /* Only used to get the right buffer size, so that the push cannot fail for a short buffer.
           The bytes are left unset, since negotiation fails before any pixel is converted. */
        fail_unless(gst_video_info_from_caps(&info, c));
        gst_caps_unref(c);
        GstFlowReturn fr = gst_harness_push(h, gst_buffer_new_allocate(NULL, GST_VIDEO_INFO_SIZE(&info), NULL));
        fail_unless_equals_int(fr, GST_FLOW_NOT_NEGOTIATED);
        gchar *err = error_of(h);
        fail_unless(err && strstr(err, refused[i].message), "%s -> %s: %s", refused[i].in, refused[i].out, err);
        /* The harness pushes straight into the element, where a refusal is meant to show up as one
           error. The warning is meant for the case behind a decoder, which
           test_refused_behind_decodebin covers. */
        fail_if(warned(h), "%s -> %s: a warning besides the error", refused[i].in, refused[i].out);
        g_free(err);
        gst_harness_teardown(h);
    }

    /* chroma-mode=none resamples nothing on the way down: only cosited is offered */
    {
        GstHarness *h = harness_with_bus();
        /* With the default chroma-mode the same downstream caps are accepted: siting_cases has
           RGBA to NV12 pinned to jpeg. The refusal here therefore comes from this one property. */
        g_object_set(h->element, "chroma-mode", GST_VIDEO_CHROMA_MODE_NONE, NULL);
        gst_harness_set_sink_caps_str(h, "video/x-raw,format=NV12,chroma-site=jpeg");
        gst_harness_set_src_caps_str(h, "video/x-raw,format=RGBA,width=64,height=48,framerate=30/1");
        /* 64 * 48 * 4 = 12288 bytes is a complete RGBA frame, so the buffer itself gives no reason
           to fail. */
        fail_unless_equals_int(gst_harness_push(h, gst_buffer_new_allocate(NULL, 64 * 48 * 4, NULL)),
                               GST_FLOW_NOT_NEGOTIATED);
        gchar *err = error_of(h);
        fail_unless(err && strstr(err, "cannot convert RGBA"), "%s", err);
        g_free(err);
        gst_harness_teardown(h);
    }
}
GST_END_TEST;

/* Each string is used for both sides. The mix of tagged and untagged, even and odd sizes shows
   that passthrough rests on equal caps and not on what the converter can compute. */
static const gchar *same_caps[] = {
    "video/x-raw,format=RGBA,width=64,height=48,framerate=30/1,colorimetry=sRGB",
    "video/x-raw,format=RGBx,width=65,height=47,framerate=30/1",
    "video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=1:4:0:0",
    "video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=bt709",
    "video/x-raw,format=I420,width=65,height=47,framerate=25/1",
    "video/x-raw,format=YUY2,width=65,height=47,framerate=25/1,colorimetry=bt709,chroma-site=mpeg2",
    "video/x-raw,format=GRAY8,width=64,height=48,framerate=30/1",
};

/* Same caps in and out: the very buffer goes through, whatever its colorimetry. */
GST_START_TEST(test_passthrough)
{
    for (guint i = 0; i < G_N_ELEMENTS(same_caps); i++) {
        GstHarness *h = gst_harness_new("wqcscconvert");
        gst_harness_set_caps_str(h, same_caps[i], same_caps[i]);
        GstCaps *c = gst_caps_from_string(same_caps[i]);
        GstVideoInfo info;
        fail_unless(gst_video_info_from_caps(&info, c));
        gst_caps_unref(c);
        GstBuffer *in = random_buffer(&info, i);
        GstBuffer *out = gst_harness_push_and_pull(h, gst_buffer_ref(in));
        /* Two separate checks: the buffer that comes out is the one pushed in, and the base class
           reports passthrough mode. The first alone would not show which way the buffer took. */
        fail_unless(out == in, "%s: not passed through", same_caps[i]);
        fail_unless(gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(h->element)));
        gst_buffer_unref(out);
        gst_buffer_unref(in);
        gst_harness_teardown(h);
    }
}
GST_END_TEST;

/* Buffers that do not hold the frame their caps (or meta) describe: an
 * element error, nothing read past the memory. */
static const struct {
    GstVideoFormat format;
    int w, h;
    /* Signed, since most rows take bytes away. For 64x48 I420 the full size is 4608 bytes and the
       change is -1536, which leaves 3072 bytes, the luma plane alone. The RGBA row takes away all
       12288 bytes and leaves an empty buffer. */
    gssize size_change;  /* bytes added to the caps' size */
    /* Here the size is right and the layout is not. NV12 at 64x48 has 4608 bytes, but with a
       chroma stride of 4096 its 24 chroma rows starting at offset 3072 would reach far beyond
       that. */
    gint meta_stride[2]; /* non-zero: a GstVideoMeta with these strides */
} short_buffers[] = {
    {GST_VIDEO_FORMAT_NV12, 65, 47, -1, {0, 0}},
    {GST_VIDEO_FORMAT_I420, 64, 48, -(64 * 48 / 2), {0, 0}},
    {GST_VIDEO_FORMAT_RGB, 65, 47, -1, {0, 0}},
    {GST_VIDEO_FORMAT_RGBA, 64, 48, -(64 * 48 * 4), {0, 0}},
    {GST_VIDEO_FORMAT_NV12, 64, 48, 0, {64, 4096}},
    {GST_VIDEO_FORMAT_BGRx, 64, 48, 0, {1024, 0}},
    {GST_VIDEO_FORMAT_YUY2, 65, 47, -1, {0, 0}},
    {GST_VIDEO_FORMAT_Y42B, 64, 48, -(64 * 48 / 2), {0, 0}},
    {GST_VIDEO_FORMAT_NV24, 64, 48, 0, {64, 4096}},
    {GST_VIDEO_FORMAT_GRAY8, 65, 47, -1, {0, 0}},
};

GST_START_TEST(test_short_buffer)
{
    for (guint i = 0; i < G_N_ELEMENTS(short_buffers); i++) {
        GstVideoInfo info;
        gst_video_info_set_format(&info, short_buffers[i].format, short_buffers[i].w, short_buffers[i].h);
        /* Untagged YCbCr would get whatever GStreamer defaults to; a fixed tag keeps the
           negotiated conversion the same for each YCbCr row. RGB keeps the tag that
           gst_video_info_set_format gave it. */
        if (fmt_of(short_buffers[i].format)->yuv)
            gst_video_colorimetry_from_string(&info.colorimetry, "1:4:0:0");
        GstCaps *c = gst_video_info_to_caps(&info);
        gchar *in = gst_caps_to_string(c);
        gst_caps_unref(c);
        /* The output is from the other family, so there is real conversion work. With equal caps
           the buffer would pass through unread and its size would not matter. */
        const gchar *out = fmt_of(short_buffers[i].format)->yuv ? "video/x-raw,format=BGRA" : "video/x-raw,format=I420";

        GstHarness *h = harness_with_bus();
        gst_harness_set_caps_str(h, in, out);
        /* The sum is made in signed arithmetic because the change can be negative; adding it to an
           unsigned size would depend on wraparound. */
        gsize size = (gsize)((gssize)GST_VIDEO_INFO_SIZE(&info) + short_buffers[i].size_change);
        GstBuffer *buf = gst_buffer_new_allocate(NULL, size, NULL);
        if (short_buffers[i].meta_stride[0]) {
            /* The second plane starts right after the first, at 64 * 48 = 3072 for the NV12 row.
               Only the stride makes the layout too large. */
            gsize offset[4] = {0, (gsize)short_buffers[i].meta_stride[0] * short_buffers[i].h, 0, 0};
            gint stride[4] = {short_buffers[i].meta_stride[0], short_buffers[i].meta_stride[1], 0, 0};
            gst_buffer_add_video_meta_full(buf, GST_VIDEO_FRAME_FLAG_NONE, short_buffers[i].format, short_buffers[i].w,
                                           short_buffers[i].h, GST_VIDEO_INFO_N_PLANES(&info), offset, stride);
        }
        /* The caps were accepted, so the result is GST_FLOW_ERROR and not GST_FLOW_NOT_NEGOTIATED.
           The push still takes the buffer, so there is nothing to unref here. */
        fail_unless_equals_int(gst_harness_push(h, buf), GST_FLOW_ERROR);
        gchar *err = error_of(h);
        fail_unless(err && strstr(err, "input buffer"), "%s (%" G_GSIZE_FORMAT " bytes): %s", in, size, err);
        g_free(err);
        gst_harness_teardown(h);
        g_free(in);
    }
}
GST_END_TEST;

/* Planes where a GstVideoMeta puts them (strides wider than GStreamer's
 * default, a gap between planes): converted in place, as wqcsc_convert does. */
GST_START_TEST(test_meta_strides)
{
    const int w = 65, h = 47;
    GstVideoInfo in_info, out_info;
    gst_video_info_set_format(&in_info, GST_VIDEO_FORMAT_NV12, w, h);
    gst_video_info_set_format(&out_info, GST_VIDEO_FORMAT_RGBA, w, h);
    gst_video_colorimetry_from_string(&in_info.colorimetry, "1:4:0:0");
    /* The caps are made before the strides are changed. Caps carry no strides, so the element can
       learn the layout only from the meta on the buffer. */
    GstCaps *c = gst_video_info_to_caps(&in_info);
    gchar *in = gst_caps_to_string(c);
    gst_caps_unref(c);

    /* the meta's layout, also given to the expected conversion */
    in_info.stride[0] = 96;
    /* With h = 47 the luma takes 96 * 47 = 4512 bytes, the gap puts chroma at 5024, and 24 chroma
       rows of 160 bytes bring the size to 8864. Both strides are wider than the pixels of a row,
       and they differ, so using the luma stride for chroma would show. */
    in_info.stride[1] = 160;
    in_info.offset[1] = 96 * h + 512;
    in_info.size = in_info.offset[1] + 160 * ((h + 1) / 2);
    /* random_buffer uses the changed size, and the gap and the ends of the rows are random as
       well. Reading at GStreamer's default offsets would therefore give visibly wrong pixels. */
    GstBuffer *buf = random_buffer(&in_info, 99);
    gst_buffer_add_video_meta_full(buf, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_NV12, w, h, 2, in_info.offset,
                                   in_info.stride);

    GstHarness *hn = gst_harness_new("wqcscconvert");
    gst_harness_set_caps_str(hn, in, "video/x-raw,format=RGBA");
    GstBuffer *out = gst_harness_push_and_pull(hn, gst_buffer_ref(buf));
    fail_unless(out != NULL);
    GstCaps *oc = gst_pad_get_current_caps(hn->sinkpad);
    /* Replaces the info set above with the negotiated one, so that the expected conversion uses
       the same output colorimetry as the element. */
    fail_unless(gst_video_info_from_caps(&out_info, oc));
    gst_caps_unref(oc);
    GstBuffer *exp = expected_output(buf, &in_info, &out_info, 1);
    assert_same_pixels(out, exp, &out_info, "NV12 with meta strides -> RGBA");
    gst_buffer_unref(exp);
    gst_buffer_unref(out);
    gst_buffer_unref(buf);
    gst_harness_teardown(hn);
    g_free(in);
}
GST_END_TEST;

/* threads: any count gives the single-thread bytes, through the library's
 * bands (RGBA -> I420, 1300 rows) and the element's own (padding filled). */
static const struct {
    /* Two rows convert between 4-byte formats with an unused byte on one side or both, where the
       padding has to be set to 255. The 33x7 row has fewer rows than the largest thread count in
       the test. */
    GstVideoFormat in, out;
    int w, h;
} thread_cases[] = {
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_I420, 64, 1300},
    {GST_VIDEO_FORMAT_RGBx, GST_VIDEO_FORMAT_BGRx, 65, 1300},
    {GST_VIDEO_FORMAT_ARGB, GST_VIDEO_FORMAT_xBGR, 33, 7},
    {GST_VIDEO_FORMAT_xRGB, GST_VIDEO_FORMAT_RGBA, 1100, 1000},
};

GST_START_TEST(test_threads)
{
    /* Includes 0 and counts that do not divide the heights evenly, such as 3 threads for 1300
       rows. With 8 threads the 7-row case has more threads than rows, so bands may not be empty or
       overlap. */
    const int threads[] = {0, 1, 2, 3, 4, 8};
    for (guint c = 0; c < G_N_ELEMENTS(thread_cases); c++) {
        GstVideoInfo in_info, out_info;
        gst_video_info_set_format(&in_info, thread_cases[c].in, thread_cases[c].w, thread_cases[c].h);
        GstCaps *ic = gst_video_info_to_caps(&in_info);
        gchar *in_caps = gst_caps_to_string(ic);
        gst_caps_unref(ic);
        gchar *out_caps = g_strdup_printf("video/x-raw,format=%s", gst_video_format_to_string(thread_cases[c].out));
        /* One input serves all thread counts of a case, so a difference between counts can only
           come from how the work was split. */
        GstBuffer *in = random_buffer(&in_info, c + 5);
        for (guint i = 0; i < G_N_ELEMENTS(threads); i++) {
            GstHarness *h = gst_harness_new("wqcscconvert");
            g_object_set(h->element, "threads", threads[i], NULL);
            gint got = -1;
            g_object_get(h->element, "threads", &got, NULL);
            fail_unless_equals_int(got, threads[i]);
            gst_harness_set_caps_str(h, in_caps, out_caps);
            GstBuffer *out = gst_harness_push_and_pull(h, gst_buffer_ref(in));
            GstCaps *oc = gst_pad_get_current_caps(h->sinkpad);
            fail_unless(gst_video_info_from_caps(&out_info, oc));
            gst_caps_unref(oc);
            /* The reference is made with one thread whatever the element was set to. Each count is
               thus compared with the same bytes and not just with its neighbours. */
            GstBuffer *exp = expected_output(in, &in_info, &out_info, 1);
            gchar *what = g_strdup_printf("%s threads=%d", in_caps, threads[i]);
            assert_same_pixels(out, exp, &out_info, what);
            g_free(what);
            gst_buffer_unref(exp);
            gst_buffer_unref(out);
            gst_harness_teardown(h);
        }
        gst_buffer_unref(in);
        g_free(out_caps);
        g_free(in_caps);
    }
}
GST_END_TEST;

/* One conversion through a harness: the negotiated output info and buffer. */
static GstBuffer *convert_one(const gchar *in_caps, const gchar *out_caps, gint chroma, GstBuffer *in,
                              GstVideoInfo *out_info)
{
    GstHarness *h = gst_harness_new("wqcscconvert");
    /* The numbers are those test_chroma_average names: 0 topleft, 1 average, 2 left. The property
       is set before the caps because an open output site is chosen from it during negotiation. */
    g_object_set(h->element, "chroma", chroma, NULL);
    gst_harness_set_caps_str(h, in_caps, out_caps);
    GstBuffer *out = gst_harness_push_and_pull(h, gst_buffer_ref(in));
    fail_unless(out != NULL, "%s -> %s: no output", in_caps, out_caps);
    GstCaps *oc = gst_pad_get_current_caps(h->sinkpad);
    fail_unless(oc && gst_video_info_from_caps(out_info, oc));
    /* GstVideoInfo defaults the site of caps without colorimetry: from the caps */
    const gchar *site = gst_structure_get_string(gst_caps_get_structure(oc, 0), "chroma-site");
    /* Replaces the site with what the caps really say, and UNKNOWN if they say nothing. Callers
       can then check that the element wrote the site itself. */
    out_info->chroma_site = site ? gst_video_chroma_site_from_string(site) : GST_VIDEO_CHROMA_SITE_UNKNOWN;
    gst_caps_unref(oc);
    /* The pulled buffer belongs to the caller and stays valid after the harness is gone. */
    gst_harness_teardown(h);
    return out;
}

/* Every matrix and range of the table, both ways and YCbCr to YCbCr, 65x47:
 * the caps' colorimetry gives exactly these options (named here, not
 * derived from the caps) and the element's bytes are wqcsc_convert's. */
static const struct {
    /* The test compares it with what gst_video_colorimetry_to_string returns, so each entry must
       be in the form that function prints: a short name such as bt709 where GStreamer has one,
       numbers otherwise. */
    const gchar *colorimetry;
    int32_t matrix, range;
} table[] = {
    {"bt601", WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED},   {"1:4:16:4", WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL},
    {"bt709", WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED},   {"1:3:5:1", WQCSC_MATRIX_BT709, WQCSC_RANGE_FULL},
    {"bt2020", WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED}, {"1:6:11:7", WQCSC_MATRIX_BT2020, WQCSC_RANGE_FULL},
};
/* Ten pairs times the six colorimetries above make 60 conversions. They cover RGB input, RGB
   output and moves between YCbCr formats, since each takes its matrix and range from a different
   place. */
static const struct {
    GstVideoFormat in, out;
} table_pairs[] = {
    {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_RGBA}, /* a decoded HD stream to RGBA */
    {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_BGRx},
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_NV12},
    {GST_VIDEO_FORMAT_RGB, GST_VIDEO_FORMAT_I420},
    {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_I420},
    {GST_VIDEO_FORMAT_YUY2, GST_VIDEO_FORMAT_BGRx}, /* a webcam's frames for display */
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_Y444},
    {GST_VIDEO_FORMAT_RGBx, GST_VIDEO_FORMAT_GRAY8}, /* Y of the matrix and range */
    {GST_VIDEO_FORMAT_GRAY8, GST_VIDEO_FORMAT_RGBA},  /* R = G = B, limited range expanded */
    {GST_VIDEO_FORMAT_UYVY, GST_VIDEO_FORMAT_NV12},
};

GST_START_TEST(test_colorimetry_table)
{
    const int w = 65, h = 47;
    for (guint t = 0; t < G_N_ELEMENTS(table); t++) {
        for (guint p = 0; p < G_N_ELEMENTS(table_pairs); p++) {
            const Fmt *fi = fmt_of(table_pairs[p].in), *fo = fmt_of(table_pairs[p].out);
            gchar *in_caps = g_strdup_printf("video/x-raw,format=%s,width=%d,height=%d,framerate=30/1,colorimetry=%s",
                                             gst_video_format_to_string(fi->gst), w, h,
                                             fi->yuv ? table[t].colorimetry : "sRGB");
            /* the RGB side's tag: open (fixated) */
            gchar *out_caps = g_strdup_printf("video/x-raw,format=%s%s%s", gst_video_format_to_string(fo->gst),
                                              fo->yuv ? ",colorimetry=" : "", fo->yuv ? table[t].colorimetry : "");
            gchar *what = g_strdup_printf("%s -> %s", in_caps, out_caps);
            GstVideoInfo in_info, out_info;
            GstCaps *ic = gst_caps_from_string(in_caps);
            fail_unless(gst_video_info_from_caps(&in_info, ic));
            gst_caps_unref(ic);
            /* The seeds stay apart because p is below 17, so no two combinations share an input. */
            GstBuffer *in = random_buffer(&in_info, t * 17 + p);
            GstBuffer *out = convert_one(in_caps, out_caps, 0, in, &out_info);
            fail_unless_equals_int(GST_VIDEO_INFO_FORMAT(&out_info), fo->gst);
            if (fo->yuv) {
                gchar *c = gst_video_colorimetry_to_string(&out_info.colorimetry);
                /* For NV21 to I420 and UYVY to NV12 both sides carry the same tag, as a move
                   between YCbCr formats cannot change it. For RGB input this checks that the
                   peer's pinned tag is kept exactly. */
                fail_unless(g_strcmp0(c, table[t].colorimetry) == 0, "%s: colorimetry %s", what, c);
                g_free(c);
            } else {
                /* full-range RGB with the input's transfer and primaries */
                fail_unless_equals_int(out_info.colorimetry.matrix, GST_VIDEO_COLOR_MATRIX_RGB);
                fail_unless_equals_int(out_info.colorimetry.range, GST_VIDEO_COLOR_RANGE_0_255);
                fail_unless_equals_int(out_info.colorimetry.transfer, in_info.colorimetry.transfer);
                fail_unless_equals_int(out_info.colorimetry.primaries, in_info.colorimetry.primaries);
            }
            wqcsc_options o;
            memset(&o, 0, sizeof o);
            o.size = sizeof o;
            o.threads = 1;
            /* Taken from the table and not through options_for, which reads the caps. A wrong
               reading of colorimetry by both that helper and the element would otherwise cancel
               out. */
            o.matrix = table[t].matrix;
            o.range = table[t].range;
            /* 4:2:0 and 4:2:2 input without a site, 47 rows: jpeg, linear by default */
            if (fi->yuv && fi->gst != GST_VIDEO_FORMAT_GRAY8) {
                /* Also set for NV21 to I420, where options_for would leave chroma and upsampling
                   at zero. Both have the same 4:2:0 samples, so no chroma is interpolated there.
                   RGB and grey input keep zero in both fields. */
                o.chroma = WQCSC_CHROMA_CENTER;
                o.upsampling = WQCSC_UPSAMPLING_LINEAR;
            }
            GstBuffer *exp = expected_output_opts(in, &in_info, &out_info, &o);
            assert_same_pixels(out, exp, &out_info, what);
            gst_buffer_unref(exp);
            gst_buffer_unref(out);
            gst_buffer_unref(in);
            g_free(what);
            g_free(out_caps);
            g_free(in_caps);
        }
    }

    /* GRAY8 without a matrix: Y alone needs none; its range as tagged, an unknown one full */
    static const struct {
        const gchar *colorimetry;
        GstVideoFormat out;
        int32_t range;
        /* Shows what the element fills in: 2:0:0:0 to Y444 becomes 2:4:0:0, so the range is kept
           and the missing matrix becomes BT.601. NULL for RGB outputs, where no YCbCr tag is
           checked. */
        const gchar *negotiated; /* of a YCbCr output */
    } greys[] = {
        {"2:0:0:0", GST_VIDEO_FORMAT_RGBA, WQCSC_RANGE_LIMITED, NULL},
        {"1:0:0:0", GST_VIDEO_FORMAT_BGRx, WQCSC_RANGE_FULL, NULL},
        {"0:0:0:0", GST_VIDEO_FORMAT_NV12, WQCSC_RANGE_FULL, "1:4:0:0"},
        {"2:0:0:0", GST_VIDEO_FORMAT_Y444, WQCSC_RANGE_LIMITED, "2:4:0:0"},
    };
    for (guint i = 0; i < G_N_ELEMENTS(greys); i++) {
        gchar *in_caps = g_strdup_printf("video/x-raw,format=GRAY8,width=%d,height=%d,framerate=30/1,colorimetry=%s",
                                         w, h, greys[i].colorimetry);
        gchar *out_caps = g_strdup_printf("video/x-raw,format=%s", gst_video_format_to_string(greys[i].out));
        GstVideoInfo in_info, out_info;
        GstCaps *ic = gst_caps_from_string(in_caps);
        fail_unless(gst_video_info_from_caps(&in_info, ic));
        gst_caps_unref(ic);
        GstBuffer *in = random_buffer(&in_info, 500 + i);
        GstBuffer *out = convert_one(in_caps, out_caps, 0, in, &out_info);
        if (greys[i].negotiated) {
            gchar *c = gst_video_colorimetry_to_string(&out_info.colorimetry);
            fail_unless(g_strcmp0(c, greys[i].negotiated) == 0, "%s: colorimetry %s", in_caps, c);
            g_free(c);
        }
        /* The matrix is left at zero on purpose, since these inputs name none. Only the range
           changes the result, so it is the one colour field set. */
        wqcsc_options o;
        memset(&o, 0, sizeof o);
        o.size = sizeof o;
        o.threads = 1;
        o.range = greys[i].range;
        GstBuffer *exp = expected_output_opts(in, &in_info, &out_info, &o);
        assert_same_pixels(out, exp, &out_info, in_caps);
        gst_buffer_unref(exp);
        gst_buffer_unref(out);
        gst_buffer_unref(in);
        g_free(out_caps);
        g_free(in_caps);
    }
}
GST_END_TEST;

/* chroma=average: wqcsc_convert's averaged chroma (odd edges too), and the
 * output caps say where that chroma sits (the block's centre, "jpeg"); the
 * default top-left pixel's chroma is "cosited". */
static const struct {
    /* The odd and tiny sizes matter for averaging: 65x47 has blocks with one column or row missing
       at the edges, and 1x1 has a single block with one pixel. */
    GstVideoFormat in, out;
    const gchar *colorimetry; /* of the output; NULL: open */
    int w, h;
} average_cases[] = {
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_NV12, "bt709", 65, 47},
    {GST_VIDEO_FORMAT_BGRx, GST_VIDEO_FORMAT_I420, NULL, 64, 48},
    {GST_VIDEO_FORMAT_RGB, GST_VIDEO_FORMAT_NV21, "1:4:0:0", 33, 9},
    {GST_VIDEO_FORMAT_xBGR, GST_VIDEO_FORMAT_NV12, "bt2020", 1, 1},
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_YUY2, "bt709", 65, 47},
    {GST_VIDEO_FORMAT_BGR, GST_VIDEO_FORMAT_Y42B, NULL, 33, 9},
    {GST_VIDEO_FORMAT_ARGB, GST_VIDEO_FORMAT_NV16, "1:4:0:0", 1, 3},
};

GST_START_TEST(test_chroma_average)
{
    for (guint i = 0; i < G_N_ELEMENTS(average_cases); i++) {
        /* The value is both the property and the index into nicks, sites and sitings below, so
           those three arrays must stay in the order of the property's values. */
        for (gint chroma = 0; chroma < 3; chroma++) {
            GstVideoInfo in_info, out_info;
            gst_video_info_set_format(&in_info, average_cases[i].in, average_cases[i].w, average_cases[i].h);
            GstCaps *ic = gst_video_info_to_caps(&in_info);
            gchar *in_caps = gst_caps_to_string(ic);
            gst_caps_unref(ic);
            gchar *out_caps = g_strdup_printf("video/x-raw,format=%s%s%s",
                                              gst_video_format_to_string(average_cases[i].out),
                                              average_cases[i].colorimetry ? ",colorimetry=" : "",
                                              average_cases[i].colorimetry ? average_cases[i].colorimetry : "");
            static const gchar *nicks[] = {"topleft", "average", "left"};
            gchar *what = g_strdup_printf("chroma=%s %s -> %s", nicks[chroma], in_caps, out_caps);
            /* The seed does not depend on chroma, so the three settings convert the same picture
               and differ only by the siting. */
            GstBuffer *in = random_buffer(&in_info, i + 40);
            GstBuffer *out = convert_one(in_caps, out_caps, chroma, in, &out_info);
            static const GstVideoChromaSite sites[] = {GST_VIDEO_CHROMA_SITE_COSITED, GST_VIDEO_CHROMA_SITE_JPEG,
                                                       GST_VIDEO_CHROMA_SITE_MPEG2};
            static const int32_t sitings[] = {WQCSC_CHROMA_TOPLEFT, WQCSC_CHROMA_AVERAGE, WQCSC_CHROMA_LEFT};
            /* The output site is open in these cases, so it must follow the property: cosited for
               0, jpeg for 1 and mpeg2 for 2. */
            fail_unless_equals_int(out_info.chroma_site, sites[chroma]);
            /* These inputs are RGB and the outputs YCbCr, so options_for passes the given siting
               through and leaves upsampling at zero. */
            wqcsc_options o = options_for(&in_info, &out_info, sitings[chroma], 1);
            GstBuffer *exp = expected_output_opts(in, &in_info, &out_info, &o);
            assert_same_pixels(out, exp, &out_info, what);
            gst_buffer_unref(exp);
            gst_buffer_unref(out);
            gst_buffer_unref(in);
            g_free(what);
            g_free(out_caps);
            g_free(in_caps);
        }
    }
    /* the property read back; YCbCr to RGB ignores it */
    GstHarness *h = gst_harness_new("wqcscconvert");
    g_object_set(h->element, "chroma", 1, NULL);
    gint got = -1;
    g_object_get(h->element, "chroma", &got, NULL);
    fail_unless_equals_int(got, 1);
    gst_harness_teardown(h);
}
GST_END_TEST;

/* Where chroma sits, both ways, named here case by case: RGB to YCbCr at
 * the output's chroma-site (a pinned one whatever the chroma property, an
 * open one at the property's), from 4:2:0 and 4:2:2 at the input's (its
 * string, else GStreamer's default for the height: mpeg2 above 576 rows),
 * interpolated with chroma-resampler=linear unless chroma-mode resamples
 * nothing on the way up; a move between subsamplings keeps the input's
 * site. The bytes are wqcsc_convert's with exactly these options, and a
 * linear conversion is not the nearest one's bytes. */
static const struct {
    GstVideoFormat in;
    const gchar *in_site; /* NULL: none in the caps */
    GstVideoFormat out;
    const gchar *out_site; /* the peer's pin; NULL: open */
    /* Often set against the pinned site to show which one wins. The second row asks for average
       (1) while the peer pins mpeg2, and the expected siting is left. */
    gint chroma;           /* the property */
    GstVideoResamplerMethod resampler;
    GstVideoChromaMode mode;
    int w, h;
    /* In the rows with RGB input upsampling is 0, as no chroma is interpolated there. Nearest rows
       expect top-left whatever the input's site, since each sample is then repeated over its
       block. */
    int32_t siting, upsampling; /* the options expected */
    /* NULL demands that the field is absent, as for RGB output, which has no chroma to place. */
    const gchar *negotiated;    /* the output's chroma-site; NULL: none */
} siting_cases[] = {
    {GST_VIDEO_FORMAT_RGBA, NULL, GST_VIDEO_FORMAT_NV12, "jpeg", 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, 0, "jpeg"},
    {GST_VIDEO_FORMAT_RGBA, NULL, GST_VIDEO_FORMAT_I420, "mpeg2", 1, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_LEFT, 0, "mpeg2"},
    {GST_VIDEO_FORMAT_BGRx, NULL, GST_VIDEO_FORMAT_NV12, "cosited", 2, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 64, 48, WQCSC_CHROMA_TOPLEFT, 0, "cosited"},
    {GST_VIDEO_FORMAT_RGB, NULL, GST_VIDEO_FORMAT_YUY2, NULL, 2, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 33, 9, WQCSC_CHROMA_LEFT, 0, "mpeg2"},
    {GST_VIDEO_FORMAT_RGBA, NULL, GST_VIDEO_FORMAT_Y42B, "jpeg", 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, 0, "jpeg"},
    {GST_VIDEO_FORMAT_RGBA, NULL, GST_VIDEO_FORMAT_UYVY, NULL, 1, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, 0, "jpeg"},
    {GST_VIDEO_FORMAT_NV12, "jpeg", GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_NV12, "mpeg2", GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_I420, "cosited", GST_VIDEO_FORMAT_BGRx, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 64, 48, WQCSC_CHROMA_TOPLEFT, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_YUY2, "mpeg2", GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_UPSAMPLE_ONLY, 65, 47, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_NV16, "jpeg", GST_VIDEO_FORMAT_RGB, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 33, 9, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_NV12, "mpeg2", GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_NEAREST,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_TOPLEFT, WQCSC_UPSAMPLING_NEAREST, NULL},
    {GST_VIDEO_FORMAT_NV12, "mpeg2", GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_NONE, 65, 47, WQCSC_CHROMA_TOPLEFT, WQCSC_UPSAMPLING_NEAREST, NULL},
    {GST_VIDEO_FORMAT_NV12, NULL, GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 64, 578, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_I420, NULL, GST_VIDEO_FORMAT_RGBA, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR, NULL},
    {GST_VIDEO_FORMAT_YUY2, "mpeg2", GST_VIDEO_FORMAT_I420, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR, "mpeg2"},
    {GST_VIDEO_FORMAT_I420, "jpeg", GST_VIDEO_FORMAT_Y444, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR, "jpeg"},
    {GST_VIDEO_FORMAT_NV12, "cosited", GST_VIDEO_FORMAT_NV16, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 64, 48, WQCSC_CHROMA_TOPLEFT, WQCSC_UPSAMPLING_LINEAR, "cosited"},
    {GST_VIDEO_FORMAT_Y444, "jpeg", GST_VIDEO_FORMAT_NV12, NULL, 0, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
     GST_VIDEO_CHROMA_MODE_FULL, 65, 47, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR, "jpeg"},
};

GST_START_TEST(test_chroma_site)
{
    for (guint i = 0; i < G_N_ELEMENTS(siting_cases); i++) {
        const Fmt *fi = fmt_of(siting_cases[i].in), *fo = fmt_of(siting_cases[i].out);
        gchar *in_caps = g_strdup_printf("video/x-raw,format=%s,width=%d,height=%d,framerate=30/1,colorimetry=%s%s%s",
                                         gst_video_format_to_string(fi->gst), siting_cases[i].w, siting_cases[i].h,
                                         fi->yuv ? "bt709" : "sRGB", siting_cases[i].in_site ? ",chroma-site=" : "",
                                         siting_cases[i].in_site ? siting_cases[i].in_site : "");
        gchar *out_caps = g_strdup_printf("video/x-raw,format=%s%s%s", gst_video_format_to_string(fo->gst),
                                          siting_cases[i].out_site ? ",chroma-site=" : "",
                                          siting_cases[i].out_site ? siting_cases[i].out_site : "");
        GstHarness *h = gst_harness_new("wqcscconvert");
        /* All three properties are set before the caps, because the offered sites and the choice
           of linear or nearest are settled during negotiation. */
        g_object_set(h->element, "chroma", siting_cases[i].chroma, "chroma-resampler", siting_cases[i].resampler,
                     "chroma-mode", siting_cases[i].mode, NULL);
        gst_harness_set_caps_str(h, in_caps, out_caps);
        GstVideoInfo in_info, out_info;
        GstCaps *ic = gst_caps_from_string(in_caps);
        fail_unless(gst_video_info_from_caps(&in_info, ic));
        gst_caps_unref(ic);
        GstBuffer *in = random_buffer(&in_info, i + 300);
        GstBuffer *out = gst_harness_push_and_pull(h, gst_buffer_ref(in));
        gchar *what = g_strdup_printf("case %u: %s -> %s", i, in_caps, out_caps);
        fail_unless(out != NULL, "%s: no output", what);
        GstCaps *oc = gst_pad_get_current_caps(h->sinkpad);
        fail_unless(gst_video_info_from_caps(&out_info, oc));
        /* The comparison treats two NULLs as equal, so a missing chroma-site field matches a row
           that expects none. */
        fail_unless_equals_string(gst_structure_get_string(gst_caps_get_structure(oc, 0), "chroma-site"),
                                  siting_cases[i].negotiated);
        gst_caps_unref(oc);

        /* Used here for matrix, range and threads. The next two lines replace the siting and
           upsampling it derived with the row's values, so the expectation does not rest on the
           helper's own rules. */
        wqcsc_options o = options_for(&in_info, &out_info, 0, 1);
        o.chroma = siting_cases[i].siting;
        o.upsampling = siting_cases[i].upsampling;
        GstBuffer *exp = expected_output_opts(in, &in_info, &out_info, &o);
        assert_same_pixels(out, exp, &out_info, what);
        /* Guards the test itself. If linear and nearest gave the same bytes for an input, the
           comparison above could not tell which one the element used, so the random chroma has to
           make a difference. */
        if (o.upsampling == WQCSC_UPSAMPLING_LINEAR && !fo->yuv) {
            o.upsampling = WQCSC_UPSAMPLING_NEAREST;
            GstBuffer *nearest = expected_output_opts(in, &in_info, &out_info, &o);
            GstMapInfo a, b;
            fail_unless(gst_buffer_map(out, &a, GST_MAP_READ) && gst_buffer_map(nearest, &b, GST_MAP_READ));
            fail_unless(a.size != b.size || memcmp(a.data, b.data, a.size) != 0, "%s: linear gives nearest's bytes",
                        what);
            gst_buffer_unmap(nearest, &b);
            gst_buffer_unmap(out, &a);
            gst_buffer_unref(nearest);
        }
        gst_buffer_unref(exp);
        gst_buffer_unref(out);
        gst_buffer_unref(in);
        gst_harness_teardown(h);
        g_free(what);
        g_free(out_caps);
        g_free(in_caps);
    }

    /* chroma-resampler set while playing, the caps unchanged: the next frame
     * follows it; linear at a site the library does not have stops there */
    static const struct {
        /* With dv the first frame still has to pass, because nearest does not care where the
           samples sit. Only the switch to linear makes the site matter. */
        const gchar *site;
        GstVideoResamplerMethod set;
        /* What the second push must return. The error row leaves upsampling at 0, as no output is
           compared there. */
        GstFlowReturn flow;
        int32_t upsampling;
    } changes[] = {
        {"mpeg2", GST_VIDEO_RESAMPLER_METHOD_NEAREST, GST_FLOW_OK, WQCSC_UPSAMPLING_NEAREST},
        {"mpeg2", GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_FLOW_OK, WQCSC_UPSAMPLING_LINEAR},
        {"dv", GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_FLOW_ERROR, 0},
    };
    for (guint i = 0; i < G_N_ELEMENTS(changes); i++) {
        gchar *in_caps = g_strdup_printf(
            "video/x-raw,format=NV12,width=65,height=47,framerate=30/1,colorimetry=bt709,chroma-site=%s", changes[i].site);
        GstHarness *h = harness_with_bus();
        /* Starts from the opposite of the value under test, so the later g_object_set is a real
           change after a frame has already been converted with the old setting. */
        g_object_set(h->element, "chroma-resampler",
                     changes[i].set == GST_VIDEO_RESAMPLER_METHOD_LINEAR ? GST_VIDEO_RESAMPLER_METHOD_NEAREST
                                                                        : GST_VIDEO_RESAMPLER_METHOD_LINEAR,
                     NULL);
        gst_harness_set_caps_str(h, in_caps, "video/x-raw,format=RGBA");
        GstVideoInfo in_info, out_info;
        GstCaps *ic = gst_caps_from_string(in_caps);
        fail_unless(gst_video_info_from_caps(&in_info, ic));
        gst_caps_unref(ic);
        /* This buffer is handed over without an extra reference, as nothing needs it later.
           Getting one frame out makes sure that negotiation is over before the property changes. */
        GstBuffer *first = gst_harness_push_and_pull(h, random_buffer(&in_info, 400 + i));
        fail_unless(first != NULL, "%s: no first frame", in_caps);
        gst_buffer_unref(first);
        g_object_set(h->element, "chroma-resampler", changes[i].set, NULL);
        GstBuffer *in = random_buffer(&in_info, 410 + i);
        /* A plain push and not push_and_pull, because the failing row produces no buffer to pull
           and its flow return is what is checked. */
        fail_unless_equals_int(gst_harness_push(h, gst_buffer_ref(in)), changes[i].flow);
        if (changes[i].flow == GST_FLOW_OK) {
            GstBuffer *out = gst_harness_pull(h);
            GstCaps *oc = gst_pad_get_current_caps(h->sinkpad);
            fail_unless(gst_video_info_from_caps(&out_info, oc));
            gst_caps_unref(oc);
            wqcsc_options o = options_for(&in_info, &out_info, 0, 1);
            /* Both rows that get this far have site mpeg2, which is left. */
            o.chroma = WQCSC_CHROMA_LEFT;
            o.upsampling = changes[i].upsampling;
            GstBuffer *exp = expected_output_opts(in, &in_info, &out_info, &o);
            assert_same_pixels(out, exp, &out_info, in_caps);
            gst_buffer_unref(exp);
            gst_buffer_unref(out);
        } else {
            /* An error, as the caps had already been agreed; the text also names the setting that
               would work. */
            gchar *err = error_of(h);
            fail_unless(err && strstr(err, "chroma-site dv: linear upsampling places chroma samples at jpeg, mpeg2 "
                                           "or cosited (or chroma-resampler=nearest)"),
                        "%s", err);
            g_free(err);
        }
        gst_buffer_unref(in);
        gst_harness_teardown(h);
        g_free(in_caps);
    }
}
GST_END_TEST;

/* Limited-range BT.709 to RGB in double precision, rounded and clamped:
 * one pixel from its Y and its 2x2 block's Cb Cr. */
static void exact_bt709(int y, int cb, int cr, int rgb[3])
{
    /* The green weight follows from the other two, 1 - 0.2126 - 0.0722 = 0.7152. */
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    /* Scales luma from 16..235 to 0..255 and chroma from 16..240 to -127.5..127.5 around 128. Y =
       16 gives 0 and Y = 235 gives 255; Cr = 240 gives 112 * 255 / 224 = 127.5. */
    double yf = (y - 16) * 255.0 / 219, pb = (cb - 128) * 255.0 / 224, pr = (cr - 128) * 255.0 / 224;
    /* In the order R, G, B. With Y = 16, Cb = 128 and Cr = 240, red is 2 * 0.7874 * 127.5 = 200.8
       and green about -59.7, which come out as 201 and 0 after rounding and clamping. */
    double v[3] = {yf + 2 * (1 - kr) * pr, yf - (2 * kb * (1 - kb) * pb + 2 * kr * (1 - kr) * pr) / kg,
                   yf + 2 * (1 - kb) * pb};
    for (int i = 0; i < 3; i++)
        rgb[i] = (int)CLAMP(v[i] + 0.5, 0, 255);
}

/* Largest difference per byte of RGBA between wqcscconvert and a
 * videoconvert launch line on the same NV12 frame; counts[c]: bytes of
 * channel c more than 2 apart; err[0][c] and err[1][c]: wqcscconvert's and
 * videoconvert's largest distance from exact_bt709 (block chroma), bias[c]
 * the sum of videoconvert's signed distances. */
typedef struct {
    /* Both are kept for all frames of one run, so negotiation happens once. The test tears them
       down itself at the end of the run. */
    GstHarness *ours, *theirs;
} Pair;

static Pair pair_new(const gchar *line, const gchar *in_caps, gboolean linear)
{
    Pair p = {gst_harness_new("wqcscconvert"), gst_harness_new_parse(line)};
    /* block chroma: the arithmetic alone is compared to the exact values */
    if (!linear)
        g_object_set(p.ours->element, "chroma-resampler", GST_VIDEO_RESAMPLER_METHOD_NEAREST, NULL);
    /* Both sides get the same input and the same RGBA output caps. difference_to depends on that,
       since it compares the two outputs byte by byte at the same position in a pixel. */
    gst_harness_set_caps_str(p.ours, in_caps, "video/x-raw,format=RGBA");
    gst_harness_set_caps_str(p.theirs, in_caps, "video/x-raw,format=RGBA");
    return p;
}

static GstBuffer *pull_one(GstHarness *h, GstBuffer *in, GstVideoInfo *info)
{
    /* Pushes a reference of its own, so one input buffer can go to both converters and then be
       read as the source. The caller unrefs the returned buffer. */
    GstBuffer *out = gst_harness_push_and_pull(h, gst_buffer_ref(in));
    fail_unless(out != NULL, "no output");
    GstCaps *oc = gst_pad_get_current_caps(h->sinkpad);
    fail_unless(gst_video_info_from_caps(info, oc));
    gst_caps_unref(oc);
    return out;
}

static void difference_to(Pair *p, const gchar *in_caps, GstBuffer *in, int max[4], int counts[4], int err[2][3],
                          gint64 bias[3])
{
    /* The results in max, counts, err and bias add up over calls; nothing is reset here, so the
       caller clears them once for each run. */
    GstVideoInfo info, vinfo;
    GstBuffer *ours = pull_one(p->ours, in, &info);
    GstBuffer *theirs = pull_one(p->theirs, in, &vinfo);
    GstVideoInfo iinfo;
    GstCaps *ic = gst_caps_from_string(in_caps);
    fail_unless(gst_video_info_from_caps(&iinfo, ic));
    gst_caps_unref(ic);
    GstVideoFrame a, b, src;
    fail_unless(gst_video_frame_map(&a, &info, ours, GST_MAP_READ));
    fail_unless(gst_video_frame_map(&b, &vinfo, theirs, GST_MAP_READ));
    fail_unless(gst_video_frame_map(&src, &iinfo, in, GST_MAP_READ));
    for (int y = 0; y < GST_VIDEO_INFO_HEIGHT(&info); y++) {
        const guint8 *ra = (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&a, 0) + y * GST_VIDEO_FRAME_PLANE_STRIDE(&a, 0);
        const guint8 *rb = (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&b, 0) + y * GST_VIDEO_FRAME_PLANE_STRIDE(&b, 0);
        const guint8 *ry = (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&src, 0) + y * GST_VIDEO_FRAME_PLANE_STRIDE(&src, 0);
        const guint8 *rc =
            (const guint8 *)GST_VIDEO_FRAME_PLANE_DATA(&src, 1) + (y / 2) * GST_VIDEO_FRAME_PLANE_STRIDE(&src, 1);
        for (int x = 0; x < GST_VIDEO_INFO_WIDTH(&info); x++) {
            int rgb[3];
            /* Reads NV12 directly: the chroma row is y / 2 and the pair starts at 2 * (x / 2), so
               x = 5 uses bytes 4 and 5. The exact value takes the block's chroma without
               interpolation, which makes it a fair reference only for conversions that repeat
               samples. */
            exact_bt709(ry[x], rc[2 * (x / 2)], rc[2 * (x / 2) + 1], rgb);
            for (int ch = 0; ch < 4; ch++) {
                int d = abs((int)ra[4 * x + ch] - (int)rb[4 * x + ch]);
                max[ch] = MAX(max[ch], d);
                counts[ch] += d > 2;
                /* Alpha has no exact value to compare with; for it only the difference between the
                   two outputs is recorded. */
                if (ch < 3) {
                    err[0][ch] = MAX(err[0][ch], abs((int)ra[4 * x + ch] - rgb[ch]));
                    err[1][ch] = MAX(err[1][ch], abs((int)rb[4 * x + ch] - rgb[ch]));
                    /* Keeps its sign, so a steady tendency to one side shows up in the average,
                       where the largest distance alone would not reveal it. Negative means that
                       videoconvert is below the exact value. */
                    bias[ch] += (int)rb[4 * x + ch] - rgb[ch];
                }
            }
        }
    }
    gst_video_frame_unmap(&src);
    gst_video_frame_unmap(&b);
    gst_video_frame_unmap(&a);
    gst_buffer_unref(theirs);
    gst_buffer_unref(ours);
}

/* wqcscconvert against videoconvert dither=none on limited-range BT.709 NV12
 * to RGBA, printed (not a bound on GStreamer's arithmetic): frames of random
 * bytes, and frames whose chroma is one random pair throughout (Y random),
 * where how a converter spreads 4:2:0 chroma over its pixels plays no part.
 * videoconvert interpolates chroma between samples ("linear"), wqcsc gives a
 * 2x2 block's chroma to its four pixels: large differences on random chroma;
 * with chroma-mode=none videoconvert also repeats the samples. What is left
 * is arithmetic: wqcsc within 1 of the exact values, videoconvert's 8-bit
 * fixed point truncating, up to 4 (R, B) and 6 (G, two chroma products)
 * below them, about 1 and 3 on average. Those two bounds are checked, so a
 * change on either side shows here. The last run prints wqcscconvert's own
 * linear chroma (jpeg siting, untagged 32 rows) against videoconvert's. */
GST_START_TEST(test_videoconvert_difference)
{
    /* 64 * 32 pixels times 32 frames make 65536 samples a channel, the number by which the printed
       averages are divided. */
    const int w = 64, h = 32, frames = 32;
    const gchar *in_caps = "video/x-raw,format=NV12,width=64,height=32,framerate=30/1,colorimetry=bt709";
    GstVideoInfo info;
    GstCaps *c = gst_caps_from_string(in_caps);
    fail_unless(gst_video_info_from_caps(&info, c));
    gst_caps_unref(c);
    static const struct {
        const gchar *line;
        /* Replaces the chroma of each frame by one pair, so interpolation and repetition give the
           same chroma everywhere. */
        gboolean flat_chroma;
        gboolean linear; /* wqcscconvert's chroma-resampler */
    } runs[] = {
        {"videoconvert dither=none", FALSE, FALSE},
        {"videoconvert dither=none chroma-mode=none", FALSE, FALSE},
        {"videoconvert dither=none", TRUE, FALSE},
        {"videoconvert dither=none", FALSE, TRUE},
    };
    for (guint r = 0; r < G_N_ELEMENTS(runs); r++) {
        int max[4] = {0}, counts[4] = {0}, err[2][3] = {{0}};
        gint64 bias[3] = {0};
        Pair pair = pair_new(runs[r].line, in_caps, runs[r].linear);
        for (int f = 0; f < frames; f++) {
            /* The seed depends only on the frame number, so all runs see the same luma, and the
               same chroma too unless it is flattened. */
            GstBuffer *in = random_buffer(&info, 1000 + f);
            if (runs[r].flat_chroma) {
                GstMapInfo map;
                fail_unless(gst_buffer_map(in, &map, GST_MAP_WRITE));
                /* The pair comes from the first two luma bytes, which are random already. They are
                   only read: the loop starts at the chroma plane, offset 2048 of 3072 bytes here. */
                guint8 cb = map.data[0], cr = map.data[1];
                for (gsize i = GST_VIDEO_INFO_PLANE_OFFSET(&info, 1); i + 1 < map.size; i += 2) {
                    map.data[i] = cb;
                    map.data[i + 1] = cr;
                }
                gst_buffer_unmap(in, &map);
            }
            difference_to(&pair, in_caps, in, max, counts, err, bias);
            gst_buffer_unref(in);
        }
        gst_harness_teardown(pair.theirs);
        gst_harness_teardown(pair.ours);
        g_print("wqcscconvert vs %s, NV12 bt709 -> RGBA, %d frames %dx%d, %s%s: largest difference R %d G %d B %d A %d; "
                "bytes more than 2 apart R %d G %d B %d of %d; from exact (2x2 block chroma): wqcscconvert "
                "R %d G %d B %d, videoconvert R %d G %d B %d (mean signed R %.2f G %.2f B %.2f)\n",
                runs[r].line, frames, w, h, runs[r].flat_chroma ? "one chroma pair a frame" : "random bytes",
                runs[r].linear ? ", wqcscconvert chroma-resampler=linear" : "", max[0],
                max[1], max[2], max[3], counts[0], counts[1], counts[2], frames * w * h, err[0][0], err[0][1],
                err[0][2], err[1][0], err[1][1], err[1][2], (double)bias[0] / (frames * w * h),
                (double)bias[1] / (frames * w * h), (double)bias[2] / (frames * w * h));
        /* The linear run is left out because its chroma is interpolated and the exact values use
           block chroma. For the same reason videoconvert's bound starts with run 1: in run 0 it
           interpolates random chroma and may be far off. */
        for (int ch = 0; ch < 3 && !runs[r].linear; ch++) {
            fail_unless(err[0][ch] <= 1, "%s: wqcscconvert %d from exact", runs[r].line, err[0][ch]);
            if (r > 0)
                fail_unless(err[1][ch] <= 6, "%s: videoconvert %d from exact", runs[r].line, err[1][ch]);
        }
        /* NV12 has no alpha, so both converters must write the same constant in all runs. */
        fail_unless_equals_int(max[3], 0);
    }
}
GST_END_TEST;

/* The rows of field `field` (0 top, 1 bottom) of an interlaced frame copied
 * into a progressive frame of their own (to_field), or back. */
static void copy_field(GstVideoFrame *interlaced, GstVideoFrame *single, int field, gboolean to_field)
{
    const Fmt *f = fmt_of(GST_VIDEO_FRAME_FORMAT(single));
    int w = GST_VIDEO_FRAME_WIDTH(single), fh = GST_VIDEO_FRAME_HEIGHT(single);
    for (guint p = 0; p < GST_VIDEO_FRAME_N_PLANES(single); p++) {
        int rows = plane_rows(f, p, fh);
        gsize n = row_bytes(f, p, w);
        for (int r = 0; r < rows; r++) {
            /* Row r of a field is row 2r + field of the frame, in chroma planes too: row 3 of the
               bottom field is row 7. A 46-row 4:2:0 frame has two fields of 23 rows with 12 chroma
               rows each, so the last bottom one is row 23 and the plane needs 24. The info must
               therefore be an interlaced one, which rounds the chroma rows up for this. */
            guint8 *a = (guint8 *)GST_VIDEO_FRAME_PLANE_DATA(interlaced, p) +
                        (gssize)(2 * r + field) * GST_VIDEO_FRAME_PLANE_STRIDE(interlaced, p);
            guint8 *b = (guint8 *)GST_VIDEO_FRAME_PLANE_DATA(single, p) + (gssize)r * GST_VIDEO_FRAME_PLANE_STRIDE(single, p);
            /* One loop serves both directions. Only the pixel bytes move, so the padding of the
               target keeps what it had. */
            memcpy(to_field ? b : a, to_field ? a : b, n);
        }
    }
}

/* One field of `buf` (laid out as `info`, interlaced) as a buffer of its own,
 * with `field_info` filled: the same format and colorimetry. */
static GstBuffer *field_of(GstBuffer *buf, const GstVideoInfo *info, int field, GstVideoInfo *field_info)
{
    int h = GST_VIDEO_INFO_HEIGHT(info);
    /* The top field has the extra row when the height is odd: 47 rows give 24 at the top and 23 at
       the bottom. */
    gst_video_info_set_format(field_info, GST_VIDEO_INFO_FORMAT(info), GST_VIDEO_INFO_WIDTH(info),
                              field ? h / 2 : (h + 1) / 2);
    /* gst_video_info_set_format puts in defaults that depend on the field's own height. The
       frame's colour and site are copied over them, or the expected conversion could use another
       matrix or siting than the element did. */
    field_info->colorimetry = info->colorimetry;
    field_info->chroma_site = info->chroma_site;
    GstBuffer *out = gst_buffer_new_allocate(NULL, GST_VIDEO_INFO_SIZE(field_info), NULL);
    GstVideoFrame a, b;
    GstVideoInfo layout = *info;
    fail_unless(gst_video_frame_map(&a, &layout, buf, GST_MAP_READ));
    fail_unless(gst_video_frame_map(&b, field_info, out, GST_MAP_WRITE));
    copy_field(&a, &b, field, TRUE);
    gst_video_frame_unmap(&b);
    gst_video_frame_unmap(&a);
    return out;
}

/* Interlaced input: each field converted on its own (4:2:0 chroma rows
 * belong to one field), checked against wqcsc_convert on each field copied
 * out as a frame of its own; a progressive buffer of a mixed stream is
 * converted whole. The output caps keep interlace-mode and field-order. */
static const struct {
    GstVideoFormat in, out;
    int w, h;
    GstVideoInterlaceMode mode;
    /* Only the mixed stream has a row with FALSE, where the buffer must be treated as progressive
       although its caps allow fields. */
    gboolean flagged; /* the buffer is interlaced (always so in interleaved mode) */
    guint threads;
} interlaced_cases[] = {
    {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_RGBA, 64, 48, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_BGRx, 65, 46, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_NV12, 64, 47, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_RGB, GST_VIDEO_FORMAT_I420, 33, 14, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_I420, 64, 48, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_xRGB, GST_VIDEO_FORMAT_RGBA, 64, 600, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 4},
    {GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_NV12, 640, 1300, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 0},
    {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_BGRA, 64, 48, GST_VIDEO_INTERLACE_MODE_MIXED, TRUE, 1},
    {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_BGRA, 64, 48, GST_VIDEO_INTERLACE_MODE_MIXED, FALSE, 1},
    /* 4:2:2, 4:4:4 and grey rows stand alone, and are converted field by field alike (linear
     * chroma, a move to 4:2:0, never mix the fields) */
    {GST_VIDEO_FORMAT_YUY2, GST_VIDEO_FORMAT_RGBA, 65, 47, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_RGBx, GST_VIDEO_FORMAT_Y42B, 64, 48, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_UYVY, GST_VIDEO_FORMAT_NV12, 64, 46, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_NV16, GST_VIDEO_FORMAT_BGRx, 33, 14, GST_VIDEO_INTERLACE_MODE_MIXED, TRUE, 1},
    {GST_VIDEO_FORMAT_Y444, GST_VIDEO_FORMAT_I420, 64, 48, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_NV24, 64, 48, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
    {GST_VIDEO_FORMAT_GRAY8, GST_VIDEO_FORMAT_RGBA, 65, 47, GST_VIDEO_INTERLACE_MODE_INTERLEAVED, TRUE, 1},
};

GST_START_TEST(test_interlaced)
{
    for (guint i = 0; i < G_N_ELEMENTS(interlaced_cases); i++) {
        GstVideoInfo in_info, out_info;
        /* The interlaced variant also settles the plane sizes, so the chroma of both fields fits,
           which a progressive info of the same height does not promise. */
        gst_video_info_set_interlaced_format(&in_info, interlaced_cases[i].in, interlaced_cases[i].mode,
                                             interlaced_cases[i].w, interlaced_cases[i].h);
        GST_VIDEO_INFO_FIELD_ORDER(&in_info) = GST_VIDEO_FIELD_ORDER_TOP_FIELD_FIRST;
        gst_video_colorimetry_from_string(&in_info.colorimetry, fmt_of(interlaced_cases[i].in)->yuv ? "bt709" : "sRGB");
        GstCaps *ic = gst_video_info_to_caps(&in_info);
        gchar *in_caps = gst_caps_to_string(ic);
        gst_caps_unref(ic);
        gchar *what = g_strdup_printf("%s -> %s, %s buffer", in_caps, gst_video_format_to_string(interlaced_cases[i].out),
                                      interlaced_cases[i].flagged ? "interlaced" : "progressive");

        GstHarness *hn = gst_harness_new("wqcscconvert");
        /* Set through n-threads, the other name of the threads property. The tall cases use 4 and
           0 here, while the expected fields are made with one thread. */
        g_object_set(hn->element, "n-threads", interlaced_cases[i].threads, NULL);
        gchar *out_caps = g_strdup_printf("video/x-raw,format=%s", gst_video_format_to_string(interlaced_cases[i].out));
        gst_harness_set_caps_str(hn, in_caps, out_caps);
        GstBuffer *in = random_buffer(&in_info, i + 70);
        /* In a mixed stream this flag on the buffer is what says that the frame holds two fields.
           It is set before the push, on the same buffer that is later split into fields for
           comparison. */
        if (interlaced_cases[i].flagged)
            GST_BUFFER_FLAG_SET(in, GST_VIDEO_BUFFER_FLAG_INTERLACED | GST_VIDEO_BUFFER_FLAG_TFF);
        GstBuffer *out = gst_harness_push_and_pull(hn, gst_buffer_ref(in));
        fail_unless(out != NULL, "%s: no output", what);
        GstCaps *oc = gst_pad_get_current_caps(hn->sinkpad);
        fail_unless(gst_video_info_from_caps(&out_info, oc), "%s", what);
        const GstStructure *os = gst_caps_get_structure(oc, 0);
        fail_unless_equals_string(gst_structure_get_string(os, "interlace-mode"),
                                  gst_video_interlace_mode_to_string(interlaced_cases[i].mode));
        if (interlaced_cases[i].mode == GST_VIDEO_INTERLACE_MODE_INTERLEAVED)
            fail_unless_equals_string(gst_structure_get_string(os, "field-order"), "top-field-first");
        gst_caps_unref(oc);

        /* The one progressive buffer is compared as a whole frame; the field loop below then does
           not run for it. */
        if (!interlaced_cases[i].flagged) {
            GstBuffer *exp = expected_output(in, &in_info, &out_info, 1);
            assert_same_pixels(out, exp, &out_info, what);
            gst_buffer_unref(exp);
        }
        for (int field = 0; field < 2 && interlaced_cases[i].flagged; field++) {
            GstVideoInfo fi, fo;
            GstBuffer *src = field_of(in, &in_info, field, &fi);
            GstBuffer *got = field_of(out, &out_info, field, &fo);
            /* Input and output are split the same way, and each field is converted as a small
               frame of its own. If the element had mixed chroma rows of the two fields, one of the
               two comparisons would differ. */
            GstBuffer *exp = expected_output(src, &fi, &fo, 1);
            gchar *which = g_strdup_printf("%s, %s field", what, field ? "bottom" : "top");
            assert_same_pixels(got, exp, &fo, which);
            g_free(which);
            gst_buffer_unref(exp);
            gst_buffer_unref(got);
            gst_buffer_unref(src);
        }
        gst_buffer_unref(out);
        gst_buffer_unref(in);
        gst_harness_teardown(hn);
        g_free(out_caps);
        g_free(what);
        g_free(in_caps);
    }
}
GST_END_TEST;

/* Properties that videoconvert pipelines set: the values the element does
 * are taken, every other one stops the pipeline when it starts, with an
 * element error that names the value and what the element does instead. */
static const struct {
    /* Pasted into a launch line after the element's name, so one row can set several properties.
       Enum values are written by their short names. */
    const gchar *props;
    const gchar *message; /* NULL: the pipeline runs */
} settings_cases[] = {
    {"chroma-resampler=cubic", "chroma-resampler=cubic is not implemented: wqcscconvert interpolates chroma between "
                               "its samples (chroma-resampler=linear) or repeats each sample over its block "
                               "(chroma-resampler=nearest)"},
    {"chroma-resampler=lanczos", "chroma-resampler=lanczos is not implemented: wqcscconvert interpolates chroma"},
    {"chroma-resampler=sinc", "chroma-resampler=sinc is not implemented"},
    {"chroma-resampler=linear", NULL},
    {"chroma-resampler=nearest chroma=left", NULL},
    {"dither=bayer", "dither=bayer is not implemented: wqcscconvert does not dither, its arithmetic rounds every "
                     "value exactly (dither=none)"},
    {"dither=floyd-steinberg", "dither=floyd-steinberg is not implemented"},
    {"matrix-mode=none", "matrix-mode=none is not implemented: wqcscconvert always converts with the matrices of "
                         "both caps (matrix-mode=full)"},
    {"matrix-mode=output-only", "matrix-mode=output-only is not implemented"},
    {"gamma-mode=remap", "gamma-mode=remap is not implemented: wqcscconvert converts no transfer function, the "
                         "input's is carried over (gamma-mode=none)"},
    {"primaries-mode=fast", "primaries-mode=fast is not implemented: wqcscconvert converts no primaries, the "
                            "input's are carried over (primaries-mode=none)"},
    {"primaries-mode=merge-only", "primaries-mode=merge-only is not implemented"},
    {"chroma=average chroma-mode=none", "chroma=average filters the chroma of RGB to 4:2:0 and 4:2:2, "
                                        "chroma-mode=none filters none: set chroma=topleft (each block's top-left "
                                        "pixel) or chroma-mode=full"},
    {"chroma=left chroma-mode=upsample-only", "chroma=left filters the chroma of RGB to 4:2:0 and 4:2:2, "
                                              "chroma-mode=upsample-only filters none"},
    {"chroma=average chroma-mode=upsample-only", "chroma-mode=upsample-only filters none"},
    {"dither-quantization=4", "dither-quantization=4 is not implemented: wqcscconvert keeps every value to the last "
                              "bit (dither-quantization=1)"},
    {"alpha-mode=set alpha-value=0.5", "alpha-mode=set is not implemented: wqcscconvert copies alpha, 255 where the "
                                       "input has none (alpha-mode=copy)"},
    {"alpha-mode=mult", "alpha-mode=mult is not implemented"},
    {"n-threads=0", NULL},
    {"alpha-mode=copy alpha-value=0.5 dither-quantization=1", NULL},
    {"n-threads=4 chroma-resampler=nearest chroma-mode=none dither=none matrix-mode=full gamma-mode=none "
     "primaries-mode=none",
     NULL},
    {"threads=3 chroma-mode=upsample-only", NULL},
    {"chroma=average chroma-mode=downsample-only", NULL},
};

GST_START_TEST(test_settings)
{
    for (guint i = 0; i < G_N_ELEMENTS(settings_cases); i++) {
        /* The name conv is needed by the check below: run_pipeline puts the name of the posting
           element in front of the error text. */
        gchar *line = g_strdup_printf("videotestsrc num-buffers=2 ! video/x-raw,format=RGBA,width=64,height=48 ! "
                                      "wqcscconvert name=conv %s ! video/x-raw,format=NV12 ! fakesink name=sink",
                                      settings_cases[i].props);
        gchar *caps = NULL;
        gchar *err = run_pipeline(line, &caps);
        if (settings_cases[i].message) {
            /* The prefix shows that the element itself raised the error. A property or value that
               the parser does not know would start with "parse: " and fail here, even if the texts
               were alike. */
            fail_unless(err && g_str_has_prefix(err, "conv: ") && strstr(err, settings_cases[i].message),
                        "%s: %s", line, err);
        } else {
            fail_unless(err == NULL, "%s: %s", line, err);
        }
        g_free(err);
        g_free(caps);
        g_free(line);
    }

    /* defaults as videoconvert's where the element does what they say;
     * threads is n-threads by another name */
    GstElement *e = gst_element_factory_make("wqcscconvert", NULL);
    /* Values no default has, so a property that g_object_get failed to write would be noticed. */
    guint n = 99, t = 99;
    gint dither = -1, resampler = -1;
    g_object_get(e, "n-threads", &n, "dither", &dither, "chroma-resampler", &resampler, NULL);
    fail_unless_equals_int(n, 1);
    fail_unless_equals_int(dither, GST_VIDEO_DITHER_NONE);
    fail_unless_equals_int(resampler, GST_VIDEO_RESAMPLER_METHOD_LINEAR);
    g_object_set(e, "threads", 6, NULL);
    /* Setting one name and reading both shows that the two properties share one value. */
    g_object_get(e, "n-threads", &n, "threads", &t, NULL);
    fail_unless_equals_int(n, 6);
    fail_unless_equals_int(t, 6);
    gst_object_unref(e);

    /* set while playing: refused before the next frame is converted */
    GstHarness *h = harness_with_bus();
    gst_harness_set_caps_str(h, "video/x-raw,format=NV12,width=64,height=48,framerate=30/1,colorimetry=bt709",
                             "video/x-raw,format=RGBA");
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_NV12, 64, 48);
    /* The first frame must succeed, which shows that the later failure comes from the property
       change and not from caps or buffer size. */
    fail_unless_equals_int(gst_harness_push(h, random_buffer(&info, 1)), GST_FLOW_OK);
    g_object_set(h->element, "gamma-mode", GST_VIDEO_GAMMA_MODE_REMAP, NULL);
    /* The caps have not changed, so no negotiation runs between the two pushes; the setting has to
       be looked at again for the frame itself. */
    fail_unless_equals_int(gst_harness_push(h, random_buffer(&info, 2)), GST_FLOW_ERROR);
    gchar *err = error_of(h);
    fail_unless(err && strstr(err, "gamma-mode=remap is not implemented"), "%s", err);
    g_free(err);
    gst_harness_teardown(h);
}
GST_END_TEST;

/* A format the element refuses behind decodebin and uridecodebin (a 16-bit
 * grey PNG: pngdec gives GRAY16_BE): the element's warning names the format
 * and what it takes, beside the decoder's not-negotiated. An RGBA PNG goes
 * through the same pipelines without a word from the element. */
GST_START_TEST(test_refused_behind_decodebin)
{
    gchar *dir = g_dir_make_tmp("wqcsc-gst-XXXXXX", NULL);
    fail_unless(dir != NULL);
    static const struct {
        const gchar *format;
        /* Starts with "conv: " because run_pipeline_warned puts the element's name first, so a
           similar warning from a decoder would not match. */
        const gchar *warning; /* NULL: converted */
    } files[] = {
        {"GRAY16_BE", "conv: wqcscconvert cannot take GRAY16_BE 64x48 colorimetry 1:4:0:0: format GRAY16_BE "
                      "(it takes RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, xRGB, xBGR, RGB, BGR, NV12, NV21, I420, YUY2, UYVY, YVYU, Y42B, NV16, Y444, "
     "NV24, GRAY8)"},
        {"RGBA", NULL},
    };
    for (guint i = 0; i < G_N_ELEMENTS(files); i++) {
        gchar *name = g_strdup_printf("%s.png", files[i].format);
        gchar *path = g_build_filename(dir, name, NULL);
        gchar *uri = gst_filename_to_uri(path, NULL);
        /* The test files are made by GStreamer itself, so no images have to be kept with the
           tests. The path is quoted because it may contain characters that the launch syntax would
           split on. */
        gchar *make = g_strdup_printf("videotestsrc num-buffers=1 ! video/x-raw,format=%s,width=64,height=48 ! "
                                      "pngenc ! filesink location=\"%s\"",
                                      files[i].format, path);
        gchar *err = run_pipeline(make, NULL);
        fail_unless(err == NULL, "%s: %s", make, err);
        /* Two ways to the same decoder. Neither fakesink is named, since only the errors and
           warnings are looked at and no caps are asked for. */
        gchar *lines[] = {
            g_strdup_printf("filesrc location=\"%s\" ! decodebin ! wqcscconvert name=conv ! video/x-raw,format=NV12 ! fakesink", path),
            g_strdup_printf("uridecodebin uri=\"%s\" ! wqcscconvert name=conv ! video/x-raw,format=NV12 ! fakesink", uri),
        };
        for (guint l = 0; l < G_N_ELEMENTS(lines); l++) {
            gchar *warnings = NULL;
            gchar *e = run_pipeline_warned(lines[l], NULL, &warnings);
            if (files[i].warning) {
                /* The decoder turns the refusal into an error of its own, so the pipeline has to
                   fail as well; the useful text is looked for in the warnings. */
                fail_unless(e != NULL, "%s: ran", lines[l]);
                fail_unless(strstr(warnings, files[i].warning) != NULL, "%s: warnings '%s', error %s", lines[l],
                            warnings, e);
            } else {
                fail_unless(e == NULL, "%s: %s", lines[l], e);
                /* Other elements may warn without failing the test; only a warning that mentions
                   this element counts. */
                fail_unless(strstr(warnings, "wqcscconvert") == NULL, "%s: %s", lines[l], warnings);
            }
            g_free(e);
            g_free(warnings);
            g_free(lines[l]);
        }
        /* The file goes before the next format is tried, and g_rmdir can only remove the directory
           once it is empty. */
        g_remove(path);
        g_free(make);
        g_free(uri);
        g_free(path);
        g_free(name);
    }
    g_rmdir(dir);
    g_free(dir);
}
GST_END_TEST;

static Suite *wqcscconvert_suite(void)
{
    Suite *s = suite_create("wqcscconvert");
    TCase *tc = tcase_create("general");
    /* Seconds for each test, far more than Check's short default, since some tests run hundreds of
       conversions or wait on pipelines that may take up to 60 seconds to give up. */
    tcase_set_timeout(tc, 300);
    suite_add_tcase(s, tc);
    /* One run per entry of sizes; a size added there is picked up without a change here. The other
       tests loop over their own tables inside one run, so a first failure hides the rows after it. */
    tcase_add_loop_test(tc, test_every_pair, 0, G_N_ELEMENTS(sizes));
    tcase_add_test(tc, test_transform_caps);
    tcase_add_test(tc, test_pipelines);
    tcase_add_test(tc, test_refused_with_message);
    tcase_add_test(tc, test_passthrough);
    tcase_add_test(tc, test_short_buffer);
    tcase_add_test(tc, test_meta_strides);
    tcase_add_test(tc, test_threads);
    tcase_add_test(tc, test_colorimetry_table);
    tcase_add_test(tc, test_chroma_average);
    tcase_add_test(tc, test_chroma_site);
    tcase_add_test(tc, test_videoconvert_difference);
    tcase_add_test(tc, test_interlaced);
    tcase_add_test(tc, test_settings);
    tcase_add_test(tc, test_refused_behind_decodebin);
    return s;
}

/* The plugins these tests use, from GStreamer's plugin directory; nothing
 * else is loaded, so that the other plugins of the machine (a sanitizer
 * tripping in one, a higher-ranked decoder) cannot change a result. */
static const gchar *used_plugins[] = {
    "coreelements",      /* capsfilter, fakesink, filesrc, filesink, queue, typefind */
    "videotestsrc",      /* */
    "videoconvertscale", /* videoconvert */
    "app",               /* the harness's appsrc */
    "playback",          /* decodebin, uridecodebin */
    "typefindfunctions", /* what decodebin finds a file to be */
    "png",               /* pngenc, pngdec (plugins-good) */
};

int main(int argc, char **argv)
{
    /* Hermetic: no system plugin path, no forked scanner; the registry file
     * (GST_REGISTRY) and GST_PLUGIN_PATH (the build's plugin) come from CTest. */
    g_setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "", TRUE);
    /* Both variables must be set before gst_check_init, which initialises GStreamer and reads them
       while it builds the registry. Set later they would have no effect on this process. */
    g_setenv("GST_REGISTRY_FORK", "no", TRUE);
    gst_check_init(&argc, &argv);
    for (guint i = 0; i < G_N_ELEMENTS(used_plugins); i++) {
        gchar *name = g_strdup_printf("libgst%s.so", used_plugins[i]);
        gchar *path = g_build_filename(WQCSC_GST_SYSTEM_PLUGINS, name, NULL);
        GError *err = NULL;
        /* A missing file leaves err NULL and a file that does not load fills it; the message below
           tells the two apart. */
        GstPlugin *p = g_file_test(path, G_FILE_TEST_EXISTS) ? gst_plugin_load_file(path, &err) : NULL;
        if (!p) {
            /* Debian's plugins-base and -good: without them these tests cannot run (77: skipped) */
            g_print("skipped: GStreamer plugin %s cannot be loaded: %s\n", path, err ? err->message : "not installed");
            /* Nothing has been tested at this point, so the result is neither success nor failure. */
            return 77;
        }
        gst_object_unref(p);
        g_free(path);
        g_free(name);
    }
    /* Looks for the element under test once, before the suite starts. Unlike a missing system
       plugin this counts as a failure with status 1, since otherwise a wrong plugin path would
       pass as a skipped test. */
    GstElementFactory *f = gst_element_factory_find("wqcscconvert");
    if (!f) {
        g_printerr("wqcscconvert is not found: GST_PLUGIN_PATH must name the build's gst directory\n");
        return 1;
    }
    gst_object_unref(f);
    return gst_check_run_suite(wqcscconvert_suite(), "wqcscconvert", __FILE__);
}
