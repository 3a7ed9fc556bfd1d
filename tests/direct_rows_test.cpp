// SPDX-License-Identifier: BSD-3-Clause
// The kernels of the rows that convert directly instead of through the
// 4:2:0 line kernels: grey to RGB, and packed 4:2:2 to RGB with the default
// arithmetic. The portable ones give the bytes of the path they replace
// (grey: the line kernels over neutral chroma, for every Y value, with the
// default arithmetic and every matrix and range; packed: the groups unpacked
// and the line kernel run over the row, every group order, odd and even
// widths); and every set's give the portable bytes for every byte order at
// every width up to 300 and a few wide rows, the source against a guard page
// and canaries around the output at several alignments. Sets without
// direct packed kernels take the unpacking path, which the frame tests
// cover.
//
// With WQCSC_SLOW set (sanitizers, emulators) the sweeps take every third
// width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/row_order.h"
#include "kernels/arithmetic.h"
#include "kernels/kernel_set.h"
#include "kernels/yuv_moves.h"
#include "support/exhaustive_images.h"
#include "support/guarded_buffer.h"
#include "support/offset_row.h"

using namespace wqcsc;
using namespace wqtest;

namespace {

bool slow() { return std::getenv("WQCSC_SLOW") != nullptr; }

// The coefficient choices: -1 the default arithmetic, else matrix * 2 + range.
std::vector<int> choices() {
    std::vector<int> all{-1};
    for (int i = 0; i < kMatrixCount * kRangeCount; ++i) all.push_back(i);
    return all;
}
const InverseColour &inverse_of(int choice) {
    return choice < 0 ? kInverseColours[0][0] : kInverseColours[choice / 2][choice % 2];
}
std::string name_of(int choice, Order o) {
    static const char *const m[] = {"bt601", "bt709", "bt2020"};
    const std::string colour = choice < 0 ? "default" : std::string(m[choice / 2]) + (choice % 2 ? " limited" : " full");
    return colour + " " + order_info(o).name;
}

TEST(GreyKernels, PortableRowsAreTheLineKernelsOverNeutralChroma) {
    const KernelSet &p = portable_kernels();
    // Every Y value, then again shifted by one pixel (odd and even pixels).
    constexpr int32_t w = 513;
    std::vector<uint8_t> y(w);
    for (int32_t x = 0; x < w; ++x) y[size_t(x)] = static_cast<uint8_t>(x < 256 ? x : x - 257);
    static_assert(w <= moves::kNeutralSamples);
    for (int choice : choices())
        for (Order o : kOrders) {
            const size_t bytes = size_t(order_info(o).bpp) * w;
            std::vector<uint8_t> want(bytes), got(bytes);
            Cursors at;
            at.cells[0][0] = y.data();
            at.cells[1][0] = const_cast<uint8_t *>(moves::neutral_chroma());
            uint8_t *dest[1] = {want.data()};
            if (choice < 0) p.line_for(Layout::nv12, o)(w, at.table, 0, dest, 1);
            else p.colour_line_for(Layout::nv12, o)(w, at.table, 0, dest, 1, inverse_of(choice));
            p.grey_for(o)(w, y.data(), got.data(), inverse_of(choice));
            ASSERT_EQ(want, got) << name_of(choice, o);
        }
}

std::vector<int32_t> sweep_widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 300; w += slow() ? 3 : 1) widths.push_back(w);
    for (int32_t w : {511, 1919, 1920, 1921, 4097}) widths.push_back(w);
    return widths;
}

constexpr size_t kOffsets[] = {0, 1, 17, 56};

