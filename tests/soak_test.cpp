// SPDX-License-Identifier: BSD-3-Clause
// Soak: every conversion the library exports (single-pass and banded drivers,
// the entry points on both sides of 1200 rows, NV12/NV21 to RGBA, the scalar
// I420 converter and the handle) run from eight threads at once over many
// image sizes, each output compared byte for byte with the portable single
// pass of the same image (the scalar converter with its written-out 12-bit
// formulas). Destinations lie against inaccessible pages and their slack is
// checked, so a stray write anywhere fails the run.
//
// Not part of the quick test run. WQCSC_SOAK_ROUNDS sets how often each
// thread converts every (conversion, size) pair (default 8; 1 with
// WQCSC_SLOW=1, for the sanitizer builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "drivers/layouts.h"
#include "drivers/single_pass.h"
#include "kernels/kernel_set.h"
#include "support/guarded_buffer.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqcsc;
using wqtest::Guard;
using wqtest::GuardedBuffer;

namespace {

constexpr int kThreads = 8;

// What a conversion must produce, computed once per image.
enum class Want { nv12, nv21, rgba_from_i420, rgba_from_nv12, rgba_from_nv21, i420_q12, count };

wq_csc_handle *handles[3];  // ("RGBA","NV12"), ("RGBA","NV21"), ("YUVP","RGBA"), shared by every thread
std::atomic<int> handle_errors{0};

template <int kRow, fourcc kSrc, fourcc kDst>
void through_handle(int32_t w, int32_t h, const uint8_t *src, uint8_t *dst) {
    const WQImage s{0, const_cast<uint8_t *>(src), w, h, kSrc};
    WQImage d{0, dst, w, h, kDst};
    if (wq_csc_convert(handles[kRow], &s, &d) != CSC_OK) handle_errors.fetch_add(1);
}

struct Conversion {
    const char *name;
    csc_convert_fn fn;
    bool from_rgba;
    Want want;
    bool banded_driver;  // called directly: heights of 16 and more only
};

const Conversion kConversions[] = {
    {"_rgba8888_to_nv12_sg", _rgba8888_to_nv12_sg, true, Want::nv12, false},
    {"_rgba8888_to_nv21_sg", _rgba8888_to_nv21_sg, true, Want::nv21, false},
    {"_rgba8888_to_nv12_tps", _rgba8888_to_nv12_tps, true, Want::nv12, true},
    {"_rgba8888_to_nv21_tps", _rgba8888_to_nv21_tps, true, Want::nv21, true},
    {"rgba8888_to_nv12", rgba8888_to_nv12, true, Want::nv12, false},
    {"rgba8888_to_nv21", rgba8888_to_nv21, true, Want::nv21, false},
    {"handle RGBA->NV12", through_handle<0, WQ_FOURCC_RGBA, WQ_FOURCC_NV12>, true, Want::nv12, false},
    {"handle RGBA->NV21", through_handle<1, WQ_FOURCC_RGBA, WQ_FOURCC_NV21>, true, Want::nv21, false},
    {"rgba8888_to_yuv420", rgba8888_to_yuv420, true, Want::i420_q12, false},
    {"_yuv420_to_rgba8888_sg", _yuv420_to_rgba8888_sg, false, Want::rgba_from_i420, false},
    {"_yuv420_to_rgba8888_tps", _yuv420_to_rgba8888_tps, false, Want::rgba_from_i420, true},
    {"yuv420_to_rgba8888", yuv420_to_rgba8888, false, Want::rgba_from_i420, false},
    {"handle YUVP->RGBA", through_handle<2, WQ_FOURCC_YUVP, WQ_FOURCC_RGBA>, false, Want::rgba_from_i420, false},
    {"nv12_to_rgba8888", nv12_to_rgba8888, false, Want::rgba_from_nv12, false},
    {"nv21_to_rgba8888", nv21_to_rgba8888, false, Want::rgba_from_nv21, false},
};
constexpr size_t kConversionCount = sizeof kConversions / sizeof kConversions[0];

// One test image: random RGBA and YCbCr sources (the three YCbCr layouts have
// the same size and are all read from the same bytes) and every expected output.
struct Image {
    int32_t w, h;
    std::unique_ptr<GuardedBuffer> rgba, yuv;
    std::vector<uint8_t> want[static_cast<int>(Want::count)];
};

std::vector<uint8_t> scalar_i420(const uint8_t *rgba, size_t w, size_t h) {
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> out(w * h + 2 * cw * ch);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t *p = rgba + 4 * (y * w + x);
            const wqtest::Yuv v = wqtest::ref_q12(p[0], p[1], p[2]);
            out[y * w + x] = static_cast<uint8_t>(v.y);
            if (y % 2 == 0 && x % 2 == 0) {
                out[w * h + (y / 2) * cw + x / 2] = static_cast<uint8_t>(v.cb);
                out[w * h + cw * ch + (y / 2) * cw + x / 2] = static_cast<uint8_t>(v.cr);
            }
        }
    return out;
}

