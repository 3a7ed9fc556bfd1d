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
    Chroma chroma = Chroma::topleft;
};

// What the conversion from layout `from` to layout `to` computes with:
// matrix and range between RGB and YCbCr, chroma from RGB to YCbCr only.
inline bool uses_matrix(Format from, Format to) { return is_yuv420(from) != is_yuv420(to); }
inline bool uses_chroma(Format from, Format to) { return !is_yuv420(from) && is_yuv420(to); }

// "BT.709 limited range", with ", averaged chroma" (or top-left) when
// `chroma` is set.
std::string colour_text(const Colour &colour, bool chroma);

// The image in layout `to` (any raw layout): `in` itself when it is in that
// layout already, otherwise `scratch`, which is filled (its buffer is reused
// from call to call). Packed to 4:2:0 is the library's 16-bit forward
// arithmetic in `colour` (I420 gets the same samples as NV12), 4:2:0 to
// packed its inverse, 4:2:0 to 4:2:0 moves the samples unchanged (FRAME
// parameters too), packed to packed moves the channels (alpha copied, 255
// where only the output has it), all on the calling thread. Throws ToolError
// if the library refuses.
const Image &convert(const Image &in, Format to, Image &scratch, const Colour &colour = {});

}  // namespace wqcsc_tool
