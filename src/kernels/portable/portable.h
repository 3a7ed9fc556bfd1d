/* SPDX-License-Identifier: BSD-3-Clause */
// The portable kernel set's members, visible to the other sets so that a
// vector kernel may finish a row's last pixels with them.
#pragma once

#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc::portable {

// Fills forward[][] and luma[] with the portable template instances.
void fill_forward_kernels(KernelSet &k);

// The portable forward row kernel for an order and layout (kChroma false:
// the luma-only kernel), for vector kernels that finish a row with it.
inline ForwardRowFn forward_row(Order o, Layout l, bool chroma) {
    const KernelSet &p = portable_kernels();
    return chroma ? p.forward_for(l, o) : p.luma_for(o);
}

// The RGBA kernels as the vector sets name them: kCbAt is the byte of each
// pair that receives Cb (0 NV12, 1 NV21), or -1 for the luma-only kernel.
template <int kCbAt>
inline ForwardRowFn forward_row() {
    return forward_row(Order::rgba8888, kCbAt == 1 ? Layout::nv21 : Layout::nv12, kCbAt >= 0);
}

// Fills pair[][] and line[][] with the portable template instances.
void fill_inverse_kernels(KernelSet &k);

// Fills the colour table: the reference for every set's colour kernels.
void fill_colour_kernels(KernelSet &k);

// Fills the moves with the portable build of the move loops.
void fill_move_kernels(KernelSet &k);

// Fills the 4:4:4 tables, default and colour: the reference for every set's.
void fill_full_chroma_kernels(KernelSet &k);

}  // namespace wqcsc::portable
