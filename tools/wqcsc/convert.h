#pragma once

// Conversions between the tool's layouts, all through the library's
// wqcsc_convert.
#include "image.h"

namespace wqcsc_tool {

// The image in layout `to` (any raw layout): `in` itself when it is in that
// layout already, otherwise `scratch`, which is filled (its buffer is reused
// from call to call). Packed to 4:2:0 is the library's 16-bit forward
// arithmetic (I420 gets the same samples as NV12), 4:2:0 to 4:2:0 moves the
// samples unchanged, packed to packed moves the channels (alpha copied, 255
// where only the output has it), all on the calling thread. Throws ToolError
// if the library refuses.
const Image &convert(const Image &in, Format to, Image &scratch);

}  // namespace wqcsc_tool
