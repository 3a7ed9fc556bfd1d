#pragma once

// PNG files through libpng's simplified interface, which catches libpng's
// errors itself (they come back as a failed call with a message, never as a
// longjmp or abort reaching the tool): any PNG is read as 8-bit RGBA
// (palette, grey and 16-bit images are expanded or reduced; a missing alpha
// channel reads as 255), and RGBA images are written as 8-bit RGBA. Built
// without libpng, both report that PNG support is missing.
#include <cstdint>

#include "file_io.h"
#include "image.h"

namespace wqcsc_tool {

bool png_supported();
// Throws ToolError for anything that is not a whole, valid PNG, and for an
// image of more than `max_pixels` pixels when that is not 0.
Image read_png(InputFile &in, uint64_t max_pixels = 0);
// `image` must be in Format::rgba. Does not commit `out`.
void write_png(OutputFile &out, const Image &image);

}  // namespace wqcsc_tool
