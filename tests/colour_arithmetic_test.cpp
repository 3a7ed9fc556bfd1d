// SPDX-License-Identifier: BSD-3-Clause
// The colour arithmetic of every matrix and range against the real-valued
// formulas (double precision, rounded to nearest), over every input of each
// direction: how often it is exact and by how much it can miss. Prints the
// table that the docs publish. With WQCSC_SLOW set, every 16th blue (or Cr)
// value only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "kernels/arithmetic.h"

using namespace wqcsc;

namespace {

int step() { return std::getenv("WQCSC_SLOW") ? 16 : 1; }

int round_clamp(double v) {
    const double r = std::floor(v + 0.5);
    return r < 0 ? 0 : r > 255 ? 255 : static_cast<int>(r);
}

struct Tally {
    uint64_t exact = 0, total = 0;
    int worst = 0;
    void add(int got, int want) {
        const int e = std::abs(got - want);
        worst = e > worst ? e : worst;
        exact += e == 0;
        ++total;
    }
    double percent() const { return 100.0 * double(exact) / double(total); }
};

struct Case {
    ColourMatrix m;
    ColourRange r;
    const char *name;
};
const Case kCases[] = {
    {ColourMatrix::bt601, ColourRange::full, "BT.601 full"},   {ColourMatrix::bt601, ColourRange::limited, "BT.601 limited"},
    {ColourMatrix::bt709, ColourRange::full, "BT.709 full"},   {ColourMatrix::bt709, ColourRange::limited, "BT.709 limited"},
    {ColourMatrix::bt2020, ColourRange::full, "BT.2020 full"}, {ColourMatrix::bt2020, ColourRange::limited, "BT.2020 limited"},
};

// The real values of Y, Cb, Cr for RGB (not rounded).
struct RealYuv {
    double y, cb, cr;
};
RealYuv real_forward(const Case &c, double r, double g, double b) {
    const LumaWeights w = luma_weights(c.m);
    const RangeScale s = range_scale(c.r);
    const double l = w.kr * r + (1 - w.kr - w.kb) * g + w.kb * b;
    return {s.offset + s.luma * l, 128 + s.chroma * (b - l) / (2 * (1 - w.kb)),
            128 + s.chroma * (r - l) / (2 * (1 - w.kr))};
}

TEST(ColourArithmetic, TheDefaultIsTodaysArithmetic) {
    const ForwardColour f = forward_colour(ColourMatrix::bt601, ColourRange::full);
    const InverseColour i = inverse_colour(ColourMatrix::bt601, ColourRange::full);
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                ASSERT_EQ(colour_luma(f, r, g, b), luma_of(r, g, b));
                ASSERT_EQ(colour_cb(f, r, g, b), cb_of(r, g, b));
                ASSERT_EQ(colour_cr(f, r, g, b), cr_of(r, g, b));
            }
    for (int cb = 0; cb < 256; ++cb)
        for (int cr = 0; cr < 256; ++cr) {
            const ChromaTerms t = chroma_terms(uint8_t(cb), uint8_t(cr));
            for (int y = 0; y < 256; y += 5) {
                const RgbBytes p = colour_rgb(i, y, cb, cr);
                ASSERT_EQ(p.r, saturate_u8(y + t.r));
                ASSERT_EQ(p.g, saturate_u8(y + t.g));
                ASSERT_EQ(p.b, saturate_u8(y + t.b));
            }
        }
}

TEST(ColourArithmetic, EveryMatrixAndRangeWithinOneOfTheRealValue) {
    std::printf("%-16s %22s %22s %22s\n", "", "forward: max, exact", "averaged chroma", "inverse: max, exact");
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const ForwardColour f = forward_colour(c.m, c.r);
        const InverseColour inv = inverse_colour(c.m, c.r);
        Tally fwd, avg, back;
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; b += step()) {
                    const RealYuv want = real_forward(c, r, g, b);
                    fwd.add(colour_luma(f, r, g, b), round_clamp(want.y));
                    fwd.add(colour_cb(f, r, g, b), round_clamp(want.cb));
                    fwd.add(colour_cr(f, r, g, b), round_clamp(want.cr));
                }
        // Inverse: the real formula inverts the forward one exactly.
        const LumaWeights w = luma_weights(c.m);
        const RangeScale s = range_scale(c.r);
        const double kg = 1 - w.kr - w.kb;
        for (int y = 0; y < 256; ++y)
            for (int cb = 0; cb < 256; ++cb)
                for (int cr = 0; cr < 256; cr += step()) {
                    const double l = (y - s.offset) / s.luma, u = (cb - 128) / s.chroma, v = (cr - 128) / s.chroma;
                    const RgbBytes p = colour_rgb(inv, y, cb, cr);
                    back.add(p.r, round_clamp(l + 2 * (1 - w.kr) * v));
                    back.add(p.g, round_clamp(l - 2 * w.kb * (1 - w.kb) / kg * u - 2 * w.kr * (1 - w.kr) / kg * v));
                    back.add(p.b, round_clamp(l + 2 * (1 - w.kb) * u));
                }
        // Averaged chroma over random 2x2 blocks (and edge blocks of 2 and 1).
        // The first 24 blocks are the corners of the RGB cube (the extreme
        // chroma values) in blocks of each size.
        std::mt19937 rng(7);
        for (int i = 0; i < (1 << 20) / step(); ++i) {
            const int n = i % 7 == 0 ? 1 : i % 5 == 0 ? 2 : 4;
            int sum[3] = {0, 0, 0};
            for (int p = 0; p < n; ++p)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += i < 24 ? ((i >> ch) & 1) * 255 : int(rng() & 255);
            const RealYuv want = real_forward(c, sum[0] / double(n), sum[1] / double(n), sum[2] / double(n));
            avg.add(colour_cb_block(f, sum[0], sum[1], sum[2], n), round_clamp(want.cb));
            avg.add(colour_cr_block(f, sum[0], sum[1], sum[2], n), round_clamp(want.cr));
        }
        std::printf("%-16s %14d %6.2f %% %14d %6.2f %% %14d %6.2f %%\n", c.name, fwd.worst, fwd.percent(), avg.worst,
                    avg.percent(), back.worst, back.percent());
        EXPECT_LE(fwd.worst, 1);
        EXPECT_GE(fwd.percent(), 99.7);
        EXPECT_LE(avg.worst, 1);
        EXPECT_GE(avg.percent(), 99.7);
        EXPECT_LE(back.worst, 1);
        EXPECT_GE(back.percent(), 99.8);
    }
}

}  // namespace
