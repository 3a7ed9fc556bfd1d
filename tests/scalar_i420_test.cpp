// SPDX-License-Identifier: BSD-3-Clause
// The scalar RGBA to I420 converter with its 12-bit arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "support/guarded_buffer.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqtest;

namespace {

// Runs rgba8888_to_yuv420 on tight buffers and checks Y, Cb and Cr in three ways: against fixed
// values, against ref_q12 for each pixel, and by comparing two runs whose inputs differ only where
// chroma must not look. Chroma comes from the top-left pixel of each 2x2 block, with no averaging.
TEST(ScalarI420, WorkedValuesAndFlooring) {
    struct Case {
        uint8_t r, g, b, y, cb, cr;
    };
    // Red's Cb and green's Cr show negative sums rounding towards minus
    // infinity (truncation towards zero would give 85 and 22).
    const Case cases[] = {{255, 255, 255, 255, 128, 128}, {0, 0, 0, 0, 128, 128},  {128, 128, 128, 128, 128, 128},
                          {255, 0, 0, 76, 84, 255},       {0, 255, 0, 149, 43, 21}, {0, 0, 255, 29, 255, 107}};
    for (const Case &c : cases) {
        const uint8_t px[4] = {c.r, c.g, c.b, 9};
        GuardedBuffer dst(3);  // 1x1: Y, Cb, Cr
        rgba8888_to_yuv420(1, 1, px, dst.data());
        EXPECT_EQ(dst[0], c.y);
        EXPECT_EQ(dst[1], c.cb);
        EXPECT_EQ(dst[2], c.cr);
    }
}

TEST(ScalarI420, ImagesMatchFormulaAndTouchExactlyTheirPlanes) {
    for (Guard g : {Guard::after, Guard::before})
        for (int32_t h : {1, 2, 3, 4, 5})
            for (int32_t w : {1, 2, 3, 5, 8, 17, 64}) {
                // Both chroma dimensions round up, so 5x3 has 3x2 chroma planes and dst holds 15 +
                // 2 * 6 = 27 bytes.
                const size_t cw = chroma_w(w), ch = (size_t(h) + 1) / 2;
                GuardedBuffer src(4 * size_t(w) * h, g), dst(size_t(w) * h + 2 * cw * ch, g);
                fill_random(src.data(), src.size(), uint32_t(w * 11 + h));
                rgba8888_to_yuv420(w, h, src.data(), dst.data());
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const uint8_t *p = src.data() + 4 * (size_t(y) * w + x);
                        const Yuv v = ref_q12(p[0], p[1], p[2]);
                        ASSERT_EQ(dst[size_t(y) * w + x], v.y);
                        if (x % 2 == 0 && y % 2 == 0) {
                            // For 5x3, pixel (4, 2) gives c = 1 * 3 + 2 = 5, so its Cb is byte 20
                            // and its Cr byte 26, the last one.
                            const size_t c = size_t(y / 2) * cw + x / 2;
                            ASSERT_EQ(dst[size_t(w) * h + c], v.cb) << w << "x" << h;
                            ASSERT_EQ(dst[size_t(w) * h + cw * ch + c], v.cr);
                        }
                    }
                ASSERT_TRUE(dst.canaries_intact() && src.canaries_intact());
            }
}

TEST(ScalarI420, AlphaOddColumnsAndOddRowsChangeNoChroma) {
    const int32_t w = 5, h = 3;
    // The 12 extra bytes are two 3x2 chroma planes.
    std::vector<uint8_t> src(4 * w * h), a(w * h + 12), b(a.size());
    fill_random(src.data(), src.size(), 3);
    rgba8888_to_yuv420(w, h, src.data(), a.data());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t *p = src.data() + 4 * (y * w + x);
            p[3] ^= 0xFF;
            // Flipping bit 6 moves red by exactly 64, about 19 steps of Y, so rounding cannot hide
            // the change.
            if (x % 2 || y % 2) p[0] ^= 0x40;
        }
    rgba8888_to_yuv420(w, h, src.data(), b.data());
    EXPECT_TRUE(std::equal(a.begin() + w * h, a.end(), b.begin() + w * h));
    // Pixel 0 had only its alpha flipped, so its Y must stay.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a[1], b[1]);  // odd column: its own Y changes
}

}  // namespace
