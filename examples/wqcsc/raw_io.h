#pragma once

// Raw files: the bare bytes of one image, with no header.
#include <string>

#include "args.h"
#include "image.h"

namespace wqcsc_tool {

// Reads a raw file of `format` and `size`; throws ToolError when it cannot be
// read or its length is not exactly the layout's byte count.
Image read_raw(const std::string &path, Format format, Size size);

// Writes the image's bytes to `path` through a temporary file.
void write_raw(const std::string &path, const Image &image);

}  // namespace wqcsc_tool
