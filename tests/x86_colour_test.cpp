// SPDX-License-Identifier: BSD-3-Clause
// The x86 colour kernels (any matrix and range, averaged chroma) against the
// portable ones, byte for byte, for every matrix and range: every RGB triple
// through the forward kernels (the full sweep for one kernel per chroma
// layout and pixel size, and per pixel size for luma alone; every 16th row
// of it for the other byte orders, which only move lanes), every (Y, Cb, Cr)
// triple through row-pair and single-row kernels; then every colour entry of
// every set, streaming forms included, at every width up to 300 and a few
// wide rows, with its source against a guard page, canaries around every
// output row and the outputs at a few alignments (averaged chroma with one
// and two rows).
//
// With WQCSC_SLOW set (sanitizers, emulators) the sweeps take every 16th row
// (2^20 triples) or fewer, and the width sweep every third width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/arithmetic.h"
#include "kernels/kernel_set.h"
#include "support/exhaustive_images.h"
#include "support/guarded_buffer.h"
#include "support/offset_row.h"

using namespace wqcsc;

namespace {

using namespace wqtest;

// Only the presence of the variable counts, so an empty value or 0 turns the short sweeps on too.
bool slow() { return std::getenv("WQCSC_SLOW") != nullptr; }

// A pair of indices into the tables of colour constants. Range 0 is full and the other is limited,
// which is how name_of prints them.
struct Combination {
    int matrix, range;
    const ForwardColour &forward() const { return kForwardColours[matrix][range]; }
    const InverseColour &inverse() const { return kInverseColours[matrix][range]; }
};

// The range varies fastest, so entry i is matrix * kRangeCount + range. The width sweeps below
// index this list by width modulo its size.
std::vector<Combination> combinations() {
    std::vector<Combination> all;
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r) all.push_back({m, r});
    return all;
}

// Text for failure messages. The names stand in the order of the matrix index, so a matrix added
// to the tables needs its name here as well, or the lookup runs past the array.
std::string name_of(const Combination &c) {
    static const char *const matrices[] = {"bt601", "bt709", "bt2020"};
    return std::string(matrices[c.matrix]) + (c.range == 0 ? " full" : " limited");
}

// A forward colour entry: top-left chroma into a layout, or luma alone.
struct ForwardEntry {
    Order order;
    bool chroma;
    // Ignored when chroma is false; the entries for luma alone carry nv12 there as a filler.
    Layout layout;
    ColourRowFn of(const KernelSet &k) const {
        return chroma ? k.colour_forward_for(layout, order) : k.colour_luma_for(order);
    }
    // Chroma has one sample for two pixels, rounded up so that an odd last pixel gets its own. A
    // planar row holds one byte per sample and an interleaved row two: 5 pixels give 3 bytes in
    // yuv420 and 6 in nv12 or nv21.
    size_t c1_bytes(size_t w) const { return !chroma ? 0 : layout == Layout::yuv420 ? (w + 1) / 2 : 2 * ((w + 1) / 2); }
    // Only the planar layout has a second chroma row; 0 here makes the callers pass a null pointer
    // for it.
    size_t c2_bytes(size_t w) const { return chroma && layout == Layout::yuv420 ? (w + 1) / 2 : 0; }
};

std::string name_of(const ForwardEntry &e) {
    return std::string("colour row_") + order_info(e.order).name + "_to_" +
           (e.chroma ? layout_info(e.layout).name : "y");
}

