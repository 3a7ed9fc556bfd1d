/* wqcscconvert: converts between packed RGB and NV12/NV21/I420 through
 * wqcsc_convert, straight from the mapped input frame's planes into the mapped
 * output frame's (GStreamer's strides, no copy).
 *
 * Caps offer only what the linked libwqcore_csc can do: the colorimetry table
 * below lists every matrix and range the element knows how to ask for, and a
 * probe at class init keeps the entries the library accepts. Anything else
 * (another matrix, a size change, 4:2:2 or 4:4:4) is left out of the caps so
 * a videoconvert elsewhere in the pipeline can take it. Transfer function
 * and primaries pass through untouched, as videoconvert's by default. RGB to
 * 4:2:0 says in chroma-site where its chroma sits (the `chroma` property). */

#include "wqcscconvert.h"

#include <pthread.h>
#include <stdint.h>
#include <string.h>

#include "wqcore/frame.h"
#include "wqcore/threadpool.h"

GST_DEBUG_CATEGORY_STATIC(wqcsc_debug);
#define GST_CAT_DEFAULT wqcsc_debug

typedef struct {
    GstVideoFormat gst;
    int32_t wq;
    gboolean yuv;
    int alpha;        /* byte of A (or x) in a 4-byte pixel; -1: none */
    gboolean padding; /* x formats: that byte is padding, always written 255 */
} WqFormat;

/* In the order caps list them (and fixation falls back to). */
static const WqFormat formats[] = {
    {GST_VIDEO_FORMAT_RGBA, WQCSC_FORMAT_RGBA, FALSE, 3, FALSE},
    {GST_VIDEO_FORMAT_BGRA, WQCSC_FORMAT_BGRA, FALSE, 3, FALSE},
    {GST_VIDEO_FORMAT_ARGB, WQCSC_FORMAT_ARGB, FALSE, 0, FALSE},
    {GST_VIDEO_FORMAT_ABGR, WQCSC_FORMAT_ABGR, FALSE, 0, FALSE},
    {GST_VIDEO_FORMAT_RGBx, WQCSC_FORMAT_RGBA, FALSE, 3, TRUE},
    {GST_VIDEO_FORMAT_BGRx, WQCSC_FORMAT_BGRA, FALSE, 3, TRUE},
    {GST_VIDEO_FORMAT_xRGB, WQCSC_FORMAT_ARGB, FALSE, 0, TRUE},
    {GST_VIDEO_FORMAT_xBGR, WQCSC_FORMAT_ABGR, FALSE, 0, TRUE},
    {GST_VIDEO_FORMAT_RGB, WQCSC_FORMAT_RGB24, FALSE, -1, FALSE},
    {GST_VIDEO_FORMAT_BGR, WQCSC_FORMAT_BGR24, FALSE, -1, FALSE},
    {GST_VIDEO_FORMAT_NV12, WQCSC_FORMAT_NV12, TRUE, -1, FALSE},
    {GST_VIDEO_FORMAT_NV21, WQCSC_FORMAT_NV21, TRUE, -1, FALSE},
    {GST_VIDEO_FORMAT_I420, WQCSC_FORMAT_I420, TRUE, -1, FALSE},
};

#define WQ_CAPS_FORMATS "{ RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, xRGB, xBGR, RGB, BGR, NV12, NV21, I420 }"
#define WQ_CAPS                                                                                          \
    "video/x-raw, format = (string) " WQ_CAPS_FORMATS ", width = (int) [ 1, max ], height = (int) [ 1, max ], " \
    "framerate = (fraction) [ 0, max ]"

#define WQ_YCBCR "BT.601, BT.709 or BT.2020, full or limited range"

/* GStreamer's YCbCr matrix and range -> wqcsc options. Anything else
 * (SMPTE 240M, FCC, ...) is not offered: videoconvert takes those. */
typedef struct {
    GstVideoColorMatrix matrix;
    GstVideoColorRange range;
    int32_t wq_matrix;
    int32_t wq_range;
} WqColorimetry;

static const WqColorimetry colorimetries[] = {
    {GST_VIDEO_COLOR_MATRIX_BT601, GST_VIDEO_COLOR_RANGE_0_255, WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL},
    {GST_VIDEO_COLOR_MATRIX_BT601, GST_VIDEO_COLOR_RANGE_16_235, WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED},
    {GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_16_235, WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED},
    {GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_0_255, WQCSC_MATRIX_BT709, WQCSC_RANGE_FULL},
    {GST_VIDEO_COLOR_MATRIX_BT2020, GST_VIDEO_COLOR_RANGE_16_235, WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED},
    {GST_VIDEO_COLOR_MATRIX_BT2020, GST_VIDEO_COLOR_RANGE_0_255, WQCSC_MATRIX_BT2020, WQCSC_RANGE_FULL},
};

/* Filled once by the probe in class_init: a libwqcore_csc older than the
 * plugin (loaded at run time) may take fewer options than frame.h names. */
static gboolean colorimetry_available[G_N_ELEMENTS(colorimetries)];
static gboolean chroma_average_available;

/* Transfer and primaries are carried over unchanged; when the source's are
 * known the other side also accepts these common tags, since caps compare
 * colorimetry as strings and a peer may pin one of them. */
