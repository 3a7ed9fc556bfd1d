// SPDX-License-Identifier: BSD-3-Clause
// The NEON kernel set of the build (either family) against the portable one,
// byte for byte: every row kernel (the 24 forward entries of every byte order
// and layout, every inverse one) over widths 0..70 and a few large ones with
// random, extreme and saturating data at every luma alignment, and the whole
// input space of each direction's arithmetic (every 2^24 RGB colour in every
// byte order; every chroma pair with every luma value), a strided sample of
// it under WQCSC_SLOW. The colour kernels (every matrix and range, averaged
// chroma) likewise against the portable colour kernels. (The shared kernel
// tests already check every set against the formula and the bytes it
// touches.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/arithmetic.h"
#include "kernels/kernel_set.h"
#include "support/guarded_buffer.h"
#include "support/reference.h"

using namespace wqcsc;
using namespace wqtest;

namespace {

// The NEON family this build was configured with (WQCSC_NEON_KERNEL_SET:
// "neon" or "neon_fast").
const KernelSet &neon_set() {
    for (const KernelSet *k : supported_kernel_sets())
        if (std::string(k->name) == WQCSC_NEON_KERNEL_SET) return *k;
    ADD_FAILURE() << "no kernel set " << WQCSC_NEON_KERNEL_SET;
    std::abort();
}

TEST(NeonSet, TheConfiguredFamilyIsTheActiveSet) {
    EXPECT_STREQ(active_kernels().name, WQCSC_NEON_KERNEL_SET);
    EXPECT_EQ(&active_kernels(), &neon_set());
}

// WQCSC_SLOW (set under qemu) thins out the exhaustive sweeps.
bool slow() {
    const char *v = std::getenv("WQCSC_SLOW");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::vector<int32_t> widths() {
    std::vector<int32_t> w;
    for (int32_t i = 0; i <= 70; ++i) w.push_back(i);
    for (int32_t i : {127, 128, 129, 1000, 1921}) w.push_back(i);
    return w;
}

enum class Fill { random, extreme, saturating };
constexpr Fill kFills[] = {Fill::random, Fill::extreme, Fill::saturating};

// Saturating data: every byte 0 or 255 or next to them, so that luma and
// chroma reach the clamps of the inverse arithmetic and the ends of the
// forward ranges.
void fill(uint8_t *p, size_t n, Fill f, uint32_t seed) {
    if (f == Fill::random) return fill_random(p, n, seed);
    if (f == Fill::extreme) return fill_extreme(p, n, seed);
    fill_random(p, n, seed);
    static const uint8_t ends[] = {0, 1, 254, 255};
    for (size_t i = 0; i < n; ++i) p[i] = ends[p[i] & 3];
}

// A row with `slack` bytes of one pattern on both sides; both sets must
// leave the slack as it was.
struct Row {
    static constexpr size_t kSlack = 16;
    std::vector<uint8_t> bytes;
    size_t offset;  // extra bytes before the row, for misaligned starts
    Row(size_t n, size_t misalign = 0) : bytes(n + 2 * kSlack + misalign, 0x5A), offset(kSlack + misalign) {}
    uint8_t *data() { return bytes.data() + offset; }
};

// ---- Forward -------------------------------------------------------------

size_t chroma_bytes(Layout l, size_t w) { return layout_info(l).interleaved ? 2 * chroma_w(w) : chroma_w(w); }

// One of the 24 forward entries: row_<order>_to_<layout>, or row_<order>_to_y.
struct ForwardEntry {
    Order order;
    Layout layout;
    bool chroma;

    ForwardRowFn in(const KernelSet &k) const { return chroma ? k.forward_for(layout, order) : k.luma_for(order); }
    size_t c1_bytes(size_t w) const { return chroma ? chroma_bytes(layout, w) : 0; }
    size_t c2_bytes(size_t w) const { return chroma && !layout_info(layout).interleaved ? chroma_w(w) : 0; }
    std::string name() const {
        return std::string("row_") + order_info(order).name + "_to_" + (chroma ? layout_info(layout).name : "y");
    }
};

std::vector<ForwardEntry> entries_of(Order o) {
    std::vector<ForwardEntry> e;
    for (Layout l : kLayouts) e.push_back({o, l, true});
    e.push_back({o, Layout::nv12, false});
    return e;
}

std::vector<ForwardEntry> forward_entries() {
    std::vector<ForwardEntry> e;
    for (Order o : kOrders)
        for (const ForwardEntry &f : entries_of(o)) e.push_back(f);
    return e;
}

// The Y row and the chroma rows of one forward call, with slack; a luma
// entry gets null chroma cells.
struct ForwardOut {
    Row y, c1, c2;
    ForwardOut(const ForwardEntry &f, size_t w, size_t misalign = 0)
        : y(w, misalign), c1(f.c1_bytes(w), misalign + 1), c2(f.c2_bytes(w), misalign + 2) {}
};

void run_forward(const ForwardEntry &f, ForwardRowFn fn, int32_t w, const uint8_t *src, ForwardOut &out) {
    uint8_t *cells[4][1] = {{out.y.data()},
                            {f.chroma ? out.c1.data() : nullptr},
                            {f.c2_bytes(1) != 0 ? out.c2.data() : nullptr},
                            {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *rows[1] = {const_cast<uint8_t *>(src)};
    fn(w, rows, table);
}

void expect_same(const ForwardOut &a, const ForwardOut &b) {
    ASSERT_EQ(a.y.bytes, b.y.bytes);
    ASSERT_EQ(a.c1.bytes, b.c1.bytes);
    ASSERT_EQ(a.c2.bytes, b.c2.bytes);
}

TEST(NeonForward, TheSetHasAVectorKernelForEveryEntry) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const ForwardEntry &f : forward_entries()) EXPECT_NE(f.in(neon), f.in(ref)) << f.name();
}

// Every entry over every width, fill and alignment. The source row lies
// against a guard page: after it (the row ends at a page end, at the
// alignments the widths give), or before it, starting on the page or 1 or 3
// bytes into it. An over-read faults; a stray write shows in the slack of
// the output rows, which start at three alignments.
TEST(NeonForward, EveryEntryMatchesPortableForEveryWidthFillAndAlignment) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const ForwardEntry &f : forward_entries())
        for (Fill fl : kFills)
            for (int32_t w : widths())
                for (size_t run : {0, 1, 2}) {
                    const size_t bytes = size_t(order_info(f.order).bpp) * size_t(w);
                    const Guard guard = run == 0 ? Guard::after : Guard::before;
                    const size_t offset = run == 2 ? 1 + 2 * (size_t(w) % 2) : 0;
                    SCOPED_TRACE(testing::Message() << f.name() << " fill " << int(fl) << " width " << w
                                                    << " guard " << int(guard) << " offset " << offset);
                    GuardedBuffer buffer(bytes + offset, guard);
                    uint8_t *src = buffer.data() + offset;
                    fill(src, bytes, fl, uint32_t(w * 31 + int(fl) * 7 + int(f.order)));
                    ForwardOut a(f, size_t(w), run), b(f, size_t(w), run);
                    run_forward(f, f.in(neon), w, src, a);
                    run_forward(f, f.in(ref), w, src, b);
                    expect_same(a, b);
                    if (HasFatalFailure()) return;
                }
}

