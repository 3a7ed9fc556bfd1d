#pragma once

// Converts a built-in test image with every converter of the library and
// writes the results as raw files (FFmpeg rawvideo layouts) into `out_dir`.
int run_demo(const char *out_dir);
