#pragma once

// Conversions between the tool's layouts with the library's converters.
#include "image.h"

namespace wqcsc_tool {

// The image in layout `to` (rgba, nv12, nv21 or i420): `in` itself when it
// is in that layout already, otherwise `scratch`, which is filled (its buffer
// is reused from call to call).
//   RGBA to NV12 / NV21: rgba8888_to_nv12 / rgba8888_to_nv21
//   RGBA to I420:        rgba8888_to_yuv420 (the scalar converter)
//   NV12 / NV21 to RGBA: nv12_to_rgba8888 / nv21_to_rgba8888
//   I420 to RGBA:        yuv420_to_rgba8888
//   between NV12, NV21 and I420: the planes are laid out anew, every sample
//   copied unchanged (no colour arithmetic, so nothing is lost).
const Image &convert(const Image &in, Format to, Image &scratch);

}  // namespace wqcsc_tool