// Every RGB triple (or every stride-th under qemu) through every entry of
// each byte order, each colour at an even and at an odd column of whole
// blocks, so that its Y, Cb and Cr are all compared whatever the kernels do
// at a row's end. Pixel x of a pass holds colour base + x * stride; the pass
// runs at shifts 0 and 1 (pixel x at column x or x - 1), and the next pass
// starts 4096 colours on, so every colour is at a column below 4096 with
// either parity. The arithmetic is the same for every order, so under qemu
// RGBA takes every third colour and the others a sparser sample, for the
// channels' places.
TEST(NeonForward, EveryColourMatchesPortableInEveryOrder) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    constexpr uint32_t kColours = 1u << 24;
    constexpr int32_t kRow = 4099;  // odd: blocks, every tail, and both parities
    constexpr uint32_t kStep = 4096;
    for (Order o : kOrders) {
        const OrderInfo oi = order_info(o);
        const uint32_t stride = !slow() ? 1 : o == Order::rgba8888 ? 3 : 13;
        SCOPED_TRACE(oi.name);
        std::vector<uint8_t> src(size_t(oi.bpp) * (kRow + 1));
        const std::vector<ForwardEntry> entries = entries_of(o);
        for (uint32_t base = 0; base < kColours; base += kStep * stride) {
            for (int32_t x = 0; x <= kRow; ++x) {
                const uint32_t c = std::min(base + uint32_t(x) * stride, kColours - 1);
                uint8_t *p = &src[size_t(oi.bpp) * size_t(x)];
                p[oi.r] = uint8_t(c), p[oi.g] = uint8_t(c >> 8), p[oi.b] = uint8_t(c >> 16);
                if (oi.a >= 0) p[oi.a] = uint8_t(x);
            }
            for (size_t shift : {0, 1})
                for (const ForwardEntry &f : entries) {
                    ForwardOut a(f, kRow), b(f, kRow);
                    run_forward(f, f.in(neon), kRow, src.data() + oi.bpp * shift, a);
                    run_forward(f, f.in(ref), kRow, src.data() + oi.bpp * shift, b);
                    SCOPED_TRACE(testing::Message() << f.name() << " colours from " << base);
                    expect_same(a, b);
                    if (HasFatalFailure()) return;
                }
        }
    }
}

