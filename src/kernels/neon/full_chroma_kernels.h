/* SPDX-License-Identifier: BSD-3-Clause */
// The NEON 4:4:4 kernels, shared by both families: their fill functions,
// called by dispatch.cpp.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon {

// The forward444 and inverse444 entries of k (full_chroma.cpp) and of
// k.colour (full_chroma_colour.cpp), for both 4:4:4 layouts (planar, pairs)
// and every byte order.
void fill_full_chroma_kernels(KernelSet &k);
void fill_colour_full_chroma_kernels(KernelSet &k);

}  // namespace wqcsc::neon
