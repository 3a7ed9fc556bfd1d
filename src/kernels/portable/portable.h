// The portable kernel set's members, visible to the other sets so that a
// vector kernel may finish a row's last pixels with them.
#pragma once

#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc::portable {

void row_rgba8888_to_nv12(int32_t width, row_list src, cursor_table cursors);
void row_rgba8888_to_nv21(int32_t width, row_list src, cursor_table cursors);
void row_rgba8888_to_y(int32_t width, row_list src, cursor_table cursors);

// The forward row kernel for a chroma pair order: kCbAt is the byte of each
// pair that receives Cb (0 NV12, 1 NV21), or -1 for the luma-only kernel.
template <int kCbAt>
inline ForwardRowFn forward_row() {
    if constexpr (kCbAt < 0)
        return row_rgba8888_to_y;
    else if constexpr (kCbAt == 0)
        return row_rgba8888_to_nv12;
    else
        return row_rgba8888_to_nv21;
}

// Fills pair[][] and line[][] with the portable template instances.
void fill_inverse_kernels(KernelSet &k);

}  // namespace wqcsc::portable
