// SPDX-License-Identifier: BSD-3-Clause
// Single-pass drivers: the whole image on the calling thread, with the
// cursor table and its cells in this frame (no allocation to fail).
#include "drivers/single_pass.h"

#include "drivers/layouts.h"
#include "drivers/row_walk.h"
#include "wqcore/csc.h"

namespace wqcsc {

// Runs the row conversion from row 0 over the full height, so the even-start rule of the row walk
// holds and an odd height ends in a lone row.
void rgba_to_nv_single_pass(const KernelSet &k, Layout layout, int32_t width, int32_t height, const uint8_t *src,
                            uint8_t *dst) {
    // Tested before the signed sizes reach the geometry; a zero or negative size leaves dst
    // untouched.
    if (height <= 0 || width <= 0) return;
    const ImageGeometry g(width, height);
    // Picked once from the byte size of the whole frame, so every row goes through the same set.
    const KernelSet &use = kernels_for_frame(k, g.frame_bytes());
    convert_rgba_to_nv_rows(use, layout, g, 0, height, src, dst);
    // Comes after the last row and belongs to the set that wrote the rows, hence use and not k; a
    // set without a drain leaves it null.
    if (use.drain != nullptr) use.drain();
}

void yuv_to_rgba_single_pass(const KernelSet &k, Layout layout, int32_t width, int32_t height, const uint8_t *src,
                             uint8_t *dst) {
    if (height <= 0 || width <= 0) return;
    const ImageGeometry g(width, height);
    // The conversion and the drain below must both go through this set, as in the other direction.
    const KernelSet &use = kernels_for_frame(k, g.frame_bytes());
    convert_yuv_to_rgba_rows(use, layout, g, 0, height, src, dst);
    if (use.drain != nullptr) use.drain();
}

}  // namespace wqcsc

using wqcsc::active_kernels;
using wqcsc::Layout;

extern "C" {

// The kernel set is looked up on each call, and the layout fixed here alone separates this entry
// from the NV21 one.
WQCSC_API void _rgba8888_to_nv12_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::rgba_to_nv_single_pass(active_kernels(), Layout::nv12, width, height, src, dst);
}

WQCSC_API void _rgba8888_to_nv21_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::rgba_to_nv_single_pass(active_kernels(), Layout::nv21, width, height, src, dst);
}

// Planar source: the layout makes the walk use cell 2 for the second chroma plane.
WQCSC_API void _yuv420_to_rgba8888_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::yuv_to_rgba_single_pass(active_kernels(), Layout::yuv420, width, height, src, dst);
}

WQCSC_API void nv12_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::yuv_to_rgba_single_pass(active_kernels(), Layout::nv12, width, height, src, dst);
}

WQCSC_API void nv21_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst) {
    wqcsc::yuv_to_rgba_single_pass(active_kernels(), Layout::nv21, width, height, src, dst);
}

}  // extern "C"
