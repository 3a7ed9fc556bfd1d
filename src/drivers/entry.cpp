// SPDX-License-Identifier: BSD-3-Clause
// Entry points: one pass on the calling thread below POOLED_MIN_HEIGHT rows,
// banded on worker threads from it on. The comparison is signed, so heights
// of 0 or less take the single-pass branch, which converts nothing.
#include "wqcore/csc.h"

namespace {
constexpr int32_t POOLED_MIN_HEIGHT = 1200;
}

extern "C" {

WQCSC_API void rgba8888_to_nv12(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    if (height < POOLED_MIN_HEIGHT)
        _rgba8888_to_nv12_sg(width, height, src, dst);
    else
        _rgba8888_to_nv12_tps(width, height, src, dst);
}

WQCSC_API void rgba8888_to_nv21(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    if (height < POOLED_MIN_HEIGHT)
        _rgba8888_to_nv21_sg(width, height, src, dst);
    else
        _rgba8888_to_nv21_tps(width, height, src, dst);
}

WQCSC_API void yuv420_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    if (height < POOLED_MIN_HEIGHT)
        _yuv420_to_rgba8888_sg(width, height, src, dst);
    else
        _yuv420_to_rgba8888_tps(width, height, src, dst);
}

}  // extern "C"
