// Banded drivers: the image cut into bands of BAND_ROWS rows (the last one
// 16 to 47 rows), one task per band on a fresh pool of POOL_THREADS workers.
// Each band task runs the single-pass row sequence over its own rows, so the
// bytes do not depend on the cut. Whatever cannot be handed to the pool (a
// failed allocation, pool creation or add) is converted on the calling
// thread: a conversion never returns with rows unconverted.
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
void convert_here(Layout layout, const ImageGeometry &g, int32_t rows, const uint8_t *src, uint8_t *dst,
                  size_t first_row) {
    if constexpr (kForward)
        convert_rgba_to_nv_rows(active_kernels(), layout, g, first_row, rows, src, dst);
    else
        convert_yuv_to_rgba_rows(active_kernels(), layout, g, first_row, rows, src, dst);
}

template <bool kForward>
void convert_banded(Layout layout, BandTask task, int32_t width, int32_t height, const uint8_t *src,
                    uint8_t *dst) {
    if (height <= 0) return;
    const ImageGeometry g(width, height);
    const int32_t count = band_count(height);
    auto **band_list = static_cast<csc_band **>(std::malloc(sizeof(csc_band *) * static_cast<size_t>(count)));
    if (band_list == nullptr) {
        convert_here<kForward>(layout, g, height, src, dst, 0);
        return;
    }
    movra_threadpool *pool = movra_threadpool_init(POOL_THREADS);
    for (int32_t k = 0; k < count; ++k) {
        const size_t first_row = static_cast<size_t>(k) * BAND_ROWS;
        const int32_t rows = k + 1 < count ? BAND_ROWS : height - BAND_ROWS * (count - 1);
        csc_band *band = allocate_band();
        band_list[k] = band;
        if (band == nullptr) {
            convert_here<kForward>(layout, g, rows, src, dst, first_row);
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
    auto *b = static_cast<csc_band *>(band);
    wqcsc::walk_rgba_to_nv(wqcsc::active_kernels(), Layout::nv12, b->width, b->rows, b->rgba_rows, b->cursors);
    return nullptr;
}

WQCSC_API void *_rgba8888_to_nv21_tp(void *band) {
    auto *b = static_cast<csc_band *>(band);
    wqcsc::walk_rgba_to_nv(wqcsc::active_kernels(), Layout::nv21, b->width, b->rows, b->rgba_rows, b->cursors);
    return nullptr;
}

WQCSC_API void *_yuv420_to_rgba8888_tp(void *band) {
    auto *b = static_cast<csc_band *>(band);
    wqcsc::walk_yuv_to_rgba(wqcsc::active_kernels(), Layout::yuv420, b->width, b->rows, b->rgba_rows,
                            b->cursors);
    return nullptr;
}

WQCSC_API void _rgba8888_to_nv12_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<true>(Layout::nv12, _rgba8888_to_nv12_tp, width, height, src, dst);
}

WQCSC_API void _rgba8888_to_nv21_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<true>(Layout::nv21, _rgba8888_to_nv21_tp, width, height, src, dst);
}

WQCSC_API void _yuv420_to_rgba8888_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::convert_banded<false>(Layout::yuv420, _yuv420_to_rgba8888_tp, width, height, src, dst);
}

}  // extern "C"