static const struct {
    GstVideoTransferFunction transfer;
    GstVideoColorPrimaries primaries;
} common_tags[] = {
    {GST_VIDEO_TRANSFER_UNKNOWN, GST_VIDEO_COLOR_PRIMARIES_UNKNOWN},
    {GST_VIDEO_TRANSFER_SRGB, GST_VIDEO_COLOR_PRIMARIES_BT709},
    {GST_VIDEO_TRANSFER_BT709, GST_VIDEO_COLOR_PRIMARIES_BT709},
    {GST_VIDEO_TRANSFER_BT601, GST_VIDEO_COLOR_PRIMARIES_SMPTE170M},
    {GST_VIDEO_TRANSFER_BT709, GST_VIDEO_COLOR_PRIMARIES_SMPTE170M},
    {GST_VIDEO_TRANSFER_BT601, GST_VIDEO_COLOR_PRIMARIES_BT470BG},
    {GST_VIDEO_TRANSFER_BT2020_12, GST_VIDEO_COLOR_PRIMARIES_BT2020},
    {GST_VIDEO_TRANSFER_BT2020_10, GST_VIDEO_COLOR_PRIMARIES_BT2020},
    {GST_VIDEO_TRANSFER_SMPTE2084, GST_VIDEO_COLOR_PRIMARIES_BT2020},
    {GST_VIDEO_TRANSFER_ARIB_STD_B67, GST_VIDEO_COLOR_PRIMARIES_BT2020},
};

struct _GstWqcscConvert {
    GstVideoFilter parent;

    /* properties, under the object lock */
    gint threads;
    GstWqcscChroma chroma;

    /* set by set_info, used by transform (streaming thread) */
    const WqFormat *in_fmt;
    const WqFormat *out_fmt;
    int32_t wq_matrix;
    int32_t wq_range;
    int32_t wq_chroma;
    gboolean error_posted; /* set_info already said why */
    movra_threadpool *fill_pool; /* bands of conversions that fill padding; made on first use */
};

enum { PROP_0, PROP_THREADS, PROP_CHROMA };

#define DEFAULT_THREADS 0
#define DEFAULT_CHROMA GST_WQCSC_CHROMA_TOPLEFT

G_DEFINE_TYPE(GstWqcscConvert, gst_wqcsc_convert, GST_TYPE_VIDEO_FILTER)

GType gst_wqcsc_chroma_get_type(void)
{
    static gsize id = 0;
    static const GEnumValue values[] = {
        {GST_WQCSC_CHROMA_TOPLEFT, "Chroma of each 2x2 block's top-left pixel", "topleft"},
        {GST_WQCSC_CHROMA_AVERAGE, "Mean chroma of each 2x2 block", "average"},
        {0, NULL, NULL},
    };
    if (g_once_init_enter(&id)) {
        GType t = g_enum_register_static("GstWqcscChroma", values);
        g_once_init_leave(&id, t);
    }
    return (GType)id;
}

static const WqFormat *find_format(GstVideoFormat f)
{
    for (guint i = 0; i < G_N_ELEMENTS(formats); i++)
        if (formats[i].gst == f)
            return &formats[i];
    return NULL;
}

static const WqColorimetry *find_colorimetry(GstVideoColorMatrix matrix, GstVideoColorRange range)
{
    for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
        if (colorimetry_available[i] && colorimetries[i].matrix == matrix && colorimetries[i].range == range)
            return &colorimetries[i];
    return NULL;
}

/* RGB is always full range: studio-range RGB or a YCbCr matrix is refused. */
static gboolean rgb_colorimetry_ok(const GstVideoColorimetry *c)
{
    return (c->matrix == GST_VIDEO_COLOR_MATRIX_RGB || c->matrix == GST_VIDEO_COLOR_MATRIX_UNKNOWN) &&
           (c->range == GST_VIDEO_COLOR_RANGE_0_255 || c->range == GST_VIDEO_COLOR_RANGE_UNKNOWN);
}

/* A 2x2 conversion with the given colour options: does the library take them? */
static gboolean library_accepts(int32_t matrix, int32_t range, int32_t chroma)
{
    uint8_t rgba[16] = {0}, y[4], uv[2];
    wqcsc_frame src = {WQCSC_FORMAT_RGBA, 2, 2, {rgba, NULL, NULL}, {8, 0, 0}};
    wqcsc_frame dst = {WQCSC_FORMAT_NV12, 2, 2, {y, uv, NULL}, {2, 2, 0}};
    wqcsc_options o;
    memset(&o, 0, sizeof o);
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = matrix;
    o.range = range;
    o.chroma = chroma;
    return wqcsc_convert(&src, &dst, &o) == WQCSC_OK;
}

static void probe_library(void)
{
    for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
        colorimetry_available[i] =
            library_accepts(colorimetries[i].wq_matrix, colorimetries[i].wq_range, WQCSC_CHROMA_TOPLEFT);
    chroma_average_available = library_accepts(WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, WQCSC_CHROMA_AVERAGE);
}

/* Where the chroma that RGB to 4:2:0 writes sits: the top-left pixel of a
 * 2x2 block is co-sited with it both ways ("cosited"); the block's mean sits
 * at its centre ("jpeg"). */
static GstVideoChromaSite produced_site(GstWqcscChroma chroma)
{
    return chroma == GST_WQCSC_CHROMA_AVERAGE ? GST_VIDEO_CHROMA_SITE_JPEG : GST_VIDEO_CHROMA_SITE_COSITED;
}

/* Does the structure's chroma-site (absent, one string or a list) allow `site`? */
static gboolean site_allowed(const GstStructure *s, GstVideoChromaSite site)
{
    const GValue *v = gst_structure_get_value(s, "chroma-site");
    if (!v)
        return TRUE;
    if (G_VALUE_HOLDS_STRING(v))
        return gst_video_chroma_site_from_string(g_value_get_string(v)) == site;
    if (GST_VALUE_HOLDS_LIST(v))
        for (guint i = 0; i < gst_value_list_get_size(v); i++) {
            const GValue *e = gst_value_list_get_value(v, i);
            if (G_VALUE_HOLDS_STRING(e) && gst_video_chroma_site_from_string(g_value_get_string(e)) == site)
                return TRUE;
        }
    return FALSE;
}

