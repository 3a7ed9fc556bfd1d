/* SPDX-License-Identifier: BSD-3-Clause */
// The NEON colour kernels (colour.cpp), shared by both families: its fill
// function, called by dispatch.cpp.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon {

// Every entry of k.colour: top-left rows, luma rows, averaged pairs and the
// inverse pair and line kernels, for every byte order and chroma layout.
void fill_colour_kernels(KernelSet &k);

}  // namespace wqcsc::neon
