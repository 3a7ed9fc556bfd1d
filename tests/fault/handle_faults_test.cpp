// SPDX-License-Identifier: BSD-3-Clause
// The handle's allocation failing: wq_csc_init gives null, and nothing
// (no exception, no block) gets out through the C interface.
#include <gtest/gtest.h>

#include "fault/fault_injection.h"
#include "wqcore/csc.h"

using namespace wqfault;

namespace {

TEST(HandleFaults, InitOutOfMemoryGivesNull) {
    const int threads = baseline_threads();
    const fourcc pairs[][2] = {{WQ_FOURCC_RGBA, WQ_FOURCC_NV12}, {WQ_FOURCC_RGBA, WQ_FOURCC_NV21}, {WQ_FOURCC_YUVP, WQ_FOURCC_RGBA}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << pair[0] << " -> " << pair[1]);
        bool made = false, threw = false;
        const SweepResult r = sweep(
            [&] {
                made = threw = false;
                try {
                    wq_csc_handle *h = wq_csc_init(7, 9, pair[0], pair[1]);
                    made = h != nullptr;
                    wq_csc_release(h);
                } catch (...) {
                    threw = true;
                }
            },
            [&](const Fault *fault) {
                EXPECT_FALSE(threw);
                EXPECT_EQ(fault == nullptr, made);
                EXPECT_TRUE(settle(threads));
            });
        EXPECT_EQ(1u, r.counted.of(Kind::alloc));
        EXPECT_EQ(2u, r.runs);
    }
    // A pair without a table row allocates nothing.
    arm();
    EXPECT_EQ(nullptr, wq_csc_init(7, 9, WQ_FOURCC_NV12, WQ_FOURCC_RGBA));
    EXPECT_EQ(0u, disarm().of(Kind::alloc));
}

}  // namespace
