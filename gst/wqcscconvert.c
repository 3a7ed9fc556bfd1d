/* SPDX-License-Identifier: BSD-3-Clause */
/* wqcscconvert: converts between packed RGB, YCbCr 4:2:0 (NV12/NV21/I420),
 * 4:2:2 (YUY2/UYVY/YVYU/Y42B/NV16), 4:4:4 (Y444/NV24) and GRAY8 through
 * wqcsc_convert, straight from the mapped input frame's planes into the
 * mapped output frame's (GStreamer's strides, no copy). An interlaced frame
 * is converted a field at a time, whatever the subsampling: a field is a
 * frame of every other row, its planes starting at row 0 or 1 with twice the
 * stride, so chroma is never read, made or interpolated across the fields.
 *
 * Caps offer only what the linked libwqcore_csc can do (wqcsc_formats.c,
 * wqcsc_caps.c); anything else is left out so that a videoconvert elsewhere
 * in the pipeline can take it, and caps that reach the element anyway are
 * refused with an element error that names what was refused. Transfer
 * function and primaries pass through untouched, as videoconvert's by
 * default. */

#include "wqcscconvert.h"

#include <string.h>

#include "wqcore/frame.h"
#include "wqcore/threadpool.h"
#include "wqcsc_caps.h"
#include "wqcsc_fill.h"
#include "wqcsc_formats.h"
#include "wqcsc_settings.h"
#include "wqcsc_siting.h"

GST_DEBUG_CATEGORY(wqcsc_debug);
#define GST_CAT_DEFAULT wqcsc_debug

struct _GstWqcscConvert {
    GstVideoFilter parent;

    WqSettings settings;       /* properties, under the object lock */
    gboolean settings_changed; /* since the last check: checked again before the next frame */

    /* set by set_info, used by transform (streaming thread) */
    const WqFormat *in_fmt;
    const WqFormat *out_fmt;
    int32_t wq_matrix;
    int32_t wq_range;
    int32_t wq_chroma;
    int32_t wq_upsampling;
    /* chroma-resampler and chroma-mode may change while the caps stay: the
     * input's site, its siting (-1: not the library's) and whether the
     * conversion upsamples, for the next frame to follow them */
    gboolean upsampling_applies;
    GstVideoChromaSite in_site;
    int32_t in_siting;
    gboolean error_posted;       /* this caps event's refusal is on the bus already */
    gint in_caps_probe;          /* atomic: the caps probe asks accept-caps itself and posts the error */
    GstCaps *warned;             /* the caps last refused with a warning, under the object lock */
    movra_threadpool *fill_pool; /* bands of conversions that fill padding; made on first use */
};

enum {
    PROP_0,
    PROP_N_THREADS,
    PROP_THREADS,
    PROP_CHROMA,
    PROP_CHROMA_RESAMPLER,
    PROP_CHROMA_MODE,
    PROP_DITHER,
    PROP_MATRIX_MODE,
    PROP_GAMMA_MODE,
    PROP_PRIMARIES_MODE,
    PROP_ALPHA_MODE,
    PROP_ALPHA_VALUE,
    PROP_DITHER_QUANTIZATION,
};

G_DEFINE_TYPE(GstWqcscConvert, gst_wqcsc_convert, GST_TYPE_VIDEO_FILTER)

GType gst_wqcsc_chroma_get_type(void)
{
    static gsize id = 0;
    static const GEnumValue values[] = {
        {GST_WQCSC_CHROMA_TOPLEFT, "Each block's top-left pixel's chroma (chroma-site cosited)", "topleft"},
        {GST_WQCSC_CHROMA_AVERAGE, "The mean chroma of each block (chroma-site jpeg)", "average"},
        {GST_WQCSC_CHROMA_LEFT, "Chroma weighted 1 2 1 around each block's left column (chroma-site mpeg2)", "left"},
        {0, NULL, NULL},
    };
    if (g_once_init_enter(&id)) {
        GType t = g_enum_register_static("GstWqcscChroma", values);
        g_once_init_leave(&id, t);
    }
    return (GType)id;
}

/* Linear chroma on the way up: asked for, and chroma-mode upsamples. */
static gboolean linear_upsampling(const WqSettings *s)
{
    return s->chroma_resampler == GST_VIDEO_RESAMPLER_METHOD_LINEAR &&
           (s->chroma_mode == GST_VIDEO_CHROMA_MODE_FULL || s->chroma_mode == GST_VIDEO_CHROMA_MODE_UPSAMPLE_ONLY);
}

#define WQ_LINEAR_SITES "linear upsampling places chroma samples at " WQ_SITES " (or chroma-resampler=nearest)"

/* RGB to YCbCr filters chroma (a mean, or 1 2 1 weights) unless
 * chroma-mode says it resamples none on the way down. */