// ---- Inverse -------------------------------------------------------------

struct InverseIn {
    Row y0, y1, c1, c2;
    InverseIn(Layout l, size_t w, size_t misalign)
        : y0(w, misalign), y1(w, misalign + 2), c1(chroma_bytes(l, w), misalign),
          c2(layout_info(l).interleaved ? 0 : chroma_w(w), misalign) {}
};

struct InverseOut {
    Row o0, o1;
    InverseOut(Order o, size_t w) : o0(order_info(o).bpp * w), o1(order_info(o).bpp * w) {}
};

// `coeffs`: the conversion's coefficients, for a colour kernel.
template <class Fn, class... Coeffs>
void run_pair(Fn fn, int32_t w, InverseIn &in, InverseOut &out, const Coeffs &...coeffs) {
    uint8_t *cells[4][1] = {{in.y0.data()}, {in.c1.data()}, {in.c2.data()}, {in.y1.data()}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *dest[2] = {out.o0.data(), out.o1.data()};
    fn(w, table, dest, coeffs...);
}

// Two rows through the single-row kernel: entries 1 and 2 of the cells (the
// upper and the lower luma row with the same chroma rows), start index 1.
template <class Fn, class... Coeffs>
void run_line(Fn fn, int32_t w, InverseIn &in, InverseOut &out, const Coeffs &...coeffs) {
    uint8_t *cells[3][3] = {{nullptr, in.y0.data(), in.y1.data()},
                            {nullptr, in.c1.data(), in.c1.data()},
                            {nullptr, in.c2.data(), in.c2.data()}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], nullptr};
    uint8_t *dest[2] = {out.o0.data(), out.o1.data()};
    fn(w, table, 1, dest, 2, coeffs...);
}

// Both luma rows and the chroma rows of a `w`-pixel input in one fill pattern.
void fill_input(InverseIn &in, Layout l, size_t w, Fill fl, uint32_t seed) {
    fill(in.y0.data(), w, fl, seed);
    fill(in.y1.data(), w, fl, seed + 1);
    fill(in.c1.data(), chroma_bytes(l, w), fl, seed + 2);
    fill(in.c2.data(), layout_info(l).interleaved ? 0 : chroma_w(w), fl, seed + 3);
}

TEST(NeonInverse, EveryMemberMatchesPortableForEveryWidthFillAndAlignment) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (Layout l : kLayouts)
        for (Order o : kOrders)
            for (Fill fl : kFills)
                for (int32_t w : widths()) {
                    const size_t misalign = size_t(w) % 5;
                    SCOPED_TRACE(testing::Message() << layout_info(l).name << "_to_" << order_info(o).name << " fill "
                                                    << int(fl) << " width " << w << " misalign " << misalign);
                    InverseIn in(l, size_t(w), misalign);
                    const uint32_t seed = uint32_t(w * 131 + int(l) * 17 + int(o) * 3 + int(fl));
                    fill_input(in, l, size_t(w), fl, seed);
                    InverseOut a(o, size_t(w)), b(o, size_t(w));
                    run_pair(neon.pair_for(l, o), w, in, a);
                    run_pair(ref.pair_for(l, o), w, in, b);
                    ASSERT_EQ(a.o0.bytes, b.o0.bytes);
                    ASSERT_EQ(a.o1.bytes, b.o1.bytes);
                    InverseOut c(o, size_t(w)), d(o, size_t(w));
                    run_line(neon.line_for(l, o), w, in, c);
                    run_line(ref.line_for(l, o), w, in, d);
                    ASSERT_EQ(c.o0.bytes, d.o0.bytes);
                    ASSERT_EQ(c.o1.bytes, d.o1.bytes);
                }
}

