// SPDX-License-Identifier: BSD-3-Clause
// How many helpers a frame conversion queues, for frames, pools and loads
// chosen to show each rule: a caller's pool shared by many callers, one
// large frame on a caller's pool, and automatic threads for conversions that
// run at memory speed and for those that compute.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "drivers/helper_plan.h"

using wqcsc::HelperDemand;
using wqcsc::helpers_for;

namespace {

// Bands of at least 64 Ki pixels, of whole row pairs, as the frame driver
// cuts them.
size_t bands_of(size_t w, size_t h) {
    size_t rows = (65536 + w - 1) / w;
    rows = rows < 2 ? 2 : (rows + 1) & ~size_t{1};
    return (h + rows - 1) / rows;
}

// A frame of w x h whose conversion moves `bytes_per_pixel` bytes a pixel.
HelperDemand frame(size_t w, size_t h, double bytes_per_pixel) {
    HelperDemand d;
    d.pixels = w * h;
    d.bands = bands_of(w, h);
    d.bytes = size_t(double(d.pixels) * bytes_per_pixel);
    d.cpus = 15;
    return d;
}

HelperDemand on_pool(HelperDemand d, int32_t workers, int32_t calls, int32_t threads = 0) {
    d.callers_pool = true;
    d.workers = workers;
    d.pool_calls = calls;
    d.running = calls;
    d.threads = threads;
    return d;
}

HelperDemand with_threads(HelperDemand d, int32_t threads, int32_t lanes = 14) {
    d.threads = threads;
    d.workers = lanes;
    return d;
}

// Automatic threads, the first band having moved its bytes at `bytes_per_ns`.
HelperDemand automatic(HelperDemand d, double bytes_per_ns, int32_t running = 1, int32_t lanes = 14) {
    d.workers = lanes;
    d.running = running;
    d.first_band_bytes = d.bytes / d.bands;
    d.first_band_ns = uint64_t(double(d.first_band_bytes) / bytes_per_ns);
    return d;
}

HelperDemand cpus(HelperDemand d, int32_t n) {
    d.cpus = n;
    return d;
}

struct PlanCase {
    const char *name;
    HelperDemand demand;
    int32_t helpers;
};

// RGBA -> NV12 moves 5.5 bytes a pixel, I420 -> RGB24 4.5.
const PlanCase kCases[] = {
    // The calling thread only.
    {"threads 1", with_threads(frame(3840, 2160, 5.5), 1), 0},
    {"one band", with_threads(frame(1920, 34, 5.5), 8), 0},
    // threads n on the library's lanes: n - 1, as bands and lanes allow.
    {"threads 4", with_threads(frame(1920, 1080, 5.5), 4), 3},
    {"threads 4, two bands", with_threads(frame(1920, 68, 5.5), 4), 1},
    {"threads 64, 14 lanes", with_threads(frame(3840, 2160, 5.5), 64), 14},
    {"threads 4, no lanes started", with_threads(frame(1920, 1080, 5.5), 4, 0), 0},
    // A caller's pool: a thread per 512 Ki pixels, within the pool's share
    // (the callers' own threads among it when several share the pool) and
    // the processors' share among the calls running.
    {"8 callers on an 8-worker pool, 1920x1200", on_pool(frame(1920, 1200, 5.5), 8, 8), 0},
    {"8 callers on an 8-worker pool, 16 processors", cpus(on_pool(frame(1920, 1200, 5.5), 8, 8), 16), 0},
    {"4 callers on an 8-worker pool, 1920x1200", on_pool(frame(1920, 1200, 5.5), 8, 4), 1},
    {"2 callers on an 8-worker pool, 1920x1200", on_pool(frame(1920, 1200, 5.5), 8, 2), 3},
    {"4 callers on a 2-worker pool, 3840x2160", on_pool(frame(3840, 2160, 5.5), 2, 4), 0},
    {"2 callers on a 3-worker pool, 3840x2160", on_pool(frame(3840, 2160, 5.5), 3, 2), 0},
    {"one 3840x2160 caller on a 1-worker pool", on_pool(frame(3840, 2160, 5.5), 1, 1), 1},
    {"one 3840x2160 caller on a 4-worker pool", on_pool(frame(3840, 2160, 5.5), 4, 1), 4},
    {"one 3840x2160 caller on a 14-worker pool", on_pool(frame(3840, 2160, 5.5), 14, 1), 7},
    {"one 3840x2160 caller on a 4-worker pool, threads 3", on_pool(frame(3840, 2160, 5.5), 4, 1, 3), 2},
    {"threads 1 on a pool: the pool's rule", on_pool(frame(3840, 2160, 5.5), 4, 1, 1), 4},
    {"one 1280x720 caller on a 4-worker pool", on_pool(frame(1280, 720, 5.5), 4, 1), 0},
    {"one 1920x1080 caller on a 4-worker pool, 2 processors", cpus(on_pool(frame(1920, 1080, 5.5), 4, 1), 2), 1},
    {"a pool without workers", on_pool(frame(3840, 2160, 5.5), 0, 1), 0},
    // Automatic threads: only where they pay in processor time.
    {"auto, 1920x1080 at memory speed", automatic(frame(1920, 1080, 5.5), 24), 0},
    {"auto, 3840x2160 at memory speed", automatic(frame(3840, 2160, 5.5), 26), 0},
    {"auto, 3840x2160 at half memory speed", automatic(frame(3840, 2160, 5.5), 10), 1},
    {"auto, 1920x1080 computing", automatic(frame(1920, 1080, 4.5), 6), 2},
    {"auto, 1920x1080 computing, 3 callers", automatic(frame(1920, 1080, 4.5), 6, 3), 2},
    {"auto, 1920x1080 computing, 6 callers", automatic(frame(1920, 1080, 4.5), 6, 6), 1},
    {"auto, 3840x2160 computing", automatic(frame(3840, 2160, 4.5), 5), 2},
    {"auto, 3840x2160 computing slowly", automatic(frame(3840, 2160, 4.5), 1), 2},
    {"auto, 1280x720 computing: too little work", automatic(frame(1280, 720, 4.5), 6), 0},
    {"auto, 720x576 computing slowly: too small to time", automatic(frame(720, 576, 4.5), 1), 0},
    {"auto, 3840x2160 computing, 8 callers", automatic(frame(3840, 2160, 4.5), 5, 8), 0},
    {"auto, 3840x2160 computing, 4 callers", automatic(frame(3840, 2160, 4.5), 5, 4), 2},
    {"auto, 3840x2160 computing, 6 callers", automatic(frame(3840, 2160, 4.5), 5, 6), 1},
    {"auto, 3840x2160 computing, one lane", automatic(frame(3840, 2160, 4.5), 5, 1, 1), 1},
    {"auto, 3840x2160 computing, one processor", cpus(automatic(frame(3840, 2160, 4.5), 5), 1), 0},
    {"auto, first band not timed", with_threads(frame(3840, 2160, 4.5), 0), 0},
};

TEST(HelperPlan, EachRuleInATable) {
    for (const PlanCase &c : kCases) EXPECT_EQ(c.helpers, helpers_for(c.demand)) << c.name;
}

// The first band is only timed where helpers are possible at all.
TEST(HelperPlan, AutomaticThreadsTimeOnlyFramesThatMayTakeHelpers) {
    EXPECT_TRUE(wqcsc::auto_may_help(automatic(frame(1280, 720, 5.5), 20)));
    EXPECT_FALSE(wqcsc::auto_may_help(automatic(frame(720, 576, 5.5), 20)));
    EXPECT_FALSE(wqcsc::auto_may_help(automatic(frame(3840, 2160, 5.5), 20, 8)));
    EXPECT_FALSE(wqcsc::auto_may_help(with_threads(frame(3840, 2160, 5.5), 2)));
    EXPECT_FALSE(wqcsc::auto_may_help(on_pool(frame(3840, 2160, 5.5), 4, 1)));
}

}  // namespace
