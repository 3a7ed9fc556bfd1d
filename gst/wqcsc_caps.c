/* SPDX-License-Identifier: BSD-3-Clause */
/* What wqcscconvert's caps offer and accept: the colorimetry table (GStreamer's
 * matrix and range -> wqcsc options, probed against the linked library), the
 * caps each side offers for the other, fixation as videoconvert's, and the
 * words that say why caps are refused. */
#include "wqcsc_caps.h"

#include <string.h>

#include "wqcsc_formats.h"
#include "wqcsc_siting.h"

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
static gboolean siting_available[3]; /* by wqcsc_chroma */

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

/* The interlace modes taken: an interleaved frame is converted a field at a
 * time. "alternate" (a field a buffer, caps feature format:Interlaced) is not. */
#define WQ_INTERLACE_MODES "progressive, interleaved, mixed"

/* No interlace-mode here: caps without one (progressive) must stay so. */
#define WQ_CAPS                                                                                 \
    "video/x-raw, format = (string) { %s }, width = (int) [ 1, max ], height = (int) [ 1, max ], " \
    "framerate = (fraction) [ 0, max ]"

const WqColorimetry *wq_find_colorimetry(GstVideoColorMatrix matrix, GstVideoColorRange range)
{
    for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
        if (colorimetry_available[i] && colorimetries[i].matrix == matrix && colorimetries[i].range == range)
            return &colorimetries[i];
    return NULL;
}

void wq_grey_defaults(GstVideoColorimetry *c)
{
    if (c->matrix == GST_VIDEO_COLOR_MATRIX_UNKNOWN)
        c->matrix = GST_VIDEO_COLOR_MATRIX_BT601;
    if (c->range == GST_VIDEO_COLOR_RANGE_UNKNOWN)
        c->range = GST_VIDEO_COLOR_RANGE_0_255;
}

static gboolean is_grey(const GstStructure *s)
{
    return g_strcmp0(gst_structure_get_string(s, "format"), "GRAY8") == 0;
}

/* RGB is always full range: studio-range RGB or a YCbCr matrix is refused. */
gboolean wq_rgb_colorimetry_ok(const GstVideoColorimetry *c)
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

void wq_probe_library(void)
{
    for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
        colorimetry_available[i] =
            library_accepts(colorimetries[i].wq_matrix, colorimetries[i].wq_range, WQCSC_CHROMA_TOPLEFT);
    for (int32_t c = 0; c < (int32_t)G_N_ELEMENTS(siting_available); c++)
        siting_available[c] = library_accepts(WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, c);
}

gboolean wq_siting_available(int32_t siting)
{
    return siting >= 0 && siting < (int32_t)G_N_ELEMENTS(siting_available) && siting_available[siting];
}

const WqColorimetry *wq_first_colorimetry(void)
{
    for (guint i = 0; i < G_N_ELEMENTS(colorimetries); i++)
        if (colorimetry_available[i])
            return &colorimetries[i];
    return NULL;
}

/* The chroma-sites RGB to YCbCr can give: `preferred` first (what an open
 * peer is fixated to), then, when `filters` (chroma-mode lets RGB to
 * YCbCr filter), the library's other sitings. */
static void offered_sites(GValue *list, GstVideoChromaSite preferred, gboolean filters)
{
    static const int32_t order[] = {WQCSC_CHROMA_TOPLEFT, WQCSC_CHROMA_CENTER, WQCSC_CHROMA_LEFT};
    gst_value_list_init(list, G_N_ELEMENTS(order));
    for (gint i = -1; i < (gint)G_N_ELEMENTS(order); i++) {
        GstVideoChromaSite site = i < 0 ? preferred : wq_site_of_siting(order[i]);
        if (i >= 0 && (site == preferred || !filters || !wq_siting_available(order[i])))
            continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_STRING);
        g_value_take_string(&v, gst_video_chroma_site_to_string(site));
        gst_value_list_append_and_take_value(list, &v);
    }
}

/* Does the structure's chroma-site (absent, one string or a list) allow one
 * of the sites in `sites`? */
