/* SPDX-License-Identifier: BSD-3-Clause */
// A conversion between two frames, as the frame driver runs it: the rows of
// each plane (any stride, negative for bottom-up), which kind of routine
// moves them, and the routine over any run of rows that starts at an even
// row. A single pass and every band of a threaded conversion run it alike,
// so the bytes do not depend on how the frame is cut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/arithmetic.h"
#include "kernels/formats.h"
#include "kernels/kernel_set.h"

namespace wqcsc {

// Row r of a plane starts at top + r * stride (checked not to overflow).
struct PlaneRows {
    uint8_t *top = nullptr;
    ptrdiff_t stride = 0;
    uint8_t *row(size_t r) const { return top + static_cast<ptrdiff_t>(r) * stride; }
};

enum class PairKind : uint8_t {
    forward,   // RGB to YCbCr: the forward kernels
    inverse,   // YCbCr to RGB: the inverse kernels
    yuv_move,  // YCbCr to YCbCr: luma copied, chroma moved and resampled
    repack,    // RGB to RGB: channels moved
};

struct Conversion {
    PairKind kind = PairKind::repack;
    Order src_order = Order::rgba8888, dst_order = Order::rgba8888;  // RGB sides
    YuvShape src_yuv, dst_yuv;                                        // YCbCr sides
    size_t width = 0, height = 0;
    size_t bytes = 0;  // every plane's bytes, source and destination
    PlaneRows src[3], dst[3];
    // Colour options: `colour` set, the colour kernels with these
    // coefficients (a matrix or range other than the defaults, or averaged
    // chroma); unset, the default arithmetic's own kernels.
    bool colour = false;
    // Where chroma samples sit; what that means where chroma loses
    // resolution (average: each block's mean; left: weights 1 2 1 across the
    // columns), and whether it gains resolution by interpolation.
    Siting siting = Siting::topleft;
    bool average = false, left = false, linear = false;
    ForwardColour forward_colour = kForwardColours[0][0];
    InverseColour inverse_colour = kInverseColours[0][0];
};

// Rows first .. first + count - 1 (first even) with kernel set k.
void convert_rows(const KernelSet &k, const Conversion &c, size_t first, size_t count);

// Bytes read and written by the whole conversion, for the choice of
// streaming stores.
size_t conversion_bytes(const Conversion &c);

}  // namespace wqcsc
