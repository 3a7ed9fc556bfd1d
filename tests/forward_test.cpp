// SPDX-License-Identifier: BSD-3-Clause
// Packed RGB to Y / chroma row kernels (every byte order to every chroma
// layout and to Y alone) and the single-pass RGBA to NV12/NV21 drivers, for
// every kernel set this CPU runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/single_pass.h"
#include "support/guarded_buffer.h"
#include "support/kernel_sets.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqcsc;
using namespace wqtest;

namespace {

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

// Every forward entry: an order (numbered as the library's Order) to a
// layout, or to Y alone. Byte positions written out here again.
struct Entry {
    int order;
    bool chroma;
    Layout layout;
};
struct Channels {
    size_t bpp, r, g, b;
};
constexpr Channels kChannels[6] = {{4, 0, 1, 2}, {4, 2, 1, 0}, {4, 3, 2, 1}, {4, 1, 2, 3}, {3, 0, 1, 2}, {3, 2, 1, 0}};

std::vector<Entry> all_entries() {
    std::vector<Entry> v;
    for (int o = 0; o < 6; ++o) {
        for (Layout l : {Layout::yuv420, Layout::nv12, Layout::nv21}) v.push_back({o, true, l});
        v.push_back({o, false, Layout::nv12});
    }
    return v;
}

ForwardRowFn entry_fn(const KernelSet &k, const Entry &e) {
    return e.chroma ? k.forward_for(e.layout, Order(e.order)) : k.luma_for(Order(e.order));
}

std::string entry_name(const Entry &e) {
    return std::string(order_info(Order(e.order)).name) + " to " + (e.chroma ? layout_info(e.layout).name : "y");
}

// One row's outputs: Y, then cell 1 (interleaved pairs or Cb), cell 2 (Cr).
struct RowOut {
    std::vector<uint8_t> y, c1, c2;
};

// The formula over one row of `e`'s order.
RowOut ref_row(const Entry &e, const uint8_t *src, size_t w) {
    const Channels c = kChannels[e.order];
    const bool planar = e.chroma && e.layout == Layout::yuv420;
    RowOut out{std::vector<uint8_t>(w), std::vector<uint8_t>(!e.chroma ? 0 : planar ? chroma_w(w) : 2 * chroma_w(w)),
               std::vector<uint8_t>(planar ? chroma_w(w) : 0)};
    for (size_t x = 0; x < w; ++x) {
        const uint8_t *p = src + c.bpp * x;
        const Yuv v = ref_forward(p[c.r], p[c.g], p[c.b]);
        out.y[x] = uint8_t(v.y);
        if (!e.chroma || x % 2 != 0) continue;
        if (planar) {
            out.c1[x / 2] = uint8_t(v.cb);
            out.c2[x / 2] = uint8_t(v.cr);
        } else {
            out.c1[x + (e.layout == Layout::nv21 ? 1 : 0)] = uint8_t(v.cb);
            out.c1[x + (e.layout == Layout::nv21 ? 0 : 1)] = uint8_t(v.cr);
        }
    }
    return out;
}

// Calls a forward kernel with cells 1 and 2 as given (null for the rows it
// must not use) and checks that it left the table, cells and row list as
// they were.
void call_entry(ForwardRowFn fn, int32_t width, uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2) {
    uint8_t *cells[4][1] = {{y}, {c1}, {c2}, {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *rows[1] = {src};
    fn(width, rows, table);
    EXPECT_EQ(rows[0], src);
    EXPECT_EQ(cells[0][0], y);
    EXPECT_EQ(cells[1][0], c1);
    EXPECT_EQ(cells[2][0], c2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i], cells[i]);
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
    const std::vector<uint8_t> want_y = {0, 255, 76, 150, 29, 128, 0, 0, 1, 18};
    const std::vector<uint8_t> want_nv12 = {128, 128, 85, 255, 255, 107, 128, 128, 128, 128};
    const std::vector<uint8_t> want_nv21 = {128, 128, 255, 85, 107, 255, 128, 128, 128, 128};
    const std::vector<uint8_t> want_cb = {128, 85, 255, 128, 128}, want_cr = {128, 255, 107, 128, 128};
    for (const Entry &e : all_entries()) {
        SCOPED_TRACE(entry_name(e));
        std::vector<uint8_t> src;
        for (int i = 0; i < 10; ++i) {
            const std::vector<uint8_t> px = ref_pixel_bytes(e.order, {rgb[i][0], rgb[i][1], rgb[i][2]});
            src.insert(src.end(), px.begin(), px.end());
        }
        const bool planar = e.chroma && e.layout == Layout::yuv420;
        std::vector<uint8_t> y(10), c1(planar ? 5 : 10, 0xEE), c2(5, 0xEE);
        call_entry(entry_fn(k(), e), 10, src.data(), y.data(), e.chroma ? c1.data() : nullptr,
                   planar ? c2.data() : nullptr);
        EXPECT_EQ(y, want_y);
        if (planar) {
            EXPECT_EQ(c1, want_cb);
            EXPECT_EQ(c2, want_cr);
        } else if (e.chroma) {
            EXPECT_EQ(c1, e.layout == Layout::nv12 ? want_nv12 : want_nv21);
        }
    }
}

// Every kernel against the plain formula over many widths, with each row
// laid against a guard page on either side: exactly bpp * w bytes read, w
// luma and 2*ceil(w/2) chroma bytes written (ceil(w/2) to each planar
// row), at any alignment.
TEST_P(ForwardKernels, MatchFormulaAndTouchExactlyTheirRows) {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 72; ++w) widths.push_back(w);
    for (int32_t w : {127, 128, 129, 1000, 1921, 4099}) widths.push_back(w);
    for (const Entry &e : all_entries())
        for (Guard guard : {Guard::after, Guard::before})
            for (int32_t w : widths) {
                SCOPED_TRACE(testing::Message() << entry_name(e) << " width " << w << " guard " << int(guard));
                const size_t n = size_t(w);
                GuardedBuffer src(kChannels[e.order].bpp * n, guard);
                fill_extreme(src.data(), src.size(), uint32_t(w) * 7 + 1 + uint32_t(e.order));
                const RowOut want = ref_row(e, src.data(), n);
                GuardedBuffer y(n, guard), c1(want.c1.size(), guard), c2(want.c2.size(), guard);
                call_entry(entry_fn(k(), e), w, src.data(), y.data(), e.chroma ? c1.data() : nullptr,
                           want.c2.empty() ? nullptr : c2.data());
                ASSERT_TRUE(std::equal(want.y.begin(), want.y.end(), y.data()));
                ASSERT_TRUE(std::equal(want.c1.begin(), want.c1.end(), c1.data()));
                ASSERT_TRUE(std::equal(want.c2.begin(), want.c2.end(), c2.data()));
                ASSERT_TRUE(src.canaries_intact() && y.canaries_intact() && c1.canaries_intact() &&
                            c2.canaries_intact());
            }
}

// Chroma comes from even pixels alone; alpha is never used.
TEST_P(ForwardKernels, AlphaAndOddPixelsChangeNoChroma) {
    const int32_t w = 37;
    for (const Entry &e : all_entries()) {
        if (!e.chroma) continue;
        SCOPED_TRACE(entry_name(e));
        const Channels c = kChannels[e.order];
        std::vector<uint8_t> src(c.bpp * w);
        fill_random(src.data(), src.size(), 5);
        const bool planar = e.layout == Layout::yuv420;
        const size_t n1 = planar ? chroma_w(w) : 2 * chroma_w(w), n2 = planar ? chroma_w(w) : 0;
        std::vector<uint8_t> y0(w), a0(n1), b0(n2), y1(w), a1(n1), b1(n2);
        call_entry(entry_fn(k(), e), w, src.data(), y0.data(), a0.data(), planar ? b0.data() : nullptr);
        if (c.bpp == 4) {
            const size_t alpha = 6 - c.r - c.g - c.b;
            for (int i = 0; i < w; ++i) src[c.bpp * i + alpha] ^= 0xFF;
        }
        src[c.bpp * 5 + c.g] ^= 0x55;  // pixel 5, odd
        call_entry(entry_fn(k(), e), w, src.data(), y1.data(), a1.data(), planar ? b1.data() : nullptr);
        EXPECT_EQ(a0, a1);
        EXPECT_EQ(b0, b1);
        for (int i = 0; i < w; ++i)
            if (i != 5) {
                EXPECT_EQ(y0[i], y1[i]) << i;
            }
        EXPECT_NE(y0[5], y1[5]);
    }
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
