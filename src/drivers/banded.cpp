// SPDX-License-Identifier: BSD-3-Clause
// Banded drivers: the image cut into bands of BAND_ROWS rows (the last one
// 16 to 47 rows), one task per band on a fresh pool of POOL_THREADS workers.
// Each band task runs the single-pass row sequence over its own rows, so the
// bytes do not depend on the cut. Whatever cannot be handed to the pool (a
// failed allocation, pool creation or add) is converted on the calling
// thread: a conversion never returns with rows unconverted.
//
// A frame larger than the last-level cache is written with the streaming
// form of the kernel set (kernels_for_frame), decided once per call: the
// driver then queues the streaming band tasks below instead of the exported
// ones, which convert a band alike with the plain set.
#include <cstdlib>

#include "drivers/layouts.h"
#include "drivers/row_walk.h"
#include "wqcore/csc.h"
#include "wqcore/threadpool.h"

namespace wqcsc {
namespace {

constexpr int32_t BAND_ROWS = 32;
constexpr int32_t POOL_THREADS = 4;

using BandTask = void *(*)(void *);

void release_band(csc_band *band) {
    if (band == nullptr) return;
    if (band->cursors != nullptr)
        for (int i = 0; i < 4; ++i) std::free(band->cursors[i]);
    std::free(band->cursors);
    std::free(band);
}

// A band record with its own zeroed cursor table and four cells; null (with
// nothing left allocated) if any allocation fails.
csc_band *allocate_band() {
    auto *band = static_cast<csc_band *>(std::malloc(sizeof(csc_band)));
    if (band == nullptr) return nullptr;
    band->cursors = static_cast<uint8_t ***>(std::calloc(4, sizeof(uint8_t **)));
    bool ok = band->cursors != nullptr;
    for (int i = 0; ok && i < 4; ++i) {
        band->cursors[i] = static_cast<uint8_t **>(std::calloc(1, sizeof(uint8_t *)));
        ok = band->cursors[i] != nullptr;
    }
    if (!ok) {
        release_band(band);
        return nullptr;
    }
    return band;
}

int32_t band_count(int32_t height) {
    // In 64 bits: heights near INT32_MAX must not overflow the rounding.
    const auto count = static_cast<int32_t>((int64_t{height} + BAND_ROWS / 2) / BAND_ROWS);
    return count > 0 ? count : 1;  // heights below 16: one band of every row
}

template <bool kForward>
void place_band(const ImageGeometry &g, Layout layout, const uint8_t *src, uint8_t *dst, size_t first_row,
                uint8_t ***cursors, uint8_t **rgba) {
    if constexpr (kForward)
        place_rgba_to_nv(g, src, dst, first_row, cursors, rgba);
    else
        place_yuv_to_rgba(g, layout, src, dst, first_row, cursors, rgba);
}

template <bool kForward>
void convert_here(const KernelSet &k, Layout layout, const ImageGeometry &g, int32_t rows, const uint8_t *src,
                  uint8_t *dst, size_t first_row) {
    if constexpr (kForward)
        convert_rgba_to_nv_rows(k, layout, g, first_row, rows, src, dst);
    else
        convert_yuv_to_rgba_rows(k, layout, g, first_row, rows, src, dst);
    if (k.drain != nullptr) k.drain();
}

// One band's rows with kernel set k; the rows are written when it returns.
template <bool kForward>
void convert_band(const KernelSet &k, Layout layout, csc_band *b) {
    if constexpr (kForward)
        walk_rgba_to_nv(k, layout, b->width, b->rows, b->rgba_rows, b->cursors);
    else
        walk_yuv_to_rgba(k, layout, b->width, b->rows, b->rgba_rows, b->cursors);
    if (k.drain != nullptr) k.drain();
}

// Queued only when kernels_for_frame chose the active set's streaming form.
template <bool kForward, Layout kLayout>
void *streaming_band_task(void *band) {
    convert_band<kForward>(*active_kernels().streaming, kLayout, static_cast<csc_band *>(band));
    return nullptr;
}

template <bool kForward, Layout layout>
void convert_banded(BandTask plain_task, int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    if (height <= 0) return;
    const ImageGeometry g(width, height);
    const KernelSet &kernels = kernels_for_frame(active_kernels(), g.frame_bytes());
    const BandTask task = &kernels == &active_kernels() ? plain_task : &streaming_band_task<kForward, layout>;
    const int32_t count = band_count(height);
    auto **band_list = static_cast<csc_band **>(std::malloc(sizeof(csc_band *) * static_cast<size_t>(count)));
    if (band_list == nullptr) {
        convert_here<kForward>(kernels, layout, g, height, src, dst, 0);
        return;
    }
    movra_threadpool *pool = movra_threadpool_init(POOL_THREADS);
    for (int32_t k = 0; k < count; ++k) {
        const size_t first_row = static_cast<size_t>(k) * BAND_ROWS;
        const int32_t rows = k + 1 < count ? BAND_ROWS : height - BAND_ROWS * (count - 1);
        csc_band *band = allocate_band();
        band_list[k] = band;
        if (band == nullptr) {
            convert_here<kForward>(kernels, layout, g, rows, src, dst, first_row);
            continue;
        }
        band->width = width;
        band->rows = rows;
        place_band<kForward>(g, layout, src, dst, first_row, band->cursors, band->rgba_rows);
        // Blocking add: beyond the pool's capacity the driver waits for a
        // worker to give a task record back instead of dropping the band.
        if (pool == nullptr || movra_threadpool_add_task(pool, task, band, 1) != 1) task(band);
    }
    if (pool != nullptr) movra_threadpool_free(pool, 1);  // joins: every band is written
    for (int32_t k = 0; k < count; ++k) release_band(band_list[k]);
    std::free(band_list);
}

}  // namespace
}  // namespace wqcsc

using wqcsc::Layout;

extern "C" {

WQCSC_API void *_rgba8888_to_nv12_tp(void *band) {
    wqcsc::convert_band<true>(wqcsc::active_kernels(), Layout::nv12, static_cast<csc_band *>(band));
    return nullptr;
}

WQCSC_API void *_rgba8888_to_nv21_tp(void *band) {
    wqcsc::convert_band<true>(wqcsc::active_kernels(), Layout::nv21, static_cast<csc_band *>(band));
    return nullptr;
}

WQCSC_API void *_yuv420_to_rgba8888_tp(void *band) {
    wqcsc::convert_band<false>(wqcsc::active_kernels(), Layout::yuv420, static_cast<csc_band *>(band));
    return nullptr;
}

WQCSC_API void _rgba8888_to_nv12_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<true, Layout::nv12>(_rgba8888_to_nv12_tp, width, height, src, dst);
}

WQCSC_API void _rgba8888_to_nv21_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<true, Layout::nv21>(_rgba8888_to_nv21_tp, width, height, src, dst);
}

WQCSC_API void _yuv420_to_rgba8888_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<false, Layout::yuv420>(_yuv420_to_rgba8888_tp, width, height, src, dst);
}

}  // extern "C"
