// SPDX-License-Identifier: BSD-3-Clause
// The x86 kernel sets against the portable one over the whole input space:
// every RGB triple through every forward kernel (each byte order, each
// chroma layout, luma only), every (Y, Cb, Cr) triple through row-pair and
// single-row kernels; the dispatch choice; and the drivers giving the same
// bytes whichever set runs them. The forward kernels are also compared over
// every width up to 300 and a few large ones with their source row against
// a guard page and canaries around every output row; the streaming forms
// at every output alignment. (Widths, tails and exact bytes touched are
// covered for every set against the formula by forward_test and
// inverse_test.)
//
// With WQCSC_SLOW set in the environment (valgrind, sanitizers, emulators)
// the exhaustive tests take every 16th row of their image (2^20 triples),
// and the width sweeps fewer widths and placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/single_pass.h"
#include "kernels/kernel_set.h"
#include "support/exhaustive_images.h"
#include "support/guarded_buffer.h"
#include "support/offset_row.h"

using namespace wqcsc;

namespace {

using namespace wqtest;

size_t row_stride() { return std::getenv("WQCSC_SLOW") ? 16 : 1; }

bool slow() { return std::getenv("WQCSC_SLOW") != nullptr; }

// One forward entry: row_<order>_to_<layout>, or row_<order>_to_y.
struct ForwardEntry {
    Order order;
    bool chroma;
    Layout layout;  // chroma only

