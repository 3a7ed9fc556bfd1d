/* SPDX-License-Identifier: BSD-3-Clause */
// The NEON linear upsampling kernels (upsample.cpp), shared by both
// families: their fill function, called by dispatch.cpp.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon {

// The upsample_planar and upsample_pairs entries of k.moves.
void fill_upsample_kernels(KernelSet &k);

}  // namespace wqcsc::neon