static void append_string(GValue *list, const gchar *s)
{
    for (guint i = 0; i < gst_value_list_get_size(list); i++)
        if (g_strcmp0(g_value_get_string(gst_value_list_get_value(list, i)), s) == 0)
            return;
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, s);
    gst_value_list_append_and_take_value(list, &v);
}

/* Adds matrix+range with the carried tags first, then the common ones. */
static void append_colorimetries(GValue *list, GstVideoColorRange range, GstVideoColorMatrix matrix,
                                 const GstVideoColorimetry *carried)
{
    GstVideoColorimetry c = {range, matrix, carried->transfer, carried->primaries};
    gchar *s = gst_video_colorimetry_to_string(&c);
    if (s)
        append_string(list, s);
    g_free(s);
    for (guint i = 0; i < G_N_ELEMENTS(common_tags); i++) {
        c.transfer = common_tags[i].transfer;
        c.primaries = common_tags[i].primaries;
        s = gst_video_colorimetry_to_string(&c);
        if (s)
            append_string(list, s);
        g_free(s);
    }
}

static void set_list(GstStructure *s, const gchar *field, GValue *list)
{
    if (gst_value_list_get_size(list) == 1)
        gst_structure_set_value(s, field, gst_value_list_get_value(list, 0));
    else if (gst_value_list_get_size(list) > 1)
        gst_structure_set_value(s, field, list);
    g_value_unset(list);
}

static void set_formats(GstStructure *s, gboolean yuv)
{
    GValue list = G_VALUE_INIT;
    gst_value_list_init(&list, G_N_ELEMENTS(formats));
    for (guint i = 0; i < G_N_ELEMENTS(formats); i++)
        if (formats[i].yuv == yuv)
            append_string(&list, gst_video_format_to_string(formats[i].gst));
    set_list(s, "format", &list);
}

/* Which of our formats the structure's format field allows. */
static void scan_formats(const GstStructure *s, gboolean *rgb, gboolean *yuv)
{
    const GValue *v = gst_structure_get_value(s, "format");
    *rgb = *yuv = FALSE;
    if (!v) {
        *rgb = *yuv = TRUE;
        return;
    }
    for (guint i = 0; i < G_N_ELEMENTS(formats); i++) {
        GValue f = G_VALUE_INIT;
        g_value_init(&f, G_TYPE_STRING);
        g_value_set_string(&f, gst_video_format_to_string(formats[i].gst));
        if (gst_value_intersect(NULL, v, &f)) {
            if (formats[i].yuv)
                *yuv = TRUE;
            else
                *rgb = TRUE;
        }
        g_value_unset(&f);
    }
}

/* What the other side of structure s may be, s's formats being all RGB
 * (from_yuv FALSE) or all YUV; c: its fixed colorimetry, or NULL when it is
 * open. `sink`: s is the input; else s is the output, and `site` the
 * chroma-site an RGB input's conversion would give it. */
static GstCaps *append_outputs(GstCaps *res, const GstStructure *s, gboolean from_yuv, const GstVideoColorimetry *c,
                               gboolean sink, GstVideoChromaSite site)
{
    GstStructure *base = gst_structure_copy(s);
    gst_structure_remove_fields(base, "format", "colorimetry", "chroma-site", NULL);
    GstStructure *rgb = gst_structure_copy(base);
    GstStructure *yuv = base;

    set_formats(rgb, FALSE);
    set_formats(yuv, TRUE);
    if (c) {
        GValue list = G_VALUE_INIT;
        gst_value_list_init(&list, 8);
        append_colorimetries(&list, GST_VIDEO_COLOR_RANGE_0_255, GST_VIDEO_COLOR_MATRIX_RGB, c);
        set_list(rgb, "colorimetry", &list);

        gst_value_list_init(&list, 8);
        if (from_yuv) {
            /* YCbCr to YCbCr keeps the matrix and range (one set of options). */
            append_colorimetries(&list, c->range, c->matrix, c);
        } else {
            for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
                if (colorimetry_available[i])
                    append_colorimetries(&list, colorimetries[i].range, colorimetries[i].matrix, c);
        }
        set_list(yuv, "colorimetry", &list);
    }
    if (from_yuv) {
        /* YCbCr to YCbCr copies the chroma samples: the siting stays */
        const GValue *v = gst_structure_get_value(s, "chroma-site");
        if (v)
            gst_structure_set_value(yuv, "chroma-site", v);
    } else if (sink) {
        gchar *str = gst_video_chroma_site_to_string(site);
        gst_structure_set(yuv, "chroma-site", G_TYPE_STRING, str, NULL);
        g_free(str);
    }
    /* An RGB input is offered only to an output whose chroma-site is ours. */
    if (from_yuv && !sink && !site_allowed(s, site)) {
        gst_structure_free(rgb);
        rgb = NULL;
    }
    /* The input's own kind first: it keeps passthrough and alpha nearby. */
    if (from_yuv) {
        res = gst_caps_merge_structure(res, yuv);
        return rgb ? gst_caps_merge_structure(res, rgb) : res;
    }
    res = gst_caps_merge_structure(res, rgb);
    return gst_caps_merge_structure(res, yuv);
}

static GstCaps *template_caps(void)
{
    static GstStaticCaps caps = GST_STATIC_CAPS(WQ_CAPS);
    return gst_static_caps_get(&caps);
}

