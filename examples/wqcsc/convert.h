#pragma once

// Conversions between the tool's formats with the library's converters.
#include "image.h"

namespace wqcsc_tool {

// The image in `to` (rgba when `to` is png). The same raw format is copied;
// between two different YCbCr layouts the image goes through RGBA.
//   RGBA to NV12 / NV21: rgba8888_to_nv12 / rgba8888_to_nv21
//   RGBA to I420:        rgba8888_to_yuv420 (the scalar converter)
//   NV12 / NV21 to RGBA: nv12_to_rgba8888 / nv21_to_rgba8888
//   I420 to RGBA:        yuv420_to_rgba8888
Image convert(const Image &in, Format to);

}  // namespace wqcsc_tool
