// SPDX-License-Identifier: BSD-3-Clause
// What the rows' place in memory costs a forward conversion (RGBA to NV12,
// one thread), with the kernel set the frame driver picks for the size:
//   tight                   both frames tight, rows walked top to bottom
//   bottom-up source        negative source stride, the frame driver's walk
//                           (from the last row up: source addresses ascend)
//   bottom-up, descending   the same frames, rows walked top to bottom
//                           (source addresses descend): the same kernels on
//                           the same rows
//   padded source           source stride 128 bytes longer than its row
//   padded destination      every destination plane's stride likewise
// Repetitions interleaved; median and minimum in ms, and the ratio of the
// medians to tight.
//   wqcsc_row_order [width height [repetitions]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "drivers/frame_rows.h"
#include "frame_workloads.h"
#include "front/frame_check.h"

namespace {

using namespace wqbench;

// The frame driver's forward rows taken top to bottom whatever the source
// stride's sign.
void forward_top_down(const wqcsc::KernelSet &k, const wqcsc::Conversion &c) {
    const wqcsc::ForwardRowFn chroma_row = k.forward_for(c.dst_yuv.layout, c.src_order);
    const wqcsc::ForwardRowFn luma_row = k.luma_for(c.src_order);
    const auto w = static_cast<int32_t>(c.width);
    uint8_t *cells[4][1] = {};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *src_row[1] = {};
    for (size_t r = 0; r < c.height; ++r) {
        src_row[0] = c.src[0].row(r);
        cells[0][0] = c.dst[0].row(r);
        if (r % 2 == 0) {
            cells[1][0] = c.dst[1].row(r / 2);
            chroma_row(w, src_row, table);
        } else {
            luma_row(w, src_row, table);
        }
    }
}

struct Case {
    const char *name;
    Rows src, dst;
    bool top_down;
};

}  // namespace

int main(int argc, char **argv) {
    const Size s{argc > 2 ? std::atoi(argv[1]) : 3840, argc > 2 ? std::atoi(argv[2]) : 2160};
    const int reps = argc > 3 ? std::atoi(argv[3]) : 41;
    if (s.w < 2 || s.h < 2 || reps < 1) {
        std::fprintf(stderr, "usage: %s [width height [repetitions]]\n", argv[0]);
        return 2;
    }
    const Case cases[] = {{"tight", Rows::tight, Rows::tight, false},
                          {"bottom-up source", Rows::bottom_up, Rows::tight, false},
                          {"bottom-up, descending", Rows::bottom_up, Rows::tight, true},
                          {"padded source", Rows::padded, Rows::tight, false},
                          {"padded destination", Rows::tight, Rows::padded, false}};
    constexpr int n = sizeof cases / sizeof cases[0];
    const wqcsc::KernelSet &k = wqcsc::kernels_for_frame(
        wqcsc::active_kernels(), frame_bytes(WQCSC_FORMAT_RGBA, s) + frame_bytes(WQCSC_FORMAT_NV12, s));
    std::vector<FrameBuffer> src, dst;
    wqcsc::Conversion conv[n];
    for (int i = 0; i < n; ++i) {
        src.push_back(make_frame(WQCSC_FORMAT_RGBA, s, cases[i].src, 12345u));
        dst.push_back(make_frame(WQCSC_FORMAT_NV12, s, cases[i].dst, 1u));
        if (wqcsc::check_frames(&src.back().frame, &dst.back().frame, conv[i]) != WQCSC_OK) return 1;
    }
    std::vector<double> t[n];
    for (int rep = 0; rep <= reps; ++rep) {
        for (int i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (cases[i].top_down)
                forward_top_down(k, conv[i]);
            else
                wqcsc::convert_rows(k, conv[i], 0, conv[i].height);
            if (k.drain != nullptr) k.drain();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (rep != 0) t[i].push_back(ms);  // the first round only warms up
        }
    }
    // Both walks of the bottom-up source wrote the same bytes.
    const bool same = same_pixels(dst[1].frame, dst[2].frame);
    std::printf("RGBA -> NV12 %dx%d, kernel set %s, %d repetitions; the two bottom-up walks' bytes %s\n", s.w, s.h,
                k.name, reps, same ? "agree" : "DIFFER");
    std::printf("%-22s %10s %10s %10s\n", "", "median ms", "min ms", "x tight");
    double tight = 0;
    for (int i = 0; i < n; ++i) {
        std::sort(t[i].begin(), t[i].end());
        const double med = t[i][t[i].size() / 2];
        if (i == 0) tight = med;
        std::printf("%-22s %10.3f %10.3f %10.3f\n", cases[i].name, med, t[i].front(), med / tight);
    }
    return same ? 0 : 1;
}