static GstCaps *gst_wqcsc_convert_transform_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps,
                                                 GstCaps *filter)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    GstCaps *res = gst_caps_new_empty();
    gboolean sink = direction == GST_PAD_SINK;
    GST_OBJECT_LOCK(self);
    GstVideoChromaSite site = produced_site(self->chroma);
    GST_OBJECT_UNLOCK(self);

    for (guint i = 0; i < gst_caps_get_size(caps); i++) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        GstCapsFeatures *f = gst_caps_get_features(caps, i);
        if (f && !gst_caps_features_is_any(f) &&
            !gst_caps_features_is_equal(f, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue; /* system memory only */
        if (!gst_structure_has_name(s, "video/x-raw"))
            continue;
        /* 4:2:0 chroma of interlaced frames belongs to fields: progressive only */
        const gchar *mode = gst_structure_get_string(s, "interlace-mode");
        if (gst_structure_has_field(s, "interlace-mode") && g_strcmp0(mode, "progressive") != 0)
            continue;

        /* The same caps first: passthrough needs no colour support. */
        GstCaps *same = gst_caps_new_full(gst_structure_copy(s), NULL);
        GstCaps *tmpl = template_caps();
        res = gst_caps_merge(res, gst_caps_intersect(same, tmpl));
        gst_caps_unref(tmpl);
        gst_caps_unref(same);

        gboolean rgb, yuv;
        scan_formats(s, &rgb, &yuv);
        /* A list (or no colorimetry) stays open here; set_info checks the fixed result. */
        const gchar *cstr = gst_structure_get_string(s, "colorimetry");
        GstVideoColorimetry c;
        if (cstr && !gst_video_colorimetry_from_string(&c, cstr))
            continue;
        if (rgb && (!cstr || rgb_colorimetry_ok(&c)))
            res = append_outputs(res, s, FALSE, cstr ? &c : NULL, sink, site);
        if (yuv && (!cstr || find_colorimetry(c.matrix, c.range)))
            res = append_outputs(res, s, TRUE, cstr ? &c : NULL, sink, site);
    }
    if (filter) {
        GstCaps *tmp = gst_caps_intersect_full(filter, res, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(res);
        res = tmp;
    }
    GST_DEBUG_OBJECT(trans, "%" GST_PTR_FORMAT " -> %" GST_PTR_FORMAT, caps, res);
    return res;
}

static gboolean structure_allows(const GstStructure *s, const gchar *field, const gchar *value)
{
    const GValue *v = gst_structure_get_value(s, field);
    if (!v)
        return TRUE;
    GValue want = G_VALUE_INIT;
    g_value_init(&want, G_TYPE_STRING);
    g_value_set_string(&want, value);
    gboolean ok = gst_value_intersect(NULL, v, &want);
    g_value_unset(&want);
    return ok;
}

/* The colorimetry videoconvert (1.22, gamma-mode and primaries-mode none)
 * gives an open output: the input's as it is between two YCbCr or two RGB
 * formats; across, the default matrix and range of the output (full-range
 * RGB; limited-range YCbCr, BT.601 up to 576 rows and BT.709 above) with the
 * input's transfer and primaries. An input without colorimetry leaves the
 * output's open too (both sides then take GStreamer's defaults), except from
 * RGB to YCbCr: there the output is tagged with the default it would be
 * read as, since GstVideoInfo drops the chroma-site of caps without
 * colorimetry. */
static gchar *fixated_colorimetry(const GstVideoInfo *in, gboolean in_tagged, const WqFormat *inf,
                                  const WqFormat *out)
{
    GstVideoColorimetry c = in->colorimetry;
    if (!in_tagged) {
        GstVideoInfo d;
        gst_video_info_set_format(&d, out->gst, GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in));
        c = d.colorimetry;
    }
    if (inf->yuv != out->yuv && !out->yuv) {
        c.range = GST_VIDEO_COLOR_RANGE_0_255;
        c.matrix = GST_VIDEO_COLOR_MATRIX_RGB;
    } else if (inf->yuv != out->yuv && in_tagged) {
        c.range = GST_VIDEO_COLOR_RANGE_16_235;
        c.matrix = GST_VIDEO_INFO_HEIGHT(in) > 576 ? GST_VIDEO_COLOR_MATRIX_BT709 : GST_VIDEO_COLOR_MATRIX_BT601;
        if (!find_colorimetry(c.matrix, c.range)) {
            /* an older library: its first entry */
            for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
                if (colorimetry_available[i]) {
                    c.range = colorimetries[i].range;
                    c.matrix = colorimetries[i].matrix;
                    break;
                }
        }
    }
    return gst_video_colorimetry_to_string(&c);
}

/* The input caps themselves when the peer takes them (passthrough); else
 * keeps the input format when it can, else the peer's first choice; an open
 * colorimetry as fixated_colorimetry says (a peer's list: its entry, else
 * the list's first). */
static GstCaps *gst_wqcsc_convert_fixate_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps,
                                              GstCaps *othercaps)
{
    GstVideoInfo in;
    (void)direction;
    if (gst_caps_is_empty(othercaps) || !gst_video_info_from_caps(&in, caps))
        return gst_caps_fixate(othercaps);

    if (gst_caps_can_intersect(caps, othercaps)) {
        GstCaps *same = gst_caps_intersect(caps, othercaps);
        gst_caps_unref(othercaps);
        return gst_caps_fixate(same);
    }

    const gchar *in_format = gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&in));
    guint pick = 0;
    for (guint i = 0; i < gst_caps_get_size(othercaps); i++)
        if (structure_allows(gst_caps_get_structure(othercaps, i), "format", in_format)) {
            pick = i;
            break;
        }
    GstCaps *res = gst_caps_copy_nth(othercaps, pick);
    gst_caps_unref(othercaps);

    GstStructure *s = gst_caps_get_structure(res, 0);
    gst_structure_fixate_field_string(s, "format", in_format);
    const WqFormat *out = find_format(gst_video_format_from_string(gst_structure_get_string(s, "format")));
    const WqFormat *inf = find_format(GST_VIDEO_INFO_FORMAT(&in));
    gboolean in_tagged = gst_structure_has_field(gst_caps_get_structure(caps, 0), "colorimetry");
    if (out && inf && (in_tagged || gst_structure_has_field(s, "colorimetry") || (!inf->yuv && out->yuv))) {
        gchar *cs = fixated_colorimetry(&in, in_tagged, inf, out);
        if (cs) {
            if (gst_structure_has_field(s, "colorimetry"))
                gst_structure_fixate_field_string(s, "colorimetry", cs);
            else
                gst_structure_set(s, "colorimetry", G_TYPE_STRING, cs, NULL);
        }
        g_free(cs);
    }
    res = gst_caps_fixate(res);
    GST_DEBUG_OBJECT(trans, "fixated to %" GST_PTR_FORMAT, res);
    return res;
}