static gboolean downsampling_filters(GstVideoChromaMode mode)
{
    return mode == GST_VIDEO_CHROMA_MODE_FULL || mode == GST_VIDEO_CHROMA_MODE_DOWNSAMPLE_ONLY;
}

/* The chroma-site RGB to YCbCr offers first (an open peer's), and whether
 * it offers the others. */
static void offered_site(GstWqcscConvert *self, GstVideoChromaSite *site, gboolean *filters)
{
    GST_OBJECT_LOCK(self);
    *site = wq_site_of_siting((int32_t)self->settings.chroma);
    *filters = downsampling_filters(self->settings.chroma_mode);
    GST_OBJECT_UNLOCK(self);
}

static WqSettings settings_of(GstWqcscConvert *self)
{
    GST_OBJECT_LOCK(self);
    WqSettings s = self->settings;
    self->settings_changed = FALSE;
    GST_OBJECT_UNLOCK(self);
    return s;
}

/* The properties' values can be honoured; else an element error says which
 * one cannot and what the element does instead. */
static gboolean settings_ok(GstWqcscConvert *self, const WqSettings *s)
{
    gchar *why = wq_settings_refusal(s);
    if (!why)
        return TRUE;
    GST_ELEMENT_ERROR(self, LIBRARY, SETTINGS, ("%s", why), ("libwqcore_csc %s", wqcsc_version()));
    g_free(why);
    return FALSE;
}

static GstCaps *gst_wqcsc_convert_transform_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps,
                                                 GstCaps *filter)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    GstVideoChromaSite site;
    gboolean filters;
    offered_site(self, &site, &filters);
    GstCaps *res = wq_transform_caps(GST_OBJECT(trans), caps, direction == GST_PAD_SINK, site, filters);
    if (filter) {
        GstCaps *tmp = gst_caps_intersect_full(filter, res, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(res);
        res = tmp;
    }
    return res;
}

static GstCaps *gst_wqcsc_convert_fixate_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps,
                                              GstCaps *othercaps)
{
    (void)direction;
    return wq_fixate_caps(GST_OBJECT(trans), caps, othercaps);
}

static gboolean refuse(GstWqcscConvert *self, const GstVideoInfo *in, const GstVideoInfo *out, const gchar *why)
{
    gchar *a = wq_describe(in), *b = wq_describe(out);
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("wqcscconvert cannot convert %s to %s: %s", a, b, why),
                      ("libwqcore_csc %s", wqcsc_version()));
    g_free(a);
    g_free(b);
    self->error_posted = TRUE;
    return FALSE;
}

static gboolean refuse_site(GstWqcscConvert *self, const GstVideoInfo *in, const GstVideoInfo *out,
                            GstVideoChromaSite site, const gchar *what)
{
    gchar *name = gst_video_chroma_site_to_string(site);
    gchar *why = g_strdup_printf("chroma-site %s: %s", name ? name : "unknown", what);
    gboolean r = refuse(self, in, out, why);
    g_free(why);
    g_free(name);
    return r;
}

/* The siting and upsampling of a conversion. RGB to YCbCr: where the
 * output's chroma-site says (an open one was fixated to the `chroma`
 * property's). From YCbCr: where the input's says, for the linear
 * upsampling (chroma-resampler=linear, unless chroma-mode resamples nothing
 * on the way up) and for a move that lowers the resolution, whose output
 * keeps the input's site. Sites matter for 4:2:0 and 4:2:2 alone. */
