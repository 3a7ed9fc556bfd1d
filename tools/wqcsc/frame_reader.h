/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Reading a sequence of frames, one at a time, from a raw file or stream
// (frames back to back, each exactly one image of the layout), a Y4M stream,
// a PNG file (one frame) or a sequence of PNG files. Only the current frame
// is held in memory, and a frame's buffer grows with the bytes that actually
// arrive (a PNG's is bounded by its bytes before it is allocated), so a
// header or size that promises more than the input holds costs nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "file_io.h"
#include "image.h"
#include "y4m.h"

namespace wqcsc_tool {

// "1 frame", "5 frames".
inline std::string frames_text(uint64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

class FrameReader {
public:
    virtual ~FrameReader() = default;
    // Width, height and, for Y4M inputs, rate, interlacing, aspect and range.
    const Y4mHeader &stream() const { return stream_; }
    // The layout of the frames read: any raw layout (a PNG sequence's
    // first file's: grey or RGBA).
    Format layout() const { return layout_; }
    // The number of frames, when the input's size tells it.
    std::optional<uint64_t> frame_count() const { return count_; }
    // Reads the next frame into `image`; false at the end of the input.
    // Throws ToolError naming the frame (counted from 0) and the byte counts
    // when the input ends inside a frame, or when a Y4M frame does not start
    // with FRAME.
    virtual bool next(Image &image) = 0;
    // Passes over the next frame; false at the end of the input.
    virtual bool skip();
    // What the reader passed over that the user should hear of (trailing
    // bytes, frames beyond the first of an animated PNG), each a sentence.
    const std::vector<std::string> &warnings() const { return warnings_; }

protected:
    FrameReader(InputFile *in, Format layout) : in_(in), layout_(layout) {}
    // Reads one frame's bytes into `image`; false if the input ends first.
    bool read_frame(Image &image);
    InputFile *in_;  // the input, for all but a PNG sequence (which opens its own)
    Format layout_;
    Y4mHeader stream_;
    std::optional<uint64_t> count_;
    uint64_t index_ = 0;  // the next frame's number
    uint64_t frame_bytes_ = 0;
    std::vector<std::string> warnings_;
};

// Raw frames of `format` (a raw layout) and `size`. A regular file
// whose size is not a whole number of frames is refused at once.
std::unique_ptr<FrameReader> open_raw_reader(InputFile &in, Format format, Size size);
// A Y4M stream: reads and checks the header (ToolError otherwise).
std::unique_ptr<FrameReader> open_y4m_reader(InputFile &in);
// A PNG file: one frame, grey for a grey PNG without transparency, else RGBA, of at most `max_pixels` pixels (0: any).
std::unique_ptr<FrameReader> open_png_reader(InputFile &in, uint64_t max_pixels = 0);

// A sequence of PNG files named by `pattern` (see is_frame_pattern()): from
// file `start`, or without it the first of 0 to 4 that exists (as FFmpeg's
// image2 reads), to the last before a number with no file. Every file must
// have the size of the first; each is read when its frame is.
std::unique_ptr<FrameReader> open_png_sequence_reader(const std::string &pattern, std::optional<uint64_t> start,
                                                      uint64_t max_pixels);
// Whether an input name is a PNG sequence's pattern: no file of that name,
// and a valid pattern.
bool is_input_pattern(const std::string &name);

}  // namespace wqcsc_tool