static gchar *describe(const GstVideoInfo *info)
{
    gchar *c = gst_video_colorimetry_to_string(&info->colorimetry);
    gchar *s = g_strdup_printf("%s %dx%d colorimetry %s", gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(info)),
                               GST_VIDEO_INFO_WIDTH(info), GST_VIDEO_INFO_HEIGHT(info), c ? c : "unknown");
    g_free(c);
    return s;
}

static gboolean refuse(GstWqcscConvert *self, const GstVideoInfo *in, const GstVideoInfo *out, const gchar *why)
{
    gchar *a = describe(in), *b = describe(out);
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("wqcscconvert cannot convert %s to %s: %s", a, b, why),
                      ("libwqcore_csc %s", wqcsc_version()));
    g_free(a);
    g_free(b);
    self->error_posted = TRUE;
    return FALSE;
}

static gboolean gst_wqcsc_convert_set_info(GstVideoFilter *filter, GstCaps *incaps, GstVideoInfo *in,
                                           GstCaps *outcaps, GstVideoInfo *out)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(filter);
    const WqFormat *fi = find_format(GST_VIDEO_INFO_FORMAT(in));
    const WqFormat *fo = find_format(GST_VIDEO_INFO_FORMAT(out));
    if (!fi || !fo)
        return refuse(self, in, out, "unsupported format");
    if (GST_VIDEO_INFO_IS_INTERLACED(in) || GST_VIDEO_INFO_IS_INTERLACED(out))
        return refuse(self, in, out, "progressive frames only");
    if (gst_caps_is_equal(incaps, outcaps)) {
        /* passthrough: no pixel is touched */
        self->in_fmt = fi;
        self->out_fmt = fo;
        self->wq_matrix = WQCSC_MATRIX_BT601;
        self->wq_range = WQCSC_RANGE_FULL;
        self->wq_chroma = WQCSC_CHROMA_TOPLEFT;
        return TRUE;
    }
    if (GST_VIDEO_INFO_WIDTH(in) != GST_VIDEO_INFO_WIDTH(out) || GST_VIDEO_INFO_HEIGHT(in) != GST_VIDEO_INFO_HEIGHT(out))
        return refuse(self, in, out, "it does not scale");

    const WqColorimetry *yc = NULL;
    if (fi->yuv && !(yc = find_colorimetry(in->colorimetry.matrix, in->colorimetry.range)))
        return refuse(self, in, out, "the input's YCbCr matrix and range are not supported (" WQ_YCBCR ")");
    if (fo->yuv) {
        const WqColorimetry *oc = find_colorimetry(out->colorimetry.matrix, out->colorimetry.range);
        if (!oc)
            return refuse(self, in, out,
                          "the output's YCbCr matrix and range are not supported (" WQ_YCBCR ")");
        if (yc && oc != yc)
            return refuse(self, in, out, "YCbCr to YCbCr keeps the matrix and range");
        yc = oc;
    }
    if ((!fi->yuv && !rgb_colorimetry_ok(&in->colorimetry)) || (!fo->yuv && !rgb_colorimetry_ok(&out->colorimetry)))
        return refuse(self, in, out, "RGB must be full range");

    GST_OBJECT_LOCK(self);
    GstWqcscChroma chroma = self->chroma;
    GST_OBJECT_UNLOCK(self);
    int32_t wq_chroma = WQCSC_CHROMA_TOPLEFT;
    if (!fi->yuv && fo->yuv && chroma == GST_WQCSC_CHROMA_AVERAGE) {
        if (!chroma_average_available)
            return refuse(self, in, out, "chroma=average is not supported by this libwqcore_csc (use chroma=topleft)");
        wq_chroma = WQCSC_CHROMA_AVERAGE;
    }
    /* from the caps: GstVideoInfo replaces the site with a default when the
     * caps have no colorimetry */
    const gchar *site = gst_structure_get_string(gst_caps_get_structure(outcaps, 0), "chroma-site");
    if (!fi->yuv && fo->yuv && site && gst_video_chroma_site_from_string(site) != produced_site(chroma)) {
        gchar *want = g_strdup(site);
        gchar *why = g_strdup_printf("chroma=%s gives chroma-site %s, not %s",
                                     chroma == GST_WQCSC_CHROMA_AVERAGE ? "average" : "topleft",
                                     chroma == GST_WQCSC_CHROMA_AVERAGE ? "jpeg" : "cosited", want ? want : "unknown");
        gboolean r = refuse(self, in, out, why);
        g_free(why);
        g_free(want);
        return r;
    }

    self->in_fmt = fi;
    self->out_fmt = fo;
    self->wq_matrix = yc ? yc->wq_matrix : WQCSC_MATRIX_BT601;
    self->wq_range = yc ? yc->wq_range : WQCSC_RANGE_FULL;
    self->wq_chroma = wq_chroma;
    GST_INFO_OBJECT(self, "%s -> %s, matrix %d range %d chroma %d, kernels %s",
                    gst_video_format_to_string(fi->gst), gst_video_format_to_string(fo->gst), self->wq_matrix,
                    self->wq_range, wq_chroma, wqcsc_kernels());
    return TRUE;
}

