// SPDX-License-Identifier: BSD-3-Clause
// Conversions while the library's allocations and thread creations fail:
// whichever call fails, the conversion returns with the single-pass bytes in
// the destination, nothing around the buffers touched, and no thread or
// block of the library left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fault/fault_injection.h"
#include "support/guarded_buffer.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqfault;
using wqtest::GuardedBuffer;

namespace {

struct Converter {
    const char *name;
    csc_convert_fn fn;
    csc_convert_fn single;  // the single pass of the same conversion
    bool to_yuv;
    int32_t pooled_from;  // the height from which it converts on a pool
};

constexpr int32_t kNever = INT32_MAX;

const Converter kPooled[] = {
    {"_rgba8888_to_nv12_tps", _rgba8888_to_nv12_tps, _rgba8888_to_nv12_sg, true, 0},
    {"_rgba8888_to_nv21_tps", _rgba8888_to_nv21_tps, _rgba8888_to_nv21_sg, true, 0},
    {"_yuv420_to_rgba8888_tps", _yuv420_to_rgba8888_tps, _yuv420_to_rgba8888_sg, false, 0},
    {"rgba8888_to_nv12", rgba8888_to_nv12, _rgba8888_to_nv12_sg, true, 1200},
    {"rgba8888_to_nv21", rgba8888_to_nv21, _rgba8888_to_nv21_sg, true, 1200},
    {"yuv420_to_rgba8888", yuv420_to_rgba8888, _yuv420_to_rgba8888_sg, false, 1200},
};

size_t yuv_size(size_t w, size_t h) { return w * h + 2 * wqtest::chroma_w(w) * ((h + 1) / 2); }
size_t rgba_size(size_t w, size_t h) { return 4 * w * h; }

// One image converted again and again: guarded buffers and the bytes wanted.
class Conversion {
public:
    Conversion(csc_convert_fn fn, csc_convert_fn reference, bool to_yuv, int32_t w, int32_t h)
        : fn_(fn), w_(w), h_(h), src_(to_yuv ? rgba_size(w, h) : yuv_size(w, h)),
          dst_(to_yuv ? yuv_size(w, h) : rgba_size(w, h)), want_(dst_.size()) {
        wqtest::fill_random(src_.data(), src_.size(), uint32_t(w * 131 + h));
        reference(w, h, src_.data(), want_.data());
        reset();
    }

    void run() { fn_(w_, h_, src_.data(), dst_.data()); }

    // The destination holds the wanted bytes and nothing around either buffer
    // was written; then it is cleared again for the next run.
    ::testing::AssertionResult output_ok() {
        const bool same = std::equal(want_.begin(), want_.end(), dst_.data());
        const bool guards = dst_.canaries_intact() && src_.canaries_intact();
        reset();
        if (same && guards) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (same ? "" : "destination differs from the single pass; ")
                                             << (guards ? "" : "bytes around a buffer were written");
    }

private:
    void reset() { std::fill(dst_.data(), dst_.data() + dst_.size(), 0x5A); }

