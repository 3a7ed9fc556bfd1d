/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// PNG files. Reading goes through libpng's simplified interface, which
// catches libpng's errors itself (they come back as a failed call with a
// message, never as a longjmp or abort reaching the tool): a grey PNG without
// transparency is read as 8-bit grey, any other as 8-bit RGBA (palette, grey
// with alpha and 16-bit images are expanded or reduced; a missing alpha
// channel reads as 255). Writing compresses an RGBA, RGB24 or grey image into memory at a chosen zlib level, on any thread, and the bytes are
// then written out whole. Built without libpng, both report that PNG support
// is missing.
#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "image.h"

namespace wqcsc_tool {

// The default zlib level of written PNGs: 1, the fastest that compresses
// (FFmpeg's image2 files from video are about as large at its default).
constexpr int kDefaultPngLevel = 1;

bool png_supported();
// Throws ToolError for anything that is not a whole, valid PNG, and for an
// image of more than `max_pixels` pixels when that is not 0 (the message
// names --max-pixels). Memory is never taken for rows the input cannot hold:
// a regular file's size bounds what its compressed data can expand to, and a
// stream is read chunk by chunk up to its IEND before anything is decoded.
Image read_png(InputFile &in, uint64_t max_pixels = 0);
// `image` in Format::rgba (an RGBA PNG), Format::rgb24 (an RGB PNG) or
// Format::gray (a grey PNG);
// `level` 0 (stored) to 9. Returns false with `error` set on failure.
bool encode_png(const Image &image, int level, std::vector<uint8_t> &png, std::string &error);
// encode_png() into `out`, which is not committed; throws ToolError.
void write_png(OutputFile &out, const Image &image, int level = kDefaultPngLevel);

}  // namespace wqcsc_tool