static gboolean siting_for(GstWqcscConvert *self, GstCaps *incaps, const GstVideoInfo *in, const WqFormat *fi,
                           GstCaps *outcaps, const GstVideoInfo *out, const WqFormat *fo, const WqSettings *settings,
                           int32_t *chroma, int32_t *upsampling)
{
    *chroma = WQCSC_CHROMA_TOPLEFT;
    *upsampling = WQCSC_UPSAMPLING_NEAREST;
    self->upsampling_applies = FALSE;
    if (!fi->yuv && fo->yuv) {
        GstVideoChromaSite site = gst_structure_has_field(gst_caps_get_structure(outcaps, 0), "chroma-site")
                                      ? wq_site_of_structure(gst_caps_get_structure(outcaps, 0), 0)
                                      : wq_site_of_siting((int32_t)settings->chroma);
        int32_t siting = wq_siting_of_site(site);
        if (!wq_format_subsampled(fo))
            return TRUE; /* a sample a pixel: no site, nothing filtered */
        if (siting < 0)
            return refuse_site(self, in, out, site, "RGB to YCbCr sites chroma at " WQ_SITES);
        if (siting != WQCSC_CHROMA_TOPLEFT && !downsampling_filters(settings->chroma_mode))
            return refuse_site(self, in, out, site, "a filter, and chroma-mode resamples none on the way down "
                                                    "(chroma-site cosited takes each block's top-left pixel)");
        if (!wq_siting_available(siting))
            return refuse_site(self, in, out, site, "not supported by this libwqcore_csc (chroma-site cosited)");
        *chroma = siting;
        return TRUE;
    }
    if (!fi->yuv)
        return TRUE;
    gboolean up = linear_upsampling(settings);
    /* YCbCr to YCbCr of one subsampling moves the samples as they are, grey
     * has none; 4:4:4 to RGB has a sample a pixel */
    if (fo->yuv && (wq_same_subsampling(fi, fo) || fi->wq == WQCSC_FORMAT_GRAY8 || fo->wq == WQCSC_FORMAT_GRAY8))
        return TRUE;
    if (!fo->yuv && !wq_format_subsampled(fi))
        return TRUE;
    GstVideoChromaSite site = wq_site_of_structure(gst_caps_get_structure(incaps, 0), GST_VIDEO_INFO_HEIGHT(in));
    int32_t siting = wq_siting_of_site(site);
    if (!wq_siting_available(siting))
        siting = -1;
    if (siting < 0 && (up || fo->yuv))
        return refuse_site(self, in, out, site,
                           up ? WQ_LINEAR_SITES : "a YCbCr move between subsamplings takes chroma at " WQ_SITES);
    self->upsampling_applies = TRUE;
    self->in_site = site;
    self->in_siting = siting;
    if (siting < 0)
        return TRUE; /* nearest to RGB: every site gives the same bytes */
    *chroma = siting;
    *upsampling = up ? WQCSC_UPSAMPLING_LINEAR : WQCSC_UPSAMPLING_NEAREST;
    return TRUE;
}

static gboolean gst_wqcsc_convert_set_info(GstVideoFilter *filter, GstCaps *incaps, GstVideoInfo *in,
                                           GstCaps *outcaps, GstVideoInfo *out)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(filter);
    WqSettings settings = settings_of(self);
    if (!settings_ok(self, &settings)) {
        self->error_posted = TRUE;
        return FALSE;
    }
    const WqFormat *fi = wq_find_format(GST_VIDEO_INFO_FORMAT(in));
    const WqFormat *fo = wq_find_format(GST_VIDEO_INFO_FORMAT(out));
    if (!fi || !fo)
        return refuse(self, in, out, "unsupported format");
    if (GST_VIDEO_INFO_INTERLACE_MODE(in) != GST_VIDEO_INFO_INTERLACE_MODE(out))
        return refuse(self, in, out, "the output keeps the input's interlace-mode");
    if (GST_VIDEO_INFO_INTERLACE_MODE(in) == GST_VIDEO_INTERLACE_MODE_ALTERNATE)
        return refuse(self, in, out, "interlace-mode alternate is not taken (progressive, interleaved, mixed)");
    if (gst_caps_is_equal(incaps, outcaps)) {
        /* passthrough: no pixel is touched */
        self->in_fmt = fi;
        self->out_fmt = fo;
        self->wq_matrix = WQCSC_MATRIX_BT601;
        self->wq_range = WQCSC_RANGE_FULL;
        self->wq_chroma = WQCSC_CHROMA_TOPLEFT;
        self->wq_upsampling = WQCSC_UPSAMPLING_NEAREST;
        self->upsampling_applies = FALSE;
        return TRUE;
    }
    if (GST_VIDEO_INFO_WIDTH(in) != GST_VIDEO_INFO_WIDTH(out) || GST_VIDEO_INFO_HEIGHT(in) != GST_VIDEO_INFO_HEIGHT(out))
        return refuse(self, in, out, "it does not scale");

    const WqColorimetry *yc = NULL;
    GstVideoColorimetry ic = in->colorimetry;
    if (fi->wq == WQCSC_FORMAT_GRAY8)
        wq_grey_defaults(&ic);
    if (fi->yuv && !(yc = wq_find_colorimetry(ic.matrix, ic.range)))
        return refuse(self, in, out, "the input's YCbCr matrix and range are not supported (" WQ_YCBCR ")");
    if (fo->yuv) {
        const WqColorimetry *oc = wq_find_colorimetry(out->colorimetry.matrix, out->colorimetry.range);
        if (!oc)
            return refuse(self, in, out, "the output's YCbCr matrix and range are not supported (" WQ_YCBCR ")");
        if (yc && oc != yc)
            return refuse(self, in, out, "YCbCr to YCbCr keeps the matrix and range");
        yc = oc;
    }
    if ((!fi->yuv && !wq_rgb_colorimetry_ok(&in->colorimetry)) ||
        (!fo->yuv && !wq_rgb_colorimetry_ok(&out->colorimetry)))
        return refuse(self, in, out, "RGB must be full range");

    int32_t wq_chroma = WQCSC_CHROMA_TOPLEFT, upsampling = WQCSC_UPSAMPLING_NEAREST;
    if (!siting_for(self, incaps, in, fi, outcaps, out, fo, &settings, &wq_chroma, &upsampling))
        return FALSE;

    self->in_fmt = fi;
    self->out_fmt = fo;
    self->wq_matrix = yc ? yc->wq_matrix : WQCSC_MATRIX_BT601;
    self->wq_range = yc ? yc->wq_range : WQCSC_RANGE_FULL;
    self->wq_chroma = wq_chroma;
    self->wq_upsampling = upsampling;
    GST_INFO_OBJECT(self, "%s -> %s %s, matrix %d range %d chroma %d upsampling %d, kernels %s",
                    gst_video_format_to_string(fi->gst), gst_video_format_to_string(fo->gst),
                    gst_video_interlace_mode_to_string(GST_VIDEO_INFO_INTERLACE_MODE(in)), self->wq_matrix,
                    self->wq_range, wq_chroma, upsampling, wqcsc_kernels());
    return TRUE;
}

