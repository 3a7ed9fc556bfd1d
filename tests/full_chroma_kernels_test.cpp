// SPDX-License-Identifier: BSD-3-Clause
// Every kernel set's 4:4:4 kernels (a chroma sample per pixel, both
// directions, the default arithmetic and every matrix and range) against
// the portable ones, byte for byte: every RGB triple through the forward
// kernels and every (Y, Cb, Cr) triple through the inverse ones (the full
// sweep for the four-byte and three-byte order of each layout; every 16th
// row of it for the other orders, which only move lanes), then every entry
// at every width up to 300 and a few wide rows, with its inputs against a
// guard page and canaries around every output row at several alignments.
// The portable set itself is checked against the per-pixel functions of
// arithmetic.h, so a wrong table entry shows there.
//
// With WQCSC_SLOW set (sanitizers, emulators) the sweeps take every 64th row
// and every third width.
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

bool slow() { return std::getenv("WQCSC_SLOW") != nullptr; }

constexpr Layout k444Layouts[] = {Layout::yuv420, Layout::nv12};  // I444 and NV24

// The coefficient choices: -1 the default arithmetic, else matrix * 2 + range.
std::vector<int> choices() {
    std::vector<int> all{-1};
    for (int i = 0; i < kMatrixCount * kRangeCount; ++i) all.push_back(i);
    return all;
}
const ForwardColour &forward_of(int choice) { return kForwardColours[choice / 2][choice % 2]; }
const InverseColour &inverse_of(int choice) { return kInverseColours[choice / 2][choice % 2]; }

std::string name_of(int choice, Layout l, Order o) {
    static const char *const m[] = {"bt601", "bt709", "bt2020"};
    const std::string colour = choice < 0 ? "default" : std::string(m[choice / 2]) + (choice % 2 ? " limited" : " full");
    return colour + " " + (l == Layout::yuv420 ? "planar" : "pairs") + " " + order_info(o).name;
}

void forward(const KernelSet &k, int choice, Layout l, Order o, int32_t w, const uint8_t *src, uint8_t *y,
             uint8_t *c1, uint8_t *c2) {
    if (choice < 0) k.forward444_for(l, o)(w, src, y, c1, c2);
    else k.colour_forward444_for(l, o)(w, src, y, c1, c2, forward_of(choice));
}

void inverse(const KernelSet &k, int choice, Layout l, Order o, int32_t w, const uint8_t *y, const uint8_t *c1,
             const uint8_t *c2, uint8_t *dst) {
    if (choice < 0) k.inverse444_for(l, o)(w, y, c1, c2, dst);
    else k.colour_inverse444_for(l, o)(w, y, c1, c2, dst, inverse_of(choice));
}

// Whether the sweep takes every row for this order (one four-byte and one
// three-byte order per layout) or every 16th.
size_t row_step(Order o) {
    const size_t base = o == Order::bgra8888 || o == Order::rgb888 ? 1 : 16;
    return slow() ? 64 : base;
}

TEST(FullChromaKernels, PortableRowsArePixelsOfTheArithmetic) {
    const KernelSet &p = portable_kernels();
    for (int choice : choices())
        for (Layout l : k444Layouts) {
            constexpr int32_t w = 7;
            const OrderInfo oi = order_info(Order::bgr888);
            const std::vector<uint8_t> src = random_bytes(3 * w, uint32_t(choice + 10));
            std::vector<uint8_t> y(w), c1(2 * w), c2(w), rgb(3 * w);
            forward(p, choice, l, Order::bgr888, w, src.data(), y.data(), c1.data(), c2.data());
            inverse(p, choice, l, Order::bgr888, w, y.data(), c1.data(), c2.data(), rgb.data());
            for (size_t x = 0; x < w; ++x) {
                const uint8_t r = src[3 * x + oi.r], g = src[3 * x + oi.g], b = src[3 * x + oi.b];
                const ForwardColour &f = choice < 0 ? kForwardColours[0][0] : forward_of(choice);
                const uint8_t cb = l == Layout::yuv420 ? c1[x] : c1[2 * x], cr = l == Layout::yuv420 ? c2[x] : c1[2 * x + 1];
                ASSERT_EQ(colour_luma(f, r, g, b), y[x]) << name_of(choice, l, Order::bgr888);
                ASSERT_EQ(colour_cb(f, r, g, b), cb) << name_of(choice, l, Order::bgr888);
                ASSERT_EQ(colour_cr(f, r, g, b), cr) << name_of(choice, l, Order::bgr888);
                const RgbBytes v = colour_rgb(choice < 0 ? kInverseColours[0][0] : inverse_of(choice), y[x], cb, cr);
                ASSERT_EQ(v.r, rgb[3 * x + oi.r]);
                ASSERT_EQ(v.g, rgb[3 * x + oi.g]);
                ASSERT_EQ(v.b, rgb[3 * x + oi.b]);
            }
        }
}

TEST(FullChromaKernels, EveryRgbTripleThroughTheForwardKernels) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no vector kernel set";
    const KernelSet &ref = portable_kernels();
    for (Order o : kOrders) {
        const size_t bpp = static_cast<size_t>(order_info(o).bpp);
        std::vector<uint8_t> src(bpp * kWidth);
        AlignedRow want_y(kWidth), want_c1(2 * kWidth), want_c2(kWidth), y(kWidth), c1(2 * kWidth), c2(kWidth);
        for (size_t r = 0; r < kWidth; r += row_step(o)) {
            forward_row_pixels(r, false, o, src.data());
            for (int choice : choices())
                for (Layout l : k444Layouts) {
                    const size_t n1 = l == Layout::yuv420 ? kWidth : 2 * kWidth;
                    forward(ref, choice, l, o, int32_t(kWidth), src.data(), want_y.data(), want_c1.data(),
                            want_c2.data());
                    for (const KernelSet *k : sets) {
                        forward(*k, choice, l, o, int32_t(kWidth), src.data(), y.data(), c1.data(), c2.data());
                        ASSERT_TRUE(std::memcmp(y.data(), want_y.data(), kWidth) == 0 &&
                                    std::memcmp(c1.data(), want_c1.data(), n1) == 0 &&
                                    (l != Layout::yuv420 || std::memcmp(c2.data(), want_c2.data(), kWidth) == 0))
                            << k->name << " " << name_of(choice, l, o) << " row " << r;
                    }
                }
        }
    }
}

