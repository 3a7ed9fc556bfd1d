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
    forward,      // packed to 4:2:0: the forward kernels
    inverse,      // 4:2:0 to packed: the inverse kernels
    chroma_move,  // 4:2:0 to 4:2:0: luma copied, chroma moved
    repack,       // packed to packed: channels moved
};

struct Conversion {
    PairKind kind = PairKind::repack;
    Order src_order = Order::rgba8888, dst_order = Order::rgba8888;  // packed sides
    Layout src_layout = Layout::yuv420, dst_layout = Layout::yuv420;  // 4:2:0 sides
    size_t width = 0, height = 0;
    PlaneRows src[3], dst[3];
    // Colour options: `colour` set, the colour kernels with these
    // coefficients (a matrix or range other than the defaults, or averaged
    // chroma); unset, the default arithmetic's own kernels.
    bool colour = false;
    bool average = false;  // forward: chroma from each 2x2 block's mean
    ForwardColour forward_colour = kForwardColours[0][0];
    InverseColour inverse_colour = kInverseColours[0][0];
};

// Rows first .. first + count - 1 (first even) with kernel set k.
void convert_rows(const KernelSet &k, const Conversion &c, size_t first, size_t count);

// Bytes read and written by the whole conversion, for the choice of
// streaming stores.
size_t conversion_bytes(const Conversion &c);

}  // namespace wqcsc
