/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Writing a sequence of frames: back to back into one raw file or stream, as
// a Y4M stream, or as PNG files (one file, or one per frame from a name
// pattern such as out-%04d.png, numbered from each frame's number in the
// input). Nothing appears under a raw, Y4M or single PNG output's name until
// finish(): a writer destroyed before it removes every temporary file. Each
// file of a PNG pattern appears complete as soon as it and the files before
// it are compressed. Standard output and other streams receive each frame as
// it is written.
#include <cstdint>
#include <memory>
#include <string>

#include "frame_pattern.h"
#include "image.h"
#include "y4m.h"

namespace wqcsc_tool {

class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    // `frame` is in the output's layout; `index` is its number in the input.
    virtual void write(const Image &frame, uint64_t index) = 0;
    // The same, but the writer may keep the frame's buffer (leaving another
    // in its place, of any size): the caller refills it for the next frame.
    virtual void take(Image &frame, uint64_t index) { write(frame, index); }
    // Completes every output and gives it its name.
    virtual void finish() = 0;
    // Bytes written so far (raw and Y4M outputs).
    uint64_t bytes() const { return bytes_; }

protected:
    uint64_t bytes_ = 0;
};

// A writer for `format` into `path` ("-" is standard output). Y4M output
// takes the rate, interlacing and aspect of `stream`. A PNG writer whose
// path is not a pattern takes one frame only and throws ToolError (naming
// --frame and patterns) for a second; a pattern's number for input frame K
// is K + `start_number`. PNG frames are RGBA or RGB24 images (written as
// RGBA or RGB PNGs), compressed at zlib level `png_level`.
std::unique_ptr<FrameWriter> open_writer(const std::string &path, Format format, const Y4mHeader &stream,
                                         uint64_t start_number = 0, int png_level = 1);

}  // namespace wqcsc_tool
