/* SPDX-License-Identifier: BSD-3-Clause */
/* Conversions between two 4-byte formats of which one has a padding byte:
 * wqcsc carries the fourth byte over, so that byte is set to 255 afterwards,
 * band by band while the band is in the cache. */
#include "wqcsc_fill.h"

#include <glib.h>
#include <pthread.h>
#include <string.h>

/* Sets byte `a` of every 4-byte pixel of `rows` rows to 255 (whole words,
 * so it vectorises). */
static void fill_alpha(uint8_t *base, ptrdiff_t stride, int32_t width, int32_t rows, int a)
{
    uint8_t m[4] = {0, 0, 0, 0};
    uint32_t mask;
    m[a] = 255;
    memcpy(&mask, m, sizeof mask);
    for (int32_t y = 0; y < rows; y++) {
        uint8_t *row = base + (ptrdiff_t)y * stride;
        for (size_t x = 0; x < (size_t)width; x++) {
            uint32_t v;
            memcpy(&v, row + 4 * x, sizeof v);
            v |= mask;
            memcpy(row + 4 * x, &v, sizeof v);
        }
    }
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
 * while it is in the cache; `threads` 0 takes a band per 512 Ki pixels, at
 * most 8, within the processors (the library's automatic rule). */
int32_t wq_convert_and_fill(movra_threadpool **pool, const wqcsc_frame *src, const wqcsc_frame *dst,
                            const wqcsc_options *opts, int alpha)
{
    int64_t cpus = MIN((int64_t)g_get_num_processors(), (int64_t)WQ_MAX_BANDS);
    int64_t pixels = (int64_t)src->width * src->height;
    int64_t n = opts->threads > 0 ? opts->threads : MIN(MIN(pixels / (512 * 1024), cpus), 8);
    n = CLAMP(n, 1, MIN((int64_t)WQ_MAX_BANDS, (int64_t)src->height));
    if (n > 1 && !*pool && cpus > 1)
        *pool = movra_threadpool_init((int32_t)cpus - 1);
    if (n == 1 || !*pool) {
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
        b->src.plane[0] += (ptrdiff_t)y0 * src->stride[0];
        b->dst.plane[0] += (ptrdiff_t)y0 * dst->stride[0];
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
        if (movra_threadpool_add_task(*pool, run_band, &bands[i], 1) != 1)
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