// Runs one row through a kernel. The table has four cells, each a list of row pointers: Y, first
// chroma, second chroma and the second Y row, which is null because a single row is converted. A
// null c1 or c2 stays null in its cell, so a write through a cell the entry must not use faults.
void call_forward(ColourRowFn fn, const ForwardColour &c, int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1,
                  uint8_t *c2) {
    // The row table holds non-const pointers, hence the cast; the kernels are expected to read the
    // source and not to write it.
    uint8_t *rows[1] = {const_cast<uint8_t *>(src)};
    uint8_t *cells[4][1] = {{y}, {c1}, {c2}, {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    fn(width, rows, table, c);
}

// For each combination and order, a row of pixels is built once, the portable set converts it, and
// every vector set must give the same bytes. Chroma takes one pixel of each pair, so the chroma
// entries run with swap both off and on.
TEST(X86Colour, EveryRgbTripleThroughTheForwardKernels) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    // The full sweep: each layout and luma alone, with a four-byte and a
    // three-byte order between them.
    const ForwardEntry full[] = {{Order::bgra8888, true, Layout::nv12}, {Order::rgb888, true, Layout::nv12},
                                 {Order::rgba8888, true, Layout::yuv420}, {Order::bgr888, true, Layout::yuv420},
                                 {Order::argb8888, true, Layout::nv21},   {Order::rgb888, true, Layout::nv21},
                                 {Order::abgr8888, false, Layout::nv12},  {Order::bgr888, false, Layout::nv12}};
    std::vector<ForwardEntry> entries;
    for (Order o : kOrders) {
        for (Layout l : kLayouts) entries.push_back({o, true, l});
        entries.push_back({o, false, Layout::nv12});
    }
    // The layout is compared for chroma entries only, since in an entry for luma alone it means
    // nothing.
    auto is_full = [&](const ForwardEntry &e) {
        return std::any_of(std::begin(full), std::end(full), [&](const ForwardEntry &f) {
            return f.order == e.order && f.chroma == e.chroma && (!e.chroma || f.layout == e.layout);
        });
    };
    // With a stride of 16, r % 16 is 0 on every row visited, so all entries run on the same rows
    // and the full list makes no difference.
    const size_t stride = slow() ? 16 : 1;
    // The source has room for four bytes a pixel, and a three-byte order fills just the first
    // three quarters. An interleaved chroma row of kWidth pixels takes kWidth bytes, as kWidth is
    // even, and a planar one half of that.
    AlignedRow src(4 * kWidth), want_y(kWidth), want_c1(kWidth), want_c2(kWidth), y(kWidth), c1(kWidth), c2(kWidth);
    const KernelSet &ref = portable_kernels();
    for (const Combination &cc : combinations()) {
        const ForwardColour &c = cc.forward();
        for (Order order : kOrders)
            for (bool swap : {false, true})
                for (size_t r = 0; r < kWidth; r += stride) {
                    // Finds out whether any entry wants this row before the pixels are built. The
                    // condition is the exact opposite of the skip in the loop below, and the two
                    // must change together. At r = 5, for example, only the full-sweep entries of
                    // this order count, and with swap on only those with chroma.
                    bool any = false;
                    for (const ForwardEntry &e : entries)
                        any = any || (e.order == order && (r % 16 == 0 || is_full(e)) && (e.chroma || !swap));
                    if (!any) continue;
                    forward_row_pixels(r, swap, order, src.data());
                    for (const ForwardEntry &e : entries) {
                        // Luma alone needs no swap: every triple is at some pixel.
                        if (e.order != order || (r % 16 != 0 && !is_full(e)) || (!e.chroma && swap)) continue;
                        // These lengths decide both which pointers are null and how many bytes are
                        // compared. A length of 0 makes its memcmp true without reading anything.
                        const size_t n1 = e.c1_bytes(kWidth), n2 = e.c2_bytes(kWidth);
                        call_forward(e.of(ref), c, int32_t(kWidth), src.data(), want_y.data(),
                                     n1 ? want_c1.data() : nullptr, n2 ? want_c2.data() : nullptr);
                        for (const KernelSet *k : sets) {
                            call_forward(e.of(*k), c, int32_t(kWidth), src.data(), y.data(), n1 ? c1.data() : nullptr,
                                         n2 ? c2.data() : nullptr);
                            // Whole rows are compared in one go and asserted once, because a check
                            // for each byte would be far too slow over this many triples.
                            const bool same = std::memcmp(y.data(), want_y.data(), kWidth) == 0 &&
                                              std::memcmp(c1.data(), want_c1.data(), n1) == 0 &&
                                              std::memcmp(c2.data(), want_c2.data(), n2) == 0;
                            ASSERT_TRUE(same) << k->name << " " << name_of(e) << " " << name_of(cc) << " row " << r
                                              << " swap " << swap;
                        }
                    }
                }
    }
}

// Fits the colour kernels to the shared wqtest::run_inverse, which calls kernels that take no
// colour constants: each lambda passes its arguments on and adds ic at the end. The qualified name
// picks the shared helper, and the case says whether it uses the pair or the line kernel.
void run_inverse(const KernelSet &k, const InverseCase &c, const InverseColour &ic, InversePair &in, uint8_t *out0,
                 uint8_t *out1) {
    const ColourPairFn pair = k.colour_pair_for(c.layout, c.order);
    const ColourLineFn line = k.colour_line_for(c.layout, c.order);
    wqtest::run_inverse(
        c, in, out0, out1, [&](int32_t w, cursor_table t, dest_rows d) { pair(w, t, d, ic); },
        [&](int32_t w, cursor_table t, int32_t start, dest_rows d, int32_t n) { line(w, t, start, d, n, ic); });
}

// The input is made of row pairs, so p runs to kWidth / 2 and each step covers two rows. The
// portable set gives the expected bytes for each case, and each vector set is held against them.
TEST(X86Colour, EveryYCbCrTripleThroughPairAndLineKernels) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    // Four- and three-byte orders, each chroma layout, both kernel kinds.
    const InverseCase cases[] = {{true, Layout::yuv420, Order::rgba8888}, {true, Layout::nv12, Order::bgr888},
                                 {true, Layout::nv21, Order::abgr8888},   {false, Layout::yuv420, Order::rgb888},
                                 {false, Layout::nv12, Order::bgra8888}};
    // The stride counts row pairs here, so the slow mode takes one pair in 16.
    const size_t stride = slow() ? 16 : 1;
    InversePair in;
    const size_t bytes = 4 * kWidth;
    AlignedRow want0(bytes), want1(bytes), got0(bytes), got1(bytes);
    for (const Combination &cc : combinations())
        for (size_t p = 0; p < kWidth / 2; p += stride) {
            // Filled once for each p and shared by all the cases and combinations' kernels that
            // follow, so every layout is tried on the same input.
            in.fill(p);
            for (const InverseCase &c : cases) {
                // The buffers are sized for four-byte pixels; for a three-byte order only the
                // first 3 * kWidth bytes are output and compared.
                const size_t n = order_info(c.order).bpp * kWidth;
                run_inverse(portable_kernels(), c, cc.inverse(), in, want0.data(), want1.data());
                for (const KernelSet *k : sets) {
                    run_inverse(*k, c, cc.inverse(), in, got0.data(), got1.data());
                    ASSERT_TRUE(std::memcmp(got0.data(), want0.data(), n) == 0 &&
                                std::memcmp(got1.data(), want1.data(), n) == 0)
                        << k->name << (c.pair ? " colour pair_" : " colour line_") << layout_info(c.layout).name
                        << "_to_" << order_info(c.order).name << " " << name_of(cc) << " row pair " << p;
                }
            }
        }
}

