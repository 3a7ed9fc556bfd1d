/* SPDX-License-Identifier: BSD-3-Clause */
/* The property values wqcscconvert refuses, and why. */
#include "wqcsc_settings.h"

/* Fills a settings record with defaults and tells whether the values in a record can be honoured.
   The element initialises its record once, then has a copy checked at start, at each caps
   negotiation and before the next frame after a property change. The check changes nothing in the
   record: it hands back a message, which the element posts as an error and frees. The defaults
   pass every test, so an untouched element is not refused. */
void wq_settings_init(WqSettings *s)
{
    s->threads = WQ_DEFAULT_THREADS;
    s->chroma = WQ_DEFAULT_CHROMA;
    s->chroma_resampler = WQ_DEFAULT_CHROMA_RESAMPLER;
    s->chroma_mode = WQ_DEFAULT_CHROMA_MODE;
    s->dither = WQ_DEFAULT_DITHER;
    s->matrix_mode = WQ_DEFAULT_MATRIX_MODE;
    s->gamma_mode = WQ_DEFAULT_GAMMA_MODE;
    s->primaries_mode = WQ_DEFAULT_PRIMARIES_MODE;
    s->alpha_mode = WQ_DEFAULT_ALPHA_MODE;
    s->alpha_value = WQ_DEFAULT_ALPHA_VALUE;
    s->dither_quantization = WQ_DEFAULT_DITHER_QUANTIZATION;
}

/* Gives an enum value the name a user would type, for the messages below. The class is referenced
   around the lookup because it may not be loaded yet; an unregistered value gives "?". The result
   must not be freed. */
static const gchar *nick(GType type, gint value)
{
    GEnumClass *klass = g_type_class_ref(type);
    GEnumValue *v = g_enum_get_value(klass, value);
    const gchar *n = v ? v->value_nick : "?"; /* static strings: they outlive the class */
    g_type_class_unref(klass);
    return n;
}

/* Tests run in order and the first failure returns, so with both chroma-resampler=cubic and
   dither=bayer set only the resampler is reported. The caller owns the returned string. */
gchar *wq_settings_refusal(const WqSettings *s)
{
    /* linear_upsampling in the element compares with LINEAR alone, so without this test cubic
       would silently run as nearest. */
    if (s->chroma_resampler != GST_VIDEO_RESAMPLER_METHOD_NEAREST &&
        s->chroma_resampler != GST_VIDEO_RESAMPLER_METHOD_LINEAR)
        return g_strdup_printf("chroma-resampler=%s is not implemented: wqcscconvert interpolates chroma between "
                               "its samples (chroma-resampler=linear) or repeats each sample over its block "
                               "(chroma-resampler=nearest)",
                               nick(GST_TYPE_VIDEO_RESAMPLER_METHOD, s->chroma_resampler));
    if (s->dither != GST_VIDEO_DITHER_NONE)
        return g_strdup_printf("dither=%s is not implemented: wqcscconvert does not dither, its arithmetic rounds "
                               "every value exactly (dither=none)",
                               nick(GST_TYPE_VIDEO_DITHER_METHOD, s->dither));
    if (s->matrix_mode != GST_VIDEO_MATRIX_MODE_FULL)
        return g_strdup_printf("matrix-mode=%s is not implemented: wqcscconvert always converts with the matrices "
                               "of both caps (matrix-mode=full)",
                               nick(GST_TYPE_VIDEO_MATRIX_MODE, s->matrix_mode));
    if (s->gamma_mode != GST_VIDEO_GAMMA_MODE_NONE)
        return g_strdup_printf("gamma-mode=%s is not implemented: wqcscconvert converts no transfer function, the "
                               "input's is carried over (gamma-mode=none)",
                               nick(GST_TYPE_VIDEO_GAMMA_MODE, s->gamma_mode));
    if (s->primaries_mode != GST_VIDEO_PRIMARIES_MODE_NONE)
        return g_strdup_printf("primaries-mode=%s is not implemented: wqcscconvert converts no primaries, the "
                               "input's are carried over (primaries-mode=none)",
                               nick(GST_TYPE_VIDEO_PRIMARIES_MODE, s->primaries_mode));
    /* 0 passes as well as 1: the property's range starts at 0, and only 2 and up ask for coarser
       values. */
    if (s->dither_quantization > 1)
        return g_strdup_printf("dither-quantization=%u is not implemented: wqcscconvert keeps every value to the "
                               "last bit (dither-quantization=1)",
                               s->dither_quantization);
    /* Alpha goes over as it is (255 from formats without it): videoconvert's copy. */
    if (s->alpha_mode != GST_VIDEO_ALPHA_MODE_COPY)
        return g_strdup_printf("alpha-mode=%s is not implemented: wqcscconvert copies alpha, 255 where the input "
                               "has none (alpha-mode=copy)",
                               nick(GST_TYPE_VIDEO_ALPHA_MODE, s->alpha_mode));
    /* Taking the top-left pixel's chroma is no filtering; the mean and the 1 2 1 weights are. */
    if (s->chroma != GST_WQCSC_CHROMA_TOPLEFT &&
        (s->chroma_mode == GST_VIDEO_CHROMA_MODE_UPSAMPLE_ONLY || s->chroma_mode == GST_VIDEO_CHROMA_MODE_NONE))
        return g_strdup_printf("chroma=%s filters the chroma of RGB to 4:2:0 and 4:2:2, chroma-mode=%s filters "
                               "none: set chroma=topleft (each block's top-left pixel) or chroma-mode=full",
                               nick(GST_TYPE_WQCSC_CHROMA, s->chroma), nick(GST_TYPE_VIDEO_CHROMA_MODE, s->chroma_mode));
    /* Reached with chroma=average and chroma-mode=downsample-only, for example, but not with
       average and upsample-only. threads and alpha_value are never tested, so no value of theirs
       is refused. */
    return NULL;
}