std::unique_ptr<Image> make_image(int32_t w, int32_t h, uint32_t seed) {
    auto img = std::make_unique<Image>();
    img->w = w;
    img->h = h;
    const ImageGeometry g(w, h);
    img->rgba = std::make_unique<GuardedBuffer>(g.rgba_bytes());
    img->yuv = std::make_unique<GuardedBuffer>(g.yuv_bytes(), Guard::before);
    wqtest::fill_extreme(img->rgba->data(), g.rgba_bytes(), seed);
    wqtest::fill_random(img->yuv->data(), g.yuv_bytes(), seed + 1);
    const KernelSet &p = portable_kernels();
    auto &want = img->want;
    auto at = [&](Want k) -> std::vector<uint8_t> & { return want[static_cast<int>(k)]; };
    at(Want::nv12).resize(g.yuv_bytes());
    at(Want::nv21).resize(g.yuv_bytes());
    rgba_to_nv_single_pass(p, Layout::nv12, w, h, img->rgba->data(), at(Want::nv12).data());
    rgba_to_nv_single_pass(p, Layout::nv21, w, h, img->rgba->data(), at(Want::nv21).data());
    const std::pair<Want, Layout> inverse[] = {
        {Want::rgba_from_i420, Layout::yuv420}, {Want::rgba_from_nv12, Layout::nv12}, {Want::rgba_from_nv21, Layout::nv21}};
    for (const auto &[k, layout] : inverse) {
        at(k).resize(g.rgba_bytes());
        yuv_to_rgba_single_pass(p, layout, w, h, img->yuv->data(), at(k).data());
    }
    at(Want::i420_q12) = scalar_i420(img->rgba->data(), g.width, g.height);
    return img;
}

int rounds() {
    if (const char *r = std::getenv("WQCSC_SOAK_ROUNDS")) return std::max(1, std::atoi(r));
    return std::getenv("WQCSC_SLOW") != nullptr ? 1 : 8;
}

struct Job {
    const Conversion *c;
    const Image *img;
};

class Failures {
public:
    void add(const std::string &what) {
        std::lock_guard<std::mutex> lock(m_);
        if (++count_ <= 20) messages_.push_back(what);
    }
    int count() const { return count_; }
    std::string text() const {
        std::string all;
        for (const auto &m : messages_) all += m + "\n";
        return all;
    }

private:
    mutable std::mutex m_;
    int count_ = 0;
    std::vector<std::string> messages_;
};

void run_job(const Job &job, Guard guard, uint8_t fill, Failures &failures) {
    const Image &img = *job.img;
    const std::vector<uint8_t> &want = img.want[static_cast<int>(job.c->want)];
    GuardedBuffer dst(want.size(), guard);
    std::fill(dst.data(), dst.data() + dst.size(), fill);
    const uint8_t *src = job.c->from_rgba ? img.rgba->data() : img.yuv->data();
    job.c->fn(img.w, img.h, src, dst.data());
    const auto bad = std::mismatch(want.begin(), want.end(), dst.data());
    if (bad.first != want.end() || !dst.canaries_intact()) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "%s %dx%d: %s", job.c->name, img.w, img.h,
                      bad.first != want.end() ? ("byte " + std::to_string(bad.first - want.begin()) + " differs").c_str()
                                              : "wrote outside the destination");
        failures.add(msg);
    }
}

TEST(Soak, EveryConversionFromEightThreadsMatchesThePortableSinglePass) {
    const auto t0 = std::chrono::steady_clock::now();
    // Widths across every vector block size and tail; heights with and
    // without a lone last row, one to three bands, and 1200 rows and more.
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int32_t w : {1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 161, 640})
        for (int32_t h : {1, 2, 3, 16, 17, 47, 48, 65})
            if (static_cast<int64_t>(w) * h <= 640 * 48) sizes.emplace_back(w, h);
    for (auto wh : std::vector<std::pair<int32_t, int32_t>>{
             {1, 1200}, {64, 1200}, {33, 1201}, {130, 1216}, {17, 1231}, {8, 1232}, {321, 1247}, {2, 1600}})
        sizes.push_back(wh);

    std::vector<std::unique_ptr<Image>> images;
    for (size_t i = 0; i < sizes.size(); ++i)
        images.push_back(make_image(sizes[i].first, sizes[i].second, static_cast<uint32_t>(1000 + i)));

    handles[0] = wq_csc_init(1, 2, WQ_FOURCC_RGBA, WQ_FOURCC_NV12);
    handles[1] = wq_csc_init(3, 4, WQ_FOURCC_RGBA, WQ_FOURCC_NV21);
    handles[2] = wq_csc_init(5, 6, WQ_FOURCC_YUVP, WQ_FOURCC_RGBA);
    ASSERT_TRUE(handles[0] && handles[1] && handles[2]);

    std::vector<Job> jobs;
    for (const Conversion &c : kConversions)
        for (const auto &img : images)
            if (!c.banded_driver || img->h >= 16) jobs.push_back({&c, img.get()});

    const int n_rounds = rounds();
    Failures failures;
    std::atomic<long> done{0};
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<uint32_t>(77 + t));
            std::vector<Job> order = jobs;
            for (int r = 0; r < n_rounds; ++r) {
                std::shuffle(order.begin(), order.end(), rng);
                for (const Job &job : order) {
                    run_job(job, (rng() & 1) ? Guard::before : Guard::after, static_cast<uint8_t>(rng()), failures);
                    done.fetch_add(1);
                }
            }
        });
    }
    for (auto &th : threads) th.join();
    const auto t2 = std::chrono::steady_clock::now();

    for (wq_csc_handle *h : handles) wq_csc_release(h);
    const auto ms = [](auto a, auto b) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
    };
    std::printf("soak: %zu conversions x %zu image sizes (%zu jobs), %d threads x %d rounds: %ld conversions "
                "in %ld ms (references %ld ms), kernel set %s\n",
                kConversionCount, images.size(), jobs.size(), kThreads, n_rounds, done.load(), ms(t1, t2), ms(t0, t1),
                active_kernels().name);
    EXPECT_EQ(handle_errors.load(), 0) << "wq_csc_convert refused valid images";
    EXPECT_EQ(failures.count(), 0) << failures.text();
}

}  // namespace