// Full-range BT.601 through the colour kernels is the default arithmetic.
TEST(X86Colour, Bt601FullGivesTheDefaultKernelsBytes) {
    // Unlike the other tests, this one compares each set with itself: its default forward kernel
    // against its colour kernel given the constants at [0][0], which are BT.601 full range.
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const size_t w = 1000;
    // At 1000 pixels the nv12 chroma row is 500 pairs of two bytes, so it is as long as the Y row,
    // and w bytes are compared for both.
    AlignedRow src(4 * w), y(w), c1(w + 2), want_y(w), want_c1(w + 2);
    // The product is taken first, then shifted, and the low eight bits are kept, which gives a
    // fixed, well-spread pattern: i = 0 gives 0, i = 1 gives 324027 and so the byte 187.
    for (size_t i = 0; i < 4 * w; ++i) src.data()[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    for (const KernelSet *k : sets)
        for (Order o : kOrders) {
            uint8_t *rows[1] = {src.data()};
            uint8_t *cells[4][1] = {{want_y.data()}, {want_c1.data()}, {nullptr}, {nullptr}};
            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
            // The default kernel takes the same rows and table but no constants, so any difference
            // below comes from the colour path.
            k->forward_for(Layout::nv12, o)(int32_t(w), rows, table);
            call_forward(k->colour_forward_for(Layout::nv12, o), kForwardColours[0][0], int32_t(w), src.data(),
                         y.data(), c1.data(), nullptr);
            // EXPECT rather than ASSERT, so one failing order does not hide the results of the
            // others.
            EXPECT_EQ(0, std::memcmp(y.data(), want_y.data(), w)) << k->name << " " << order_info(o).name;
            EXPECT_EQ(0, std::memcmp(c1.data(), want_c1.data(), w)) << k->name << " " << order_info(o).name;
        }
}

// Width 0 is included: a kernel given an empty row must touch nothing. The slow step of 3 still
// visits odd and even widths in turn.
std::vector<int32_t> sweep_widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 300; w += slow() ? 3 : 1) widths.push_back(w);
    // Wide rows, with 1919 and 1921 on either side of 1920 so that long rows are also tried with
    // an odd last pixel.
    for (int32_t w : {511, 1919, 1920, 1921, 4097}) widths.push_back(w);
    return widths;
}