/* Caps the element will not take: an element error (a warning when
 * `warning`) that names what in them is refused and what the element takes,
 * or, when it could convert them but not into anything downstream accepts,
 * says that. */
static void post_refusal(GstWqcscConvert *self, GstCaps *caps, gboolean warning)
{
    gchar *in = wq_describe_caps(caps);
    gchar *why = wq_why_refused(caps);
    if (why && warning) {
        GST_ELEMENT_WARNING(self, CORE, NEGOTIATION, ("wqcscconvert cannot take %s: %s", in, why),
                            ("libwqcore_csc %s", wqcsc_version()));
    } else if (why) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("wqcscconvert cannot take %s: %s", in, why),
                          ("libwqcore_csc %s", wqcsc_version()));
    } else if (warning) {
        GST_ELEMENT_WARNING(self, CORE, NEGOTIATION,
                            ("wqcscconvert cannot convert %s into anything downstream accepts", in),
                            ("libwqcore_csc %s", wqcsc_version()));
    } else {
        GstVideoChromaSite site;
        gboolean filters;
        offered_site(self, &site, &filters);
        GstCaps *mine = wq_transform_caps(GST_OBJECT(self), caps, TRUE, site, filters);
        GstCaps *peer = gst_pad_peer_query_caps(GST_BASE_TRANSFORM_SRC_PAD(self), NULL);
        gchar *p = gst_caps_to_string(peer);
        gchar *m = gst_caps_to_string(mine);
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                          ("wqcscconvert cannot convert %s into anything downstream accepts (same size, "
                           "formats %s, YCbCr " WQ_YCBCR ")",
                           in, wq_format_names()),
                          ("it can give %s; downstream accepts %s", m, p));
        g_free(m);
        g_free(p);
        gst_caps_unref(peer);
        gst_caps_unref(mine);
    }
    g_free(why);
    g_free(in);
    if (!warning)
        self->error_posted = TRUE;
}

/* A caps event meets the sink pad's accept-caps check before the element
 * sees it, and a refusal there reaches upstream only as not-negotiated:
 * this probe runs before that check and posts the error. */
static GstPadProbeReturn caps_probe(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(data);
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps;
    gst_event_parse_caps(event, &caps);
    self->error_posted = FALSE;
    g_atomic_int_set(&self->in_caps_probe, 1);
    gboolean ok = gst_pad_query_accept_caps(pad, caps);
    g_atomic_int_set(&self->in_caps_probe, 0);
    if (!ok) {
        /* the pad's own check asks again next: no warning after the error */
        GST_OBJECT_LOCK(self);
        gst_caps_replace(&self->warned, caps);
        GST_OBJECT_UNLOCK(self);
        post_refusal(self, caps, FALSE);
    }
    return GST_PAD_PROBE_OK;
}

/* Behind a ghost pad (decodebin, uridecodebin) a caps event stops at the
 * bin's proxy pad, which asks the element's accept-caps on its behalf:
 * refused fixed caps are all the element sees. A warning, not an error,
 * since an accept-caps query may also be a question before a choice (an
 * autoplugger trying decoders); once for the same caps. */
static gboolean gst_wqcsc_convert_query(GstBaseTransform *trans, GstPadDirection direction, GstQuery *query)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    gboolean ret = GST_BASE_TRANSFORM_CLASS(gst_wqcsc_convert_parent_class)->query(trans, direction, query);
    if (direction != GST_PAD_SINK || GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS ||
        g_atomic_int_get(&self->in_caps_probe))
        return ret;
    gboolean accepted = TRUE;
    GstCaps *caps = NULL;
    gst_query_parse_accept_caps_result(query, &accepted);
    gst_query_parse_accept_caps(query, &caps);
    if (accepted || !caps || !gst_caps_is_fixed(caps))
        return ret;
    GST_OBJECT_LOCK(self);
    gboolean again = self->warned && gst_caps_is_equal(self->warned, caps);
    if (!again)
        gst_caps_replace(&self->warned, caps);
    GST_OBJECT_UNLOCK(self);
    if (!again)
        post_refusal(self, caps, TRUE);
    return ret;
}

