#pragma once

// An image in one of the tool's formats, in memory.
#include <cstdint>
#include <vector>

#include "formats.h"

namespace wqcsc_tool {

struct Image {
    Format format = Format::rgba;  // rgba for decoded PNGs
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;  // tightly packed, raw_bytes(format, width, height)
};

}  // namespace wqcsc_tool
