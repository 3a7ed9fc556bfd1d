// SPDX-License-Identifier: BSD-3-Clause
// The demo: a generated test picture through wqcsc_convert into every raw
// layout and back, written as raw files that `ffmpeg -f rawvideo -pix_fmt
// <fmt> -s WxH` reads directly, with the time of the first (cold) call of
// each conversion beside the median of warm ones.
#include "demo.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "convert.h"
#include "error.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int kWarmRuns = 15;  // calls after the first, of which the median is shown

// Colour bars over the top half, smooth gradients and a grey ramp below.
wqcsc_tool::Image test_image() {
    wqcsc_tool::Image image;
    image.format = wqcsc_tool::Format::rgba;
    image.width = kWidth;
    image.height = kHeight;
    image.bytes.resize(size_t(4) * kWidth * kHeight);
    uint8_t *rgba = image.bytes.data();
    static const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                       {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t *p = rgba + 4 * (size_t(y) * kWidth + x);
            if (y < kHeight / 2) {
                const uint8_t *c = bars[x * 8 / kWidth];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else if (y < kHeight * 7 / 8) {
                p[0] = uint8_t(x * 255 / (kWidth - 1));
                p[1] = uint8_t((y - kHeight / 2) * 255 / (kHeight * 3 / 8));
                p[2] = uint8_t(255 - x * 255 / (kWidth - 1));
            } else {
                p[0] = p[1] = p[2] = uint8_t(x * 255 / (kWidth - 1));
            }
            p[3] = 255;
        }
    return image;
}

bool write_file(const std::string &path, const wqcsc_tool::Image &image) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(image.bytes.data(), 1, image.bytes.size(), f) == image.bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int run_demo(const char *out_dir) {
    using wqcsc_tool::Format;
    mkdir(out_dir, 0755);
    const wqcsc_tool::Image rgba = test_image();
    std::printf("wqcsc demo: built-in %dx%d test image, output in %s/\n", kWidth, kHeight, out_dir);
    const std::string dir(out_dir);
    if (!write_file(dir + "/source.rgba", rgba)) {
        std::fprintf(stderr, "wqcsc: cannot write %s/source.rgba\n", out_dir);
        return 1;
    }
    std::printf("  %-22s %-24s %-8s %11s %11s\n", "conversion", "file", "pix_fmt", "first call", "warm median");
    std::printf("  %-22s %-24s rgba\n", "(source)", "source.rgba");

    // The 4:2:0 results are kept: they are the sources of the way back.
    wqcsc_tool::Image yuv[3], back;
    const struct {
        Format from, to;
        wqcsc_tool::Image *keep;
    } steps[] = {
        {Format::rgba, Format::nv12, &yuv[0]},  {Format::rgba, Format::nv21, &yuv[1]},
        {Format::rgba, Format::i420, &yuv[2]},  {Format::rgba, Format::bgra, &back},
        {Format::rgba, Format::argb, &back},    {Format::rgba, Format::abgr, &back},
        {Format::rgba, Format::rgb24, &back},   {Format::rgba, Format::bgr24, &back},
        {Format::i420, Format::rgba, &back},    {Format::nv12, Format::rgba, &back},
        {Format::nv21, Format::rgba, &back},
    };
    for (const auto &s : steps) {
        const wqcsc_tool::Image &src =
            s.from == Format::rgba ? rgba : yuv[s.from == Format::nv12 ? 0 : s.from == Format::nv21 ? 1 : 2];
        const std::string name = std::string(format_name(s.from)) + " -> " + format_name(s.to);
        const std::string file = std::string(format_name(s.from)) + "_to." + format_extension(s.to);
        // The first call pays for what a program pays once (the output's
        // pages faulted in, caches cold); the warm median is what each frame
        // of a stream costs.
        double cold = 0, warm[kWarmRuns];
        for (int run = 0; run <= kWarmRuns; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            try {
                wqcsc_tool::convert(src, s.to, *s.keep);
            } catch (const wqcsc_tool::ToolError &e) {
                std::fprintf(stderr, "wqcsc: %s\n", e.what());
                return 1;
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (run == 0) cold = ms;
            else warm[run - 1] = ms;
        }
        std::sort(warm, warm + kWarmRuns);
        if (!write_file(dir + "/" + file, *s.keep)) {
            std::fprintf(stderr, "wqcsc: cannot write %s/%s\n", out_dir, file.c_str());
            return 1;
        }
        std::printf("  %-22s %-24s %-8s %8.3f ms %8.3f ms\n", name.c_str(), file.c_str(), ffmpeg_pix_fmt(s.to), cold,
                    warm[kWarmRuns / 2]);
    }
    std::printf("first call: one cold call, as a program converting one picture sees it; warm median: the\n"
                "median of %d more calls, what each frame of a stream costs (one thread each)\n",
                kWarmRuns);
    // The files are BT.601 (the default from RGB), which a reader assumes of
    // untagged 4:2:0 frames only below 720 rows: name it.
    std::printf("view with e.g.: wqcsc --matrix bt601 -s %dx%d %s/rgba_to.nv12 out.png\n", kWidth, kHeight,
                out_dir);
    std::printf("           or: ffmpeg -f rawvideo -pix_fmt nv12 -s %dx%d -color_range pc -i %s/rgba_to.nv12 "
                "-vf scale=in_range=full out.png\n",
                kWidth, kHeight, out_dir);
    return 0;
}
