/* SPDX-License-Identifier: BSD-3-Clause */
/* chroma-site strings and the library's three sitings. */
#include "wqcsc_siting.h"

/* Translates chroma sites to and from the library's sitings, reads the site out of caps, and
   compares how formats subsample chroma. The element uses the format tests to decide whether a
   site matters, then turns the caps' site into a siting. A negative siting must be handled before
   it reaches the library. */
int32_t wq_siting_of_site(GstVideoChromaSite site)
{
    switch (site) {
    case GST_VIDEO_CHROMA_SITE_JPEG:
        return WQCSC_CHROMA_CENTER;
    case GST_VIDEO_CHROMA_SITE_MPEG2:
        return WQCSC_CHROMA_LEFT;
    case GST_VIDEO_CHROMA_SITE_COSITED:
        return WQCSC_CHROMA_TOPLEFT;
    default:
        return -1;
    }
}

GstVideoChromaSite wq_site_of_siting(int32_t siting)
{
    return siting == WQCSC_CHROMA_CENTER ? GST_VIDEO_CHROMA_SITE_JPEG
           : siting == WQCSC_CHROMA_LEFT ? GST_VIDEO_CHROMA_SITE_MPEG2
                                         : GST_VIDEO_CHROMA_SITE_COSITED;
}

GstVideoChromaSite wq_site_of_structure(const GstStructure *s, int height)
{
    const gchar *str = gst_structure_get_string(s, "chroma-site");
    if (str)
        return gst_video_chroma_site_from_string(str);
    /* Exactly 576 rows still gives jpeg; 577 gives mpeg2. */
    return height > 576 ? GST_VIDEO_CHROMA_SITE_MPEG2 : GST_VIDEO_CHROMA_SITE_JPEG;
}

/* The chroma plane's (or, packed, the pixel group's) step across and down. */
static void chroma_steps(const WqFormat *f, int *h, int *v)
{
    *h = *v = -1;
    /* RGB and GRAY8 keep -1 for both steps, so they count as not subsampled and match each other. */
    if (!f->yuv || f->wq == WQCSC_FORMAT_GRAY8)
        return;
    /* Packed YCbCr has no plane 1, so its step comes from plane 0. */
    const WqPlane *p = f->plane[1].bytes ? &f->plane[1] : &f->plane[0];
    *h = p->hsub;
    *v = p->vsub;
}

gboolean wq_format_subsampled(const WqFormat *f)
{
    int h, v;
    chroma_steps(f, &h, &v);
    return h > 0 || v > 0;
}

gboolean wq_same_subsampling(const WqFormat *a, const WqFormat *b)
{
    int ah, av, bh, bv;
    chroma_steps(a, &ah, &av);
    chroma_steps(b, &bh, &bv);
    return ah == bh && av == bv;
}