// Every (Cb, Cr) pair (or every stride-th under qemu) with all 256 luma
// values: pair j of the chroma row meets luma (4q + k + 4j) mod 256 in its
// four pixels k over the passes q = 0..63.
TEST(NeonInverse, SampleOfAllInputsMatchesPortable) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    const uint32_t stride = slow() ? 3 : 1;
    std::vector<uint32_t> chroma;
    for (uint32_t c = 0; c < (1u << 16); c += stride) chroma.push_back(c);
    chroma.push_back(0xFFFF);
    const size_t pairs = chroma.size(), w = 2 * pairs - 1;  // odd: the last pair serves one pixel
    for (Layout l : kLayouts) {
        SCOPED_TRACE(layout_info(l).name);
        InverseIn in(l, w, 0);
        const LayoutInfo li = layout_info(l);
        for (size_t j = 0; j < pairs; ++j) {
            const uint8_t cb = uint8_t(chroma[j]), cr = uint8_t(chroma[j] >> 8);
            if (li.interleaved) {
                in.c1.data()[2 * j + li.cb_offset] = cb;
                in.c1.data()[2 * j + li.cr_offset] = cr;
            } else {
                in.c1.data()[j] = cb;
                in.c2.data()[j] = cr;
            }
        }
        for (uint32_t q = 0; q < 64; ++q) {
            for (size_t x = 0; x < w; ++x) {
                const uint32_t base = 4 * q + 4 * uint32_t(x / 2) + uint32_t(x % 2);
                in.y0.data()[x] = uint8_t(base);
                in.y1.data()[x] = uint8_t(base + 2);
            }
            InverseOut a(Order::rgba8888, w), b(Order::rgba8888, w);
            run_pair(neon.pair_for(l, Order::rgba8888), int32_t(w), in, a);
            run_pair(ref.pair_for(l, Order::rgba8888), int32_t(w), in, b);
            ASSERT_EQ(a.o0.bytes, b.o0.bytes) << "pass " << q;
            ASSERT_EQ(a.o1.bytes, b.o1.bytes) << "pass " << q;
            if (l == Layout::yuv420 && q % 8 == 0) {
                run_line(neon.line_for(l, Order::rgba8888), int32_t(w), in, a);
                run_line(ref.line_for(l, Order::rgba8888), int32_t(w), in, b);
                ASSERT_EQ(a.o0.bytes, b.o0.bytes) << "line, pass " << q;
                ASSERT_EQ(a.o1.bytes, b.o1.bytes) << "line, pass " << q;
            }
        }
    }
}

// ---- Colour kernels --------------------------------------------------------

// Every matrix and range, the default (BT.601 full) included.
struct Combination {
    int matrix, range;
    const ForwardColour &forward() const { return kForwardColours[matrix][range]; }
    const InverseColour &inverse() const { return kInverseColours[matrix][range]; }
};

std::vector<Combination> combinations() {
    std::vector<Combination> c;
    for (int m = 0; m < kMatrixCount; ++m)
        for (int r = 0; r < kRangeCount; ++r) c.push_back({m, r});
    return c;
}

std::string name_of(const Combination &c) {
    return "matrix " + std::to_string(c.matrix) + " range " + std::to_string(c.range);
}

std::vector<int32_t> colour_widths() {
    std::vector<int32_t> w;
    for (int32_t i = 0; i <= 100; ++i) w.push_back(i);
    for (int32_t i : {255, 1000, 1921}) w.push_back(i);
    return w;
}

// Under qemu: every width with one fill, the others at a stride.
bool width_runs(int32_t w, Fill fl) { return !slow() || fl == Fill::random || w % 7 == int(fl) || w > 100; }

