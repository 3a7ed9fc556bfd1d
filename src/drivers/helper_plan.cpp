// SPDX-License-Identifier: BSD-3-Clause
#include "drivers/helper_plan.h"

#include <algorithm>

namespace wqcsc {
namespace {

// A caller's pool: a thread per 512 Ki pixels, at most 8 (memory-bound
// beyond).
constexpr size_t kPoolPixelsPerThread = size_t{1} << 19;
constexpr int32_t kPoolMaxThreads = 8;

// Automatic threads, from processor against wall time of threads 1 to 8 at
// 1280x720, 1920x1080 and 3840x2160 (bench/frame_cpu.cpp, AVX2): one thread
// of RGBA <-> NV12 moves 20-27 bytes a nanosecond, and a second thread costs
// 1.2-1.9 times the processor time of one; the inverse conversions to RGB24
// move 4.5-7.5, and three threads cost 1.03-1.26 times from 1920x1080 on
// (1.6 at 1280x720, where each thread has too little of the frame).
constexpr size_t kAutoMinPixels = size_t{1} << 19;  // smaller frames are not even timed
constexpr uint64_t kMemoryBytesPerNs = 20;          // all threads of a frame together
constexpr uint64_t kAutoWorkPerThreadNs = 500000;
constexpr int32_t kAutoMaxThreads = 3;

int32_t clamp_threads(uint64_t n, int32_t most) { return static_cast<int32_t>(std::min<uint64_t>(n, most)); }

int32_t processor_share(const HelperDemand &d) { return d.cpus / std::max(1, d.running); }

}  // namespace

bool auto_may_help(const HelperDemand &d) {
    return !d.callers_pool && d.threads == 0 && d.bands >= 3 && d.pixels >= kAutoMinPixels &&
           processor_share(d) >= 2;
}

int32_t helpers_for(const HelperDemand &d) {
    if (d.bands < 2 || d.workers <= 0) return 0;
    const auto most = static_cast<int32_t>(std::min<size_t>(d.bands - 1, 65535));
    if (!d.callers_pool) {
        if (d.threads == 1) return 0;
        if (d.threads >= 2) return std::min({most, d.threads - 1, d.workers});
    }
    // Every call converts on its own thread too: callers that already fill
    // the processors take no helpers.
    const int32_t by_cpus = processor_share(d) - 1;
    if (d.callers_pool) {
        const int32_t by_size = clamp_threads(d.pixels / kPoolPixelsPerThread, kPoolMaxThreads);
        if (by_size < 2) return 0;
        // A lone caller has the pool to itself; where several share it, each
        // call's own thread counts against its share, so that callers that
        // already fill the pool queue nothing (every task queued wakes all
        // of a pool's idle workers).
        const int32_t calls = std::max(1, d.pool_calls), share = d.workers / calls;
        int32_t helpers = std::min({most, by_size - 1, by_cpus, calls == 1 ? share : share - 1});
        if (d.threads >= 2) helpers = std::min(helpers, d.threads - 1);
        return std::max(0, helpers);
    }
    if (!auto_may_help(d) || d.first_band_ns == 0) return 0;
    // Threads whose bytes together stay within the memory rate, and that
    // each have enough of the frame's work.
    const int32_t by_rate = clamp_threads(kMemoryBytesPerNs * d.first_band_ns / std::max<size_t>(1, d.first_band_bytes),
                                          kAutoMaxThreads);
    const int32_t by_work = clamp_threads(d.first_band_ns * d.bands / kAutoWorkPerThreadNs, kAutoMaxThreads);
    const int32_t threads = std::min(by_rate, by_work);
    if (threads < 2) return 0;
    // The first band is done: the others are left to share.
    return std::max(0, std::min({most - 1, threads - 1, by_cpus, d.workers}));
}

}  // namespace wqcsc