/* Caps accepted but not converted (set_info refused them, or no output
 * could be fixed): say why, unless that is said already. */
static gboolean gst_wqcsc_convert_sink_event(GstBaseTransform *trans, GstEvent *event)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    GstCaps *caps = NULL;
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        gst_event_parse_caps(event, &caps);
        gst_caps_ref(caps);
    }
    gboolean ok = GST_BASE_TRANSFORM_CLASS(gst_wqcsc_convert_parent_class)->sink_event(trans, event);
    if (caps && !ok && !self->error_posted)
        post_refusal(self, caps, FALSE);
    if (caps)
        gst_caps_unref(caps);
    return ok;
}

static gboolean map_frame(GstWqcscConvert *self, GstVideoFrame *frame, GstVideoInfo *info, GstBuffer *buf,
                          GstMapFlags flags)
{
    if (gst_video_frame_map(frame, info, buf, flags | GST_VIDEO_FRAME_MAP_FLAG_NO_REF))
        return TRUE;
    GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                      ("The %s buffer does not hold a %s %dx%d frame", flags & GST_MAP_WRITE ? "output" : "input",
                       gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(info)), GST_VIDEO_INFO_WIDTH(info),
                       GST_VIDEO_INFO_HEIGHT(info)),
                      ("%" G_GSIZE_FORMAT " bytes, the caps need %" G_GSIZE_FORMAT, gst_buffer_get_size(buf),
                       GST_VIDEO_INFO_SIZE(info)));
    return FALSE;
}

/* The wqcsc frames of one mapped frame: the whole frame, or its two fields
 * (`fields`); each checked against the mapped memory. */
static gboolean frames_of(GstWqcscConvert *self, const GstVideoFrame *frame, const WqFormat *f, gboolean fields,
                          wqcsc_frame out[2], const gchar *which)
{
    for (int i = 0; i < (fields ? 2 : 1); i++) {
        wq_frame_of(frame, f, fields ? i : -1, &out[i]);
        if (!wq_frame_fits(frame, f, &out[i])) {
            GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                              ("The %s buffer's planes do not fit in its memory (%s %dx%d%s)", which,
                               gst_video_format_to_string(GST_VIDEO_FRAME_FORMAT(frame)),
                               GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                               fields ? (i ? ", bottom field" : ", top field") : ""),
                              ("%" G_GSIZE_FORMAT " bytes", gst_buffer_get_size(frame->buffer)));
            return FALSE;
        }
    }
    return TRUE;
}

/* Converts one mapped frame into another, field by field when the input
 * frame is interlaced (interleaved caps, or a mixed stream's interlaced
 * buffer). Every plane is checked before anything is written. */
static GstFlowReturn convert_frames(GstWqcscConvert *self, GstVideoFrame *in, GstVideoFrame *out)
{
    const WqFormat *fi = self->in_fmt, *fo = self->out_fmt;
    gboolean fields = GST_VIDEO_FRAME_IS_INTERLACED(in);
    wqcsc_frame src[2], dst[2];
    if (!frames_of(self, in, fi, fields, src, "input") || !frames_of(self, out, fo, fields, dst, "output"))
        return GST_FLOW_ERROR;

    wqcsc_options opts;
    memset(&opts, 0, sizeof opts);
    opts.size = sizeof opts;
    GST_OBJECT_LOCK(self);
    opts.threads = (int32_t)MIN(self->settings.threads, (guint)G_MAXINT32);
    GST_OBJECT_UNLOCK(self);
    opts.matrix = self->wq_matrix;
    opts.range = self->wq_range;
    opts.chroma = self->wq_chroma;
    opts.upsampling = self->wq_upsampling;

    gboolean fill = fi->alpha >= 0 && fo->alpha >= 0 && (fi->padding || fo->padding);
    for (int i = 0; i < (fields ? 2 : 1); i++) {
        if (src[i].height == 0)
            continue; /* the bottom field of a one-row frame */
        int32_t rc = fill ? wq_convert_and_fill(&self->fill_pool, &src[i], &dst[i], &opts, fo->alpha)
                          : wqcsc_convert(&src[i], &dst[i], &opts);
        if (rc != WQCSC_OK) {
            GST_ELEMENT_ERROR(self, STREAM, FAILED, ("Conversion failed: %s", wqcsc_strerror(rc)),
                              ("wqcsc_convert %s -> %s returned %d", gst_video_format_to_string(fi->gst),
                               gst_video_format_to_string(fo->gst), (int)rc));
            return GST_FLOW_ERROR;
        }
    }
    return GST_FLOW_OK;
}