    ForwardRowFn of(const KernelSet &k) const { return chroma ? k.forward_for(layout, order) : k.luma_for(order); }
    bool planar() const { return chroma && layout == Layout::yuv420; }
    size_t bpp() const { return static_cast<size_t>(order_info(order).bpp); }
    // Bytes of the chroma rows of a row of w pixels: cell 1, cell 2.
    size_t c1_bytes(size_t w) const { return !chroma ? 0 : planar() ? (w + 1) / 2 : 2 * ((w + 1) / 2); }
    size_t c2_bytes(size_t w) const { return planar() ? (w + 1) / 2 : 0; }
};

std::string name_of(const ForwardEntry &e) {
    return std::string("row_") + order_info(e.order).name + "_to_" + (e.chroma ? layout_info(e.layout).name : "y");
}

// All 24: every order to every layout and to Y alone.
std::vector<ForwardEntry> forward_entries() {
    std::vector<ForwardEntry> entries;
    for (Order o : kOrders) {
        for (Layout l : kLayouts) entries.push_back({o, true, l});
        entries.push_back({o, false, Layout::nv12});
    }
    return entries;
}

// Calls e's kernel of k on one row; a null chroma pointer stays null in the
// table, so a kernel that writes through a cell it must not use faults.
void call_forward(const KernelSet &k, const ForwardEntry &e, int32_t width, const uint8_t *src, uint8_t *y,
                  uint8_t *c1, uint8_t *c2) {
    uint8_t *rows[1] = {const_cast<uint8_t *>(src)};
    uint8_t *cells[4][1] = {{y}, {c1}, {c2}, {nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    e.of(k)(width, rows, table);
}

TEST(X86Exhaustive, EveryRgbTripleThroughTheForwardKernels) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const auto entries = forward_entries();
    AlignedRow src(4 * kWidth), want_y(kWidth), want_c1(kWidth), want_c2(kWidth), y(kWidth), c1(kWidth), c2(kWidth);
    const KernelSet &ref = portable_kernels();
    for (Order order : kOrders)
        for (bool swap : {false, true})
            for (size_t r = 0; r < kWidth; r += row_stride()) {
                forward_row_pixels(r, swap, order, src.data());
                for (const ForwardEntry &e : entries) {
                    if (e.order != order) continue;
                    const size_t n1 = e.c1_bytes(kWidth), n2 = e.c2_bytes(kWidth);
                    call_forward(ref, e, int32_t(kWidth), src.data(), want_y.data(), n1 ? want_c1.data() : nullptr,
                                 n2 ? want_c2.data() : nullptr);
                    for (const KernelSet *k : sets) {
                        std::fill(c1.store.begin(), c1.store.end(), 0x5A);
                        std::fill(c2.store.begin(), c2.store.end(), 0x5A);
                        call_forward(*k, e, int32_t(kWidth), src.data(), y.data(), n1 ? c1.data() : nullptr,
                                     n2 ? c2.data() : nullptr);
                        const bool same = std::memcmp(y.data(), want_y.data(), kWidth) == 0 &&
                                          std::memcmp(c1.data(), want_c1.data(), n1) == 0 &&
                                          std::memcmp(c2.data(), want_c2.data(), n2) == 0;
                        ASSERT_TRUE(same) << k->name << " " << name_of(e) << " row " << r << " swap " << swap;
                    }
                }
            }
}

void run_inverse(const KernelSet &k, const InverseCase &c, InversePair &in, uint8_t *out0, uint8_t *out1) {
    wqtest::run_inverse(c, in, out0, out1, k.pair[int(c.layout)][int(c.order)], k.line[int(c.layout)][int(c.order)]);
}

TEST(X86Exhaustive, EveryYCbCrTripleThroughPairAndLineKernels) {
    const auto sets = vector_sets();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    // A four-byte and a three-byte order, each chroma layout, both families.
    const InverseCase cases[] = {{true, Layout::yuv420, Order::rgba8888},  {true, Layout::nv12, Order::bgr888},
                                 {true, Layout::nv21, Order::abgr8888},    {false, Layout::yuv420, Order::rgba8888},
                                 {false, Layout::nv21, Order::rgb888}};
    InversePair in;
    const size_t bytes = 4 * kWidth;
    std::vector<uint8_t> want0(bytes), want1(bytes), got0(bytes), got1(bytes);
    for (size_t p = 0; p < kWidth / 2; p += row_stride()) {
        in.fill(p);
        for (const InverseCase &c : cases) {
            const size_t n = order_info(c.order).bpp * kWidth;
            run_inverse(portable_kernels(), c, in, want0.data(), want1.data());
            for (const KernelSet *k : sets) {
                run_inverse(*k, c, in, got0.data(), got1.data());
                ASSERT_EQ(0, std::memcmp(got0.data(), want0.data(), n))
                    << k->name << (c.pair ? " pair_" : " line_") << layout_info(c.layout).name << "_to_"
                    << order_info(c.order).name << " row pair " << p;
                ASSERT_EQ(0, std::memcmp(got1.data(), want1.data(), n))
                    << k->name << (c.pair ? " pair_" : " line_") << layout_info(c.layout).name << "_to_"
                    << order_info(c.order).name << " row pair " << p;
            }
        }
    }
}

TEST(X86Dispatch, ActiveSetIsTheBestThisCpuRuns) {
    const auto sets = supported_kernel_sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_STREQ(sets.front()->name, "portable");
    EXPECT_EQ(&active_kernels(), sets.back());
    EXPECT_EQ(&active_kernels(), &active_kernels());
    __builtin_cpu_init();
    const bool sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    const bool avx2 = sse41 && __builtin_cpu_supports("avx2");
    std::vector<std::string> names;
    for (const KernelSet *k : sets) names.push_back(k->name);
    std::vector<std::string> want = {"portable"};
    if (sse41) want.push_back("sse41");
    if (avx2) want.push_back("avx2");
    EXPECT_EQ(names, want);
}

// Whole images, odd sizes, buffers at odd addresses: every set gives the
// portable set's bytes, in both directions and all three layouts.
TEST(X86Drivers, SameBytesWhicheverSetRunsThem) {
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{1, 1}, {7, 3}, {33, 5}, {333, 67}, {1920, 6}};
    for (Size s : sizes) {
        const size_t w = size_t(s.w), h = size_t(s.h), cw = (w + 1) / 2, ch = (h + 1) / 2;
        const size_t rgba_n = 4 * w * h, yuv_n = w * h + 2 * cw * ch;
        std::vector<uint8_t> rgba(rgba_n + 1), yuv(yuv_n + 1);
        uint32_t x = 0x9E3779B9u + uint32_t(w * 131 + h);
        for (auto &b : rgba) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        for (auto &b : yuv) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        const uint8_t *rgba_in = rgba.data() + 1, *yuv_in = yuv.data() + 1;
        for (Layout l : {Layout::nv12, Layout::nv21}) {
            std::vector<uint8_t> want(yuv_n + 1), got(yuv_n + 1);
            rgba_to_nv_single_pass(portable_kernels(), l, s.w, s.h, rgba_in, want.data() + 1);
            for (const KernelSet *k : vector_sets()) {
                std::fill(got.begin(), got.end(), 0);
                rgba_to_nv_single_pass(*k, l, s.w, s.h, rgba_in, got.data() + 1);
                EXPECT_EQ(got, want) << k->name << " rgba_to_" << layout_info(l).name << " " << w << "x" << h;
            }
        }
        for (Layout l : kLayouts) {
            std::vector<uint8_t> want(rgba_n + 1), got(rgba_n + 1);
            yuv_to_rgba_single_pass(portable_kernels(), l, s.w, s.h, yuv_in, want.data() + 1);
            for (const KernelSet *k : vector_sets()) {
                std::fill(got.begin(), got.end(), 0);
                yuv_to_rgba_single_pass(*k, l, s.w, s.h, yuv_in, got.data() + 1);
                EXPECT_EQ(got, want) << k->name << " " << layout_info(l).name << "_to_rgba " << w << "x" << h;
            }
        }
    }
}

std::vector<int32_t> streaming_widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 72; ++w) widths.push_back(w);
    for (int32_t w : {95, 96, 97, 130, 161, 191, 192, 193, 255, 256, 300, 1921}) widths.push_back(w);
    return widths;
}

