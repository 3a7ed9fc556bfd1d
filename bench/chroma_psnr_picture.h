/* SPDX-License-Identifier: BSD-3-Clause */
// The sharp-edged test picture of the smooth-chroma measurement: HD colour
// bars with blue caption banners carrying red stroke lettering, and red
// lines and rings drawn straight over the bars. Every edge is hard (a
// pixel is a stroke's or not), which is the worst case for 4:2:0 chroma.
#ifndef WQCSC_BENCH_CHROMA_PSNR_PICTURE_H
#define WQCSC_BENCH_CHROMA_PSNR_PICTURE_H

#include <cstdint>
#include <vector>

namespace wqcsc_bench {

// RGB24 rows of w * 3 bytes, top row first; the same bytes on every call.
std::vector<uint8_t> chroma_test_picture(int w, int h);

}  // namespace wqcsc_bench

#endif
