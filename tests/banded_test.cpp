// SPDX-License-Identifier: BSD-3-Clause
// Banded drivers and entry points: for every band plan edge, the banded
// output equals the single-pass output byte for byte, and nothing outside
// the layouts is touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqtest;

namespace {

struct Direction {
    const char *name;
    csc_convert_fn single, banded, entry;
    bool forward;
};

const Direction kDirections[] = {
    {"rgba_to_nv12", _rgba8888_to_nv12_sg, _rgba8888_to_nv12_tps, rgba8888_to_nv12, true},
    {"rgba_to_nv21", _rgba8888_to_nv21_sg, _rgba8888_to_nv21_tps, rgba8888_to_nv21, true},
    {"i420_to_rgba", _yuv420_to_rgba8888_sg, _yuv420_to_rgba8888_tps, yuv420_to_rgba8888, false},
};

size_t yuv_size(size_t w, size_t h) { return w * h + 2 * chroma_w(w) * ((h + 1) / 2); }

// Converts with `fn` into a guarded destination and returns its bytes.
std::vector<uint8_t> convert(const Direction &d, csc_convert_fn fn, int32_t w, int32_t h, const uint8_t *src,
                             Guard g = Guard::after) {
    const size_t dst_size = d.forward ? yuv_size(w, h) : 4 * size_t(w) * size_t(h);
    GuardedBuffer dst(dst_size, g);
    std::fill(dst.data(), dst.data() + dst_size, 0x5A);
    fn(w, h, src, dst.data());
    EXPECT_TRUE(dst.canaries_intact());
    return std::vector<uint8_t>(dst.data(), dst.data() + dst_size);
}

void expect_banded_equals_single(const Direction &d, int32_t w, int32_t h, csc_convert_fn fn, Guard g) {
    SCOPED_TRACE(testing::Message() << d.name << " " << w << "x" << h);
    const size_t src_size = d.forward ? 4 * size_t(w) * size_t(h) : yuv_size(w, h);
    GuardedBuffer src(src_size, g);
    fill_random(src.data(), src_size, uint32_t(w * 31 + h));
    const auto single = convert(d, d.single, w, h, src.data(), g);
    const auto other = convert(d, fn, w, h, src.data(), g);
    ASSERT_TRUE(single == other);
    EXPECT_TRUE(src.canaries_intact());
}

TEST(Banded, OneBandHeightsCalledDirectly) {
    for (const Direction &d : kDirections)
        for (int32_t h = 1; h <= 47; ++h)  // below 16: one band of every row
            for (int32_t w : {1, 7, 16, 33}) expect_banded_equals_single(d, w, h, d.banded, Guard::after);
}

TEST(Banded, PlanEdgesThroughEntryPoints) {
    // 1199 single pass, 1200 banded (last band 16 rows), 1216 (32), 1231 (47,
    // with a lone last row), 1232 (39 bands, last 16).
    for (const Direction &d : kDirections)
        for (int32_t h : {1199, 1200, 1216, 1231, 1232})
            for (Guard g : {Guard::after, Guard::before}) {
                expect_banded_equals_single(d, 24, h, d.entry, g);
                expect_banded_equals_single(d, 24, h, d.banded, g);
            }
}

TEST(Banded, OddWidthTallImage) {
    for (const Direction &d : kDirections) expect_banded_equals_single(d, 67, 1231, d.entry, Guard::after);
}

// More than the pool's 10000 task records: every band is still converted.
TEST(Banded, MoreBandsThanTaskRecords) {
    const int32_t h = std::getenv("WQCSC_SLOW") ? 320033 : 400001;
    for (const Direction &d : kDirections) expect_banded_equals_single(d, 2, h, d.banded, Guard::after);
}

TEST(Banded, NonPositiveSizesTouchNothing) {
    std::vector<uint8_t> src(1024, 9), dst(1024, 0x3C);
    for (const Direction &d : kDirections)
        for (csc_convert_fn fn : {d.banded, d.entry})
            for (auto [w, h] : {std::pair{8, 0}, {8, -1}, {8, -2000}, {0, 1300}}) {
                fn(w, h, src.data(), dst.data());
                for (uint8_t b : dst) ASSERT_EQ(b, 0x3C);
            }
}

// A band task with no rows leaves everything alone.
TEST(Banded, EmptyBandTaskTouchesNothing) {
    uint8_t *cells[4][1] = {};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    for (int32_t rows : {0, -3}) {
        csc_band band{8, rows, {nullptr, nullptr}, table};
        _rgba8888_to_nv12_tp(&band);
        _rgba8888_to_nv21_tp(&band);
        _yuv420_to_rgba8888_tp(&band);
    }
}

// Several banded conversions at once, each with its own pool.
TEST(Banded, ConcurrentConversions) {
    const int32_t w = 40, h = 1250;
    std::vector<uint8_t> src(4 * size_t(w) * h);
    fill_random(src.data(), src.size(), 77);
    std::vector<uint8_t> want(yuv_size(w, h));
    _rgba8888_to_nv12_sg(w, h, src.data(), want.data());
    std::vector<std::vector<uint8_t>> out(4, std::vector<uint8_t>(want.size()));
    std::vector<std::thread> threads;
    for (auto &o : out) threads.emplace_back([&] { rgba8888_to_nv12(w, h, src.data(), o.data()); });
    for (auto &t : threads) t.join();
    for (const auto &o : out) EXPECT_TRUE(o == want);
}

}  // namespace
