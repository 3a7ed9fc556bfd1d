/* SPDX-License-Identifier: BSD-3-Clause */
// The fast NEON family (8 x 8-bit luma products, even-pixel chroma, 16-pixel
// blocks): its fill functions, called by dispatch.cpp.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon::fast {

void fill_forward_kernels(KernelSet &k);
void fill_inverse_kernels(KernelSet &k);
// Packed 4:2:2 to RGB read directly (fast_packed422.cpp).
void fill_packed422_kernels(KernelSet &k);

}  // namespace wqcsc::neon::fast