// Offsets in bytes for the output rows. The forward sweep uses all four; the inverse sweep places
// its two output rows at y0 and y1 and ignores the chroma fields.
struct Place {
    size_t y0, y1, c1, c2;
};
// Aligned alike (streaming where the row allows), and apart.
constexpr Place kPlaces[] = {{0, 0, 0, 0}, {1, 3, 3, 50}, {32, 32, 16, 17}, {0, 64 - 8, 32, 0}};

// The forward colour entries, top-left, averaged and sited left (one and two
// rows).
TEST(X86Colour, ForwardKernelsAtEveryWidthTouchOnlyTheirRows) {
    // The portable set defines the expected bytes here too. What this sweep adds is the exact
    // extent of each access: reads are bounded by guard pages around the source, writes by
    // canaries around the outputs.
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    const auto all = combinations();
    for (Order o : kOrders) {
        const size_t bpp = static_cast<size_t>(order_info(o).bpp);
        // kind 0: luma alone, 1: top-left chroma, 2: averaged over one row, 3: over
        // two, 4: sited left over one row, 5: over two.
        for (int kind = 0; kind < 6; ++kind)
            for (Layout l : kLayouts) {
                // Luma alone has no layout, so it runs once, under nv12, instead of once for each
                // layout.
                if (kind == 0 && l != Layout::nv12) continue;
                const bool planar = kind != 0 && l == Layout::yuv420;
                // Kinds 3 and 5 take two source rows and write two Y rows, but one chroma row for
                // both.
                const int rows = kind == 3 || kind == 5 ? 2 : 1;
                for (int32_t w : sweep_widths())
                    for (wqtest::Guard guard : {wqtest::Guard::after, wqtest::Guard::before}) {
                        const size_t n = static_cast<size_t>(w), cw = (n + 1) / 2;
                        // Width 5 gives cw = 3: yuv420 then has 3 bytes in each chroma row, nv12
                        // and nv21 have 6 in the first and none in the second, and luma alone has
                        // none in either.
                        const size_t n1 = kind == 0 ? 0 : planar ? cw : 2 * cw, n2 = planar ? cw : 0;
                        // The buffers hold exactly the row's bytes, with no padding. The guard
                        // page follows the row or precedes it, so between the two passes a vector
                        // load that runs over either end is caught.
                        wqtest::GuardedBuffer src0(bpp * n, guard), src1(bpp * n, guard);
                        // The seed depends on width and order alone, so a failure repeats on the
                        // next run. The second row has another seed: with equal rows, an averaging
                        // kernel that read one row twice would still pass.
                        const auto bytes0 = random_bytes(src0.size(), uint32_t(w) * 131 + uint32_t(o));
                        const auto bytes1 = random_bytes(src1.size(), uint32_t(w) * 177 + uint32_t(o) + 9);
                        std::copy(bytes0.begin(), bytes0.end(), src0.data());
                        std::copy(bytes1.begin(), bytes1.end(), src1.data());
                        uint8_t *srcs[2] = {src0.data(), src1.data()};
                        // Combinations in turn over the widths: each sees every
                        // kind of row end over the sweep.
                        const Combination &cc = all[static_cast<size_t>(w) % all.size()];
                        const ForwardColour &c = cc.forward();
                        // Builds the table and picks the entry for the kind. The second Y row goes
                        // in the fourth cell, after the chroma. Kinds 0 and 1 call single-row
                        // entries that take no row count; the other kinds pass it, and the test
                        // for kind < 4 parts averaged from sited left.
                        auto call = [&](const KernelSet &k, uint8_t *y0, uint8_t *y1, uint8_t *c1, uint8_t *c2) {
                            uint8_t *cells[4][1] = {{y0}, {n1 ? c1 : nullptr}, {n2 ? c2 : nullptr}, {y1}};
                            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                            if (kind == 0) k.colour_luma_for(o)(w, srcs, table, c);
                            else if (kind == 1) k.colour_forward_for(l, o)(w, srcs, table, c);
                            else if (kind < 4) k.average_for(l, o)(w, rows, srcs, table, c);
                            else k.left_for(l, o)(w, rows, srcs, table, c);
                        };
                        // Outputs a kind does not have are given size 0, and the rows under test
                        // take their sizes from the same values.
                        std::vector<uint8_t> want_y0(n), want_y1(rows == 2 ? n : 0), want_c1(n1), want_c2(n2);
                        call(ref, want_y0.data(), want_y1.data(), want_c1.data(), want_c2.data());
                        for (const KernelSet *k : sets)
                            for (const Place &at : kPlaces) {
                                // New rows for each set and place, so no kernel can pass on bytes
                                // left by the one before. A row of size 0 still has its canaries,
                                // which show a stray write.
                                OffsetRow y0(n, at.y0), y1(want_y1.size(), at.y1), c1(n1, at.c1), c2(n2, at.c2);
                                // For one-row kinds the second Y pointer is null, so a kernel that
                                // writes that row faults at once.
                                call(*k, y0.data(), rows == 2 ? y1.data() : nullptr, c1.data(), c2.data());
                                ASSERT_TRUE(y0.same(want_y0) && y1.same(want_y1) && c1.same(want_c1) &&
                                            c2.same(want_c2) && y0.canaries_intact() && y1.canaries_intact() &&
                                            c1.canaries_intact() && c2.canaries_intact() && src0.canaries_intact() &&
                                            src1.canaries_intact())
                                    << k->name << " " << order_info(o).name << " kind " << kind << " "
                                    << layout_info(l).name << " " << name_of(cc) << " width " << w << " guard "
                                    << int(guard) << " at " << at.y0 << ", " << at.y1 << ", " << at.c1 << ", "
                                    << at.c2;
                                // The canaries watch only the bytes around the source; a write
                                // inside the row shows up only by comparing it with the copy.
                                ASSERT_TRUE(std::equal(bytes0.begin(), bytes0.end(), src0.data()) &&
                                            std::equal(bytes1.begin(), bytes1.end(), src1.data()))
                                    << k->name << " wrote into its source";
                            }
                    }
            }
    }
}

