#pragma once

// PNG files through libpng's simplified interface: any PNG is read as 8-bit
// RGBA (palette, grey and 16-bit images are expanded or reduced; a missing
// alpha channel reads as 255), and RGBA images are written as 8-bit RGBA.
// Built without libpng, both report that PNG support is missing.
#include <string>

#include "image.h"

namespace wqcsc_tool {

bool png_supported();
Image read_png(const std::string &path);
// `image` must be in Format::rgba.
void write_png(const std::string &path, const Image &image);

}  // namespace wqcsc_tool
