/* SPDX-License-Identifier: BSD-3-Clause */
// The NEON grey to RGB kernels, shared by both families (grey.cpp).
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon {

void fill_grey_kernels(KernelSet &k);

}  // namespace wqcsc::neon
