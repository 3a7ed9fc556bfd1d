// SPDX-License-Identifier: BSD-3-Clause
// The portable colour kernels, called directly: every byte order and chroma
// layout, every width from 1 to 67 (odd ones end in a half block), every
// matrix and range, against the per-pixel functions of arithmetic.h applied
// pixel by pixel; rows lie against inaccessible pages, so a kernel that
// reads or writes a byte past its row faults. And full-range BT.601 through
// the colour kernels gives the default kernels' bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernels/arithmetic.h"
#include "kernels/kernel_set.h"
#include "support/guarded_buffer.h"
#include "support/reference.h"

using namespace wqcsc;
using wqtest::Guard;
using wqtest::GuardedBuffer;

namespace {

constexpr int32_t kMaxWidth = 67;

const KernelSet &portable() { return portable_kernels(); }
// The enum values index the kernel tables directly, so the order of the enumerators and the order
// of the table rows and columns have to agree. The second overload does the same for byte orders.
int at(Layout l) { return static_cast<int>(l); }
int at(Order o) { return static_cast<int>(o); }

std::string name(Layout l, Order o, int32_t w) {
    return std::string(layout_info(l).name) + " " + order_info(o).name + " width " + std::to_string(w);
}

// A row of exactly n bytes ending at an inaccessible page.
class Row {
public:
    // The buffer gets at least one byte, so a zero-length row still has storage to point at.
    // Filling it all with a known value makes bytes that a kernel left alone recognisable
    // afterwards.
    explicit Row(size_t n, uint8_t fill = 0x5A) : buf_(std::make_unique<GuardedBuffer>(n == 0 ? 1 : n, Guard::after)) {
        std::memset(buf_->data(), fill, buf_->size());
    }
    uint8_t *data() { return buf_->data(); }
    uint8_t &operator[](size_t i) { return buf_->data()[i]; }
    void fill(uint8_t v) { std::memset(buf_->data(), v, buf_->size()); }
    // The inaccessible page only stops accesses past the end of the row. A stray write elsewhere
    // does not fault, so the tests ask for this after the kernels have run.
    bool intact() const { return buf_->canaries_intact(); }

private:
    std::unique_ptr<GuardedBuffer> buf_;
};

// The chroma rows of one row pair in a layout: cell 1 and, for I420, cell 2.
struct ChromaRows {
    // With interleaved chroma c1 holds the whole row of pairs and c2 is a one-byte placeholder
    // that no kernel is given. With planar chroma each holds one plane's row.
    Row c1, c2;
    bool planar;
    // cw counts chroma samples, not bytes. For a width of 5, cw is 3: an interleaved layout gets 6
    // bytes in c1, a planar one 3 bytes in c1 and 3 in c2.
    ChromaRows(Layout l, size_t cw)
        : c1(layout_info(l).interleaved ? 2 * cw : cw), c2(layout_info(l).interleaved ? 1 : cw),
          planar(!layout_info(l).interleaved) {}
    void fill(uint8_t v) {
        c1.fill(v);
        c2.fill(v);
    }
    // Pair j of an interleaved row starts at byte 2 * j, and the layout's offset picks the byte
    // within it: with cb_offset 1, sample 3 is byte 7. This is how the tests read every layout
    // with one loop.
    uint8_t cb(Layout l, size_t j) { return planar ? c1[j] : c1[2 * j + size_t(layout_info(l).cb_offset)]; }
    uint8_t cr(Layout l, size_t j) { return planar ? c2[j] : c1[2 * j + size_t(layout_info(l).cr_offset)]; }
    // The counterpart of cb() and cr(): it stores with the same index arithmetic, so a value set
    // here is read back from the same place whatever the layout.
    void set(Layout l, size_t j, uint8_t cb, uint8_t cr) {
        if (planar) {
            c1[j] = cb;
            c2[j] = cr;
        } else {
            c1[2 * j + size_t(layout_info(l).cb_offset)] = cb;
            c1[2 * j + size_t(layout_info(l).cr_offset)] = cr;
        }
    }
    bool intact() const { return c1.intact() && c2.intact(); }
};

// Both numbers are indices into kForwardColours and kInverseColours, matrix first. A range of 0
// selects full range and 1 limited range.
struct ColourCase {
    int matrix, range;
};
const ColourCase kColours[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

std::string colour(const ColourCase &c) {
    return std::string(c.matrix == 0 ? "BT.601" : c.matrix == 1 ? "BT.709" : "BT.2020") +
           (c.range ? " limited" : " full");
}

struct Pixel {
    uint8_t r, g, b;
};
// Channel positions come from order_info, so one function reads every byte order. With 4 bytes per
// pixel, pixel 5 starts at byte 20. Alpha is not returned, since the forward arithmetic takes only
// r, g and b.
Pixel pixel(const uint8_t *row, Order o, size_t x) {
    const OrderInfo i = order_info(o);
    const uint8_t *p = row + size_t(i.bpp) * x;
    return {p[i.r], p[i.g], p[i.b]};
}

TEST(ColourKernels, ForwardRowsArePerPixelArithmetic) {
    uint32_t seed = 1;
    for (Layout l : kLayouts)
        for (Order o : kOrders)
            for (int32_t w = 1; w <= kMaxWidth; ++w) {
                // An ASSERT ends the test at the first mismatch, and its message gives only the
                // sample index. The trace adds the layout, order and width needed to find the
                // failing case.
                SCOPED_TRACE(name(l, o, w));
                // The chroma width rounds up, so an odd last pixel gets a sample of its own: width
                // 67 gives 34 samples, and the last one covers pixel 66 alone.
                const size_t W = size_t(w), cw = (W + 1) / 2;
                Row src(size_t(order_info(o).bpp) * W), y(W);
                ChromaRows chroma(l, cw);
                // The source is filled once per width and kept for all colour cases, while the
                // increasing seed varies it from one width, order or layout to the next.
                wqtest::fill_extreme(src.data(), size_t(order_info(o).bpp) * W, ++seed);
                uint8_t *src_rows[1] = {src.data()};
                // The cells are, in order, upper luma, first chroma row, second chroma row and
                // lower luma. The second chroma row is null for interleaved layouts, and the lower
                // luma is null here because a forward call handles a single row.
                uint8_t *cells[4] = {y.data(), chroma.c1.data(), chroma.planar ? chroma.c2.data() : nullptr, nullptr};
                // Each table entry points to a list of row pointers. The lists have one entry
                // here, so the address of a single cell serves as the list; cells must therefore
                // outlive every call that uses the table.
                uint8_t *const *const table[4] = {&cells[0], &cells[1], &cells[2], &cells[3]};
                for (const ColourCase &c : kColours) {
                    SCOPED_TRACE(colour(c));
                    const ForwardColour &f = kForwardColours[c.matrix][c.range];
                    // The output rows are reused for all six colour cases. Refilling them before
                    // each call keeps a result of the previous case from passing as this one's.
                    y.fill(0x5A);
                    chroma.fill(0x5A);
                    portable().colour.forward[at(l)][at(o)](w, src_rows, table, f);
                    for (size_t x = 0; x < W; ++x) {
                        const Pixel p = pixel(src.data(), o, x);
                        ASSERT_EQ(colour_luma(f, p.r, p.g, p.b), y[x]) << "Y " << x;
                        // This kernel takes chroma from the even pixels alone, without averaging;
                        // odd pixels affect only Y. A width of 5 gives three chroma samples, from
                        // pixels 0, 2 and 4.
                        if (x % 2 == 0) {
                            ASSERT_EQ(colour_cb(f, p.r, p.g, p.b), chroma.cb(l, x / 2)) << "Cb " << x / 2;
                            ASSERT_EQ(colour_cr(f, p.r, p.g, p.b), chroma.cr(l, x / 2)) << "Cr " << x / 2;
                        }
                    }
                    // The luma-only kernel writes Y and nothing else.
                    y.fill(0x5A);
                    // The luma kernel is handed the same table, chroma cells included, so a write
                    // through them would land in these rows and change the 0x77.
                    chroma.fill(0x77);
                    portable().colour.luma[at(o)](w, src_rows, table, f);
                    for (size_t x = 0; x < W; ++x) {
                        const Pixel p = pixel(src.data(), o, x);
                        ASSERT_EQ(colour_luma(f, p.r, p.g, p.b), y[x]) << "Y " << x;
                    }
                    for (size_t j = 0; j < cw; ++j) ASSERT_EQ(0x77, chroma.cb(l, j)) << "luma kernel wrote chroma";
                    ASSERT_TRUE(y.intact() && chroma.intact() && src.intact());
                }
            }
}

// Both rows of a pair (rows 2) and a frame's odd last row (rows 1): Y of
// each row, and the chroma of each block's mean over its n pixels.
TEST(ColourKernels, AveragedRowsArePerBlockArithmetic) {
    uint32_t seed = 100;
    for (Layout l : kLayouts)
        for (Order o : kOrders)
            for (int32_t w = 1; w <= kMaxWidth; ++w)
                for (int32_t rows = 1; rows <= 2; ++rows) {
                    SCOPED_TRACE(name(l, o, w) + ", rows " + std::to_string(rows));
                    const size_t W = size_t(w), cw = (W + 1) / 2, bpp = size_t(order_info(o).bpp);
                    // The second source and luma rows exist even when rows is 1. The kernel is
                    // then not given them, and y1 can be checked for being left as it was.
                    Row s0(bpp * W), s1(bpp * W), y0(W), y1(W);
                    ChromaRows chroma(l, cw);
                    wqtest::fill_extreme(s0.data(), bpp * W, ++seed);
                    wqtest::fill_extreme(s1.data(), bpp * W, ++seed);
                    // For a single row the lower source and the lower luma cell are null, so a
                    // kernel that touched them would fault. It has to go by the rows argument.
                    uint8_t *src_rows[2] = {s0.data(), rows == 2 ? s1.data() : nullptr};
                    uint8_t *cells[4] = {y0.data(), chroma.c1.data(), chroma.planar ? chroma.c2.data() : nullptr,
                                         rows == 2 ? y1.data() : nullptr};
                    uint8_t *const *const table[4] = {&cells[0], &cells[1], &cells[2], &cells[3]};
                    for (const ColourCase &c : kColours) {
                        SCOPED_TRACE(colour(c));
                        const ForwardColour &f = kForwardColours[c.matrix][c.range];
                        y0.fill(0x5A);
                        y1.fill(0x5A);
                        chroma.fill(0x5A);
                        portable().colour.average[at(l)][at(o)](w, rows, src_rows, table, f);
                        for (size_t x = 0; x < W; ++x) {
                            const Pixel p = pixel(s0.data(), o, x), q = pixel(s1.data(), o, x);
                            ASSERT_EQ(colour_luma(f, p.r, p.g, p.b), y0[x]) << "upper Y " << x;
                            // With one row, y1 must still hold its fill value.
                            ASSERT_EQ(rows == 2 ? colour_luma(f, q.r, q.g, q.b) : 0x5A, y1[x]) << "lower Y " << x;
                        }
                        for (size_t j = 0; j < cw; ++j) {
                            // The block's channels are summed unrounded and passed on together
                            // with the pixel count. Four pixels give at most 4 * 255 = 1020 per
                            // channel.
                            int32_t r = 0, g = 0, b = 0;
                            int n = 0;
                            Row *const pair_rows[2] = {&s0, &s1};
                            // The x < W test cuts the last block of an odd width to one column,
                            // and n counts the pixels really added. For width 5, block 2 covers
                            // pixel 4 only: n is 2 with two rows and 1 with one, while full blocks
                            // give 4 and 2.
                            for (int32_t i = 0; i < rows; ++i)
                                for (size_t x = 2 * j; x < 2 * j + 2 && x < W; ++x, ++n) {
                                    const Pixel p = pixel(pair_rows[i]->data(), o, x);
                                    r += p.r, g += p.g, b += p.b;
                                }
                            ASSERT_EQ(colour_cb_block(f, r, g, b, n), chroma.cb(l, j)) << "Cb " << j << ", n " << n;
                            ASSERT_EQ(colour_cr_block(f, r, g, b, n), chroma.cr(l, j)) << "Cr " << j << ", n " << n;
                        }
                        ASSERT_TRUE(y0.intact() && y1.intact() && chroma.intact() && s0.intact() && s1.intact());
                    }
                }
}

// Two luma rows sharing a chroma row (pair), and single rows from lists of
// three (line, from start 0 and start 1): colour_rgb for every pixel, alpha
// 255.
TEST(ColourKernels, InverseRowsArePerPixelArithmetic) {
    uint32_t seed = 200;
    for (Layout l : kLayouts)
        for (Order o : kOrders)
            for (int32_t w = 1; w <= kMaxWidth; ++w) {
                SCOPED_TRACE(name(l, o, w));
                const OrderInfo oi = order_info(o);
                const size_t W = size_t(w), cw = (W + 1) / 2, bpp = size_t(oi.bpp);
                // Three luma rows, each with separate chroma and different contents, so a kernel
                // that picks the wrong row from a list yields wrong pixels instead of matching by
                // chance.
                Row luma[3] = {Row(W), Row(W), Row(W)};
                std::vector<std::unique_ptr<ChromaRows>> chroma;
                for (int i = 0; i < 3; ++i) {
                    chroma.push_back(std::make_unique<ChromaRows>(l, cw));
                    wqtest::fill_extreme(luma[i].data(), W, ++seed);
                    for (size_t j = 0; j < cw; ++j) {
                        uint8_t v[2];
                        wqtest::fill_extreme(v, 2, ++seed);
                        chroma[size_t(i)]->set(l, j, v[0], v[1]);
                    }
                }
                Row out[3] = {Row(bpp * W), Row(bpp * W), Row(bpp * W)};
                // Compares one output row with the pixels computed from the given luma and chroma
                // rows. Pixels 2j and 2j + 1 share chroma sample j, hence x / 2. The row indices
                // are separate because output, luma and chroma rows need not correspond.
                auto check = [&](const InverseColour &ic, int out_row, int luma_row, int chroma_row) {
                    for (size_t x = 0; x < W; ++x) {
                        ChromaRows &c = *chroma[size_t(chroma_row)];
                        const RgbBytes want = colour_rgb(ic, luma[luma_row][x], c.cb(l, x / 2), c.cr(l, x / 2));
                        const uint8_t *p = out[out_row].data() + bpp * x;
                        ASSERT_EQ(want.r, p[oi.r]) << "row " << out_row << " R " << x;
                        ASSERT_EQ(want.g, p[oi.g]) << "row " << out_row << " G " << x;
                        ASSERT_EQ(want.b, p[oi.b]) << "row " << out_row << " B " << x;
                        // A negative alpha position marks an order without an alpha byte, which
                        // leaves nothing to compare.
                        if (oi.a >= 0) {
                            ASSERT_EQ(255, p[oi.a]) << "row " << out_row << " A " << x;
                        }
                    }
                };
                for (const ColourCase &cc : kColours) {
                    SCOPED_TRACE(colour(cc));
                    const InverseColour &ic = kInverseColours[cc.matrix][cc.range];
                    // Pair: luma rows 0 and 1 (cells 0 and 3), chroma row 0.
                    {
                        uint8_t *cells[4][1] = {{luma[0].data()},
                                                {chroma[0]->c1.data()},
                                                {chroma[0]->planar ? chroma[0]->c2.data() : nullptr},
                                                {luma[1].data()}};
                        uint8_t *const *const table[4] = {cells[0], cells[1], cells[2], cells[3]};
                        uint8_t *dest[2] = {out[0].data(), out[1].data()};
                        out[0].fill(0);
                        out[1].fill(0);
                        portable().colour.pair[at(l)][at(o)](w, table, dest, ic);
                        check(ic, 0, 0, 0);
                        // The lower output row uses luma row 1 but chroma row 0 again, as the two
                        // rows of a pair share their chroma.
                        check(ic, 1, 1, 0);
                    }
                    // Line: rows of lists of three, each with chroma of its own.
                    uint8_t *cells[4][3];
                    // A line call has no lower luma row, so cell 3 holds only nulls and each row
                    // index selects luma and chroma together.
                    for (int i = 0; i < 3; ++i) {
                        cells[0][i] = luma[i].data();
                        cells[1][i] = chroma[size_t(i)]->c1.data();
                        cells[2][i] = chroma[size_t(i)]->planar ? chroma[size_t(i)]->c2.data() : nullptr;
                        cells[3][i] = nullptr;
                    }
                    uint8_t *const *const table[4] = {cells[0], cells[1], cells[2], cells[3]};
                    // start + count stays within the three rows: start 0 runs counts 1 to 3, start
                    // 1 runs counts 1 and 2.
                    for (int32_t start : {0, 1})
                        for (int32_t count = 1; start + count <= 3; ++count) {
                            SCOPED_TRACE(testing::Message() << "line start " << start << " count " << count);
                            uint8_t *dest[3] = {out[0].data(), out[1].data(), out[2].data()};
                            for (Row &r : out) r.fill(0);
                            portable().colour.line[at(l)][at(o)](w, table, start, dest, count, ic);
                            // start shifts the source rows but not the destinations. With start 1
                            // and count 2, rows 1 and 2 are read and written to out[0] and out[1].
                            for (int32_t i = 0; i < count; ++i) check(ic, i, start + i, start + i);
                        }
                    for (const Row &r : out) ASSERT_TRUE(r.intact());
                    // An ASSERT inside check returns from the lambda only, not from the test.
                    // Without this line the loops would carry on after a mismatch and repeat it
                    // for the remaining cases.
                    if (HasFatalFailure()) return;
                }
            }
}

// Full-range BT.601 is the library's default arithmetic: its colour kernels
// give the default kernels' bytes (and those of reference.h's formulas), so
// the options' coefficients for it are the defaults' own.
TEST(ColourKernels, FullRangeBt601IsTheDefaultKernels) {
    const ForwardColour &f = kForwardColours[0][0];
    const InverseColour &ic = kInverseColours[0][0];
    uint32_t seed = 300;
    for (Layout l : kLayouts)
        for (Order o : kOrders)
            for (int32_t w = 1; w <= kMaxWidth; ++w) {
                SCOPED_TRACE(name(l, o, w));
                const OrderInfo oi = order_info(o);
                const size_t W = size_t(w), cw = (W + 1) / 2, bpp = size_t(oi.bpp);
                // Forward, with chroma and luma only.
                Row src(bpp * W), y_colour(W), y_default(W);
                ChromaRows c_colour(l, cw), c_default(l, cw);
                wqtest::fill_extreme(src.data(), bpp * W, ++seed);
                uint8_t *src_rows[1] = {src.data()};
                uint8_t *a[4] = {y_colour.data(), c_colour.c1.data(), c_colour.planar ? c_colour.c2.data() : nullptr,
                                 nullptr};
                uint8_t *b[4] = {y_default.data(), c_default.c1.data(),
                                 c_default.planar ? c_default.c2.data() : nullptr, nullptr};
                // Two tables of the same shape, one per kernel family, so both read the same
                // source and write to separate rows that can be compared.
                uint8_t *const *const ta[4] = {&a[0], &a[1], &a[2], &a[3]};
                uint8_t *const *const tb[4] = {&b[0], &b[1], &b[2], &b[3]};
                portable().colour.forward[at(l)][at(o)](w, src_rows, ta, f);
                portable().forward_for(l, o)(w, src_rows, tb);
                for (size_t x = 0; x < W; ++x) {
                    const Pixel p = pixel(src.data(), o, x);
                    // The reference formulas are a second yardstick: agreement between the two
                    // kernels alone would not show an error common to both.
                    const wqtest::Yuv v = wqtest::ref_forward(p.r, p.g, p.b);
                    ASSERT_EQ(y_default[x], y_colour[x]) << "Y " << x;
                    ASSERT_EQ(v.y, y_colour[x]) << "Y " << x;
                    if (x % 2 == 0) {
                        ASSERT_EQ(c_default.cb(l, x / 2), c_colour.cb(l, x / 2)) << "Cb " << x / 2;
                        ASSERT_EQ(c_default.cr(l, x / 2), c_colour.cr(l, x / 2)) << "Cr " << x / 2;
                        ASSERT_EQ(v.cb, c_colour.cb(l, x / 2)) << "Cb " << x / 2;
                        ASSERT_EQ(v.cr, c_colour.cr(l, x / 2)) << "Cr " << x / 2;
                    }
                }
                // The two rows start with different values, so a byte that neither kernel writes
                // makes the comparison fail instead of passing as equal.
                y_colour.fill(1);
                y_default.fill(2);
                portable().colour.luma[at(o)](w, src_rows, ta, f);
                portable().luma_for(o)(w, src_rows, tb);
                for (size_t x = 0; x < W; ++x) ASSERT_EQ(y_default[x], y_colour[x]) << "luma-only Y " << x;

                // Inverse: a pair, and a line of one row.
                Row l0(W), l1(W);
                wqtest::fill_extreme(l0.data(), W, ++seed);
                wqtest::fill_extreme(l1.data(), W, ++seed);
                // The forward results are no longer needed, so c_colour becomes the chroma input
                // of the inverse kernels. Interleaved rows are filled as 2 * cw bytes in one go;
                // planar ones need the second row filled as well.
                wqtest::fill_extreme(c_colour.c1.data(), c_colour.planar ? cw : 2 * cw, ++seed);
                if (c_colour.planar) wqtest::fill_extreme(c_colour.c2.data(), cw, ++seed);
                uint8_t *cells[4][1] = {{l0.data()},
                                        {c_colour.c1.data()},
                                        {c_colour.planar ? c_colour.c2.data() : nullptr},
                                        {l1.data()}};
                uint8_t *const *const table[4] = {cells[0], cells[1], cells[2], cells[3]};
                Row oc0(bpp * W), oc1(bpp * W), od0(bpp * W), od1(bpp * W);
                uint8_t *dc[2] = {oc0.data(), oc1.data()}, *dd[2] = {od0.data(), od1.data()};
                portable().colour.pair[at(l)][at(o)](w, table, dc, ic);
                portable().pair_for(l, o)(w, table, dd);
                ASSERT_EQ(0, std::memcmp(oc0.data(), od0.data(), bpp * W)) << "pair, upper row";
                ASSERT_EQ(0, std::memcmp(oc1.data(), od1.data(), bpp * W)) << "pair, lower row";
                // The reference check covers R, G and B of the upper row. Its alpha byte, where
                // the order has one, is compared by the memcmp above.
                for (size_t x = 0; x < W; ++x) {
                    const wqtest::Rgb want =
                        wqtest::ref_inverse(l0[x], c_colour.cb(l, x / 2), c_colour.cr(l, x / 2));
                    ASSERT_EQ(want.r, oc0[bpp * x + size_t(oi.r)]) << "R " << x;
                    ASSERT_EQ(want.g, oc0[bpp * x + size_t(oi.g)]) << "G " << x;
                    ASSERT_EQ(want.b, oc0[bpp * x + size_t(oi.b)]) << "B " << x;
                }
                oc0.fill(1);
                od0.fill(2);
                // The lists in table hold one row each, so start 0 with count 1 is the only range
                // that stays inside them. Cell 3 still points at l1 from the pair call, but only
                // the upper output is compared.
                portable().colour.line[at(l)][at(o)](w, table, 0, dc, 1, ic);
                portable().line_for(l, o)(w, table, 0, dd, 1);
                ASSERT_EQ(0, std::memcmp(oc0.data(), od0.data(), bpp * W)) << "line";
            }
}

// The portable set fills every colour entry: the other sets fall back on it.
TEST(ColourKernels, PortableTableIsFull) {
    const ColourKernels &c = portable().colour;
    for (Order o : kOrders) {
        EXPECT_NE(nullptr, c.luma[at(o)]) << order_info(o).name;
        for (Layout l : kLayouts) {
            // The width of 0 only fills out the label; no kernel is called in this test.
            SCOPED_TRACE(name(l, o, 0));
            EXPECT_NE(nullptr, c.forward[at(l)][at(o)]);
            EXPECT_NE(nullptr, c.average[at(l)][at(o)]);
            EXPECT_NE(nullptr, c.pair[at(l)][at(o)]);
            EXPECT_NE(nullptr, c.line[at(l)][at(o)]);
            // The lookup functions must return the very entries of the colour table. average_for
            // takes no part in a separate default table: it returns the colour average kernel too.
            EXPECT_EQ(c.forward[at(l)][at(o)], portable().colour_forward_for(l, o));
            EXPECT_EQ(c.average[at(l)][at(o)], portable().average_for(l, o));
        }
    }
}

}  // namespace