/* A caps event that could not be taken: say why on the bus (set_info may
 * already have), rather than leave only upstream's not-negotiated. */
static gboolean gst_wqcsc_convert_sink_event(GstBaseTransform *trans, GstEvent *event)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(trans);
    GstCaps *caps = NULL;
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        gst_event_parse_caps(event, &caps);
        gst_caps_ref(caps);
        self->error_posted = FALSE;
    }
    gboolean ok = GST_BASE_TRANSFORM_CLASS(gst_wqcsc_convert_parent_class)->sink_event(trans, event);
    if (caps && !ok && !self->error_posted) {
        GstCaps *mine = gst_wqcsc_convert_transform_caps(trans, GST_PAD_SINK, caps, NULL);
        GstVideoInfo info;
        gchar *in = gst_video_info_from_caps(&info, caps) ? describe(&info) : gst_caps_to_string(caps);
        if (gst_caps_is_empty(mine)) {
            GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                              ("wqcscconvert cannot take %s (formats " WQ_CAPS_FORMATS
                               ", progressive, RGB full range, YCbCr " WQ_YCBCR ")",
                               in),
                              ("libwqcore_csc %s", wqcsc_version()));
        } else {
            GstCaps *peer = gst_pad_peer_query_caps(GST_BASE_TRANSFORM_SRC_PAD(trans), NULL);
            gchar *p = gst_caps_to_string(peer);
            gchar *m = gst_caps_to_string(mine);
            GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                              ("wqcscconvert cannot convert %s into anything downstream accepts "
                               "(same size, formats " WQ_CAPS_FORMATS ", YCbCr " WQ_YCBCR ")",
                               in),
                              ("it can give %s; downstream accepts %s", m, p));
            g_free(m);
            g_free(p);
            gst_caps_unref(peer);
        }
        g_free(in);
        gst_caps_unref(mine);
    }
    if (caps)
        gst_caps_unref(caps);
    return ok;
}

/* Bytes one row of plane i holds in wqcsc's layout. */
static gsize row_bytes(const WqFormat *f, guint plane, gint width)
{
    gsize w = (gsize)width, cw = (w + 1) / 2;
    if (!f->yuv)
        return w * (f->alpha >= 0 ? 4 : 3);
    if (plane == 0)
        return w;
    return f->wq == WQCSC_FORMAT_I420 ? cw : 2 * cw;
}

/* Every row of every plane lies inside the memory the frame mapped (a
 * GstVideoMeta may describe planes its buffer does not hold). */
static gboolean frame_fits(const GstVideoFrame *frame, const WqFormat *f)
{
    gint w = GST_VIDEO_FRAME_WIDTH(frame), h = GST_VIDEO_FRAME_HEIGHT(frame);
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(frame); i++) {
        const GstMapInfo *map = frame->meta ? &frame->map[i] : &frame->map[0];
        gsize rows = i == 0 ? (gsize)h : ((gsize)h + 1) / 2;
        gsize bytes = row_bytes(f, i, w);
        gssize stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, i);
        gsize step = (gsize)(stride < 0 ? -stride : stride);
        if (rows == 0)
            continue;
        uintptr_t lo = (uintptr_t)map->data, hi = lo + map->size;
        uintptr_t first = (uintptr_t)GST_VIDEO_FRAME_PLANE_DATA(frame, i);
        if (first < lo || first > hi)
            return FALSE;
        gsize span = (rows - 1) * step; /* from the first row to the last */
        if (stride < 0 ? span > first - lo : span > hi - first)
            return FALSE;
        uintptr_t last = stride < 0 ? first - span : first + span;
        if (bytes > hi - last)
            return FALSE;
    }
    return TRUE;
}

static void to_wqcsc(const GstVideoFrame *frame, const WqFormat *f, wqcsc_frame *out)
{
    memset(out, 0, sizeof *out);
    out->format = f->wq;
    out->width = GST_VIDEO_FRAME_WIDTH(frame);
    out->height = GST_VIDEO_FRAME_HEIGHT(frame);
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(frame) && i < 3; i++) {
        out->plane[i] = GST_VIDEO_FRAME_PLANE_DATA(frame, i);
        out->stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(frame, i);
    }
}

/* Sets byte `a` of every 4-byte pixel of `rows` rows to 255 (whole words,
 * so it vectorises). */
static void fill_alpha(uint8_t *base, ptrdiff_t stride, int32_t width, int32_t rows, int a)
{
    uint8_t m[4] = {0, 0, 0, 0};
    uint32_t mask;
    m[a] = 255;
    memcpy(&mask, m, sizeof mask);
    for (int32_t y = 0; y < rows; y++) {
        uint8_t *row = base + y * stride;
        for (int32_t x = 0; x < width; x++) {
            uint32_t v;
            memcpy(&v, row + 4 * x, sizeof v);
            v |= mask;
            memcpy(row + 4 * x, &v, sizeof v);
        }
    }
}