/* chroma-resampler or chroma-mode set while the caps stay (no new
 * set_info): the next frames follow it. */
static gboolean follow_resampler(GstWqcscConvert *self, const WqSettings *s)
{
    gboolean up = linear_upsampling(s);
    if (up && self->in_siting < 0) {
        gchar *name = gst_video_chroma_site_to_string(self->in_site);
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                          ("wqcscconvert cannot convert with chroma-resampler=linear: chroma-site %s: " WQ_LINEAR_SITES,
                           name ? name : "unknown"),
                          ("libwqcore_csc %s", wqcsc_version()));
        g_free(name);
        return FALSE;
    }
    self->wq_upsampling = up ? WQCSC_UPSAMPLING_LINEAR : WQCSC_UPSAMPLING_NEAREST;
    return TRUE;
}

/* GstVideoFilter's own mapping path (unused while transform below is). */
static GstFlowReturn gst_wqcsc_convert_transform_frame(GstVideoFilter *filter, GstVideoFrame *in, GstVideoFrame *out)
{
    return convert_frames(GST_WQCSC_CONVERT(filter), in, out);
}

/* Replaces GstVideoFilter's transform, which drops an unmappable buffer with
 * a warning: a buffer smaller than its caps is an error here. */
static GstFlowReturn gst_wqcsc_convert_transform(GstBaseTransform *trans, GstBuffer *inbuf, GstBuffer *outbuf)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    GstVideoFilter *filter = GST_VIDEO_FILTER(trans);
    GstVideoFrame in, out;

    if (!filter->negotiated || !self->in_fmt) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (NULL), ("a buffer before any caps"));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GST_OBJECT_LOCK(self);
    gboolean changed = self->settings_changed;
    GST_OBJECT_UNLOCK(self);
    if (changed) {
        WqSettings s = settings_of(self);
        if (!settings_ok(self, &s))
            return GST_FLOW_ERROR;
        if (self->upsampling_applies && !follow_resampler(self, &s))
            return GST_FLOW_ERROR;
    }
    if (!map_frame(self, &in, &filter->in_info, inbuf, GST_MAP_READ))
        return GST_FLOW_ERROR;
    if (!map_frame(self, &out, &filter->out_info, outbuf, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&in);
        return GST_FLOW_ERROR;
    }
    GstFlowReturn ret = convert_frames(self, &in, &out);
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    return ret;
}

static void gst_wqcsc_convert_set_property(GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(object);
    WqSettings *s = &self->settings;
    GST_OBJECT_LOCK(self);
    switch (prop_id) {
    case PROP_N_THREADS:
    case PROP_THREADS:
        s->threads = g_value_get_uint(value);
        break;
    case PROP_CHROMA:
        s->chroma = (GstWqcscChroma)g_value_get_enum(value);
        break;
    case PROP_CHROMA_RESAMPLER:
        s->chroma_resampler = (GstVideoResamplerMethod)g_value_get_enum(value);
        break;
    case PROP_CHROMA_MODE:
        s->chroma_mode = (GstVideoChromaMode)g_value_get_enum(value);
        break;
    case PROP_DITHER:
        s->dither = (GstVideoDitherMethod)g_value_get_enum(value);
        break;
    case PROP_MATRIX_MODE:
        s->matrix_mode = (GstVideoMatrixMode)g_value_get_enum(value);
        break;
    case PROP_GAMMA_MODE:
        s->gamma_mode = (GstVideoGammaMode)g_value_get_enum(value);
        break;
    case PROP_PRIMARIES_MODE:
        s->primaries_mode = (GstVideoPrimariesMode)g_value_get_enum(value);
        break;
    case PROP_ALPHA_MODE:
        s->alpha_mode = (GstVideoAlphaMode)g_value_get_enum(value);
        break;
    case PROP_ALPHA_VALUE:
        s->alpha_value = g_value_get_double(value);
        break;
    case PROP_DITHER_QUANTIZATION:
        s->dither_quantization = g_value_get_uint(value);
        break;
    default:
        GST_OBJECT_UNLOCK(self);
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        return;
    }
    self->settings_changed = TRUE;
    GST_OBJECT_UNLOCK(self);
    /* chroma and chroma-mode give the output's chroma-sites, chroma-resampler
     * the upsampling: they take effect at the next negotiation */
    if (prop_id == PROP_CHROMA || prop_id == PROP_CHROMA_MODE || prop_id == PROP_CHROMA_RESAMPLER)
        gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(self));
}

