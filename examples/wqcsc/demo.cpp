// The demo: a generated test picture through every converter, written as raw
// files that `ffmpeg -f rawvideo -pix_fmt <fmt> -s WxH` reads directly.
#include "demo.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wqcore/csc.h"

namespace {

// Both sides are even, and at 1080 rows the RGBA to NV12 entry point stays on the calling thread.
constexpr int32_t kWidth = 1920, kHeight = 1080;

// Colour bars over the top half, smooth gradients and a grey ramp below.
std::vector<uint8_t> test_image() {
    // Starting with size_t(4) makes the whole product size_t arithmetic.
    std::vector<uint8_t> rgba(size_t(4) * kWidth * kHeight);
    static const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                       {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t *p = rgba.data() + 4 * (size_t(y) * kWidth + x);
            if (y < kHeight / 2) {
                // Each bar is 1920 / 8 = 240 pixels wide: x = 239 gives bar 0, x = 240 bar 1 and x
                // = 1919 bar 7, so the index stays within the table.
                const uint8_t *c = bars[x * 8 / kWidth];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else if (y < kHeight * 7 / 8) {
                // Dividing by kWidth - 1 makes the ramp reach both ends, 0 at x = 0 and 255 at x =
                // 1919.
                p[0] = uint8_t(x * 255 / (kWidth - 1));
                // This band covers rows 540 to 944, which is 405 rows. The last one gives 404 *
                // 255 / 405 = 254, so the cast loses nothing.
                p[1] = uint8_t((y - kHeight / 2) * 255 / (kHeight * 3 / 8));
                p[2] = uint8_t(255 - x * 255 / (kWidth - 1));
            } else {
                // Rows 945 to 1079 have equal channels.
                p[0] = p[1] = p[2] = uint8_t(x * 255 / (kWidth - 1));
            }
            p[3] = 255;
        }
    return rgba;
}

// A short write does not skip the close, and a failing close counts as failure, because buffered
// bytes may reach the file only then.
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// src points to the vector and not to its data, so a step sees what an earlier step has stored
// there by the time it runs.
struct Step {
    const char *name;
    csc_convert_fn fn;
    const std::vector<uint8_t> *src;
    size_t dst_bytes;
    const char *file;
    const char *pix_fmt;
};

}  // namespace

int run_demo(const char *out_dir) {
    // The result is ignored because the directory may exist already; if it cannot be made, writing
    // source.rgba fails and ends the demo.
    mkdir(out_dir, 0755);
    const size_t yuv_bytes = size_t(kWidth) * kHeight + 2 * size_t((kWidth + 1) / 2) * ((kHeight + 1) / 2);
    const size_t rgba_bytes = size_t(4) * kWidth * kHeight;
    const std::vector<uint8_t> rgba = test_image();
    std::vector<uint8_t> i420(yuv_bytes), nv12(yuv_bytes), nv21(yuv_bytes);

    std::printf("wqcsc demo: built-in %dx%d test image, output in %s/\n", kWidth, kHeight, out_dir);
    const std::string dir(out_dir);
    if (!write_file(dir + "/source.rgba", rgba)) {
        std::fprintf(stderr, "wqcsc: cannot write %s/source.rgba\n", out_dir);
        return 1;
    }
    std::printf("  %-22s %-24s rgba\n", "(source)", "source.rgba");

    std::vector<uint8_t> out;
    // The order matters: the first three steps produce the YCbCr images that the last three read.
    // Moved forward, an inverse step would convert the zero-filled buffer.
    const Step steps[] = {
        {"rgba8888_to_nv12", rgba8888_to_nv12, &rgba, yuv_bytes, "rgba_to.nv12", "nv12"},
        {"rgba8888_to_nv21", rgba8888_to_nv21, &rgba, yuv_bytes, "rgba_to.nv21", "nv21"},
        {"rgba8888_to_yuv420", rgba8888_to_yuv420, &rgba, yuv_bytes, "rgba_to.i420", "yuv420p"},
        {"yuv420_to_rgba8888", yuv420_to_rgba8888, &i420, rgba_bytes, "i420_to.rgba", "rgba"},
        {"nv12_to_rgba8888", nv12_to_rgba8888, &nv12, rgba_bytes, "nv12_to.rgba", "rgba"},
        {"nv21_to_rgba8888", nv21_to_rgba8888, &nv21, rgba_bytes, "nv21_to.rgba", "rgba"},
    };
    for (const Step &s : steps) {
        // Sizing and filling the buffer before the clock starts keeps allocation and the first
        // touch of its memory out of the measured time.
        out.assign(s.dst_bytes, 0);
        const auto t0 = std::chrono::steady_clock::now();
        s.fn(kWidth, kHeight, s.src->data(), out.data());
        // Taken before the file is written, so the figure covers the conversion alone.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!write_file(dir + "/" + s.file, out)) {
            std::fprintf(stderr, "wqcsc: cannot write %s/%s\n", out_dir, s.file);
            return 1;
        }
        std::printf("  %-22s %-24s %-8s %8.3f ms\n", s.name, s.file, s.pix_fmt, ms);
        // The YCbCr results feed the inverse conversions below.
        if (s.fn == rgba8888_to_nv12) nv12 = out;
        // A copy is needed, since out is overwritten by the next step.
        if (s.fn == rgba8888_to_nv21) nv21 = out;
        if (s.fn == rgba8888_to_yuv420) i420 = out;
    }
    std::printf("view with e.g.: wqcsc -s %dx%d %s/rgba_to.nv12 out.png\n", kWidth, kHeight, out_dir);
    std::printf("           or: ffmpeg -f rawvideo -pix_fmt nv12 -s %dx%d -color_range pc -i %s/rgba_to.nv12 "
                "-vf scale=in_range=full out.png\n",
                kWidth, kHeight, out_dir);
    return 0;
}