// Averaged and left-sited pairs on bytes at the ends of their range (0, 1,
// 254, 255, mixed at random), where the weighted sums and their chroma
// products are largest, for every combination, order and layout.
TEST(X86Colour, AveragedAndLeftSumsAtTheExtremes) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    constexpr uint8_t kEnds[4] = {0, 1, 254, 255};
    // An odd width, so the last chroma sample comes from a column without a right-hand neighbour:
    // cw is 501, and an interleaved chroma row has 1002 bytes.
    const int32_t w = 1001;
    const size_t n = static_cast<size_t>(w), cw = (n + 1) / 2;
    for (const Combination &cc : combinations())
        for (Order o : kOrders) {
            std::vector<uint8_t> rows[2];
            for (int i = 0; i < 2; ++i) {
                // The range is not part of the seed, so full and limited range of a matrix are
                // tried on the same bytes.
                rows[i] = random_bytes(size_t(order_info(o).bpp) * n, uint32_t(o) * 17 + uint32_t(i) + cc.matrix);
                // The low two bits choose the value: a random 246 has low bits 2 and becomes 254.
                // Every channel is mapped on its own, so high and low values meet within one
                // pixel.
                for (uint8_t &b : rows[i]) b = kEnds[b & 3];
            }
            uint8_t *srcs[2] = {rows[0].data(), rows[1].data()};
            for (Layout l : kLayouts)
                for (bool left : {false, true})
                    for (int32_t nrows : {1, 2}) {
                        const bool planar = l == Layout::yuv420;
                        // Each vector has the index of its table cell. All are sized and zeroed
                        // before the call, the second Y row included: with nrows = 1 it must stay
                        // zero, so writing to it makes the comparison fail.
                        auto call = [&](const KernelSet &k, std::vector<uint8_t> (&out)[4]) {
                            out[0].assign(n, 0), out[3].assign(n, 0);
                            out[1].assign(planar ? cw : 2 * cw, 0), out[2].assign(planar ? cw : 0, 0);
                            uint8_t *cells[4][1] = {{out[0].data()}, {out[1].data()}, {planar ? out[2].data() : nullptr},
                                                    {out[3].data()}};
                            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                            (left ? k.left_for(l, o) : k.average_for(l, o))(w, nrows, srcs, table, cc.forward());
                        };
                        std::vector<uint8_t> want[4], got[4];
                        call(ref, want);
                        for (const KernelSet *k : sets) {
                            call(*k, got);
                            // Compares all four outputs at once, lengths as well as contents.
                            ASSERT_TRUE(std::equal(std::begin(want), std::end(want), std::begin(got)))
                                << k->name << " " << name_of(cc) << " " << order_info(o).name << " "
                                << layout_info(l).name << (left ? " left" : " average") << " rows " << nrows;
                        }
                    }
        }
}

