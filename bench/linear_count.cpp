// SPDX-License-Identifier: BSD-3-Clause
// One YCbCr to BGRA conversion of 1920x1080 (or a given size) with linear
// or nearest chroma, run once uncounted and once under callgrind's
// collection switch, for instruction counts per pixel:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_linear_count i420_linear_center ours
// kind: ours (wqcsc_convert, one thread) or libyuv (its bilinear filter
// functions, or its nearest function where it has no filter). --list prints
// the workloads and whether libyuv has one.
#include <valgrind/callgrind.h>

#ifdef WQCSC_BENCH_LIBYUV
#include <libyuv.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wqcore/frame.h"

namespace {

// Builds a table of YCbCr to BGRA conversions, picks one by name from the command line and runs it
// twice on generated pixels, with callgrind meant to collect during the second run. A Frame owns
// its bytes and describes them through a wqcsc_frame, which both converters work from. A table row
// pairs a wqcsc_convert call with an optional libyuv call of the same signature, so main can run
// either the same way. The planes point into the frame's own vector, so a copied Frame would still
// point at the original's bytes.
struct Frame {
    std::vector<uint8_t> store;
    wqcsc_frame f{};
    Frame(int32_t format, int w, int h, uint32_t seed) {
        const size_t cw = (size_t(w) + 1) / 2, ch = (size_t(h) + 1) / 2, W = size_t(w), H = size_t(h);
        size_t rb[3] = {}, rows[3] = {};
        int n = 1;
        // Chroma sizes round up so that odd frames keep their last column and row: 5x3 I420 has
        // 5x3 luma and two 3x2 chroma planes, and a 5-pixel YUYV row takes three 4-byte pairs, 12
        // bytes.
        switch (format) {
        case WQCSC_FORMAT_I420: rb[0] = W, rows[0] = H, rb[1] = rb[2] = cw, rows[1] = rows[2] = ch, n = 3; break;
        case WQCSC_FORMAT_I422: rb[0] = W, rows[0] = H, rb[1] = rb[2] = cw, rows[1] = rows[2] = H, n = 3; break;
        case WQCSC_FORMAT_NV12: rb[0] = W, rows[0] = H, rb[1] = 2 * cw, rows[1] = ch, n = 2; break;
        case WQCSC_FORMAT_YUYV: rb[0] = 4 * cw, rows[0] = H; break;
        default: rb[0] = 4 * W, rows[0] = H; break;  // BGRA
        }
        size_t off[3] = {}, total = 0;
        // Plane sizes are rounded up to 64 so that every plane starts on a 64-byte boundary once
        // the base does: for 5x3 I420, planes of 15, 6 and 6 bytes land at 0, 64 and 128, total
        // 192.
        for (int i = 0; i < n; ++i) off[i] = total, total += (rb[i] * rows[i] + 63) / 64 * 64;
        store.resize(total + 64);
        uint32_t x = seed;
        for (uint8_t &b : store) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        // Moves up to the next 64-byte boundary: by 48 if the address is 16 past one, by 0 if it
        // is on one. The 64 extra bytes in the store leave room for the move.
        uint8_t *base = store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64;
        f.format = format, f.width = w, f.height = h;
        for (int i = 0; i < n; ++i) f.plane[i] = base + off[i], f.stride[i] = ptrdiff_t(rb[i]);
    }
    uint8_t *p(int i) const { return f.plane[i]; }
    int s(int i) const { return int(f.stride[i]); }
};

using Convert = std::function<void(const Frame &, const Frame &)>;

struct Workload {
    std::string name;
    int32_t from;
    Convert ours, libyuv;
};

// The settings are captured by value, so the returned call can outlive this function. A status
// other than WQCSC_OK aborts, so no result line is printed for a conversion that failed.
Convert ours(int32_t matrix, int32_t range, int32_t chroma, int32_t upsampling) {
    return [=](const Frame &a, const Frame &b) {
        wqcsc_options o{};
        o.size = sizeof o;
        o.threads = 1;
        o.matrix = matrix, o.range = range, o.chroma = chroma, o.upsampling = upsampling;
        if (wqcsc_convert(&a.f, &b.f, &o) != WQCSC_OK) std::abort();
    };
}

std::vector<Workload> workloads() {
    const int32_t lin = WQCSC_UPSAMPLING_LINEAR, near = WQCSC_UPSAMPLING_NEAREST;
    const int32_t center = WQCSC_CHROMA_CENTER, left = WQCSC_CHROMA_LEFT, tl = WQCSC_CHROMA_TOPLEFT;
    std::vector<Workload> w;
    for (int32_t from : {WQCSC_FORMAT_I420, WQCSC_FORMAT_I422, WQCSC_FORMAT_NV12, WQCSC_FORMAT_YUYV}) {
        const std::string f = from == WQCSC_FORMAT_I420   ? "i420"
                              : from == WQCSC_FORMAT_I422 ? "i422"
                              : from == WQCSC_FORMAT_NV12 ? "nv12"
                                                          : "yuyv";
        // Matrix and range 0, 0 go with the rows given libyuv's JPEG constants below, and 1, 1
        // with those given its H709 constants; change both sides together.
        w.push_back({f + "_nearest", from, ours(0, 0, tl, near), {}});
        w.push_back({f + "_nearest_bt709l", from, ours(1, 1, tl, near), {}});
        w.push_back({f + "_linear_center", from, ours(0, 0, center, lin), {}});
        w.push_back({f + "_linear_left_bt709l", from, ours(1, 1, left, lin), {}});
        w.push_back({f + "_linear_topleft", from, ours(0, 0, tl, lin), {}});
    }
#ifdef WQCSC_BENCH_LIBYUV
    using F = const Frame &;
    // Attaches by exact name. A name that matches no row is dropped silently, and the intended row
    // keeps an empty libyuv function.
    const auto set = [&w](const std::string &name, Convert c) {
        for (Workload &x : w)
            if (x.name == name) x.libyuv = c;
    };
    using Filter = int (*)(const uint8_t *, int, const uint8_t *, int, const uint8_t *, int, uint8_t *, int,
                           const libyuv::YuvConstants *, int, int, libyuv::FilterMode);
    // Hands over three source planes, so it fits I420 and I422 but not NV12 or YUYV.
    const auto filter = [](Filter fn, const libyuv::YuvConstants *k) {
        return [fn, k](F s, F d) {
            fn(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0), k, s.f.width, s.f.height,
               libyuv::kFilterBilinear);
        };
    };
    set("i420_linear_center", filter(libyuv::I420ToARGBMatrixFilter, &libyuv::kYuvJPEGConstants));
    set("i420_linear_left_bt709l", filter(libyuv::I420ToARGBMatrixFilter, &libyuv::kYuvH709Constants));
    set("i422_linear_center", filter(libyuv::I422ToARGBMatrixFilter, &libyuv::kYuvJPEGConstants));
    set("i422_linear_left_bt709l", filter(libyuv::I422ToARGBMatrixFilter, &libyuv::kYuvH709Constants));
    // libyuv has no 8-bit NV12 or YUY2 filter: its nearest functions (YUY2:
    // limited BT.601, the only matrix it has for it).
    const auto nv12 = [](const libyuv::YuvConstants *k) {
        return [k](F s, F d) {
            libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0), k, s.f.width, s.f.height);
        };
    };
    set("nv12_linear_center", nv12(&libyuv::kYuvJPEGConstants));
    set("nv12_linear_left_bt709l", nv12(&libyuv::kYuvH709Constants));
    set("yuyv_linear_left_bt709l",
        [](F s, F d) { libyuv::YUY2ToARGB(s.p(0), s.s(0), d.p(0), d.s(0), s.f.width, s.f.height); });
