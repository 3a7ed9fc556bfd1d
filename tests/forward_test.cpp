// RGBA to Y / chroma row kernels and the single-pass RGBA to NV12/NV21
// drivers, for every kernel set this CPU runs.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/single_pass.h"
#include "support/guarded_buffer.h"
#include "support/kernel_sets.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqcsc;
using namespace wqtest;

namespace {

enum class Fwd { nv12, nv21, y };

ForwardRowFn forward_fn(const KernelSet &k, Fwd f) {
    return f == Fwd::nv12 ? k.forward_for(wqcsc::Layout::nv12, wqcsc::Order::rgba8888) : f == Fwd::nv21 ? k.forward_for(wqcsc::Layout::nv21, wqcsc::Order::rgba8888) : k.luma_for(wqcsc::Order::rgba8888);
}

// Calls a forward kernel and checks that it left the table, cells and row
// list as they were.
void call_forward(ForwardRowFn fn, int32_t width, uint8_t *src, uint8_t *y, uint8_t *chroma) {
    uint8_t *cells[4][1] = {{y}, {chroma}, {nullptr}, {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *rows[1] = {src};
    fn(width, rows, table);
    EXPECT_EQ(rows[0], src);
    EXPECT_EQ(cells[0][0], y);
    EXPECT_EQ(cells[1][0], chroma);
    EXPECT_EQ(table[0], cells[0]);
    EXPECT_EQ(table[1], cells[1]);
}

class ForwardKernels : public KernelSetTest {};

TEST_P(ForwardKernels, WorkedColours) {
    struct Case {
        int r, g, b, y, cb, cr;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 128, 128},      {255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 85, 255},
        {0, 255, 0, 150, 44, 21},    {0, 0, 255, 29, 255, 107},      {128, 128, 128, 128, 128, 128},
        {0, 52, 184, 52, 203, 91},  // Y 51.5 rounds up
        {0, 0, 1, 0, 128, 128},      // Cb 128.5 rounds down
        {1, 0, 0, 0, 128, 128},      // Cr 128.5 rounds down
    };
    for (const Case &c : cases) {
        // A block of 8 and the tail paths each see the colour.
        for (int32_t width : {1, 8, 9}) {
            std::vector<uint8_t> src(4 * width), y(width), uv(2 * chroma_w(width));
            for (int i = 0; i < width; ++i) {
                src[4 * i] = uint8_t(c.r), src[4 * i + 1] = uint8_t(c.g), src[4 * i + 2] = uint8_t(c.b);
                src[4 * i + 3] = uint8_t(i * 37);
            }
            call_forward(k().forward_for(wqcsc::Layout::nv12, wqcsc::Order::rgba8888), width, src.data(), y.data(), uv.data());
            SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << " width " << width);
            for (int i = 0; i < width; ++i) EXPECT_EQ(y[i], c.y);
            for (size_t j = 0; j < uv.size(); j += 2) {
                EXPECT_EQ(uv[j], c.cb);
                EXPECT_EQ(uv[j + 1], c.cr);
            }
        }
    }
}

TEST_P(ForwardKernels, TenPixelRow) {
    const uint8_t rgb[10][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                {128, 128, 128}, {0, 0, 1},     {1, 0, 0},   {1, 1, 1},   {10, 20, 30}};
    std::vector<uint8_t> src(40);
    for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 3; ++c) src[4 * i + c] = rgb[i][c];
    const std::vector<uint8_t> want_y = {0, 255, 76, 150, 29, 128, 0, 0, 1, 18};
    const std::vector<uint8_t> want_nv12 = {128, 128, 85, 255, 255, 107, 128, 128, 128, 128};
    const std::vector<uint8_t> want_nv21 = {128, 128, 255, 85, 107, 255, 128, 128, 128, 128};
    for (Fwd f : {Fwd::nv12, Fwd::nv21, Fwd::y}) {
        std::vector<uint8_t> y(10), uv(10, 0xEE);
        call_forward(forward_fn(k(), f), 10, src.data(), y.data(), f == Fwd::y ? nullptr : uv.data());
        EXPECT_EQ(y, want_y);
        if (f != Fwd::y) {
            EXPECT_EQ(uv, f == Fwd::nv12 ? want_nv12 : want_nv21);
        }
    }
}

// Every kernel against the plain formula over many widths, with each row
// laid against a guard page on either side: exactly 4w bytes read, w luma
// and 2*ceil(w/2) chroma bytes written, at any alignment.
TEST_P(ForwardKernels, MatchFormulaAndTouchExactlyTheirRows) {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 72; ++w) widths.push_back(w);
    for (int32_t w : {127, 128, 129, 1000, 1921, 4099}) widths.push_back(w);
    for (Guard guard : {Guard::after, Guard::before})
        for (int32_t w : widths)
            for (Fwd f : {Fwd::nv12, Fwd::nv21, Fwd::y}) {
                SCOPED_TRACE(testing::Message() << "width " << w << " kernel " << int(f) << " guard " << int(guard));
                const size_t cw = chroma_w(size_t(w));
                GuardedBuffer src(4 * size_t(w), guard), y(size_t(w), guard), uv(2 * cw, guard);
                fill_extreme(src.data(), src.size(), uint32_t(w) * 7 + 1);
                call_forward(forward_fn(k(), f), w, src.data(), y.data(), f == Fwd::y ? nullptr : uv.data());
                const std::vector<uint8_t> want = ref_rgba_to_nv(src.data(), size_t(w), 1, f == Fwd::nv21);
                ASSERT_TRUE(std::equal(y.data(), y.data() + w, want.begin()));
                if (f != Fwd::y) {
                    ASSERT_TRUE(std::equal(uv.data(), uv.data() + 2 * cw, want.begin() + w));
                }
                ASSERT_TRUE(src.canaries_intact() && y.canaries_intact() && uv.canaries_intact());
            }
}