ColourRowFn colour_forward_of(const KernelSet &k, const ForwardEntry &f) {
    return f.chroma ? k.colour_forward_for(f.layout, f.order) : k.colour_luma_for(f.order);
}

void run_colour_forward(ColourRowFn fn, const ForwardEntry &f, int32_t w, const uint8_t *src, ForwardOut &out,
                        const ForwardColour &c) {
    uint8_t *cells[4][1] = {{out.y.data()},
                            {f.chroma ? out.c1.data() : nullptr},
                            {f.c2_bytes(1) != 0 ? out.c2.data() : nullptr},
                            {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *rows[1] = {const_cast<uint8_t *>(src)};
    fn(w, rows, table, c);
}

// Two rows of a pair (rows 1: the first only) through an average entry.
struct AverageOut {
    Row y0, y1, c1, c2;
    AverageOut(Layout l, size_t w, size_t misalign)
        : y0(w, misalign), y1(w, misalign + 1), c1(chroma_bytes(l, w), misalign + 2),
          c2(layout_info(l).interleaved ? 0 : chroma_w(w), misalign + 3) {}
};

void run_average(AverageFn fn, int32_t w, int32_t rows, const uint8_t *s0, const uint8_t *s1, AverageOut &out,
                 const ForwardColour &c) {
    uint8_t *cells[4][1] = {{out.y0.data()}, {out.c1.data()}, {out.c2.data()}, {out.y1.data()}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *src[2] = {const_cast<uint8_t *>(s0), const_cast<uint8_t *>(s1)};
    fn(w, rows, src, table, c);
}

void expect_same(const AverageOut &a, const AverageOut &b) {
    ASSERT_EQ(a.y0.bytes, b.y0.bytes);
    ASSERT_EQ(a.y1.bytes, b.y1.bytes);
    ASSERT_EQ(a.c1.bytes, b.c1.bytes);
    ASSERT_EQ(a.c2.bytes, b.c2.bytes);
}

TEST(NeonColour, TheSetHasAVectorKernelForEveryColourEntry) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const ForwardEntry &f : forward_entries()) {
        EXPECT_NE(colour_forward_of(neon, f), colour_forward_of(ref, f)) << f.name();
        if (f.chroma) {
            EXPECT_NE(neon.average_for(f.layout, f.order), ref.average_for(f.layout, f.order)) << f.name();
            EXPECT_NE(neon.left_for(f.layout, f.order), ref.left_for(f.layout, f.order)) << f.name();
        }
    }
    for (Layout l : kLayouts)
        for (Order o : kOrders) {
            EXPECT_NE(neon.colour_pair_for(l, o), ref.colour_pair_for(l, o));
            EXPECT_NE(neon.colour_line_for(l, o), ref.colour_line_for(l, o));
        }
}

// The 4:4:4 entries (planar and pairs, both directions, default and colour
// arithmetic) are the set's own; full_chroma_kernels_test compares their bytes.
TEST(NeonFullChroma, TheSetHasAVectorKernelForEvery444Entry) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (Layout l : {Layout::yuv420, Layout::nv12})
        for (Order o : kOrders) {
            const std::string name = std::string(layout_info(l).name) + " " + order_info(o).name;
            EXPECT_NE(neon.forward444_for(l, o), ref.forward444_for(l, o)) << name;
            EXPECT_NE(neon.inverse444_for(l, o), ref.inverse444_for(l, o)) << name;
            EXPECT_NE(neon.colour_forward444_for(l, o), ref.colour_forward444_for(l, o)) << name;
            EXPECT_NE(neon.colour_inverse444_for(l, o), ref.colour_inverse444_for(l, o)) << name;
        }
}

// Every top-left and luma entry, every combination, width and fill, the
// source against a guard page after it or before it.
TEST(NeonColour, ForwardEntriesMatchPortableForEveryCombinationAndWidth) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const Combination &cm : combinations())
        for (const ForwardEntry &f : forward_entries())
            for (Fill fl : kFills)
                for (int32_t w : colour_widths()) {
                    if (!width_runs(w, fl)) continue;
                    const size_t bytes = size_t(order_info(f.order).bpp) * size_t(w);
                    const Guard guard = w % 2 == 0 ? Guard::after : Guard::before;
                    SCOPED_TRACE(testing::Message() << name_of(cm) << " " << f.name() << " fill " << int(fl)
                                                    << " width " << w);
                    GuardedBuffer buffer(bytes, guard);
                    fill(buffer.data(), bytes, fl, uint32_t(w * 29 + int(fl) * 5 + int(f.order) + cm.matrix));
                    ForwardOut a(f, size_t(w), size_t(w) % 3), b(f, size_t(w), size_t(w) % 3);
                    run_colour_forward(colour_forward_of(neon, f), f, w, buffer.data(), a, cm.forward());
                    run_colour_forward(colour_forward_of(ref, f), f, w, buffer.data(), b, cm.forward());
                    expect_same(a, b);
                    if (HasFatalFailure()) return;
                }
}

