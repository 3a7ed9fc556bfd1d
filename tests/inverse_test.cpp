// SPDX-License-Identifier: BSD-3-Clause
// YCbCr to packed RGB: the 18 row-pair kernels, the single-row kernels (the
// six planar ones and the interleaved ones the NV12/NV21 drivers use for an
// odd last row) and the single-pass drivers, for every kernel set.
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

// Length of the first chroma row: for 11 pixels, 12 bytes when Cb and Cr are interleaved and 6
// when it holds Cb alone.
size_t chroma_bytes(Layout l, size_t w) { return layout_info(l).interleaved ? 2 * chroma_w(w) : chroma_w(w); }

// The rows of one call, each against a guard page.
struct PairRows {
    // Two luma rows share one set of chroma rows and give two packed rows. Each buffer has exactly
    // the length its row needs, so a kernel that rounds the width up leaves its row.
    GuardedBuffer y0, y1, c1, c2, out0, out1;
    // An interleaved layout has no second chroma row, so c2 is then empty.
    PairRows(Layout l, Order o, size_t w, Guard g)
        : y0(w, g), y1(w, g), c1(chroma_bytes(l, w), g), c2(layout_info(l).interleaved ? 0 : chroma_w(w), g),
          out0(order_info(o).bpp * w, g), out1(order_info(o).bpp * w, g) {}
    // The inputs are checked as well, since a kernel could also write next to a row it should only
    // read.
    bool intact() const {
        return y0.canaries_intact() && y1.canaries_intact() && c1.canaries_intact() && c2.canaries_intact() &&
               out0.canaries_intact() && out1.canaries_intact();
    }
};

