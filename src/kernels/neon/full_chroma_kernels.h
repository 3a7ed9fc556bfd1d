// The NEON 4:4:4 kernels (full_chroma.cpp), shared by both families: their
// fill function, called by dispatch.cpp.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::neon {

// The forward444 and inverse444 entries of k and of k.colour, for both
// 4:4:4 layouts (planar, pairs) and every byte order.
void fill_full_chroma_kernels(KernelSet &k);

}  // namespace wqcsc::neon