// The inverse colour entries: row pairs and single rows (two at once, the
// second row's chroma its own), every layout to every order.
TEST(X86Colour, InverseKernelsAtEveryWidthTouchOnlyTheirRows) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    const auto all = combinations();
    for (Layout l : kLayouts)
        for (Order o : kOrders) {
            const size_t bpp = static_cast<size_t>(order_info(o).bpp);
            for (int32_t w : sweep_widths()) {
                const size_t n = static_cast<size_t>(w), cw = (n + 1) / 2;
                const bool planar = l == Layout::yuv420;
                // The guard side alternates with the width instead of doubling the sweep: even
                // widths have the page after their rows, odd widths before them.
                const wqtest::Guard guard = w % 2 == 0 ? wqtest::Guard::after : wqtest::Guard::before;
                // c1 and c2 are the chroma of the first row, or of the pair; d1 and d2 belong to
                // the second row of the line kernels. For interleaved layouts c1 and d1 hold both
                // components, and c2 and d2 are left out of the table.
                wqtest::GuardedBuffer y0(n, guard), y1(n, guard), c1(planar ? cw : 2 * cw, guard), c2(cw, guard),
                    d1(planar ? cw : 2 * cw, guard), d2(cw, guard);
                for (wqtest::GuardedBuffer *b : {&y0, &y1, &c1, &c2, &d1, &d2}) {
                    const auto v = random_bytes(b->size(), uint32_t(w) * 7 + uint32_t(b->size()) + uint32_t(o));
                    std::copy(v.begin(), v.end(), b->data());
                }
                const Combination &cc = all[static_cast<size_t>(w) % all.size()];
                const InverseColour &c = cc.inverse();
                const size_t bytes = bpp * n;
                // A pair kernel gets one pointer in each cell, with the lower Y row in the fourth,
                // and both rows share the chroma. A line kernel gets a list of rows in each cell
                // instead, and leaves the fourth empty.
                auto call = [&](const KernelSet &k, bool pair, uint8_t *out0, uint8_t *out1) {
                    uint8_t *dest[2] = {out0, out1};
                    if (pair) {
                        uint8_t *cells[4][1] = {{y0.data()}, {c1.data()}, {planar ? c2.data() : nullptr}, {y1.data()}};
                        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                        k.colour_pair_for(l, o)(w, table, dest, c);
                    } else {
                        // The second index is the row. The call starts at row 0 and converts 2
                        // rows, so row 1 takes y1, d1 and d2, and its output goes to dest[1].
                        uint8_t *cells[4][2] = {{y0.data(), y1.data()},
                                                {c1.data(), d1.data()},
                                                {planar ? c2.data() : nullptr, planar ? d2.data() : nullptr},
                                                {nullptr, nullptr}};
                        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                        k.colour_line_for(l, o)(w, table, 0, dest, 2, c);
                    }
                };
                for (bool pair : {true, false}) {
                    std::vector<uint8_t> want0(bytes), want1(bytes);
                    call(ref, pair, want0.data(), want1.data());
                    for (const KernelSet *k : sets)
                        for (const Place &at : kPlaces) {
                            OffsetRow out0(bytes, at.y0), out1(bytes, at.y1);
                            call(*k, pair, out0.data(), out1.data());
                            ASSERT_TRUE(out0.same(want0) && out1.same(want1) && out0.canaries_intact() &&
                                        out1.canaries_intact() && y0.canaries_intact() && c1.canaries_intact() &&
                                        c2.canaries_intact())
                                << k->name << (pair ? " colour pair_" : " colour line_") << layout_info(l).name
                                << "_to_" << order_info(o).name << " " << name_of(cc) << " width " << w << " at "
                                << at.y0 << ", " << at.y1;
                        }
                }
            }
        }
}