// Calls a pair kernel through the pointer tables it expects. The lower luma row comes last, after
// the chroma: y0, c1, c2, y1.
void call_pair(PairFn fn, int32_t w, uint8_t *y0, uint8_t *y1, uint8_t *c1, uint8_t *c2, uint8_t *out0,
               uint8_t *out1) {
    // Each entry is a list of row pointers, here of length one.
    uint8_t *cells[4][1] = {{y0}, {c1}, {c2}, {y1}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *dest[2] = {out0, out1};
    fn(w, table, dest);
    // A kernel must step through copies of the pointers. If it advanced the caller's own, a driver
    // using the table again would start at the wrong place.
    EXPECT_TRUE(cells[0][0] == y0 && cells[1][0] == c1 && cells[2][0] == c2 && cells[3][0] == y1);
    EXPECT_TRUE(dest[0] == out0 && dest[1] == out1);
}

// Calls a single-row kernel for one row, from index 0. There is no lower luma row, so the fourth
// entry is null and must not be followed.
void call_line(LineFn fn, int32_t w, uint8_t *y, uint8_t *c1, uint8_t *c2, uint8_t *out) {
    uint8_t *cells[4][1] = {{y}, {c1}, {c2}, {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *dest[1] = {out};
    fn(w, table, 0, dest, 1);
}

// Expected packed row for luma `y` with the chroma of the given layout.
std::vector<uint8_t> expected_row(Layout l, Order o, const uint8_t *y, const uint8_t *c1, const uint8_t *c2,
                                  size_t w) {
    std::vector<uint8_t> out;
    const LayoutInfo li = layout_info(l);
    for (size_t x = 0; x < w; ++x) {
        // Two neighbouring pixels share a chroma sample; with 11 pixels the last, x = 10, has
        // sample 5 to itself.
        const size_t j = x / 2;
        // Interleaved layouts take both values from c1 by their offsets and leave c2 unread, so
        // callers may pass null for it.
        const int cb = li.interleaved ? c1[2 * j + li.cb_offset] : c1[j];
        const int cr = li.interleaved ? c1[2 * j + li.cr_offset] : c2[j];
        const auto px = ref_pixel_bytes(int(o), ref_inverse(y[x], cb, cr));
        out.insert(out.end(), px.begin(), px.end());
    }
    return out;
}

class InverseKernels : public KernelSetTest {};

TEST_P(InverseKernels, WorkedColoursInEveryMember) {
    struct Case {
        uint8_t y, cb, cr;
        int r, g, b;
    };
    // Y, Cb, Cr and the expected R, G, B. For 128, 128, 255 the red is 128 + 1.402 * 127, about
    // 306, and is clamped to 255; the green is 128 - 0.714 * 127, about 37.3, which gives 37. The
    // other rows reach the clamps at both ends and the neutral greys.
    const Case cases[] = {{0, 128, 128, 0, 0, 0},       {255, 128, 128, 255, 255, 255}, {16, 128, 128, 16, 16, 16},
                          {128, 128, 255, 255, 37, 128}, {128, 255, 128, 128, 84, 255},  {128, 0, 0, 0, 255, 0},
                          {76, 85, 255, 254, 0, 0},      {0, 0, 0, 0, 135, 0},           {255, 255, 255, 255, 121, 255}};
    for (const Case &c : cases)
        for (Layout l : kLayouts)
            for (Order o : kOrders)
                for (int32_t w : {1, 8, 11}) {  // a tail piece, a block, both
                    const size_t bpp = order_info(o).bpp;
                    // c1 has room for interleaved pairs in every layout; a planar one uses only
                    // its first half. c2 always holds Cr and is ignored by the interleaved
                    // kernels.
                    std::vector<uint8_t> y(w, c.y), c1(2 * chroma_w(w)), c2(chroma_w(w), c.cr), out0(bpp * w),
                        out1(bpp * w), line(bpp * w);
                    for (size_t j = 0; j < chroma_w(w); ++j) {
                        const LayoutInfo li = layout_info(l);
                        if (li.interleaved) {
                            c1[2 * j + li.cb_offset] = c.cb;
                            c1[2 * j + li.cr_offset] = c.cr;
                        } else {
                            c1[j] = c.cb;
                        }
                    }
                    // The same luma row is passed twice, so both output rows must hold the same
                    // colour.
                    call_pair(k().pair_for(l, o), w, y.data(), y.data(), c1.data(), c2.data(), out0.data(),
                              out1.data());
                    call_line(k().line_for(l, o), w, y.data(), c1.data(), c2.data(), line.data());
                    const auto px = ref_pixel_bytes(int(o), {c.r, c.g, c.b});
                    SCOPED_TRACE(testing::Message() << layout_info(l).name << "_to_" << order_info(o).name << " width "
                                                    << w << " Y " << int(c.y));
                    // Each pixel is compared, because a vector block and the tail behind it may
                    // take different paths through a kernel.
                    for (int32_t x = 0; x < w; ++x) {
                        ASSERT_TRUE(std::equal(px.begin(), px.end(), out0.data() + bpp * x));
                        ASSERT_TRUE(std::equal(px.begin(), px.end(), out1.data() + bpp * x));
                        ASSERT_TRUE(std::equal(px.begin(), px.end(), line.data() + bpp * x));
                    }
                }
}

TEST(InverseByteOrders, OnePixelInEachOrder) {
    // The colour of Y 128, Cb 128, Cr 255 from the worked cases. Its three components differ, so
    // any exchange of channels changes the bytes.
    const Rgb p{255, 37, 128};
    // Indexed by the numeric value of the order, so the rows must stay in the enumeration's
    // sequence. Alpha is 255 where the format has it.
    const std::vector<std::vector<uint8_t>> want = {{255, 37, 128, 255}, {128, 37, 255, 255}, {255, 128, 37, 255},
                                                    {255, 255, 37, 128}, {255, 37, 128},      {128, 37, 255}};
    for (Order o : kOrders) {
        std::vector<uint8_t> y{128}, c1{128}, c2{255}, out(order_info(o).bpp);
        call_line(portable_kernels().line_for(Layout::yuv420, o), 1, y.data(), c1.data(), c2.data(), out.data());
        EXPECT_EQ(out, want[int(o)]) << order_info(o).name;
        // The reference helper is held to the same literal bytes, since the other tests take their
        // expected pixels from it.
        EXPECT_EQ(ref_pixel_bytes(int(o), p), want[int(o)]);
    }
}

// Every member against the plain formula over many widths, random and
// extreme data, with every row against a guard page on either side.
TEST_P(InverseKernels, EveryMemberMatchesFormulaAndTouchesExactlyItsRows) {
    std::vector<int32_t> widths;
    // Width 0 is included: the rows are then empty and nothing may be touched. The run up to 72
    // meets many combinations of whole blocks and leftover pixels.
    for (int32_t w = 0; w <= 72; ++w) widths.push_back(w);
    for (int32_t w : {127, 128, 129, 1000, 1923}) widths.push_back(w);
    for (Guard g : {Guard::after, Guard::before})
        for (Layout l : kLayouts)
            for (Order o : kOrders)
                for (int32_t w : widths) {
                    SCOPED_TRACE(testing::Message() << layout_info(l).name << "_to_" << order_info(o).name << " width "
                                                    << w << " guard " << int(g));
                    PairRows r(l, o, size_t(w), g);
                    // Mixes width, layout and order into a repeatable seed; the offsets 1 to 3
                    // below give the four rows different data, so that exchanged rows show.
                    const uint32_t seed = uint32_t(w * 97 + int(l) * 7 + int(o));
                    // Extreme values push the sums into the clamps, while random ones cover the
                    // range between; each pair call sees both kinds in luma.
                    fill_extreme(r.y0.data(), r.y0.size(), seed);
                    fill_random(r.y1.data(), r.y1.size(), seed + 1);
                    fill_extreme(r.c1.data(), r.c1.size(), seed + 2);
                    fill_random(r.c2.data(), r.c2.size(), seed + 3);
                    call_pair(k().pair_for(l, o), w, r.y0.data(), r.y1.data(), r.c1.data(), r.c2.data(),
                              r.out0.data(), r.out1.data());
                    // Both expected rows use the same chroma, as the pair covers one row of 2x2
                    // blocks.
                    const auto want0 = expected_row(l, o, r.y0.data(), r.c1.data(), r.c2.data(), size_t(w));
                    const auto want1 = expected_row(l, o, r.y1.data(), r.c1.data(), r.c2.data(), size_t(w));
                    ASSERT_TRUE(std::equal(want0.begin(), want0.end(), r.out0.data()));
                    ASSERT_TRUE(std::equal(want1.begin(), want1.end(), r.out1.data()));
                    // The single-row kernel writes the upper row of the pair.
                    std::fill(r.out0.data(), r.out0.data() + r.out0.size(), 0);
                    // The upper output was cleared just before, so a match now can only come from
                    // this call and not from what the pair kernel left there.
                    call_line(k().line_for(l, o), w, r.y0.data(), r.c1.data(), r.c2.data(), r.out0.data());
                    ASSERT_TRUE(std::equal(want0.begin(), want0.end(), r.out0.data()));
                    // Checked after both calls, so it covers the pair kernel and the single-row
                    // kernel together.
                    ASSERT_TRUE(r.intact());
                }
}

// NV21 with swapped pairs equals NV12; Cb and Cr rows interleaved into one
// NV12 row give the I420 output.
TEST_P(InverseKernels, LayoutsAgree) {
    // An odd width: 23 chroma samples, the last of them for a single pixel.
    const int32_t w = 45;
    std::vector<uint8_t> y0(w), y1(w), cb(chroma_w(w)), cr(chroma_w(w)), nv12(2 * chroma_w(w)), nv21(nv12.size());
    fill_random(y0.data(), w, 1);
    fill_random(y1.data(), w, 2);
    fill_extreme(cb.data(), cb.size(), 3);
    fill_extreme(cr.data(), cr.size(), 4);
    for (size_t j = 0; j < cb.size(); ++j) {
        // One Cb goes to the even byte of NV12 and the odd byte of NV21; the next line does the
        // reverse for Cr. All three layouts thus describe the same picture.
        nv12[2 * j] = nv21[2 * j + 1] = cb[j];
        nv12[2 * j + 1] = nv21[2 * j] = cr[j];
    }
    for (Order o : kOrders) {
        const size_t n = order_info(o).bpp * w;
        // Indexed by layout and then by row of the pair.
        std::vector<uint8_t> out[3][2];
        for (auto &layout_out : out)
            for (auto &row : layout_out) row.assign(n, 0);
        call_pair(k().pair_for(Layout::yuv420, o), w, y0.data(), y1.data(), cb.data(), cr.data(), out[0][0].data(),
                  out[0][1].data());
        // Null stands in for the second chroma row, which an interleaved kernel must not read.
        call_pair(k().pair_for(Layout::nv12, o), w, y0.data(), y1.data(), nv12.data(), nullptr, out[1][0].data(),
                  out[1][1].data());
        call_pair(k().pair_for(Layout::nv21, o), w, y0.data(), y1.data(), nv21.data(), nullptr, out[2][0].data(),
                  out[2][1].data());
        EXPECT_EQ(out[0][0], out[1][0]);
        EXPECT_EQ(out[0][1], out[1][1]);
        // NV21 is compared with NV12 only; together with the checks above this makes all three
        // layouts equal.
        EXPECT_EQ(out[1][0], out[2][0]);
        EXPECT_EQ(out[1][1], out[2][1]);
    }
}

// The row addressing of the single-row kernels: entry start + i of the cells
// goes to entry i of the destination list, with nothing shared between rows.
TEST_P(InverseKernels, LineStartIndexAndRowCount) {
    const int32_t w = 9;
    // Luma is the same everywhere, so the five rows differ by their random chroma alone and a
    // wrong chroma row shows in the output.
    std::vector<uint8_t> luma(5 * w, 100), cb(5 * chroma_w(w)), cr(5 * chroma_w(w));
    fill_random(cb.data(), cb.size(), 9);
    fill_random(cr.data(), cr.size(), 10);
    uint8_t *cells[3][5];
    for (int i = 0; i < 5; ++i) {
        cells[0][i] = luma.data() + i * w;
        cells[1][i] = cb.data() + i * chroma_w(w);
        cells[2][i] = cr.data() + i * chroma_w(w);
    }
    uint8_t **table[4] = {cells[0], cells[1], cells[2], nullptr};
    std::vector<uint8_t> out0(4 * w), out1(4 * w);
    uint8_t *dest[2] = {out0.data(), out1.data()};
    // Starts at row 3 and converts two rows: source rows 3 and 4 go to destinations 0 and 1. That
    // is the end of the five-entry lists, so a further row would read past them.
    k().line_for(Layout::yuv420, Order::rgba8888)(w, table, 3, dest, 2);
    EXPECT_EQ(out0, expected_row(Layout::yuv420, Order::rgba8888, cells[0][3], cells[1][3], cells[2][3], w));
    EXPECT_EQ(out1, expected_row(Layout::yuv420, Order::rgba8888, cells[0][4], cells[1][4], cells[2][4], w));
    // The two rows must really differ, otherwise the checks above would also accept them in
    // exchanged places.
    EXPECT_NE(out0, out1);
}

// Parameterised tests run only for an instantiated suite, so this line is what makes the cases
// above run for the kernel sets.
WQ_INSTANTIATE_FOR_KERNEL_SETS(InverseKernels);

class InverseDrivers : public KernelSetTest {};

// Whole images, odd sizes included, against the reference; source and
// destination exactly their layouts' sizes against guard pages, the source
// at odd addresses too.
TEST_P(InverseDrivers, SinglePassMatchesReferenceExactly) {
    // Height 1 has no row pair at all, and the other odd heights end with a single row after the
    // pairs. Most widths lie at or beside 8, 16 and 64.
    for (Guard g : {Guard::after, Guard::before})
        for (int32_t h = 1; h <= 7; ++h)
            for (int32_t w : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 64, 67})
                for (Layout l : kLayouts) {
                    SCOPED_TRACE(testing::Message() << w << "x" << h << " " << layout_info(l).name);
                    const size_t cw = chroma_w(size_t(w)), ch = (size_t(h) + 1) / 2;
                    // All layouts need the same number of bytes: 67x7 has 469 of luma and 2 * 34 *
                    // 4 = 272 of chroma, 741 in all, and gives 1876 bytes of RGBA.
                    GuardedBuffer src(size_t(w) * size_t(h) + 2 * cw * ch, g), dst(4 * size_t(w) * size_t(h), g);
                    fill_extreme(src.data(), src.size(), uint32_t(w * 17 + h * 3 + int(l)));
                    yuv_to_rgba_single_pass(k(), l, w, h, src.data(), dst.data());
                    const auto want = ref_yuv_to_rgba(src.data(), size_t(w), size_t(h), int(l));
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.data()));
                    ASSERT_TRUE(src.canaries_intact() && dst.canaries_intact());
                }
}