// Every average and left-sited entry, both row counts (1: a frame's odd last
// row), odd and even widths; both source rows against guard pages.
TEST(NeonColour, AverageAndLeftEntriesMatchPortableForEveryCombinationWidthAndRowCount) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const Combination &cm : combinations())
        for (bool left : {false, true})
        for (Layout l : kLayouts)
            for (Order o : kOrders)
                for (Fill fl : kFills)
                    for (int32_t w : colour_widths())
                        for (int32_t rows : {1, 2}) {
                            if (!width_runs(w, fl)) continue;
                            const size_t bytes = size_t(order_info(o).bpp) * size_t(w);
                            SCOPED_TRACE(testing::Message() << name_of(cm) << (left ? " left " : " average ")
                                                            << order_info(o).name << "_to_" << layout_info(l).name
                                                            << " fill " << int(fl) << " width " << w << " rows "
                                                            << rows);
                            GuardedBuffer s0(bytes, Guard::after), s1(bytes, Guard::before);
                            const uint32_t seed = uint32_t(w * 37 + int(fl) * 3 + int(o) * 11 + int(l) + cm.range);
                            fill(s0.data(), bytes, fl, seed);
                            fill(s1.data(), bytes, fl, seed + 1);
                            AverageOut a(l, size_t(w), size_t(w) % 3), b(l, size_t(w), size_t(w) % 3);
                            const AverageFn mine = left ? neon.left_for(l, o) : neon.average_for(l, o),
                                            theirs = left ? ref.left_for(l, o) : ref.average_for(l, o);
                            run_average(mine, w, rows, s0.data(), rows == 2 ? s1.data() : nullptr, a, cm.forward());
                            run_average(theirs, w, rows, s0.data(), rows == 2 ? s1.data() : nullptr, b,
                                        cm.forward());
                            expect_same(a, b);
                            if (HasFatalFailure()) return;
                        }
}