TEST(FullChromaKernels, EveryYuvTripleThroughTheInverseKernels) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no vector kernel set";
    const KernelSet &ref = portable_kernels();
    // Row p: pixel x carries Cb = c & 255, Cr = (c >> 8) & 255 and
    // Y = c >> 16 with c = p * 4096 + x: 4096 rows hold every triple.
    std::vector<uint8_t> yr(kWidth), cb(kWidth), cr(kWidth), pairs(2 * kWidth);
    for (Order o : kOrders) {
        const size_t bytes = static_cast<size_t>(order_info(o).bpp) * kWidth;
        AlignedRow want(bytes), got(bytes);
        for (size_t p = 0; p < kWidth; p += row_step(o)) {
            for (size_t x = 0; x < kWidth; ++x) {
                const uint32_t c = static_cast<uint32_t>(p * kWidth + x);
                yr[x] = static_cast<uint8_t>(c >> 16);
                cb[x] = pairs[2 * x] = static_cast<uint8_t>(c);
                cr[x] = pairs[2 * x + 1] = static_cast<uint8_t>(c >> 8);
            }
            for (int choice : choices())
                for (Layout l : k444Layouts) {
                    const uint8_t *c1 = l == Layout::yuv420 ? cb.data() : pairs.data();
                    const uint8_t *c2 = l == Layout::yuv420 ? cr.data() : nullptr;
                    inverse(ref, choice, l, o, int32_t(kWidth), yr.data(), c1, c2, want.data());
                    for (const KernelSet *k : sets) {
                        inverse(*k, choice, l, o, int32_t(kWidth), yr.data(), c1, c2, got.data());
                        ASSERT_EQ(0, std::memcmp(got.data(), want.data(), bytes))
                            << k->name << " " << name_of(choice, l, o) << " row " << p;
                    }
                }
        }
    }
}

std::vector<int32_t> sweep_widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 300; w += slow() ? 3 : 1) widths.push_back(w);
    for (int32_t w : {511, 1919, 1920, 1921, 4097}) widths.push_back(w);
    return widths;
}

constexpr size_t kOffsets[][3] = {{0, 0, 0}, {1, 3, 50}, {32, 16, 17}, {64 - 8, 32, 0}};

TEST(FullChromaKernels, EveryEntryAtEveryWidthTouchesOnlyItsRows) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no vector kernel set";
    const KernelSet &ref = portable_kernels();
    const auto all = choices();
    for (Order o : kOrders)
        for (Layout l : k444Layouts) {
            const size_t bpp = static_cast<size_t>(order_info(o).bpp);
            const bool planar = l == Layout::yuv420;
            for (int32_t w : sweep_widths()) {
                const size_t n = static_cast<size_t>(w), n1 = planar ? n : 2 * n, n2 = planar ? n : 0;
                const int choice = all[n % all.size()];
                const Guard guard = w % 2 == 0 ? Guard::after : Guard::before;
                // Forward: the source against a guard page.
                GuardedBuffer src(bpp * n, guard);
                const auto bytes = random_bytes(src.size(), uint32_t(w) * 131 + uint32_t(o));
                std::copy(bytes.begin(), bytes.end(), src.data());
                std::vector<uint8_t> want_y(n), want_c1(n1), want_c2(n2);
                forward(ref, choice, l, o, w, src.data(), want_y.data(), want_c1.data(), want_c2.data());
                // Inverse: every input against a guard page.
                GuardedBuffer y(n, guard), c1(n1, guard), c2(n2, guard);
                for (GuardedBuffer *b : {&y, &c1, &c2}) {
                    const auto v = random_bytes(b->size(), uint32_t(w) * 7 + uint32_t(b->size()) + uint32_t(o));
                    std::copy(v.begin(), v.end(), b->data());
                }
                std::vector<uint8_t> want_rgb(bpp * n);
                inverse(ref, choice, l, o, w, y.data(), c1.data(), planar ? c2.data() : nullptr, want_rgb.data());
                for (const KernelSet *k : sets)
                    for (const auto &at : kOffsets) {
                        OffsetRow oy(n, at[0]), o1(n1, at[1]), o2(n2, at[2]), orgb(bpp * n, at[0]);
                        forward(*k, choice, l, o, w, src.data(), oy.data(), o1.data(), planar ? o2.data() : nullptr);
                        inverse(*k, choice, l, o, w, y.data(), c1.data(), planar ? c2.data() : nullptr, orgb.data());
                        ASSERT_TRUE(oy.same(want_y) && o1.same(want_c1) && o2.same(want_c2) && orgb.same(want_rgb))
                            << k->name << " " << name_of(choice, l, o) << " width " << w << " at " << at[0];
                        ASSERT_TRUE(oy.canaries_intact() && o1.canaries_intact() && o2.canaries_intact() &&
                                    orgb.canaries_intact() && src.canaries_intact() && y.canaries_intact() &&
                                    c1.canaries_intact() && c2.canaries_intact())
                            << k->name << " wrote outside its rows: " << name_of(choice, l, o) << " width " << w;
                        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), src.data())) << k->name << " wrote its source";
                    }
            }
        }
}

}  // namespace