WQ_INSTANTIATE_FOR_KERNEL_SETS(InverseDrivers);

TEST(InverseDriversExported, NonPositiveHeightOrWidthTouchesNothing) {
    // The destination holds a marker value, and all of it is searched after each call, so a single
    // stray write is found.
    std::vector<uint8_t> src(256, 7), dst(512, 0x3C);
    for (auto fn : {_yuv420_to_rgba8888_sg, nv12_to_rgba8888, nv21_to_rgba8888})
        for (auto [w, h] : {std::pair{8, 0}, {8, -2}, {0, 4}}) {
            // A height of zero, a negative height and a width of zero must each return before any
            // row is written, through all three entry points.
            fn(w, h, src.data(), dst.data());
            for (uint8_t b : dst) ASSERT_EQ(b, 0x3C);
        }
}

TEST(InverseDriversExported, I420Width8Height3ReadsAndWritesItsRows) {
    // Y 0-23, Cb 24-31, Cr 32-39; neutral chroma gives grey = Y.
    GuardedBuffer src(40), dst(96);
    // The largest value is 230, so the ramp does not wrap and each luma byte names its own
    // position.
    for (int i = 0; i < 24; ++i) src[i] = uint8_t(i * 10);
    for (int i = 24; i < 40; ++i) src[i] = 128;
    _yuv420_to_rgba8888_sg(8, 3, src.data(), dst.data());
    // Pixel p must show luma byte p: pixel 8, the first of the second row, is 80. The third row
    // has no partner and goes through the odd-row path.
    for (int p = 0; p < 24; ++p) {
        const uint8_t want[4] = {uint8_t(p * 10), uint8_t(p * 10), uint8_t(p * 10), 255};
        ASSERT_TRUE(std::equal(want, want + 4, dst.data() + 4 * p)) << p;
    }
}

