// SPDX-License-Identifier: BSD-3-Clause
// Wall-clock times of RGBA to NV12 conversions when several callers share
// the machine and when one caller has it to itself, through the exported
// library only:
//   callers   8 threads each converting --frames frames of 1920x1200, with
//             wqcsc_convert threads 1, threads 0 (automatic) and on one
//             8-worker pool of theirs that all share, and with the old entry
//             point rgba8888_to_nv12 (banded from 1200 rows)
//   single    one caller converting --single-frames frames of 3840x2160
//             with threads 1, threads 0 and on a 4-worker pool of its own
// Each measurement is repeated --repeats times, the kinds interleaved; the
// median is printed with the minimum and maximum, as Markdown tables. Run it pinned as well,
// e.g. taskset -c 0-3 wqcsc_frame_threads --only single: threads 0 sizes
// its share of the processors from the affinity mask.
//   wqcsc_frame_threads [--frames N] [--single-frames N] [--repeats N] [--only callers|single]
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "wqcore/csc.h"
#include "wqcore/frame.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Buffers {
    int w, h;
    std::vector<uint8_t> rgba, nv12;
    Buffers(int width, int height)
        : w(width), h(height), rgba(size_t(width) * size_t(height) * 4),
          nv12(size_t(width) * size_t(height) + 2 * size_t((width + 1) / 2) * size_t((height + 1) / 2)) {
        uint32_t x = 12345u;
        for (size_t i = 0; i < rgba.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            rgba[i] = static_cast<uint8_t>((i * 7 / 64) + (x >> 29));
        }
    }
};

enum class Way { frame_auto, frame_one, frame_pool, entry };
const char *way_name(Way w) {
    switch (w) {
    case Way::frame_auto: return "`wqcsc_convert`, `threads = 0`";
    case Way::frame_one: return "`wqcsc_convert`, `threads = 1`";
    case Way::frame_pool: return "`wqcsc_convert`, on the pool";
    default: return "`rgba8888_to_nv12`";
    }
}

movra_threadpool *g_pool = nullptr;  // the pool of Way::frame_pool

void convert(Way way, Buffers &b) {
    if (way == Way::entry) return rgba8888_to_nv12(b.w, b.h, b.rgba.data(), b.nv12.data());
    wqcsc_frame src{}, dst{};
    src.format = WQCSC_FORMAT_RGBA;
    dst.format = WQCSC_FORMAT_NV12;
    src.width = dst.width = b.w;
    src.height = dst.height = b.h;
    src.plane[0] = b.rgba.data();
    src.stride[0] = ptrdiff_t(b.w) * 4;
    dst.plane[0] = b.nv12.data();
    dst.stride[0] = b.w;
    dst.plane[1] = b.nv12.data() + size_t(b.w) * size_t(b.h);
    dst.stride[1] = ptrdiff_t((b.w + 1) / 2) * 2;
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = way == Way::frame_one ? 1 : 0;
    o.pool = way == Way::frame_pool ? g_pool : nullptr;
    if (wqcsc_convert(&src, &dst, &o) != WQCSC_OK) std::abort();
}

// Seconds from the moment all callers are released until the last one is done.
double run_callers(Way way, std::vector<Buffers> &bufs, int frames) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    const int n = int(bufs.size());
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            for (int f = 0; f < frames; ++f) convert(way, bufs[size_t(i)]);
        });
    while (ready.load() != n) std::this_thread::yield();
    const auto t0 = Clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread &t : threads) t.join();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double run_single(Way way, Buffers &b, int frames) {
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f) convert(way, b);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Stats {
    double median, min, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

int usable_cpus() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

int arg_int(const char *s) {
    const int v = std::atoi(s);
    if (v < 1) {
        std::fprintf(stderr, "expected a positive number, got %s\n", s);
        std::exit(2);
    }
    return v;
}

}  // namespace

int main(int argc, char **argv) {
    int frames = 200, single_frames = 40, repeats = 5;
    std::string only;
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s [--frames N] [--single-frames N] [--repeats N] [--only callers|single]\n",
                     argv[0]);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = arg_int(argv[i + 1]);
        else if (std::strcmp(argv[i], "--single-frames") == 0) single_frames = arg_int(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeats") == 0) repeats = arg_int(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("kernel set %s, %d usable processors, %d repeats\n", wqcsc_kernels(), usable_cpus(), repeats);

    if (only.empty() || only == "callers") {
        constexpr int kCallers = 8;
        std::vector<Buffers> bufs;
        for (int i = 0; i < kCallers; ++i) bufs.emplace_back(1920, 1200);
        g_pool = movra_threadpool_init(kCallers);
        if (g_pool == nullptr) return 1;
        const Way ways[] = {Way::frame_one, Way::frame_auto, Way::frame_pool, Way::entry};
        constexpr int kWays = 4;
        std::vector<double> t[kWays];
        for (Way w : ways) run_callers(w, bufs, 2);  // warm-up: pages, the library's pool
        for (int r = 0; r < repeats; ++r)
            for (int k = 0; k < kWays; ++k) t[k].push_back(run_callers(ways[k], bufs, frames));
        std::printf("\n%d callers x %d frames of 1920x1200 RGBA -> NV12 (wall time of all; the pool: %d workers "
                    "shared by all callers)\n",
                    kCallers, frames, kCallers);
        std::printf("\n| way | median s | min s | max s | ms a frame per caller | time / threads = 1 |\n");
        std::printf("| --- | ---: | ---: | ---: | ---: | ---: |\n");
        const double base = stats(t[0]).median;
        for (int k = 0; k < kWays; ++k) {
            const Stats s = stats(t[k]);
            std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n", way_name(ways[k]), s.median, s.min, s.max,
                        s.median / frames * 1e3, s.median / base);
        }
        movra_threadpool_free(g_pool, 1);
    }

    if (only.empty() || only == "single") {
        constexpr int kWorkers = 4;
        g_pool = movra_threadpool_init(kWorkers);
        if (g_pool == nullptr) return 1;
        Buffers b(3840, 2160);
        const Way ways[] = {Way::frame_one, Way::frame_auto, Way::frame_pool};
        constexpr int kWays = 3;
        std::vector<double> t[kWays];
        for (Way w : ways) run_single(w, b, 2);
        for (int r = 0; r < repeats; ++r)
            for (int k = 0; k < kWays; ++k) t[k].push_back(run_single(ways[k], b, single_frames));
        std::printf("\none caller x %d frames of 3840x2160 RGBA -> NV12 (the pool: %d workers)\n", single_frames,
                    kWorkers);
        std::printf("\n| way | ms a frame, median | min | max | speed-up |\n");
        std::printf("| --- | ---: | ---: | ---: | ---: |\n");
        const double base = stats(t[0]).median;
        for (int k = 0; k < kWays; ++k) {
            const Stats s = stats(t[k]);
            std::printf("| %s | %.3f | %.3f | %.3f | %.2f |\n", way_name(ways[k]), s.median / single_frames * 1e3,
                        s.min / single_frames * 1e3, s.max / single_frames * 1e3, base / s.median);
        }
        movra_threadpool_free(g_pool, 1);
    }
    return 0;
}