// The streaming forms write the vector-aligned middle of a row with
// non-temporal stores and its edges plainly. At every alignment of the
// luma row within a cache line, with the chroma rows aligned so that they
// stream too or not, every forward kernel writes the portable set's bytes
// and nothing outside its rows.
TEST(X86Streaming, ForwardKernelsAtEveryOutputAlignment) {
    const auto sets = vector_sets();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    const size_t y_step = slow() ? 7 : 1;
    for (const KernelSet *plain : sets) {
        ASSERT_NE(plain->streaming, nullptr) << plain->name;
        const KernelSet &k = *plain->streaming;
        for (const ForwardEntry &e : forward_entries())
            for (int32_t w : streaming_widths()) {
                const size_t n = static_cast<size_t>(w), n1 = e.c1_bytes(n), n2 = e.c2_bytes(n);
                const std::vector<uint8_t> src = random_bytes(e.bpp() * n + 1, uint32_t(w) * 77 + 5);
                const uint8_t *src_row = src.data() + 1;  // odd source address
                std::vector<uint8_t> want_y(n), want_c1(n1), want_c2(n2);
                call_forward(ref, e, w, src_row, want_y.data(), n1 ? want_c1.data() : nullptr,
                             n2 ? want_c2.data() : nullptr);
                for (size_t y_at = 0; y_at < 64; y_at += y_step) {
                    // Where the chroma rows start a cache line at the first
                    // streamed pixel (a line start of the Y row, the first or,
                    // after a short first block, the second), and places off it.
                    const size_t first = (64 - y_at) % 64;
                    auto line = [&](size_t pixel) { return e.planar() ? (64 - pixel / 2 % 64) % 64 : y_at; };
                    const size_t l0 = line(first), l1 = line(first + 64);
                    struct Place {
                        size_t c1, c2;
                    };
                    const Place places[] = {{l0, l0}, {l1, l1}, {(l0 + 1) % 64, l0}, {l0, (l0 + 16) % 64},
                                            {(l1 + 32) % 64, (l1 + 2) % 64}};
                    for (const Place &at : places) {
                        OffsetRow y(n, y_at), c1(n1, at.c1), c2(n2, at.c2);
                        call_forward(k, e, w, src_row, y.data(), n1 ? c1.data() : nullptr, n2 ? c2.data() : nullptr);
                        ASSERT_TRUE(y.same(want_y) && c1.same(want_c1) && c2.same(want_c2) && y.canaries_intact() &&
                                    c1.canaries_intact() && c2.canaries_intact())
                            << k.name << " " << name_of(e) << " width " << w << " luma at " << y_at << " chroma at "
                            << at.c1 << ", " << at.c2;
                        if (!e.chroma) break;
                    }
                }
            }
    }
}