// RGBA -> NV12 -> RGBA on a smooth image: chroma is taken from one pixel of
// each 2x2 block, so the error bound holds for smooth content only. The
// measured largest difference is 5 (gradients of up to 3 per pixel).
TEST(RoundTrip, SmoothImageStaysClose) {
    const int32_t w = 96, h = 64;
    // The height is even, so h / 2 chroma rows are enough: 6144 luma bytes and 2 * 48 * 32 = 3072
    // of chroma.
    std::vector<uint8_t> rgba(4 * w * h), nv12(w * h + 2 * chroma_w(w) * (h / 2)), back(rgba.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = rgba.data() + 4 * (y * w + x);
            // The gradients stay within a byte: red reaches 230, green 156, and blue falls to 42.
            // A wrap would put a sharp edge into the picture and break the error bound.
            p[0] = uint8_t(40 + x * 2), p[1] = uint8_t(30 + y * 2), p[2] = uint8_t(200 - x - y), p[3] = 255;
        }
    _rgba8888_to_nv12_sg(w, h, rgba.data(), nv12.data());
    nv12_to_rgba8888(w, h, nv12.data(), back.data());
    int worst = 0;
    // The largest difference is collected over the whole image, so a failure reports how far off
    // the worst byte is. Alpha is compared too and should be 255 on both sides.
    for (size_t i = 0; i < rgba.size(); ++i) worst = std::max(worst, std::abs(int(rgba[i]) - int(back[i])));
    EXPECT_LE(worst, 5);
}

}  // namespace
