#pragma once

// The command line of the conversion mode.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats.h"

namespace wqcsc_tool {

struct Size {
    int32_t width = 0, height = 0;
};

struct Options {
    bool help = false;
    bool quiet = false;
    std::optional<Format> from;  // -f: format of the input(s)
    std::optional<Format> to;    // -t: format of the output(s)
    std::optional<Size> size;    // -s: size of raw inputs
    std::string out_dir;         // -d: several inputs, outputs into this directory
    std::vector<std::string> files;
};

// Parses argv[1..]; throws ToolError on a malformed command line (the check
// that inputs and outputs fit together is done when converting).
Options parse_args(int argc, char **argv);

// "WxH" with 1 <= W, H <= 2^31 - 1, and a 4*W*H byte RGBA image must be
// addressable; throws ToolError naming the problem otherwise.
Size parse_size(const std::string &text);

// The help text.
const char *usage_text();

}  // namespace wqcsc_tool
