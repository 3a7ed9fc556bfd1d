// SPDX-License-Identifier: BSD-3-Clause
// wqcsc_convert while the library's allocations and thread creations fail:
// once a call is checked it completes whatever fails, with the model's bytes,
// nothing outside the destination rows written, and no thread or block of
// the library left behind. The library's own pool lives on once started, so
// the sweeps start it first; its start failing is swept in processes of
// their own (FrameFaultsFirstUse, run alone by ctest).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "fault/fault_injection.h"
#include "support/frame_model.h"
#include "support/guarded_frame.h"
#include "wqcore/frame.h"

using namespace wqfault;
using namespace wqtest;

namespace {

// One tall frame converted again and again into the same destination, with
// the colour options `colour` (those of `o` are replaced).
class FrameConversion {
public:
    FrameConversion(int32_t from, int32_t to, int32_t w, int32_t h, const wqcsc_options &o, const Colour &colour = {})
        : in_(random_image(from, w, h, uint32_t(from * 10 + to))), want_(model_convert(in_, to, colour)),
          src_(from, w, h, kStrides[size_t(from) % 5]), dst_(to, w, h, kStrides[size_t(to + 2) % 5]), opts_(o) {
        opts_.matrix = colour.matrix;
        opts_.range = colour.range;
        opts_.chroma = colour.chroma;
        opts_.upsampling = colour.upsampling;
        src_.write(in_);
        dst_.fill(0x5A);
    }

    void run() { rc_ = wqcsc_convert(&src_.frame(), &dst_.frame(), &opts_); }

    ::testing::AssertionResult output_ok() {
        const int32_t rc = rc_;
        const Image got = dst_.read();
        const bool pads = dst_.padding_intact() && src_.padding_intact();
        dst_.fill(0x5A);
        if (rc == WQCSC_OK && got == want_ && pads) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "result " << rc << "; " << first_difference(got, want_)
                                             << (pads ? "" : "; bytes between or around the rows were written");
    }

private:
    Image in_, want_;
    GuardedFrame src_, dst_;
    wqcsc_options opts_;
    int32_t rc_ = 1;
};

struct Pair {
    int32_t from, to;
    Colour colour;
};
const Pair kPairs[] = {{WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, {}},
                       {WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, {}},
                       {WQCSC_FORMAT_NV21, WQCSC_FORMAT_I420, {}},
                       {WQCSC_FORMAT_RGB24, WQCSC_FORMAT_ABGR, {}},
                       // The colour kernels, from a bottom-up source with averaged chroma.
                       {WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I420,
                        {WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE}},
                       // Packed 4:2:2 through its stack chunks, 4:4:4, grey, a move
                       // between subsamplings, linear chroma.
                       {WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV, {}},
                       {WQCSC_FORMAT_UYVY, WQCSC_FORMAT_RGB24, {}},
                       {WQCSC_FORMAT_I444, WQCSC_FORMAT_ABGR, {}},
                       {WQCSC_FORMAT_GRAY8, WQCSC_FORMAT_BGRA, {}},
                       {WQCSC_FORMAT_YUYV, WQCSC_FORMAT_NV12, {0, 0, WQCSC_CHROMA_AVERAGE}},
                       {WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA,
                        {WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR}}};

// Automatic threads take helpers only for conversions that compute more
// than they move (the inverse ones to three-byte pixels), and only for
// frames of several milliseconds' work.
const Pair kComputingPairs[] = {{WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGB24, {}},
                                {WQCSC_FORMAT_I420, WQCSC_FORMAT_BGR24, {}},
                                {WQCSC_FORMAT_NV21, WQCSC_FORMAT_RGB24,
                                 {WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT}}};

// 200x1201: four bands, enough for helpers with a thread count.
constexpr int32_t kW = 200, kH = 1201;
// A caller's pool takes helpers from 1 Mi pixels on.
constexpr int32_t kPoolW = 1024, kPoolH = 1201;
constexpr int32_t kAutoW = 3840, kAutoH = 1201;

bool several_cpus() { return std::thread::hardware_concurrency() > 1; }

void start_library_pool() {
    static const bool started = [] {
        FrameConversion four(WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, kW, kH, options(4));
        four.run();
        return four.output_ok();
    }();
    ASSERT_TRUE(started);
}

// expect_allocs: the job of a banded conversion is expected to be allocated.
template <size_t N = sizeof kPairs / sizeof kPairs[0]>
void sweep_frames(const char *label, const wqcsc_options &o, bool expect_allocs, int32_t w = kW, int32_t h = kH,
                  const Pair (&pairs)[N] = kPairs, bool calls_vary = false) {
    const PointPicker pick = slow_environment() ? sampled_points(3, 2) : every_point;
    for (const Pair &p : pairs) {
        SCOPED_TRACE(testing::Message() << label << " " << format_name(p.from) << "->" << format_name(p.to) << " "
                                        << colour_name(p.colour));
        FrameConversion conv(p.from, p.to, w, h, o, p.colour);
        // First use sets up what lives for the process: the kernel choice
        // and the library's pool. Automatic threads may convert alone on
        // one run and start the pool on the next (they time a first band),
        // so four threads start it here, before the baseline is taken.
        start_library_pool();
        conv.run();
        ASSERT_TRUE(conv.output_ok());
        const int threads = baseline_threads();
        const SweepResult r = sweep([&] { conv.run(); },
                                    [&](const Fault *) {
                                        ASSERT_TRUE(conv.output_ok());
                                        ASSERT_TRUE(settle(threads));
                                    },
                                    pick, calls_vary);
        std::printf("%-10s %s->%-6s %-31s calls (malloc/new, calloc, pthread_create) %llu, %llu, %llu; "
                    "failure runs %llu (%llu reached)\n",
                    label, format_name(p.from), format_name(p.to), colour_name(p.colour).c_str(),
                    static_cast<unsigned long long>(r.counted.of(Kind::alloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::calloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::thread)),
                    static_cast<unsigned long long>(r.runs), static_cast<unsigned long long>(r.reached));
        if (::testing::Test::HasFailure()) return;
        // The pool runs already: no thread is started, and the band job is
        // the call that can fail.
        EXPECT_EQ(0u, r.counted.of(Kind::thread));
        if (expect_allocs && !calls_vary) {
            EXPECT_GT(r.counted.of(Kind::alloc) + r.counted.of(Kind::calloc), 0u);
        }

        arm_failing_every_call();
        conv.run();
        disarm();
        EXPECT_TRUE(conv.output_ok()) << "with every call failing";
        EXPECT_TRUE(settle(threads));
    }
}

TEST(FrameFaults, AutomaticThreadsSurviveEveryFailure) {
    // One core: the automatic choice is the calling thread alone.
    // Automatic threads take helpers after timing the first band: how many
    // calls a run makes depends on the machine's load.
    sweep_frames("threads 0", options(0), several_cpus(), kAutoW, kAutoH, kComputingPairs, true);
}

TEST(FrameFaults, FourThreadsSurviveEveryFailure) { sweep_frames("threads 4", options(4), true); }

TEST(FrameFaults, CallingThreadOnlyMakesNoCallThatCanFail) {
    FrameConversion conv(WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGB24, kW, kH, options(1));
    arm();
    conv.run();
    const Tally t = disarm();
    EXPECT_EQ(0u, t.of(Kind::alloc) + t.of(Kind::calloc) + t.of(Kind::thread));
    EXPECT_TRUE(conv.output_ok());
}

TEST(FrameFaults, CallersPoolSurvivesEveryFailure) {
    movra_threadpool *pool = movra_threadpool_init(3);
    ASSERT_NE(nullptr, pool);
    sweep_frames("pool", options(0, pool), true, kPoolW, kPoolH);
    movra_threadpool_free(pool, 1);
}

// The library's pool failing to start, at each of its thread creations in
// turn: every such call converts alone and leaves nothing behind, and a
// later call tries again, until one starts the pool. Needs a process in
// which no conversion has started the pool yet.
bool first_use_run() { return std::getenv("WQCSC_FAULT_FIRST_USE") != nullptr; }

TEST(FrameFaultsFirstUse, PoolStartThreads) {
    if (!first_use_run()) GTEST_SKIP() << "ctest runs this alone (frame_faults_pool_start_Threads)";
    FrameConversion alone(WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV21, kW, kH, options(1));
    alone.run();  // the kernel choice, made once
    ASSERT_TRUE(alone.output_ok());
    const int threads = baseline_threads();
    FrameConversion conv(WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV21, kW, kH, options(4));
    uint64_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE(describe({Kind::thread, Mode::once, n}));
        arm({Kind::thread, Mode::once, n});
        conv.run();
        const Tally t = disarm();
        ASSERT_TRUE(conv.output_ok());
        if (t.failed == 0) break;  // every thread started: the pool runs now
        ASSERT_TRUE(settle(threads));
        ASSERT_LT(n, 70000u);
    }
    EXPECT_GT(n, 1u) << "no thread was started: the pool ran already";
    std::printf("the pool started on try %llu, with %llu workers\n", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(n - 1));
}

