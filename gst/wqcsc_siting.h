/* SPDX-License-Identifier: BSD-3-Clause */
/* Where chroma samples sit: GStreamer's chroma-site and the library's
 * sitings (wqcsc_chroma), both ways. */
#ifndef GST_WQCSC_SITING_H
#define GST_WQCSC_SITING_H

#include <gst/gst.h>
#include <gst/video/video.h>
#include <stdint.h>

#include "wqcsc_formats.h"

G_BEGIN_DECLS

#define WQ_SITES "jpeg, mpeg2 or cosited"

/* jpeg -> WQCSC_CHROMA_CENTER, mpeg2 -> LEFT, cosited -> TOPLEFT; -1 for a
 * site the library does not have (dv, v-cosited, ...). */
int32_t wq_siting_of_site(GstVideoChromaSite site);
GstVideoChromaSite wq_site_of_siting(int32_t siting);

/* The chroma-site of a caps structure (from its string: GstVideoInfo puts a
 * default in its place when the caps have no colorimetry); without one,
 * what GStreamer takes for untagged video of that height (jpeg up to 576
 * rows, mpeg2 above). */
GstVideoChromaSite wq_site_of_structure(const GstStructure *s, int height);

/* The chroma sits at a site: 4:2:0 and 4:2:2 (4:4:4 and GRAY8 have none). */
gboolean wq_format_subsampled(const WqFormat *f);
gboolean wq_same_subsampling(const WqFormat *a, const WqFormat *b);

G_END_DECLS

#endif
