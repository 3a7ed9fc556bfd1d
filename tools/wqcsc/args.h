/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// The command line of the conversion mode.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats.h"
#include "y4m.h"

namespace wqcsc_tool {

struct Size {
    int32_t width = 0, height = 0;
};

// Frames first to end - 1, counted from 0; no end means to the last frame.
struct FrameRange {
    uint64_t first = 0;
    std::optional<uint64_t> end;
};

// A frame rate num/den, both at least 1 (the rate written into Y4M output).
struct Rate {
    uint32_t num = 25, den = 1;
};

// The colour of YCbCr samples: matrix, range, where chroma samples sit
// (top-left pixel, block centre, between the two left pixels) and how
// pixels between them are filled.
enum class Matrix { bt601, bt709, bt2020 };
enum class Upsampling { nearest, linear };

// The largest PNG read without --max-pixels: 16384x16384, 1 GiB as RGBA,
// beyond the photos of any camera and the largest textures in common use.
constexpr uint64_t kDefaultMaxPixels = uint64_t(1) << 28;

struct Options {
    bool help = false;
    bool quiet = false;
    std::optional<Format> from;  // -f: format of the input(s)
    std::optional<Format> to;    // -t: format of the output(s)
    std::optional<Size> size;    // -s: size of raw inputs
    std::string out_dir;         // -d: several inputs, outputs into this directory
    FrameRange frames;           // --frames A:B or --frame K
    std::optional<Rate> rate;    // -r: frame rate of Y4M output from raw input
    // --start-number: the file number of frame 0 in a PNG pattern (written:
    // 1 without it; read: the first of 0 to 4 that exists without it).
    std::optional<uint64_t> start_number;
    uint64_t max_pixels = kDefaultMaxPixels;  // --max-pixels: the largest PNG read (0: no limit)
    int png_level = 1;                        // --png-level: zlib level of written PNGs
    std::optional<Matrix> matrix;  // --matrix (default BT.601; BT.709 for 4:2:0 input of 720 rows or more)
    std::optional<Range> range;    // --range: full or limited, never unknown
    std::optional<Chroma> chroma;  // --chroma (default: a Y4M input's C tag, else top-left)
    std::optional<Upsampling> upsampling;  // --upsample (default nearest)
    std::vector<std::string> files;
};

// Parses argv[1..]; throws ToolError on a malformed command line (the check
// that inputs and outputs fit together is done when converting).
Options parse_args(int argc, char **argv);

// "WxH" with 1 <= W, H <= 2^31 - 1, and a 4*W*H byte RGBA image must be
// addressable; throws ToolError naming the problem otherwise.
Size parse_size(const std::string &text);

// "A:B", "A:" or ":B" (frames A to B - 1, counted from 0), with A < B;
// throws ToolError otherwise.
FrameRange parse_frame_range(const std::string &text);

// "N", "N:D" or "N/D" with N and D from 1 to 2^32 - 1.
Rate parse_rate(const std::string &text);

// "bt601", "bt709", "bt2020"; "full" or "pc", "limited" or "tv"; "topleft",
// "center" or "average", "left"; "nearest", "linear" (case-insensitive).
// Throw ToolError naming the values otherwise.
Matrix parse_matrix(const std::string &text);
Range parse_range(const std::string &text);
Chroma parse_chroma(const std::string &text);
Upsampling parse_upsampling(const std::string &text);

// The help text.
const char *usage_text();

}  // namespace wqcsc_tool