// The streaming forms at every alignment of the first output row: the
// streamed middle and the plain edges together give the portable bytes.
TEST(X86Colour, StreamingFormsAtEveryOutputAlignment) {
    // A set with a drain function is a streaming one; the plain vector sets in the list have none
    // and are left out.
    std::vector<const KernelSet *> sets;
    for (const KernelSet *k : vector_sets_and_streaming())
        if (k->drain != nullptr) sets.push_back(k);
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    // BT.709 limited forward and BT.2020 limited inverse. One combination each way will do, as
    // this test varies where the rows lie and the sweeps above cover the constants.
    const ForwardColour &fc = kForwardColours[1][1];
    const InverseColour &ic = kInverseColours[2][1];
    // The slow step of 7 tries forward offsets 0, 7, 14 and so on to 63, which reaches odd and
    // even places; the inverse loop multiplies it by 4 and tries 0, 28 and 56.
    const size_t step = slow() ? 7 : 1;
    // Even the shortest row has a whole 64-byte line of luma at any offset: at offset 1 the first
    // 63 bytes are edge, and 67 of the 130 remain.
    for (int32_t w : {130, 193, 300, 1921}) {
        const size_t n = static_cast<size_t>(w), cw = (n + 1) / 2;
        // Four bytes a pixel serve both orders; rgb888 reads only the first 3 * n bytes of each
        // row.
        const auto rgb0 = random_bytes(4 * n, uint32_t(w)), rgb1 = random_bytes(4 * n, uint32_t(w) + 1);
        const auto yy = random_bytes(n, uint32_t(w) + 2), cc = random_bytes(2 * cw, uint32_t(w) + 3);
        for (const KernelSet *k : sets)
            for (Order o : {Order::bgra8888, Order::rgb888})
                for (Layout l : kLayouts) {
                    const bool planar = l == Layout::yuv420;
                    const size_t n1 = planar ? cw : 2 * cw, n2 = planar ? cw : 0;
                    uint8_t *srcs[2] = {const_cast<uint8_t *>(rgb0.data()), const_cast<uint8_t *>(rgb1.data())};
                    // Kind 0 is top-left chroma from one row, kind 1 averaged chroma from two.
                    for (int kind = 0; kind < 2; ++kind) {
                        auto call = [&](const KernelSet &s, uint8_t *y0, uint8_t *y1, uint8_t *c1, uint8_t *c2) {
                            uint8_t *cells[4][1] = {{y0}, {c1}, {n2 ? c2 : nullptr}, {y1}};
                            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                            if (kind == 0) s.colour_forward_for(l, o)(w, srcs, table, fc);
                            else s.average_for(l, o)(w, 2, srcs, table, fc);
                        };
                        std::vector<uint8_t> want_y0(n), want_y1(n), want_c1(n1), want_c2(n2);
                        call(ref, want_y0.data(), want_y1.data(), want_c1.data(), want_c2.data());
                        for (size_t at = 0; at < 64; at += step) {
                            // Chroma rows aligned as the Y row, on a line start, and off both.
                            for (size_t c_at : {at, size_t{0}, (at + 1) % 64}) {
                                // The two Y rows share an offset, and so do the two chroma rows,
                                // while luma and chroma are moved against each other.
                                OffsetRow y0(n, at), y1(n, at), c1(n1, c_at), c2(n2, c_at);
                                call(*k, y0.data(), y1.data(), c1.data(), c2.data());
                                // Kind 0 converts a single row, so the second Y row has no result
                                // to compare; its canaries are still checked.
                                ASSERT_TRUE(y0.same(want_y0) && (kind == 0 || y1.same(want_y1)) && c1.same(want_c1) &&
                                            c2.same(want_c2) && y0.canaries_intact() && y1.canaries_intact() &&
                                            c1.canaries_intact() && c2.canaries_intact())
                                    << k->name << " kind " << kind << " " << order_info(o).name << " "
                                    << layout_info(l).name << " width " << w << " at " << at << ", " << c_at;
                            }
                        }
                    }
                    // Inverse, four-byte output (three-byte rows never stream).
                    uint8_t *c1p = const_cast<uint8_t *>(cc.data());
                    // The random chroma serves every layout: interleaved rows use all 2 * cw
                    // bytes, and yuv420 takes the first cw as one plane and the next cw as the
                    // other. Both luma cells point to the same row, which is only read.
                    uint8_t *cells[4][1] = {{const_cast<uint8_t *>(yy.data())}, {c1p}, {planar ? c1p + cw : nullptr},
                                            {const_cast<uint8_t *>(yy.data())}};
                    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
                    const size_t bytes = 4 * n;
                    std::vector<uint8_t> want0(bytes), want1(bytes);
                    uint8_t *want[2] = {want0.data(), want1.data()};
                    ref.colour_pair_for(l, Order::bgra8888)(w, table, want, ic);
                    // Offsets go in steps of whole pixels, since a four-byte pixel can begin on a
                    // line start only if the row's offset is a multiple of 4. At offset 4, for
                    // example, 15 pixels, or 60 bytes, come before the first line start.
                    for (size_t at = 0; at < 64; at += 4 * step) {
                        OffsetRow out0(bytes, at), out1(bytes, at);
                        uint8_t *dest[2] = {out0.data(), out1.data()};
                        k->colour_pair_for(l, Order::bgra8888)(w, table, dest, ic);
                        ASSERT_TRUE(out0.same(want0) && out1.same(want1) && out0.canaries_intact() &&
                                    out1.canaries_intact())
                            << k->name << " colour pair_" << layout_info(l).name << "_to_bgra8888 width " << w
                            << " at " << at;
                    }
                }
    }
}

}  // namespace