static void gst_wqcsc_convert_get_property(GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(object);
    const WqSettings *s = &self->settings;
    GST_OBJECT_LOCK(self);
    switch (prop_id) {
    case PROP_N_THREADS:
    case PROP_THREADS:
        g_value_set_uint(value, s->threads);
        break;
    case PROP_CHROMA:
        g_value_set_enum(value, s->chroma);
        break;
    case PROP_CHROMA_RESAMPLER:
        g_value_set_enum(value, s->chroma_resampler);
        break;
    case PROP_CHROMA_MODE:
        g_value_set_enum(value, s->chroma_mode);
        break;
    case PROP_DITHER:
        g_value_set_enum(value, s->dither);
        break;
    case PROP_MATRIX_MODE:
        g_value_set_enum(value, s->matrix_mode);
        break;
    case PROP_GAMMA_MODE:
        g_value_set_enum(value, s->gamma_mode);
        break;
    case PROP_PRIMARIES_MODE:
        g_value_set_enum(value, s->primaries_mode);
        break;
    case PROP_ALPHA_MODE:
        g_value_set_enum(value, s->alpha_mode);
        break;
    case PROP_ALPHA_VALUE:
        g_value_set_double(value, s->alpha_value);
        break;
    case PROP_DITHER_QUANTIZATION:
        g_value_set_uint(value, s->dither_quantization);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
    GST_OBJECT_UNLOCK(self);
}

/* A pipeline that asks for what the element does not do stops here,
 * before the first caps. */
static gboolean gst_wqcsc_convert_start(GstBaseTransform *trans)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    WqSettings s = settings_of(self);
    return settings_ok(self, &s);
}

static void free_pool(GstWqcscConvert *self)
{
    if (self->fill_pool) {
        movra_threadpool_free(self->fill_pool, 1);
        self->fill_pool = NULL;
    }
}

static gboolean gst_wqcsc_convert_stop(GstBaseTransform *trans)
{
    free_pool(GST_WQCSC_CONVERT(trans));
    return TRUE;
}

static void gst_wqcsc_convert_finalize(GObject *object)
{
    free_pool(GST_WQCSC_CONVERT(object));
    gst_caps_replace(&GST_WQCSC_CONVERT(object)->warned, NULL);
    G_OBJECT_CLASS(gst_wqcsc_convert_parent_class)->finalize(object);
}

#define PROP_FLAGS (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)