// Chroma comes from even pixels alone; alpha is never used.
TEST_P(ForwardKernels, AlphaAndOddPixelsChangeNoChroma) {
    const int32_t w = 37;
    std::vector<uint8_t> src(4 * w);
    fill_random(src.data(), src.size(), 5);
    std::vector<uint8_t> y0(w), uv0(2 * chroma_w(w)), y1(w), uv1(uv0.size());
    call_forward(k().forward_for(wqcsc::Layout::nv12, wqcsc::Order::rgba8888), w, src.data(), y0.data(), uv0.data());
    for (int i = 0; i < w; ++i) src[4 * i + 3] ^= 0xFF;
    src[4 * 5 + 1] ^= 0x55;  // pixel 5, odd
    call_forward(k().forward_for(wqcsc::Layout::nv12, wqcsc::Order::rgba8888), w, src.data(), y1.data(), uv1.data());
    EXPECT_EQ(uv0, uv1);
    for (int i = 0; i < w; ++i)
        if (i != 5) {
            EXPECT_EQ(y0[i], y1[i]) << i;
        }
    EXPECT_NE(y0[5], y1[5]);
}

WQ_INSTANTIATE_FOR_KERNEL_SETS(ForwardKernels);

class ForwardDrivers : public KernelSetTest {};

// Whole images against the reference, with the destination exactly its
// layout's size against a guard page: nothing outside it is touched.
TEST_P(ForwardDrivers, SinglePassMatchesReferenceExactly) {
    for (Guard guard : {Guard::after, Guard::before})
        for (int32_t h = 1; h <= 7; ++h)
            for (int32_t w : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 33, 64, 65}) {
                const size_t cw = chroma_w(size_t(w)), ch = (size_t(h) + 1) / 2;
                GuardedBuffer src(4 * size_t(w) * size_t(h), guard);
                fill_random(src.data(), src.size(), uint32_t(w * 131 + h));
                for (Layout l : {Layout::nv12, Layout::nv21}) {
                    SCOPED_TRACE(testing::Message() << w << "x" << h << " " << layout_info(l).name);
                    GuardedBuffer dst(size_t(w) * size_t(h) + 2 * cw * ch, guard);
                    rgba_to_nv_single_pass(k(), l, w, h, src.data(), dst.data());
                    const auto want = ref_rgba_to_nv(src.data(), size_t(w), size_t(h), l == Layout::nv21);
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.data()));
                    ASSERT_TRUE(dst.canaries_intact() && src.canaries_intact());
                }
            }
}

TEST(ForwardDriversExported, NonPositiveHeightOrWidthTouchesNothing) {
    std::vector<uint8_t> src(4 * 64, 7), dst(256, 0x3C);
    for (auto fn : {_rgba8888_to_nv12_sg, _rgba8888_to_nv21_sg, rgba8888_to_yuv420})
        for (auto [w, h] : {std::pair{8, 0}, {8, -1}, {8, -1200}, {0, 4}}) {
            fn(w, h, src.data(), dst.data());
            for (uint8_t b : dst) ASSERT_EQ(b, 0x3C);
        }
}

TEST(ForwardDriversExported, FourByTwoLayout) {
    // Pixel (0,0) red, (2,0) blue; row 1 grey.
    std::vector<uint8_t> src(32, 128);
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    std::copy(red, red + 4, src.begin());
    std::copy(blue, blue + 4, src.begin() + 8);
    std::vector<uint8_t> nv12(12), nv21(12);
    _rgba8888_to_nv12_sg(4, 2, src.data(), nv12.data());
    _rgba8888_to_nv21_sg(4, 2, src.data(), nv21.data());
    EXPECT_EQ(std::vector<uint8_t>(nv12.begin() + 8, nv12.end()), (std::vector<uint8_t>{85, 255, 255, 107}));
    EXPECT_EQ(std::vector<uint8_t>(nv21.begin() + 8, nv21.end()), (std::vector<uint8_t>{255, 85, 107, 255}));
    EXPECT_EQ(std::vector<uint8_t>(nv12.begin(), nv12.begin() + 8),
              (std::vector<uint8_t>{76, 128, 29, 128, 128, 128, 128, 128}));
}

WQ_INSTANTIATE_FOR_KERNEL_SETS(ForwardDrivers);

}  // namespace
