// SPDX-License-Identifier: BSD-3-Clause
// The identities between formats that hold whatever the arithmetic: the
// 4:2:2 layouts are one format (YUYV, UYVY, YVYU and NV16 give exactly
// I422's bytes), NV24 is I444, chroma repeated into 4:4:4 converts to RGB
// as the subsampled original does, and RGB to 4:4:4 to 4:2:0 with top-left
// chroma is RGB to 4:2:0. With averaged chroma the last one holds within 1:
// the direct conversion averages RGB and rounds once, the path through
// 4:4:4 rounds each pixel's chroma to a byte before averaging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frame_model.h"
#include "wqcore/frame.h"

using namespace wqtest;

namespace {

struct Size {
    int32_t w, h;
};
constexpr Size kSizes[] = {{1, 1}, {2, 2}, {3, 5}, {33, 17}, {64, 3}, {101, 7}};

wqcsc_frame frame_of(Image &im) {
    wqcsc_frame f{im.format, im.w, im.h, {nullptr, nullptr, nullptr}, {0, 0, 0}};
    for (int i = 0; i < plane_count(im.format); ++i) {
        f.plane[i] = im.plane[i].data();
        f.stride[i] = ptrdiff_t(plane_geom(im.format, im.w, im.h, i).row_bytes);
    }
    return f;
}

Image convert(const Image &in, int32_t to, const Colour &c = {}) {
    Image src = in, out(to, in.w, in.h);
    const wqcsc_frame s = frame_of(src), d = frame_of(out);
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = c.matrix;
    o.range = c.range;
    o.chroma = c.chroma;
    EXPECT_EQ(WQCSC_OK, wqcsc_convert(&s, &d, &o)) << format_name(in.format) << "->" << format_name(to);
    return out;
}

std::vector<Colour> colours() {
    std::vector<Colour> all;
    for (int32_t m = 0; m < 3; ++m)
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t ch = 0; ch < 2; ++ch) all.push_back({m, r, ch});
    return all;
}

constexpr int32_t kRgb[] = {WQCSC_FORMAT_RGBA, WQCSC_FORMAT_ARGB, WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGR24};

// Two layouts hold the same samples: RGB from either gives the same bytes,
// and RGB to either holds the same samples (compared back in `b`'s layout).
void same_format(int32_t a, int32_t b) {
    for (const Size s : kSizes)
        for (const Colour &c : colours()) {
            SCOPED_TRACE(std::string(format_name(a)) + " = " + format_name(b) + " " + std::to_string(s.w) + "x" +
                         std::to_string(s.h) + " " + colour_name(c));
            const Image samples = random_image(b, s.w, s.h, uint32_t(s.w * 7 + s.h));
            const Image as_a = convert(samples, a);
            for (int32_t rgb : kRgb) {
                ASSERT_TRUE(convert(as_a, rgb, c) == convert(samples, rgb, c));
                const Image pixels = random_image(rgb, s.w, s.h, uint32_t(s.w + 3 * s.h));
                ASSERT_TRUE(convert(convert(pixels, a, c), b) == convert(pixels, b, c));
            }
        }
}

TEST(FrameIdentities, PackedAndSemiPlanar422AreI422) {
    for (int32_t f : {WQCSC_FORMAT_YUYV, WQCSC_FORMAT_UYVY, WQCSC_FORMAT_YVYU, WQCSC_FORMAT_NV16})
        same_format(f, WQCSC_FORMAT_I422);
}

TEST(FrameIdentities, Nv24IsI444) { same_format(WQCSC_FORMAT_NV24, WQCSC_FORMAT_I444); }

TEST(FrameIdentities, RepeatedInto444ConvertsAsTheOriginal) {
    for (int32_t from : kFormats) {
        if (format_packed(from)) continue;
        for (const Size s : kSizes)
            for (const Colour &c : colours()) {
                SCOPED_TRACE(std::string(format_name(from)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             " " + colour_name(c));
                const Image in = random_image(from, s.w, s.h, uint32_t(s.w * 5 + s.h + from));
                for (int32_t rgb : kRgb)
                    ASSERT_TRUE(convert(convert(in, WQCSC_FORMAT_I444), rgb, c) == convert(in, rgb, c));
            }
    }
}

TEST(FrameIdentities, Rgb444To420IsRgbTo420) {
    size_t samples = 0, off_by_one = 0;
    for (const Size s : kSizes)
        for (const Colour &c : colours())
            for (int32_t to : {WQCSC_FORMAT_I420, WQCSC_FORMAT_NV12, WQCSC_FORMAT_I422, WQCSC_FORMAT_YUYV}) {
                SCOPED_TRACE(std::string(format_name(to)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             " " + colour_name(c));
                const Image rgb = random_image(WQCSC_FORMAT_BGRA, s.w, s.h, uint32_t(s.w * 3 + s.h));
                const Image direct = convert(rgb, to, c);
                const Image via = convert(convert(rgb, WQCSC_FORMAT_I444, c), to, c);
                if (c.chroma == WQCSC_CHROMA_TOPLEFT) {
                    ASSERT_TRUE(via == direct) << first_difference(via, direct);
                    continue;
                }
                for (int i = 0; i < 3; ++i)
                    for (size_t k = 0; k < direct.plane[i].size(); ++k) {
                        const int d = int(via.plane[i][k]) - int(direct.plane[i][k]);
                        ASSERT_LE(d < 0 ? -d : d, 1) << "plane " << i << " byte " << k;
                        ++samples;
                        off_by_one += d != 0;
                    }
            }
    // Averaged: most bytes agree.
    EXPECT_GT(samples, 0u);
    EXPECT_LT(off_by_one * 2, samples);
    std::printf("averaged via 4:4:4: %zu of %zu bytes off by one\n", off_by_one, samples);
}

}  // namespace
