// SPDX-License-Identifier: BSD-3-Clause
// The first conversion of a process chooses the kernel set, and making the
// list of sets the CPU supports allocates. Runs in a process of its own, so
// that no conversion has made the choice before: with every allocation from
// the n-th on failing, the conversion still returns the right bytes and
// throws nothing through the C interface, until n is past the choice's
// allocations and the choice is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "fault/fault_injection.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqfault;

namespace {

TEST(KernelChoiceFaults, FirstConversionSurvivesFailingAllocations) {
    const int threads = baseline_threads();
    const int32_t w = 67, h = 33;
    std::vector<uint8_t> src(4 * size_t(w) * h);
    wqtest::fill_random(src.data(), src.size(), 5);
    const std::vector<uint8_t> want = wqtest::ref_rgba_to_nv(src.data(), w, h, false);
    std::vector<uint8_t> dst(want.size());
    uint64_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE(testing::Message() << "allocations from #" << n << " failing");
        std::fill(dst.begin(), dst.end(), 0x5A);
        bool threw = false;
        arm(Fault{Kind::alloc, Mode::from, n});
        try {
            _rgba8888_to_nv12_sg(w, h, src.data(), dst.data());
        } catch (...) {
            threw = true;
        }
        const Tally t = disarm();
        ASSERT_FALSE(threw);
        ASSERT_TRUE(dst == want);
        ASSERT_TRUE(settle(threads));
        if (t.failed == 0) break;  // the choice went through: it is made for good
        ASSERT_LT(n, 100u);
    }
    std::printf("kernel choice on first use: %llu allocation(s), each failed in turn\n",
                static_cast<unsigned long long>(n - 1));
    // Made now: later conversions make no call at all.
    arm_failing_every_call();
    _rgba8888_to_nv12_sg(w, h, src.data(), dst.data());
    EXPECT_EQ(0u, disarm().failed);
}

}  // namespace
