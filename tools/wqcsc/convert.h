/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Conversions between the tool's layouts, all through the library's
// wqcsc_convert.
#include <string>

#include "args.h"
#include "image.h"

namespace wqcsc_tool {

// The colour of a conversion's YCbCr side.
struct Colour {
    Matrix matrix = Matrix::bt601;
    Range range = Range::full;  // full or limited
    Chroma chroma = Chroma::topleft;  // the siting of the YCbCr side's chroma
    Upsampling upsampling = Upsampling::nearest;
};

// What the conversion from layout `from` to layout `to` computes with:
// matrix and range between RGB and YCbCr; the chroma siting where chroma
// loses resolution (RGB to 4:2:0 or 4:2:2, 4:4:4 to 4:2:2, 4:2:2 to 4:2:0,
// ...); the upsampling (and the siting with it) where it gains resolution
// (4:2:0 or 4:2:2 to RGB, 4:2:0 to 4:2:2, ...). Grey has no chroma to lose
// or gain.
inline bool uses_matrix(Format from, Format to) { return is_ycbcr(from) != is_ycbcr(to); }
bool reduces_chroma(Format from, Format to);
bool enlarges_chroma(Format from, Format to);
inline bool uses_chroma(Format from, Format to) { return reduces_chroma(from, to); }
inline bool uses_siting(Format from, Format to, Upsampling u) {
    return reduces_chroma(from, to) || (u == Upsampling::linear && enlarges_chroma(from, to));
}

// "BT.709 limited range", with ", averaged chroma" (or top-left, or
// left-sited) when `chroma` is set, and ", linear chroma" when `linear`.
std::string colour_text(const Colour &colour, bool chroma, bool linear = false);

// The image in layout `to` (any raw layout): `in` itself when it is in that
// layout already, otherwise `scratch`, which is filled (its buffer is reused
// from call to call). RGB to YCbCr is the library's 16-bit forward
// arithmetic in `colour` (every layout of a sampling gets the same
// samples), YCbCr to RGB its inverse, YCbCr to YCbCr moves the samples
// (unchanged between layouts of one sampling, FRAME parameters too), RGB to
// RGB moves the channels (alpha copied, 255 where only the output has it),
// all on the calling thread. Throws ToolError
// if the library refuses.
const Image &convert(const Image &in, Format to, Image &scratch, const Colour &colour = {});

}  // namespace wqcsc_tool