// A sample of all RGB colours (every one without WQCSC_SLOW) through the
// RGBA top-left, luma and average entries of every combination, each colour
// at an even and an odd column; the average rows pair colour c with c + 1.
TEST(NeonColour, SampleOfAllColoursMatchesPortableForEveryCombination) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    constexpr uint32_t kColours = 1u << 24;
    constexpr int32_t kRow = 4099;
    constexpr uint32_t kStep = 4096;
    const uint32_t stride = slow() ? 29 : 1;
    const ForwardEntry top_left{Order::rgba8888, Layout::nv12, true}, luma{Order::rgba8888, Layout::nv12, false};
    std::vector<uint8_t> s0(4 * (kRow + 1)), s1(4 * (kRow + 1));
    for (const Combination &cm : combinations()) {
        SCOPED_TRACE(name_of(cm));
        for (uint32_t base = 0; base < kColours; base += kStep * stride) {
            for (int32_t x = 0; x <= kRow; ++x) {
                const uint32_t c = std::min(base + uint32_t(x) * stride, kColours - 1), d = (c + 1) % kColours;
                uint8_t *p = &s0[4 * size_t(x)], *q = &s1[4 * size_t(x)];
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = uint8_t(x);
                q[0] = uint8_t(d >> 16), q[1] = uint8_t(d), q[2] = uint8_t(d >> 8), q[3] = 0;
            }
            for (size_t shift : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "colours from " << base << " shift " << shift);
                for (const ForwardEntry &f : {top_left, luma}) {
                    ForwardOut a(f, kRow), b(f, kRow);
                    run_colour_forward(colour_forward_of(neon, f), f, kRow, s0.data() + 4 * shift, a, cm.forward());
                    run_colour_forward(colour_forward_of(ref, f), f, kRow, s0.data() + 4 * shift, b, cm.forward());
                    expect_same(a, b);
                    if (HasFatalFailure()) return;
                }
                AverageOut a(Layout::nv12, kRow, 0), b(Layout::nv12, kRow, 0);
                run_average(neon.average_for(Layout::nv12, Order::rgba8888), kRow, 2, s0.data() + 4 * shift,
                            s1.data() + 4 * shift, a, cm.forward());
                run_average(ref.average_for(Layout::nv12, Order::rgba8888), kRow, 2, s0.data() + 4 * shift,
                            s1.data() + 4 * shift, b, cm.forward());
                expect_same(a, b);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(NeonColour, InverseEntriesMatchPortableForEveryCombinationAndWidth) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    for (const Combination &cm : combinations())
        for (Layout l : kLayouts)
            for (Order o : kOrders)
                for (Fill fl : kFills)
                    for (int32_t w : colour_widths()) {
                        if (!width_runs(w, fl)) continue;
                        const size_t misalign = size_t(w) % 5;
                        SCOPED_TRACE(testing::Message() << name_of(cm) << " " << layout_info(l).name << "_to_"
                                                        << order_info(o).name << " fill " << int(fl) << " width " << w);
                        InverseIn in(l, size_t(w), misalign);
                        const uint32_t seed = uint32_t(w * 131 + int(l) * 17 + int(o) * 3 + int(fl) + cm.matrix);
                        fill_input(in, l, size_t(w), fl, seed);
                        InverseOut a(o, size_t(w)), b(o, size_t(w));
                        run_pair(neon.colour_pair_for(l, o), w, in, a, cm.inverse());
                        run_pair(ref.colour_pair_for(l, o), w, in, b, cm.inverse());
                        ASSERT_EQ(a.o0.bytes, b.o0.bytes);
                        ASSERT_EQ(a.o1.bytes, b.o1.bytes);
                        InverseOut c(o, size_t(w)), d(o, size_t(w));
                        run_line(neon.colour_line_for(l, o), w, in, c, cm.inverse());
                        run_line(ref.colour_line_for(l, o), w, in, d, cm.inverse());
                        ASSERT_EQ(c.o0.bytes, d.o0.bytes);
                        ASSERT_EQ(c.o1.bytes, d.o1.bytes);
                    }
}

// Every (Cb, Cr) pair (a sample under qemu) with every luma value, for
// every combination: limited range saturates at both ends.
TEST(NeonColour, SampleOfAllInverseInputsMatchesPortableForEveryCombination) {
    const KernelSet &neon = neon_set(), &ref = portable_kernels();
    const uint32_t stride = slow() ? 7 : 1;
    std::vector<uint32_t> chroma;
    for (uint32_t c = 0; c < (1u << 16); c += stride) chroma.push_back(c);
    chroma.push_back(0xFFFF);
    const size_t pairs = chroma.size(), w = 2 * pairs - 1;
    InverseIn in(Layout::nv12, w, 0);
    for (size_t j = 0; j < pairs; ++j) {
        in.c1.data()[2 * j] = uint8_t(chroma[j]);
        in.c1.data()[2 * j + 1] = uint8_t(chroma[j] >> 8);
    }
    for (const Combination &cm : combinations()) {
        SCOPED_TRACE(name_of(cm));
        for (uint32_t q = 0; q < 64; ++q) {
            for (size_t x = 0; x < w; ++x) {
                const uint32_t base = 4 * q + 4 * uint32_t(x / 2) + uint32_t(x % 2);
                in.y0.data()[x] = uint8_t(base);
                in.y1.data()[x] = uint8_t(base + 2);
            }
            InverseOut a(Order::rgba8888, w), b(Order::rgba8888, w);
            run_pair(neon.colour_pair_for(Layout::nv12, Order::rgba8888), int32_t(w), in, a, cm.inverse());
            run_pair(ref.colour_pair_for(Layout::nv12, Order::rgba8888), int32_t(w), in, b, cm.inverse());
            ASSERT_EQ(a.o0.bytes, b.o0.bytes) << "pass " << q;
            ASSERT_EQ(a.o1.bytes, b.o1.bytes) << "pass " << q;
        }
    }
}

}  // namespace
