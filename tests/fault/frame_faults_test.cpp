// wqcsc_convert while the library's allocations and thread creations fail:
// once a call is checked it completes whatever fails, with the model's bytes,
// nothing outside the destination rows written, and no thread or block of
// the library left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#include "fault/fault_injection.h"
#include "support/frame_model.h"
#include "support/guarded_frame.h"
#include "wqcore/frame.h"

using namespace wqfault;
using namespace wqtest;

namespace {

// One tall frame converted again and again into the same destination.
class FrameConversion {
public:
    FrameConversion(int32_t from, int32_t to, int32_t w, int32_t h, const wqcsc_options &o)
        : in_(random_image(from, w, h, uint32_t(from * 10 + to))), want_(model_convert(in_, to)),
          src_(from, w, h, kStrides[size_t(from) % 5]), dst_(to, w, h, kStrides[size_t(to + 2) % 5]), opts_(o) {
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
};
const Pair kPairs[] = {{WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12},
                       {WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA},
                       {WQCSC_FORMAT_NV21, WQCSC_FORMAT_I420},
                       {WQCSC_FORMAT_RGB24, WQCSC_FORMAT_ABGR}};

// expect_threads: at least one thread creation expected; max_threads: at most
// that many (threads n: no more than n at once, the caller's among them or not).
void sweep_frames(const char *label, const wqcsc_options &o, int threads, bool expect_threads,
                  uint64_t max_threads = UINT64_MAX) {
    const PointPicker pick = slow_environment() ? sampled_points(3, 2) : every_point;
    for (const Pair &p : kPairs) {
        SCOPED_TRACE(testing::Message() << label << " " << format_name(p.from) << "->" << format_name(p.to));
        FrameConversion conv(p.from, p.to, 67, 1201, o);
        // First use sets up what lives for the process (the kernel choice).
        conv.run();
        ASSERT_TRUE(conv.output_ok());
        const SweepResult r = sweep([&] { conv.run(); },
                                    [&](const Fault *) {
                                        ASSERT_TRUE(conv.output_ok());
                                        ASSERT_TRUE(settle(threads));
                                    },
                                    pick);
        std::printf("%-10s %s->%-6s calls (malloc/new, calloc, pthread_create) %llu, %llu, %llu; failure runs %llu\n",
                    label, format_name(p.from), format_name(p.to),
                    static_cast<unsigned long long>(r.counted.of(Kind::alloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::calloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::thread)),
                    static_cast<unsigned long long>(r.runs));
        if (::testing::Test::HasFailure()) return;
        // Threads of its own: the sweep reached them. On a pool: none.
        if (expect_threads)
            EXPECT_GT(r.counted.of(Kind::thread), 0u);
        else
            EXPECT_EQ(0u, r.counted.of(Kind::thread));
        EXPECT_LE(r.counted.of(Kind::thread), max_threads);

        arm_failing_every_call();
        conv.run();
        disarm();
        EXPECT_TRUE(conv.output_ok()) << "with every call failing";
        EXPECT_TRUE(settle(threads));
    }
}

TEST(FrameFaults, AutomaticThreadsSurviveEveryFailure) {
    const int threads = baseline_threads();
    // One core: the automatic choice may be the calling thread alone.
    sweep_frames("threads 0", options(0), threads, std::thread::hardware_concurrency() > 1);
}

TEST(FrameFaults, FourThreadsSurviveEveryFailure) {
    const int threads = baseline_threads();
    sweep_frames("threads 4", options(4), threads, true, 4);
}

TEST(FrameFaults, CallingThreadOnlyStartsNoThread) {
    const int threads = baseline_threads();
    sweep_frames("threads 1", options(1), threads, false, 0);
}

TEST(FrameFaults, CallersPoolSurvivesEveryFailure) {
    movra_threadpool *pool = movra_threadpool_init(3);
    ASSERT_NE(nullptr, pool);
    const int threads = baseline_threads();
    sweep_frames("pool", options(0, pool), threads, false);
    movra_threadpool_free(pool, 1);
}

// Rejected calls make none of the calls that can fail.
TEST(FrameFaults, RejectedCallsAllocateNothing) {
    const Image in = random_image(WQCSC_FORMAT_RGBA, 67, 1201, 5);
    GuardedFrame src(WQCSC_FORMAT_RGBA, 67, 1201, kStrides[0]), dst(WQCSC_FORMAT_NV12, 67, 1201, kStrides[0]);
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