    csc_convert_fn fn_;
    int32_t w_, h_;
    GuardedBuffer src_, dst_;
    std::vector<uint8_t> want_;
};

// Fails each picked call of the conversion in turn (after a counting run).
SweepResult sweep_conversion(const Converter &c, int32_t w, int32_t h, int threads,
                             const PointPicker &pick = every_point) {
    Conversion conv(c.fn, c.single, c.to_yuv, w, h);
    const SweepResult r = sweep([&] { conv.run(); },
                                [&](const Fault *) {
                                    ASSERT_TRUE(conv.output_ok());
                                    ASSERT_TRUE(settle(threads));
                                },
                                pick);
    std::printf("%-24s %dx%-7d calls (malloc/new, calloc, pthread_create) %llu, %llu, %llu; failure runs %llu\n",
                c.name, w, h, static_cast<unsigned long long>(r.counted.of(Kind::alloc)),
                static_cast<unsigned long long>(r.counted.of(Kind::calloc)),
                static_cast<unsigned long long>(r.counted.of(Kind::thread)),
                static_cast<unsigned long long>(r.runs));
    return r;
}

// Every call of every kind, at band plans of one band (33 rows, single pass
// through the entry points), 38 bands with a last band of 16 rows (1200) and
// 38 bands with a last band of 47 rows ending in a lone row (1231). Under
// emulators and sanitizers, 1200 rows (the same calls as 1231) are left out
// and the bands in the middle, whose calls are those of their neighbours,
// are sampled: the first and last 4 calls of each kind and 3 between them.
TEST(ConversionFaults, BandedDriversAndEntryPointsSurviveEveryFailure) {
    const int threads = baseline_threads();
    const bool slow = slow_environment();
    const PointPicker pick = slow ? sampled_points(4, 3) : every_point;
    for (const Converter &c : kPooled)
        for (int32_t h : {33, 1200, 1231}) {
            if (slow && h == 1200) continue;
            SCOPED_TRACE(testing::Message() << c.name << " 67x" << h);
            const SweepResult r = sweep_conversion(c, 67, h, threads, pick);
            if (HasFailure()) return;
            // A pooled conversion starts the pool's threads; if none were seen,
            // the calls did not reach the fixture and the sweep proved nothing.
            if (h >= c.pooled_from)
                EXPECT_GT(r.counted.of(Kind::thread), 0u);
            else
                EXPECT_EQ(0u, r.counted.of(Kind::alloc) + r.counted.of(Kind::calloc) + r.counted.of(Kind::thread));
        }
}

// 10001 bands: more bands than the pool has task records, so the driver may
// have to wait for a record before it can queue a band. Failing every call would
// take 60000 conversions of the image; the first and last 5 calls of each
// kind (the band list, the pool and its thread list, the first and the last
// bands) and 3 evenly spaced ones between them are failed instead, for one
// driver of each direction (under emulators and sanitizers: the first and
// the last call of each kind, for one driver).
TEST(ConversionFaults, MoreBandsThanTaskRecordsSurviveSampledFailures) {
    const int threads = baseline_threads();
    const bool slow = slow_environment();
    const PointPicker pick = slow ? sampled_points(1, 0) : sampled_points(5, 3);
    for (const Converter *c : {&kPooled[0], &kPooled[2]}) {
        SCOPED_TRACE(c->name);
        const SweepResult r = sweep_conversion(*c, 2, 320033, threads, pick);
        if (HasFailure()) return;
        EXPECT_EQ(4u, r.counted.of(Kind::thread));
        if (slow) break;
    }
}

const Converter kSinglePass[] = {
    {"_rgba8888_to_nv12_sg", _rgba8888_to_nv12_sg, _rgba8888_to_nv12_sg, true, kNever},
    {"_rgba8888_to_nv21_sg", _rgba8888_to_nv21_sg, _rgba8888_to_nv21_sg, true, kNever},
    {"_yuv420_to_rgba8888_sg", _yuv420_to_rgba8888_sg, _yuv420_to_rgba8888_sg, false, kNever},
    {"nv12_to_rgba8888", nv12_to_rgba8888, nv12_to_rgba8888, false, kNever},
    {"nv21_to_rgba8888", nv21_to_rgba8888, nv21_to_rgba8888, false, kNever},
    {"rgba8888_to_yuv420", rgba8888_to_yuv420, rgba8888_to_yuv420, true, kNever},
};

// The single-pass converters make none of the calls, so with every call
// failing they still give the bytes of an undisturbed run.
TEST(ConversionFaults, SinglePassConvertersMakeNoCallThatCanFail) {
    const int threads = baseline_threads();
    for (const Converter &c : kSinglePass) {
        SCOPED_TRACE(c.name);
        Conversion conv(c.fn, c.single, c.to_yuv, 67, 33);
        arm();
        conv.run();
        const Tally counted = disarm();
        EXPECT_EQ(0u, counted.of(Kind::alloc) + counted.of(Kind::calloc) + counted.of(Kind::thread));
        EXPECT_TRUE(conv.output_ok());
        arm_failing_every_call();
        conv.run();
        EXPECT_EQ(0u, disarm().failed);
        EXPECT_TRUE(conv.output_ok());
        EXPECT_TRUE(settle(threads));
    }
}

}  // namespace