// Every forward kernel of every set, streaming forms included, against the
// portable one at every width up to 300 and some wide rows: the source row
// ends at a guard page (or starts right after one), every output row has
// canaries on both sides, and the outputs sit at a few alignments.
TEST(X86Forward, EveryKernelAtEveryWidthTouchesOnlyItsRows) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 300; w += slow() ? 3 : 1) widths.push_back(w);
    for (int32_t w : {511, 1919, 1920, 1921, 4097}) widths.push_back(w);
    struct Place {
        size_t y, c1, c2;
    };
    const Place places[] = {{0, 0, 0}, {1, 3, 50}, {32, 16, 17}};
    const KernelSet &ref = portable_kernels();
    for (const ForwardEntry &e : forward_entries())
        for (int32_t w : widths)
            for (wqtest::Guard guard : {wqtest::Guard::after, wqtest::Guard::before}) {
                const size_t n = static_cast<size_t>(w), n1 = e.c1_bytes(n), n2 = e.c2_bytes(n);
                wqtest::GuardedBuffer src(e.bpp() * n, guard);
                const std::vector<uint8_t> bytes = random_bytes(src.size(), uint32_t(w) * 131 + uint32_t(e.order));
                std::copy(bytes.begin(), bytes.end(), src.data());
                std::vector<uint8_t> want_y(n), want_c1(n1), want_c2(n2);
                call_forward(ref, e, w, src.data(), want_y.data(), n1 ? want_c1.data() : nullptr,
                             n2 ? want_c2.data() : nullptr);
                for (const KernelSet *k : sets)
                    for (const Place &at : places) {
                        OffsetRow y(n, at.y), c1(n1, at.c1), c2(n2, at.c2);
                        call_forward(*k, e, w, src.data(), y.data(), n1 ? c1.data() : nullptr,
                                     n2 ? c2.data() : nullptr);
                        ASSERT_TRUE(y.same(want_y) && c1.same(want_c1) && c2.same(want_c2) && y.canaries_intact() &&
                                    c1.canaries_intact() && c2.canaries_intact() && src.canaries_intact())
                            << k->name << " " << name_of(e) << " width " << w << " guard " << int(guard) << " at "
                            << at.y << ", " << at.c1 << ", " << at.c2;
                        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), src.data()))
                            << k->name << " " << name_of(e) << " wrote into its source, width " << w;
                    }
            }
}

// The same for the row-pair and single-row kernels: every alignment of the
// upper output row, the lower row aligned alike or not.
TEST(X86Streaming, InverseKernelsAtEveryOutputAlignment) {
    const auto sets = vector_sets();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no x86 kernel set";
    const KernelSet &ref = portable_kernels();
    struct Case {
        Layout layout;
        Order order;
    };
    const Case cases[] = {{Layout::yuv420, Order::rgba8888}, {Layout::nv12, Order::bgra8888}, {Layout::nv21, Order::rgb888}};
    for (const KernelSet *plain : sets) {
        const KernelSet &k = *plain->streaming;
        for (int32_t w : streaming_widths()) {
            const size_t n = static_cast<size_t>(w), cw = (n + 1) / 2;
            std::vector<uint8_t> y0 = random_bytes(n, uint32_t(w) * 3 + 1), y1 = random_bytes(n, uint32_t(w) * 3 + 2);
            std::vector<uint8_t> c1 = random_bytes(2 * cw, uint32_t(w) * 3 + 3), c2 = random_bytes(cw, uint32_t(w) * 3 + 4);
            uint8_t *cells[4][1] = {{y0.data()}, {c1.data()}, {c2.data()}, {y1.data()}};
            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
            for (const Case &c : cases) {
                const size_t bytes = order_info(c.order).bpp * n;
                std::vector<uint8_t> want0(bytes), want1(bytes);
                uint8_t *want[2] = {want0.data(), want1.data()};
                ref.pair_for(c.layout, c.order)(w, table, want);
                for (size_t at0 = 0; at0 < 32; ++at0)
                    for (size_t at1 : {at0, (at0 + 4) % 32, (at0 + 1) % 32}) {
                        OffsetRow out0(bytes, at0), out1(bytes, at1);
                        uint8_t *dest[2] = {out0.data(), out1.data()};
                        k.pair_for(c.layout, c.order)(w, table, dest);
                        ASSERT_TRUE(out0.same(want0) && out1.same(want1) && out0.canaries_intact() &&
                                    out1.canaries_intact())
                            << k.name << " pair_" << layout_info(c.layout).name << "_to_" << order_info(c.order).name
                            << " width " << w << " rows at " << at0 << ", " << at1;
                    }
                for (size_t at0 = 0; at0 < 32; ++at0) {
                    OffsetRow out0(bytes, at0);
                    uint8_t *dest[1] = {out0.data()};
                    k.line_for(c.layout, c.order)(w, table, 0, dest, 1);
                    ASSERT_TRUE(out0.same(want0) && out0.canaries_intact())
                        << k.name << " line_" << layout_info(c.layout).name << "_to_" << order_info(c.order).name
                        << " width " << w << " row at " << at0;
                }
            }
        }
    }
}

}  // namespace