static void install_properties(GObjectClass *gobject_class)
{
    const gchar *threads = "Maximum number of threads to use: 0 as many as the machine has (the library takes as "
                           "many as a frame is worth), 1 the streaming thread only";
    g_object_class_install_property(gobject_class, PROP_N_THREADS,
                                    g_param_spec_uint("n-threads", "Threads", threads, 0, G_MAXUINT,
                                                      WQ_DEFAULT_THREADS, PROP_FLAGS));
    g_object_class_install_property(gobject_class, PROP_THREADS,
                                    g_param_spec_uint("threads", "Threads", "Alias of n-threads", 0, G_MAXUINT,
                                                      WQ_DEFAULT_THREADS, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_CHROMA,
        g_param_spec_enum("chroma", "Chroma",
                          "Where RGB to 4:2:0 or 4:2:2 puts each block's chroma when the output's chroma-site is "
                          "open: its top-left pixel's (chroma-site cosited), the mean of its pixels (jpeg) or "
                          "weights 1 2 1 around its left column (mpeg2); an output that pins one of these sites "
                          "gets that one",
                          GST_TYPE_WQCSC_CHROMA, WQ_DEFAULT_CHROMA, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_CHROMA_RESAMPLER,
        g_param_spec_enum("chroma-resampler", "Chroma resampler",
                          "How 4:2:0 and 4:2:2 chroma is brought to every pixel: linear (interpolated between the "
                          "samples at the input's chroma-site) or nearest (each sample over its block); cubic, sinc "
                          "and lanczos are refused when the pipeline starts",
                          GST_TYPE_VIDEO_RESAMPLER_METHOD, WQ_DEFAULT_CHROMA_RESAMPLER, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_CHROMA_MODE,
        g_param_spec_enum("chroma-mode", "Chroma resampling mode",
                          "Chroma resampling done, as videoconvert's: without upsampling chroma-resampler=linear "
                          "repeats the samples (nearest); without downsampling RGB to YCbCr gives chroma-site cosited "
                          "only (chroma=average and left are refused)",
                          GST_TYPE_VIDEO_CHROMA_MODE, WQ_DEFAULT_CHROMA_MODE, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_DITHER,
        g_param_spec_enum("dither", "Dither",
                          "none: the arithmetic rounds every value exactly; other values are refused when the "
                          "pipeline starts",
                          GST_TYPE_VIDEO_DITHER_METHOD, WQ_DEFAULT_DITHER, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_MATRIX_MODE,
        g_param_spec_enum("matrix-mode", "Matrix conversion mode",
                          "full: the matrices of both caps; other values are refused when the pipeline starts",
                          GST_TYPE_VIDEO_MATRIX_MODE, WQ_DEFAULT_MATRIX_MODE, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_GAMMA_MODE,
        g_param_spec_enum("gamma-mode", "Gamma conversion mode",
                          "none: the transfer function is carried over, not converted; remap is refused when the "
                          "pipeline starts",
                          GST_TYPE_VIDEO_GAMMA_MODE, WQ_DEFAULT_GAMMA_MODE, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_PRIMARIES_MODE,
        g_param_spec_enum("primaries-mode", "Primaries conversion mode",
                          "none: the primaries are carried over, not converted; other values are refused when the "
                          "pipeline starts",
                          GST_TYPE_VIDEO_PRIMARIES_MODE, WQ_DEFAULT_PRIMARIES_MODE, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_DITHER_QUANTIZATION,
        g_param_spec_uint("dither-quantization", "Dither quantization",
                          "1: every value kept to the last bit; more is refused when the pipeline starts", 0,
                          G_MAXUINT, WQ_DEFAULT_DITHER_QUANTIZATION, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_ALPHA_MODE,
        g_param_spec_enum("alpha-mode", "Alpha mode",
                          "copy: alpha goes over as it is, 255 where the input has none; set and mult are refused "
                          "when the pipeline starts",
                          GST_TYPE_VIDEO_ALPHA_MODE, WQ_DEFAULT_ALPHA_MODE, PROP_FLAGS));
    g_object_class_install_property(
        gobject_class, PROP_ALPHA_VALUE,
        g_param_spec_double("alpha-value", "Alpha value",
                            "Used by alpha-mode set and mult only, which are refused: taken and kept for "
                            "videoconvert's pipelines",
                            0.0, 1.0, WQ_DEFAULT_ALPHA_VALUE, PROP_FLAGS));
}

static void gst_wqcsc_convert_class_init(GstWqcscConvertClass *klass)
{
    GObjectClass *gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass *element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass *trans_class = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass *filter_class = GST_VIDEO_FILTER_CLASS(klass);

    wq_probe_library();

    gobject_class->set_property = gst_wqcsc_convert_set_property;
    gobject_class->get_property = gst_wqcsc_convert_get_property;
    gobject_class->finalize = gst_wqcsc_convert_finalize;
    install_properties(gobject_class);

    GstCaps *caps = wq_template_caps();
    gst_element_class_add_pad_template(element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
    gst_element_class_add_pad_template(element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(element_class, "wqcsc colour space converter",
                                          "Filter/Converter/Video/Colorspace",
                                          "Converts packed RGB, 4:2:0, 4:2:2, 4:4:4 YCbCr and grey with libwqcore_csc",
                                          "wqcore_csc developers");
    gst_element_class_add_static_metadata(element_class, GST_ELEMENT_METADATA_DOC_URI, WQCSC_GST_DOC_URI);

    trans_class->transform_caps = gst_wqcsc_convert_transform_caps;
    trans_class->fixate_caps = gst_wqcsc_convert_fixate_caps;
    trans_class->sink_event = gst_wqcsc_convert_sink_event;
    trans_class->query = gst_wqcsc_convert_query;
    trans_class->transform = gst_wqcsc_convert_transform;
    trans_class->passthrough_on_same_caps = TRUE;
    trans_class->start = gst_wqcsc_convert_start;
    trans_class->stop = gst_wqcsc_convert_stop;
    filter_class->set_info = gst_wqcsc_convert_set_info;
    /* Without transform_frame GstVideoFilter would make the element work
     * in place (as if input and output had one layout). */
    filter_class->transform_frame = gst_wqcsc_convert_transform_frame;

    gst_type_mark_as_plugin_api(GST_TYPE_WQCSC_CHROMA, 0);
}

static void gst_wqcsc_convert_init(GstWqcscConvert *self)
{
    wq_settings_init(&self->settings);
    gst_pad_add_probe(GST_BASE_TRANSFORM_SINK_PAD(self), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, caps_probe, self, NULL);
}

/* Secondary: autovideoconvert and other rank-ordered pickers try it before
 * videoconvert (marginal) and fall back where its caps do not fit. */
static gboolean plugin_init(GstPlugin *plugin)
{
    GST_DEBUG_CATEGORY_INIT(wqcsc_debug, "wqcscconvert", 0, "wqcsc colour space converter");
    return gst_element_register(plugin, "wqcscconvert", GST_RANK_SECONDARY, GST_TYPE_WQCSC_CONVERT);
}

#define PACKAGE "wqcore_csc"
#define VERSION WQCSC_GST_VERSION

/* "BSD": GStreamer's name for the project's BSD-3-Clause licence. */
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, wqcsc, "Colour space conversion with libwqcore_csc", plugin_init,
                  VERSION, "BSD", PACKAGE, WQCSC_GST_ORIGIN)
