/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// File names of PNG sequences: a pattern such as out-%04d.png, and the name
// of one frame's file.
#include <cstdint>
#include <string>

namespace wqcsc_tool {

// Whether a file name is a frame-number pattern: it holds one %d or %0Nd
// (and "%%" for a percent sign). Throws ToolError for any other use of '%'.
bool is_frame_pattern(const std::string &name);
// The pattern with the frame number put in.
std::string frame_file_name(const std::string &pattern, uint64_t index);

}  // namespace wqcsc_tool
