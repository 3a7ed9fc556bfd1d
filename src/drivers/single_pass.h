/* SPDX-License-Identifier: BSD-3-Clause */
// Single-pass conversion with a given kernel set (the exported drivers pass
// the active one; tests pass each set in turn).
#pragma once

#include <cstdint>

#include "kernels/kernel_set.h"

namespace wqcsc {

// layout: nv12 or nv21.
void rgba_to_nv_single_pass(const KernelSet &k, Layout layout, int32_t width, int32_t height, const uint8_t *src,
                            uint8_t *dst);
// layout: yuv420, nv12 or nv21.
void yuv_to_rgba_single_pass(const KernelSet &k, Layout layout, int32_t width, int32_t height, const uint8_t *src,
                             uint8_t *dst);

}  // namespace wqcsc
