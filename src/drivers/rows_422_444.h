/* SPDX-License-Identifier: BSD-3-Clause */
// The frame driver's routines for YCbCr that is not 4:2:0: RGB to and from
// 4:2:2 (planar, semi-planar, packed), 4:4:4 and grey, and every move
// between YCbCr formats. Rows of these are independent of each other except
// where 4:2:0 chroma is made or read, so any run of rows starting at an even
// row converts alike.
#pragma once

#include <cstddef>

#include "drivers/frame_rows.h"

namespace wqcsc {

void forward_rows_422_444(const KernelSet &k, const Conversion &c, size_t first, size_t end);
void inverse_rows_422_444(const KernelSet &k, const Conversion &c, size_t first, size_t end);
// YCbCr (4:2:0 or 4:2:2) to RGB with linearly interpolated chroma.
void inverse_rows_linear(const KernelSet &k, const Conversion &c, size_t first, size_t end);
void yuv_move_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end);

}  // namespace wqcsc