static gboolean map_frame(GstWqcscConvert *self, GstVideoFrame *frame, GstVideoInfo *info, GstBuffer *buf,
                          GstMapFlags flags, const WqFormat *f, const gchar *which)
{
    if (!gst_video_frame_map(frame, info, buf, flags | GST_VIDEO_FRAME_MAP_FLAG_NO_REF)) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                          ("The %s buffer does not hold a %s %dx%d frame", which,
                           gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(info)), GST_VIDEO_INFO_WIDTH(info),
                           GST_VIDEO_INFO_HEIGHT(info)),
                          ("%" G_GSIZE_FORMAT " bytes, the caps need %" G_GSIZE_FORMAT, gst_buffer_get_size(buf),
                           GST_VIDEO_INFO_SIZE(info)));
        return FALSE;
    }
    if (!frame_fits(frame, f)) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                          ("The %s buffer's planes do not fit in its memory (%s %dx%d)", which,
                           gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(info)), GST_VIDEO_INFO_WIDTH(info),
                           GST_VIDEO_INFO_HEIGHT(info)),
                          ("%" G_GSIZE_FORMAT " bytes", gst_buffer_get_size(buf)));
        gst_video_frame_unmap(frame);
        return FALSE;
    }
    return TRUE;
}

/* One band of a conversion that also fills padding bytes. */
typedef struct {
    wqcsc_frame src, dst;
    const wqcsc_options *opts;
    int alpha;
    int32_t rc;
    pthread_mutex_t *lock;
    pthread_cond_t *done;
    int *pending;
} WqBand;

#define WQ_MAX_BANDS 64

static void *run_band(void *data)
{
    WqBand *b = data;
    /* pthread (not GLib) locks: sanitizer builds see every hand-over */
    pthread_mutex_lock(b->lock);
    pthread_mutex_unlock(b->lock);
    b->rc = wqcsc_convert(&b->src, &b->dst, b->opts);
    if (b->rc == WQCSC_OK)
        fill_alpha(b->dst.plane[0], b->dst.stride[0], b->dst.width, b->dst.height, b->alpha);
    pthread_mutex_lock(b->lock);
    if (--*b->pending == 0)
        pthread_cond_signal(b->done);
    pthread_mutex_unlock(b->lock);
    return NULL;
}

/* wqcsc copies the fourth byte between 4-byte formats, so a padding byte on
 * either side is set to 255 afterwards. On one thread that pass costs more
 * than the conversion, so with more than one thread the frame is cut into
 * bands, each converted by one thread of the library's pool alone and filled
 * while it is in the cache; `threads` 0 takes a band per 512 Ki pixels, as
 * the library does, within the processors. */
static int32_t convert_and_fill(GstWqcscConvert *self, const wqcsc_frame *src, const wqcsc_frame *dst,
                                const wqcsc_options *opts, int alpha)
{
    int64_t cpus = MIN((int64_t)g_get_num_processors(), (int64_t)WQ_MAX_BANDS);
    int64_t pixels = (int64_t)src->width * src->height;
    int64_t n = opts->threads > 0 ? opts->threads : MIN(pixels / (512 * 1024), cpus);
    n = CLAMP(n, 1, MIN((int64_t)WQ_MAX_BANDS, (int64_t)src->height));
    if (n > 1 && !self->fill_pool && cpus > 1)
        self->fill_pool = movra_threadpool_init((int32_t)cpus - 1);
    if (n == 1 || !self->fill_pool) {
        int32_t rc = wqcsc_convert(src, dst, opts);
        if (rc == WQCSC_OK)
            fill_alpha(dst->plane[0], dst->stride[0], dst->width, dst->height, alpha);
        return rc;
    }

    wqcsc_options one = *opts;
    one.threads = 1;
    one.pool = NULL;
    WqBand bands[WQ_MAX_BANDS];
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t done = PTHREAD_COND_INITIALIZER;
    int pending = (int)n;
    for (int64_t i = 0; i < n; i++) {
        int32_t y0 = (int32_t)(src->height * i / n), y1 = (int32_t)(src->height * (i + 1) / n);
        WqBand *b = &bands[i];
        b->src = *src;
        b->dst = *dst;
        b->src.height = b->dst.height = y1 - y0;
        b->src.plane[0] += y0 * src->stride[0];
        b->dst.plane[0] += y0 * dst->stride[0];
        b->opts = &one;
        b->alpha = alpha;
        b->lock = &lock;
        b->done = &done;
        b->pending = &pending;
    }
    pthread_mutex_lock(&lock);
    pthread_mutex_unlock(&lock);
    /* the last band on this thread; a band the pool does not take, too */
    for (int64_t i = 0; i < n - 1; i++)
        if (movra_threadpool_add_task(self->fill_pool, run_band, &bands[i], 1) != 1)
            run_band(&bands[i]);
    run_band(&bands[n - 1]);
    pthread_mutex_lock(&lock);
    while (pending > 0)
        pthread_cond_wait(&done, &lock);
    pthread_mutex_unlock(&lock);
    pthread_cond_destroy(&done);
    pthread_mutex_destroy(&lock);

    for (int64_t i = 0; i < n; i++)
        if (bands[i].rc != WQCSC_OK)
            return bands[i].rc;
    return WQCSC_OK;
}

/* Converts one mapped frame into another; the frames' planes are checked. */
static GstFlowReturn convert_frames(GstWqcscConvert *self, GstVideoFrame *in, GstVideoFrame *out)
{
    wqcsc_frame src, dst;
    to_wqcsc(in, self->in_fmt, &src);
    to_wqcsc(out, self->out_fmt, &dst);
    wqcsc_options opts;
    memset(&opts, 0, sizeof opts);
    opts.size = sizeof opts;
    GST_OBJECT_LOCK(self);
    opts.threads = self->threads;
    GST_OBJECT_UNLOCK(self);
    opts.matrix = self->wq_matrix;
    opts.range = self->wq_range;
    opts.chroma = self->wq_chroma;

    const WqFormat *fi = self->in_fmt, *fo = self->out_fmt;
    int32_t rc;
    if (fi->alpha >= 0 && fo->alpha >= 0 && (fi->padding || fo->padding))
        rc = convert_and_fill(self, &src, &dst, &opts, fo->alpha);
    else
        rc = wqcsc_convert(&src, &dst, &opts);
    if (rc != WQCSC_OK) {
        GST_ELEMENT_ERROR(self, STREAM, FAILED, ("Conversion failed: %s", wqcsc_strerror(rc)),
                          ("wqcsc_convert %s -> %s returned %d", gst_video_format_to_string(self->in_fmt->gst),
                           gst_video_format_to_string(self->out_fmt->gst), (int)rc));
        return GST_FLOW_ERROR;
    }
    return GST_FLOW_OK;
}

