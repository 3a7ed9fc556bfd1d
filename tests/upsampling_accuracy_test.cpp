// SPDX-License-Identifier: BSD-3-Clause
// How exact linear upsampling is, for every siting, matrix and range: each
// RGB output of a 4:2:0 or 4:2:2 picture converted with linear chroma,
// against the real-valued conversion (double precision, rounded) of its
// pixel's Y with the byte-rounded interpolated chroma (the defined result:
// within 1), and against the same with the interpolated chroma unrounded
// (how much rounding the chroma to a byte costs: reported, and bounded).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/arithmetic.h"
#include "support/frame_model.h"
#include "wqcore/frame.h"

using namespace wqtest;

namespace {

int round_clamp(double v) {
    const double r = std::floor(v + 0.5);
    return r < 0 ? 0 : r > 255 ? 255 : int(r);
}

// Real-valued RGB of (y, cb, cr), chroma in bytes' units (unrounded allowed).
void real_rgb(int32_t matrix, int32_t range, double y, double cb, double cr, double out[3]) {
    const wqcsc::LumaWeights w = wqcsc::luma_weights(static_cast<wqcsc::ColourMatrix>(matrix));
    const wqcsc::RangeScale s = wqcsc::range_scale(static_cast<wqcsc::ColourRange>(range));
    const double kg = 1 - w.kr - w.kb;
    const double l = (y - s.offset) / s.luma, u = (cb - 128) / s.chroma, v = (cr - 128) / s.chroma;
    out[0] = l + 2 * (1 - w.kr) * v;
    out[1] = l - 2 * w.kb * (1 - w.kb) / kg * u - 2 * w.kr * (1 - w.kr) / kg * v;
    out[2] = l + 2 * (1 - w.kb) * u;
}

// The unrounded interpolation of pixel (x, y)'s chroma, from the weights
// of the definition (model_linear_chroma without its rounding).
double unrounded(const Image &im, size_t x, size_t y, int32_t siting, int plane) {
    const YuvLayout l = yuv_layout(im.format);
    const long cw = long((size_t(im.w) + 1) / 2), ch = long((size_t(im.h) + size_t(l.vs) - 1) / size_t(l.vs));
    auto at = [&](long i, long m) {
        int b, r;
        chroma_at(im, size_t(clamp_index(i, cw)), size_t(clamp_index(m, ch)), b, r);
        return double(plane == 0 ? b : r);
    };
    auto column = [&](long i) {  // vertically interpolated, at row y
        if (l.vs == 1) return at(i, long(y));
        const long m = long(y / 2);
        if (siting == WQCSC_CHROMA_TOPLEFT) return y % 2 ? (at(i, m) + at(i, m + 1)) / 2 : at(i, m);
        return 0.75 * at(i, m) + 0.25 * at(i, y % 2 ? m + 1 : m - 1);
    };
    const long i = long(x / 2);
    if (siting == WQCSC_CHROMA_CENTER) return 0.75 * column(i) + 0.25 * column(x % 2 ? i + 1 : i - 1);
    return x % 2 ? (column(i) + column(i + 1)) / 2 : column(i);
}

TEST(UpsamplingAccuracy, LinearOutputsWithinOneOfTheRealConversion) {
    constexpr int32_t w = 67, h = 41;
    std::printf("%-8s %-8s %-8s %-7s %9s %9s %12s\n", "format", "siting", "matrix", "range", "outputs",
                "max diff", "vs unrounded");
    for (int32_t format : {WQCSC_FORMAT_I420, WQCSC_FORMAT_I422})
        for (int32_t siting : {WQCSC_CHROMA_TOPLEFT, WQCSC_CHROMA_CENTER, WQCSC_CHROMA_LEFT})
            for (int32_t matrix = 0; matrix < 3; ++matrix)
                for (int32_t range = 0; range < 2; ++range) {
                    const Image in = random_image(format, w, h, uint32_t(17 + siting * 7 + matrix * 3 + range));
                    Image src = in, out(WQCSC_FORMAT_RGB24, w, h);
                    wqcsc_frame s{format, w, h, {nullptr, nullptr, nullptr}, {0, 0, 0}};
                    for (int p = 0; p < plane_count(format); ++p) {
                        s.plane[p] = src.plane[p].data();
                        s.stride[p] = ptrdiff_t(plane_geom(format, w, h, p).row_bytes);
                    }
                    const wqcsc_frame d{WQCSC_FORMAT_RGB24, w, h, {out.plane[0].data(), nullptr, nullptr}, {3 * w, 0, 0}};
                    wqcsc_options o{};
                    o.size = sizeof o;
                    o.matrix = matrix;
                    o.range = range;
                    o.chroma = siting;
                    o.upsampling = WQCSC_UPSAMPLING_LINEAR;
                    ASSERT_EQ(WQCSC_OK, wqcsc_convert(&s, &d, &o));
                    int worst = 0, worst_unrounded = 0;
                    for (size_t y = 0; y < size_t(h); ++y)
                        for (size_t x = 0; x < size_t(w); ++x) {
                            int cb, cr;
                            model_linear_chroma(in, x, y, siting, false, cb, cr);
                            double rounded[3], exact[3];
                            const int luma = luma_at(in, x, y);
                            real_rgb(matrix, range, luma, cb, cr, rounded);
                            real_rgb(matrix, range, luma, unrounded(in, x, y, siting, 0), unrounded(in, x, y, siting, 1),
                                     exact);
                            for (int c = 0; c < 3; ++c) {
                                const int got = out.row(0, y)[3 * x + size_t(c)];
                                worst = std::max(worst, std::abs(got - round_clamp(rounded[c])));
                                worst_unrounded = std::max(worst_unrounded, std::abs(got - round_clamp(exact[c])));
                            }
                        }
                    std::printf("%-8s %-8s %-8s %-7s %9d %9d %12d\n", format_name(format),
                                siting == 0 ? "topleft" : siting == 1 ? "center" : "left", matrix_name(matrix),
                                range ? "limited" : "full", 3 * w * h, worst, worst_unrounded);
                    EXPECT_LE(worst, 1);
                    // Rounding the chroma to a byte first costs one more
                    // step at most (limited range's chroma weights exceed 1).
                    EXPECT_LE(worst_unrounded, 2);
                }
}

}  // namespace
