/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Converts a built-in test image into every raw layout and back with the
// library's wqcsc_convert and writes the results as raw files (FFmpeg
// rawvideo layouts) into `out_dir`.
int run_demo(const char *out_dir);