TEST(GreyKernels, EverySetGivesThePortableBytesAtEveryWidth) {
    const auto sets = vector_sets_and_streaming();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no vector kernel set";
    const KernelSet &ref = portable_kernels();
    for (const KernelSet *k : sets)
        for (Order o : kOrders) EXPECT_NE(k->grey_for(o), ref.grey_for(o)) << k->name << " has no grey kernel";
    for (Order o : kOrders) {
        const auto bpp = static_cast<size_t>(order_info(o).bpp);
        for (int32_t w : sweep_widths()) {
            const auto n = static_cast<size_t>(w);
            GuardedBuffer y(n, w % 2 == 0 ? Guard::after : Guard::before);
            const auto bytes = random_bytes(n, uint32_t(w) * 131 + uint32_t(o));
            std::copy(bytes.begin(), bytes.end(), y.data());
            // The wide rows hold every Y value.
            if (n >= 256)
                for (size_t x = 0; x < 256; ++x) y.data()[n - 256 + x] = static_cast<uint8_t>(x);
            for (int choice : choices()) {
                std::vector<uint8_t> want(bpp * n);
                ref.grey_for(o)(w, y.data(), want.data(), inverse_of(choice));
                for (const KernelSet *k : sets)
                    for (size_t offset : kOffsets) {
                        OffsetRow out(bpp * n, offset);
                        k->grey_for(o)(w, y.data(), out.data(), inverse_of(choice));
                        ASSERT_TRUE(out.same(want)) << k->name << " " << name_of(choice, o) << " width " << w
                                                    << " at " << offset;
                        ASSERT_TRUE(out.canaries_intact() && y.canaries_intact())
                            << k->name << " wrote outside its row: " << name_of(choice, o) << " width " << w;
                    }
            }
        }
    }
}

// ---- Packed 4:2:2 ---------------------------------------------------------

constexpr Packed422 kGroups[] = {Packed422::yuyv, Packed422::uyvy, Packed422::yvyu};

Packed422RgbFn direct(const KernelSet &k, Packed422 g, Order o) {
    return k.packed422_rgb[static_cast<int>(g)][static_cast<int>(o)];
}

std::string name_of(Packed422 g, Order o) {
    static const char *const groups[] = {"yuyv", "uyvy", "yvyu"};
    return std::string(groups[static_cast<int>(g)]) + " " + order_info(o).name;
}

TEST(Packed422Kernels, PortableRowsAreTheUnpackedLineKernel) {
    const KernelSet &p = portable_kernels();
    for (int32_t w : {1, 2, 7, 64, 255, 256, 1001}) {
        const size_t n = static_cast<size_t>(w), groups = (n + 1) / 2;
        const std::vector<uint8_t> in = random_bytes(4 * groups, uint32_t(w) * 17 + 3);
        for (Packed422 g : kGroups) {
            std::vector<uint8_t> y(2 * groups), cb(groups), cr(groups);
            p.moves.unpack422[static_cast<int>(g)](groups, in.data(), y.data(), cb.data(), cr.data());
            for (Order o : kOrders) {
                const size_t bytes = size_t(order_info(o).bpp) * n;
                std::vector<uint8_t> want(bytes), got(bytes);
                Cursors at;
                at.cells[0][0] = y.data();
                at.cells[1][0] = cb.data();
                at.cells[2][0] = cr.data();
                uint8_t *dest[1] = {want.data()};
                p.line_for(Layout::yuv420, o)(w, at.table, 0, dest, 1);
                direct(p, g, o)(w, in.data(), got.data());
                ASSERT_EQ(want, got) << name_of(g, o) << " width " << w;
            }
        }
    }
}

TEST(Packed422Kernels, EverySetGivesThePortableBytesAtEveryWidth) {
    const KernelSet &ref = portable_kernels();
    size_t tested = 0;
    for (const KernelSet *k : vector_sets_and_streaming())
        for (Packed422 g : kGroups)
            for (Order o : kOrders) {
                const Packed422RgbFn f = direct(*k, g, o);
                if (f == nullptr) continue;
                ++tested;
                const auto bpp = static_cast<size_t>(order_info(o).bpp);
                for (int32_t w : sweep_widths()) {
                    const auto n = static_cast<size_t>(w);
                    GuardedBuffer in(4 * ((n + 1) / 2), w % 2 == 0 ? Guard::after : Guard::before);
                    const auto bytes = random_bytes(in.size(), uint32_t(w) * 131 + uint32_t(o) * 7 + uint32_t(g));
                    std::copy(bytes.begin(), bytes.end(), in.data());
                    std::vector<uint8_t> want(bpp * n);
                    direct(ref, g, o)(w, in.data(), want.data());
                    for (size_t offset : kOffsets) {
                        OffsetRow out(bpp * n, offset);
                        f(w, in.data(), out.data());
                        ASSERT_TRUE(out.same(want)) << k->name << " " << name_of(g, o) << " width " << w << " at "
                                                    << offset;
                        ASSERT_TRUE(out.canaries_intact() && in.canaries_intact())
                            << k->name << " wrote outside its row: " << name_of(g, o) << " width " << w;
                    }
                }
            }
    if (tested == 0) GTEST_SKIP() << "no set here reads packed 4:2:2 rows directly";
}

}  // namespace