static gboolean site_allowed(const GstStructure *s, const GValue *sites)
{
    const GValue *v = gst_structure_get_value(s, "chroma-site");
    return !v || gst_value_intersect(NULL, v, sites);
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
    wq_format_list(&list, yuv);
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
    for (guint i = 0; i < wq_n_formats; i++) {
        GValue f = G_VALUE_INIT;
        g_value_init(&f, G_TYPE_STRING);
        g_value_set_string(&f, gst_video_format_to_string(wq_formats[i].gst));
        if (gst_value_intersect(NULL, v, &f)) {
            if (wq_formats[i].yuv)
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
                               gboolean sink, const GValue *sites)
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
        if (gst_value_list_get_size(sites) == 1)
            gst_structure_set_value(yuv, "chroma-site", gst_value_list_get_value(sites, 0));
        else
            gst_structure_set_value(yuv, "chroma-site", sites);
    }
    /* An RGB input is offered only to an output whose chroma-site it can give. */
    if (from_yuv && !sink && !site_allowed(s, sites)) {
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

GstCaps *wq_template_caps(void)
{
    static gsize caps = 0;
    if (g_once_init_enter(&caps)) {
        gchar *str = g_strdup_printf(WQ_CAPS, wq_format_names());
        GstCaps *c = gst_caps_from_string(str);
        g_free(str);
        /* kept for the life of the process, as GstStaticCaps are */
        GST_MINI_OBJECT_FLAG_SET(c, GST_MINI_OBJECT_FLAG_MAY_BE_LEAKED);
        g_once_init_leave(&caps, (gsize)c);
    }
    return gst_caps_ref((GstCaps *)caps);
}

/* Narrows s's interlace-mode to the modes taken; FALSE when none is left. */
static gboolean keep_interlace_modes(GstStructure *s)
{
    const GValue *v = gst_structure_get_value(s, "interlace-mode");
    if (!v)
        return TRUE;
    static const gchar *modes[] = {"progressive", "interleaved", "mixed"};
    GValue taken = G_VALUE_INIT, both = G_VALUE_INIT;
    gst_value_list_init(&taken, G_N_ELEMENTS(modes));
    for (guint i = 0; i < G_N_ELEMENTS(modes); i++) {
        GValue m = G_VALUE_INIT;
        g_value_init(&m, G_TYPE_STRING);
        g_value_set_static_string(&m, modes[i]);
        gst_value_list_append_and_take_value(&taken, &m);
    }
    gboolean ok = gst_value_intersect(&both, v, &taken);
    if (ok) {
        gst_structure_set_value(s, "interlace-mode", &both);
        g_value_unset(&both);
    }
    g_value_unset(&taken);
    return ok;
}

static gboolean field_fixed(GQuark field, const GValue *value, gpointer data)
{
    (void)field;
    (void)data;
    return gst_value_is_fixed(value);
}

static gboolean structure_is_fixed(const GstStructure *s)
{
    return gst_structure_foreach(s, field_fixed, NULL);
}

GstCaps *wq_transform_caps(GstObject *obj, GstCaps *caps, gboolean sink, GstVideoChromaSite site, gboolean filters)
{
    GstCaps *res = gst_caps_new_empty();
    GValue sites = G_VALUE_INIT;
    offered_sites(&sites, site, filters);
    for (guint i = 0; i < gst_caps_get_size(caps); i++) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        GstCapsFeatures *f = gst_caps_get_features(caps, i);
        if (f && !gst_caps_features_is_any(f) &&
            !gst_caps_features_is_equal(f, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue; /* system memory only */
        if (!gst_structure_has_name(s, "video/x-raw"))
            continue;

        /* The same caps first: passthrough needs no colour support. */
        GstCaps *same = gst_caps_new_full(gst_structure_copy(s), NULL);
        GstCaps *tmpl = wq_template_caps();
        res = gst_caps_merge(res, gst_caps_intersect(same, tmpl));
        gst_caps_unref(tmpl);
        gst_caps_unref(same);

        /* Fields are converted one by one: the interlace mode (and field
         * order) goes over unchanged, as every field besides these. */
        GstStructure *mine = gst_structure_copy(s);
        if (!keep_interlace_modes(mine)) {
            gst_structure_free(mine);
            continue;
        }
        /* fixed caps without one are progressive, and so is the other side */
        if (structure_is_fixed(s) && !gst_structure_has_field(s, "interlace-mode"))
            gst_structure_set(mine, "interlace-mode", G_TYPE_STRING, "progressive", NULL);
        s = mine;

        gboolean rgb, yuv;
        scan_formats(s, &rgb, &yuv);
        /* A list (or no colorimetry) stays open here; set_info checks the fixed result. */
        const gchar *cstr = gst_structure_get_string(s, "colorimetry");
        GstVideoColorimetry c;
        if (cstr && !gst_video_colorimetry_from_string(&c, cstr)) {
            gst_structure_free(mine);
            continue;
        }
        if (cstr && is_grey(s))
            wq_grey_defaults(&c);
        if (rgb && (!cstr || wq_rgb_colorimetry_ok(&c)))
            res = append_outputs(res, s, FALSE, cstr ? &c : NULL, sink, &sites);
        if (yuv && (!cstr || wq_find_colorimetry(c.matrix, c.range)))
            res = append_outputs(res, s, TRUE, cstr ? &c : NULL, sink, &sites);
        gst_structure_free(mine);
    }
    g_value_unset(&sites);
    GST_DEBUG_OBJECT(obj, "%" GST_PTR_FORMAT " -> %" GST_PTR_FORMAT, caps, res);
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
 * RGB; limited-range YCbCr, BT.601 up to 576 rows and BT.709 above;
 * GStreamer's GRAY8 default, full-range BT.601) with the input's transfer
 * and primaries. An input without colorimetry leaves the
 * output's open too (both sides then take GStreamer's defaults), except from
 * RGB to YCbCr: there the output is tagged with the default it would be
 * read as, since GstVideoInfo drops the chroma-site of caps without
 * colorimetry; and between GRAY8 and YCbCr, whose untagged defaults differ
 * (full-range and limited-range BT.601): there the output is tagged with the
 * input's, since Y moves unchanged. */
static gchar *fixated_colorimetry(const GstVideoInfo *in, gboolean in_tagged, const WqFormat *inf,
                                  const WqFormat *out)
{
    GstVideoColorimetry c = in->colorimetry;
    if (inf->wq == WQCSC_FORMAT_GRAY8)
        wq_grey_defaults(&c);
    if (!in_tagged && !(inf->yuv && out->yuv)) {
        GstVideoInfo d;
        gst_video_info_set_format(&d, out->gst, GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in));
        c = d.colorimetry;
    }
    if (inf->yuv != out->yuv && !out->yuv) {
        c.range = GST_VIDEO_COLOR_RANGE_0_255;
        c.matrix = GST_VIDEO_COLOR_MATRIX_RGB;
    } else if (inf->yuv != out->yuv && in_tagged) {
        gboolean grey = out->wq == WQCSC_FORMAT_GRAY8;
        c.range = grey ? GST_VIDEO_COLOR_RANGE_0_255 : GST_VIDEO_COLOR_RANGE_16_235;
        c.matrix = GST_VIDEO_INFO_HEIGHT(in) > 576 && !grey ? GST_VIDEO_COLOR_MATRIX_BT709
                                                            : GST_VIDEO_COLOR_MATRIX_BT601;
        const WqColorimetry *first = wq_first_colorimetry();
        if (!wq_find_colorimetry(c.matrix, c.range) && first) {
            /* an older library: its first entry */
            c.range = first->range;
            c.matrix = first->matrix;
        }
    }
    return gst_video_colorimetry_to_string(&c);
}

/* The input caps themselves when the peer takes them (passthrough); else
 * keeps the input format when it can, else the peer's first choice; an open
 * colorimetry as fixated_colorimetry says (a peer's list: its entry, else
 * the list's first). */
GstCaps *wq_fixate_caps(GstObject *obj, GstCaps *caps, GstCaps *othercaps)
{
    GstVideoInfo in;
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
    const WqFormat *out = wq_find_format(gst_video_format_from_string(gst_structure_get_string(s, "format")));
    const WqFormat *inf = wq_find_format(GST_VIDEO_INFO_FORMAT(&in));
    gboolean in_tagged = gst_structure_has_field(gst_caps_get_structure(caps, 0), "colorimetry");
    gboolean grey_move = out && inf && inf->yuv && out->yuv &&
                         (inf->wq == WQCSC_FORMAT_GRAY8) != (out->wq == WQCSC_FORMAT_GRAY8);
    if (out && inf &&
        (in_tagged || gst_structure_has_field(s, "colorimetry") || (!inf->yuv && out->yuv) || grey_move)) {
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
    GST_DEBUG_OBJECT(obj, "fixated to %" GST_PTR_FORMAT, res);
    return res;
}

gchar *wq_describe(const GstVideoInfo *info)
{
    gchar *c = gst_video_colorimetry_to_string(&info->colorimetry);
    gboolean fields = GST_VIDEO_INFO_INTERLACE_MODE(info) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE;
    gchar *s = g_strdup_printf("%s %dx%d%s%s colorimetry %s", gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(info)),
                               GST_VIDEO_INFO_WIDTH(info), GST_VIDEO_INFO_HEIGHT(info), fields ? " " : "",
                               fields ? gst_video_interlace_mode_to_string(GST_VIDEO_INFO_INTERLACE_MODE(info)) : "",
                               c ? c : "unknown");
    g_free(c);
    return s;
}

gchar *wq_describe_caps(GstCaps *caps)
{
    GstVideoInfo info;
    if (gst_caps_is_fixed(caps) && gst_video_info_from_caps(&info, caps))
        return wq_describe(&info);
    return gst_caps_to_string(caps);
}

/* The first field of s that the element cannot take whatever is
 * downstream, and what it takes instead; NULL when there is none. */
gchar *wq_why_refused(GstCaps *caps)
{
    if (gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return NULL;
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    GstCapsFeatures *f = gst_caps_get_features(caps, 0);
    if (f && gst_caps_features_contains(f, GST_CAPS_FEATURE_FORMAT_INTERLACED))
        return g_strdup("interlace-mode alternate, a field a buffer (it takes " WQ_INTERLACE_MODES ")");
    if (f && !gst_caps_features_is_any(f) && !gst_caps_features_is_equal(f, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY)) {
        gchar *fs = gst_caps_features_to_string(f);
        gchar *why = g_strdup_printf("caps features %s (it takes system memory)", fs);
        g_free(fs);
        return why;
    }
    if (!gst_structure_has_name(s, "video/x-raw"))
        return g_strdup_printf("%s (it takes video/x-raw)", gst_structure_get_name(s));
    const gchar *format = gst_structure_get_string(s, "format");
    if (format && !wq_find_format(gst_video_format_from_string(format)))
        return g_strdup_printf("format %s (it takes %s)", format, wq_format_names());
    const gchar *mode = gst_structure_get_string(s, "interlace-mode");
    if (mode) {
        GstStructure *t = gst_structure_copy(s);
        gboolean ok = keep_interlace_modes(t);
        gst_structure_free(t);
        if (!ok)
            return g_strdup_printf("interlace-mode %s (it takes " WQ_INTERLACE_MODES ")", mode);
    }
    const gchar *cstr = gst_structure_get_string(s, "colorimetry");
    const WqFormat *wf = format ? wq_find_format(gst_video_format_from_string(format)) : NULL;
    GstVideoColorimetry c;
    if (wf && cstr && gst_video_colorimetry_from_string(&c, cstr)) {
        if (wf->wq == WQCSC_FORMAT_GRAY8)
            wq_grey_defaults(&c);
        if (wf->yuv && !wq_find_colorimetry(c.matrix, c.range))
            return g_strdup_printf("colorimetry %s (YCbCr: " WQ_YCBCR ")", cstr);
        if (!wf->yuv && !wq_rgb_colorimetry_ok(&c))
            return g_strdup_printf("colorimetry %s (RGB: full range)", cstr);
    }
    return NULL;
}