/* GstVideoFilter's own mapping path (unused while transform below is). */
static GstFlowReturn gst_wqcsc_convert_transform_frame(GstVideoFilter *filter, GstVideoFrame *in, GstVideoFrame *out)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(filter);
    if (!frame_fits(in, self->in_fmt) || !frame_fits(out, self->out_fmt)) {
        GST_ELEMENT_ERROR(self, STREAM, FORMAT, ("A buffer's planes do not fit in its memory"), (NULL));
        return GST_FLOW_ERROR;
    }
    return convert_frames(self, in, out);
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
    if (!map_frame(self, &in, &filter->in_info, inbuf, GST_MAP_READ, self->in_fmt, "input"))
        return GST_FLOW_ERROR;
    if (!map_frame(self, &out, &filter->out_info, outbuf, GST_MAP_WRITE, self->out_fmt, "output")) {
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
    switch (prop_id) {
    case PROP_THREADS:
        GST_OBJECT_LOCK(self);
        self->threads = g_value_get_int(value);
        GST_OBJECT_UNLOCK(self);
        break;
    case PROP_CHROMA:
        GST_OBJECT_LOCK(self);
        self->chroma = (GstWqcscChroma)g_value_get_enum(value);
        GST_OBJECT_UNLOCK(self);
        /* takes effect at the next negotiation */
        gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(self));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void gst_wqcsc_convert_get_property(GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
    GstWqcscConvert *self = GST_WQCSC_CONVERT(object);
    switch (prop_id) {
    case PROP_THREADS:
        GST_OBJECT_LOCK(self);
        g_value_set_int(value, self->threads);
        GST_OBJECT_UNLOCK(self);
        break;
    case PROP_CHROMA:
        GST_OBJECT_LOCK(self);
        g_value_set_enum(value, self->chroma);
        GST_OBJECT_UNLOCK(self);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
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
    G_OBJECT_CLASS(gst_wqcsc_convert_parent_class)->finalize(object);
}

static void gst_wqcsc_convert_class_init(GstWqcscConvertClass *klass)
{
    GObjectClass *gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass *element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass *trans_class = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass *filter_class = GST_VIDEO_FILTER_CLASS(klass);

    probe_library();

    gobject_class->set_property = gst_wqcsc_convert_set_property;
    gobject_class->get_property = gst_wqcsc_convert_get_property;
    gobject_class->finalize = gst_wqcsc_convert_finalize;
    g_object_class_install_property(
        gobject_class, PROP_THREADS,
        g_param_spec_int("threads", "Threads",
                         "Threads a conversion may use: 0 as many as the library picks, 1 the streaming thread only",
                         0, 1024, DEFAULT_THREADS, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(
        gobject_class, PROP_CHROMA,
        g_param_spec_enum("chroma", "Chroma",
                          "How RGB to 4:2:0 takes each 2x2 block's chroma: its top-left pixel's (output "
                          "chroma-site cosited) or the mean of its pixels (chroma-site jpeg)",
                          GST_TYPE_WQCSC_CHROMA, DEFAULT_CHROMA, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));

    GstCaps *caps = gst_caps_from_string(WQ_CAPS);
    gst_element_class_add_pad_template(element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
    gst_element_class_add_pad_template(element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(element_class, "wqcsc colour space converter", "Filter/Converter/Video",
                                          "Converts packed RGB and NV12/NV21/I420 with libwqcore_csc",
                                          "wqcore_csc developers");

    trans_class->transform_caps = gst_wqcsc_convert_transform_caps;
    trans_class->fixate_caps = gst_wqcsc_convert_fixate_caps;
    trans_class->sink_event = gst_wqcsc_convert_sink_event;
    trans_class->transform = gst_wqcsc_convert_transform;
    trans_class->passthrough_on_same_caps = TRUE;
    trans_class->stop = gst_wqcsc_convert_stop;
    filter_class->set_info = gst_wqcsc_convert_set_info;
    /* Without transform_frame GstVideoFilter would make the element work
     * in place (as if input and output had one layout). */
    filter_class->transform_frame = gst_wqcsc_convert_transform_frame;

    gst_type_mark_as_plugin_api(GST_TYPE_WQCSC_CHROMA, 0);
}

static void gst_wqcsc_convert_init(GstWqcscConvert *self)
{
    self->threads = DEFAULT_THREADS;
    self->chroma = DEFAULT_CHROMA;
}

static gboolean plugin_init(GstPlugin *plugin)
{
    GST_DEBUG_CATEGORY_INIT(wqcsc_debug, "wqcscconvert", 0, "wqcsc colour space converter");
    return gst_element_register(plugin, "wqcscconvert", GST_RANK_NONE, GST_TYPE_WQCSC_CONVERT);
}

#define PACKAGE "wqcore_csc"
#define VERSION WQCSC_GST_VERSION

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, wqcsc, "Colour space conversion with libwqcore_csc", plugin_init,
                  VERSION, "Proprietary", PACKAGE, "wqcore_csc")
