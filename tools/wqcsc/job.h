/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// One conversion: every selected frame of one input, read, converted and
// written one at a time.
#include <cstdint>
#include <optional>
#include <string>

#include "args.h"
#include "convert.h"
#include "frame_reader.h"
#include "frame_writer.h"
#include "progress.h"

namespace wqcsc_tool {

struct Job {
    std::string in, out;         // "-": standard input / output
    std::optional<Format> from;  // none: standard input, told by its first bytes
    Format to;
};

struct JobResult {
    int32_t width = 0, height = 0;
    uint64_t frames = 0;  // frames written
    uint64_t bytes = 0;   // bytes written, for raw and Y4M outputs
    // The colour the conversion read its input in and wrote its output in,
    // for the summary line ("BT.709 limited range"); "" where none applies.
    std::string in_colour, out_colour;
};

// Writes frames range.first to range.end - 1 of `reader` (as many as there
// are) to `writer`, converted to `layout`, one at a time; returns how many.
// Throws ToolError, naming the input `name`, when no frame is selected or the
// input has none, and passes on the reader's errors. Does not finish `writer`.
uint64_t convert_frames(FrameReader &reader, FrameWriter &writer, const FrameRange &range, Format layout,
                        Progress *progress, const std::string &name, const Colour &colour = {});

// Throws ToolError (after removing anything it began to write under a file
// name) when the input cannot be read, is not whole or selects no frame;
// frames already sent to a stream stay sent. Throws UsageError when standard
// input needs -f. Prints its warnings (unless -q) once the conversion has
// succeeded, and reports the input's format in `from`. A Y4M input's range
// is its XCOLORRANGE, limited without one; raw YCbCr is full range; --range
// overrides both.
JobResult run_job(const Job &job, const Options &options, Format &from);

}  // namespace wqcsc_tool