// The same for its allocations: from the n-th on, every one fails.
TEST(FrameFaultsFirstUse, PoolStartAllocations) {
    if (!first_use_run()) GTEST_SKIP() << "ctest runs this alone (frame_faults_pool_start_Allocations)";
    FrameConversion alone(WQCSC_FORMAT_I420, WQCSC_FORMAT_ARGB, kW, kH, options(1));
    alone.run();
    ASSERT_TRUE(alone.output_ok());
    const int threads = baseline_threads();
    FrameConversion conv(WQCSC_FORMAT_I420, WQCSC_FORMAT_ARGB, kW, kH, options(4));
    uint64_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE(describe({Kind::alloc, Mode::from, n}));
        arm({Kind::alloc, Mode::from, n});
        conv.run();
        const Tally t = disarm();
        ASSERT_TRUE(conv.output_ok());
        if (t.failed == 0) break;
        // Threads started in this run: the pool's allocations all succeeded
        // and it runs now (only the job's failed).
        if (t.of(Kind::thread) != 0 && t.failed <= 1) break;
        ASSERT_TRUE(settle(threads));
        ASSERT_LT(n, 70000u);
    }
    EXPECT_GT(n, 1u) << "nothing was allocated: the pool ran already";
    std::printf("the pool started on try %llu\n", static_cast<unsigned long long>(n));
}

// Rejected calls make none of the calls that can fail.
TEST(FrameFaults, RejectedCallsAllocateNothing) {
    const Image in = random_image(WQCSC_FORMAT_RGBA, kW, kH, 5);
    GuardedFrame src(WQCSC_FORMAT_RGBA, kW, kH, kStrides[0]), dst(WQCSC_FORMAT_NV12, kW, kH, kStrides[0]);
    src.write(in);
    wqcsc_frame bad = dst.frame();
    bad.stride[1] = 1;
    const wqcsc_options o = options(4);
    arm();
    const int32_t rc = wqcsc_convert(&src.frame(), &bad, &o);
    const Tally t = disarm();
    EXPECT_EQ(WQCSC_E_STRIDE, rc);
    EXPECT_EQ(0u, t.of(Kind::alloc) + t.of(Kind::calloc) + t.of(Kind::thread));
}

}  // namespace