#endif
    return w;
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<Workload> all = workloads();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Workload &wl : all) std::printf("%s %s\n", wl.name.c_str(), wl.libyuv ? "libyuv" : "-");
        return 0;
    }
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <workload> ours|libyuv [width height], or --list\n", argv[0]);
        return 2;
    }
    const int w = argc == 5 ? std::atoi(argv[3]) : 1920, h = argc == 5 ? std::atoi(argv[4]) : 1080;
    for (const Workload &wl : all) {
        if (wl.name != argv[1]) continue;
        // An unknown kind gives an empty function, so it ends in the same message and exit code 2
        // as a workload without a libyuv function.
        const Convert &fn = std::strcmp(argv[2], "ours") == 0 ? wl.ours : std::strcmp(argv[2], "libyuv") == 0 ? wl.libyuv : Convert{};
        if (!fn) {
            std::fprintf(stderr, "no %s conversion for %s\n", argv[2], argv[1]);
            return 2;
        }
        const Frame src(wl.from, w, h, 12345u), dst(WQCSC_FORMAT_BGRA, w, h, 1u);
        // This first run keeps one-time work, such as choosing kernels or binding symbols, out of
        // the count.
        fn(src, dst);
        // The macro flips the collection state rather than setting it. With --collect-atstart=no
        // the first flip starts counting and the second stops it; without that option the measured
        // run would be the part left out.
        CALLGRIND_TOGGLE_COLLECT;
        fn(src, dst);
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("%s %s %dx%d\n", argv[1], argv[2], w, h);
        return 0;
    }
    std::fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
