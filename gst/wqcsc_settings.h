/* SPDX-License-Identifier: BSD-3-Clause */
/* wqcscconvert's properties as one record, and the values it refuses: the
 * videoconvert properties it takes are there so that pipelines written for
 * videoconvert run, and a value that asks for something the library does
 * not do stops the pipeline with words instead of being ignored. */
#ifndef GST_WQCSC_SETTINGS_H
#define GST_WQCSC_SETTINGS_H

#include <gst/gst.h>
#include <gst/video/video.h>

#include "wqcscconvert.h"

G_BEGIN_DECLS

typedef struct {
    guint threads; /* n-threads (and its alias threads) */
    GstWqcscChroma chroma;
    GstVideoResamplerMethod chroma_resampler;
    GstVideoChromaMode chroma_mode;
    GstVideoDitherMethod dither;
    GstVideoMatrixMode matrix_mode;
    GstVideoGammaMode gamma_mode;
    GstVideoPrimariesMode primaries_mode;
    GstVideoAlphaMode alpha_mode;
    gdouble alpha_value;
    guint dither_quantization;
} WqSettings;

/* What the element does (and videoconvert's defaults where they agree). */
#define WQ_DEFAULT_THREADS 1
#define WQ_DEFAULT_CHROMA GST_WQCSC_CHROMA_TOPLEFT
#define WQ_DEFAULT_CHROMA_RESAMPLER GST_VIDEO_RESAMPLER_METHOD_LINEAR
#define WQ_DEFAULT_CHROMA_MODE GST_VIDEO_CHROMA_MODE_FULL
#define WQ_DEFAULT_DITHER GST_VIDEO_DITHER_NONE
#define WQ_DEFAULT_MATRIX_MODE GST_VIDEO_MATRIX_MODE_FULL
#define WQ_DEFAULT_GAMMA_MODE GST_VIDEO_GAMMA_MODE_NONE
#define WQ_DEFAULT_PRIMARIES_MODE GST_VIDEO_PRIMARIES_MODE_NONE
#define WQ_DEFAULT_ALPHA_MODE GST_VIDEO_ALPHA_MODE_COPY
#define WQ_DEFAULT_ALPHA_VALUE 1.0
#define WQ_DEFAULT_DITHER_QUANTIZATION 1

void wq_settings_init(WqSettings *s);

/* Why these settings cannot be honoured, naming the value and what the
 * element does instead; NULL when they can. */
gchar *wq_settings_refusal(const WqSettings *s);

G_END_DECLS

#endif
