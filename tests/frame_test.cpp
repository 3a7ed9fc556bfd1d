// SPDX-License-Identifier: BSD-3-Clause
// wqcsc_convert over every pair of formats, at strides padded, negative and
// different per plane, against the per-pixel model of support/frame_model.h;
// every thread setting giving the same bytes; every matrix, range and chroma
// choice; the checks that reject a call before any byte is written; and the
// small informational calls.
#include <gtest/gtest.h>

#include <condition_variable>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernels/kernel_set.h"
#include "support/frame_arena.h"
#include "support/frame_model.h"
#include "support/guarded_frame.h"
#include "wqcore/csc.h"
#include "wqcore/frame.h"

using namespace wqtest;

namespace {

bool slow() {
    const char *v = std::getenv("WQCSC_SLOW");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

std::string pair_name(int32_t from, int32_t to) { return std::string(format_name(from)) + "->" + format_name(to); }

// ---- The model itself, against the exported tight converters ----------

TEST(FrameModel, AgreesWithTheTightConverters) {
    struct Size {
        int32_t w, h;
    };
    for (const Size s : {Size{1, 1}, Size{2, 2}, Size{33, 17}, Size{4096, 2}, Size{7, 1201}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const Image rgba = random_image(WQCSC_FORMAT_RGBA, s.w, s.h, 11);
        const Image nv12 = model_convert(rgba, WQCSC_FORMAT_NV12);
        const Image nv21 = model_convert(rgba, WQCSC_FORMAT_NV21);
        const size_t n = size_t(s.w) * size_t(s.h), c = nv12.plane[1].size();
        std::vector<uint8_t> out(n + c);
        _rgba8888_to_nv12_sg(s.w, s.h, rgba.plane[0].data(), out.data());
        EXPECT_TRUE(std::equal(nv12.plane[0].begin(), nv12.plane[0].end(), out.begin()));
        EXPECT_TRUE(std::equal(nv12.plane[1].begin(), nv12.plane[1].end(), out.begin() + long(n)));
        _rgba8888_to_nv21_sg(s.w, s.h, rgba.plane[0].data(), out.data());
        EXPECT_TRUE(std::equal(nv21.plane[1].begin(), nv21.plane[1].end(), out.begin() + long(n)));

        // Back to RGBA from each 4:2:0 layout.
        const Image yuv = random_image(WQCSC_FORMAT_I420, s.w, s.h, 12);
        std::vector<uint8_t> tight(yuv.plane[0]);
        tight.insert(tight.end(), yuv.plane[1].begin(), yuv.plane[1].end());
        tight.insert(tight.end(), yuv.plane[2].begin(), yuv.plane[2].end());
        std::vector<uint8_t> back(4 * n);
        _yuv420_to_rgba8888_sg(s.w, s.h, tight.data(), back.data());
        EXPECT_EQ(model_convert(yuv, WQCSC_FORMAT_RGBA).plane[0], back);
        for (int32_t f : {WQCSC_FORMAT_NV12, WQCSC_FORMAT_NV21}) {
            const Image nv = model_convert(yuv, f);
            std::vector<uint8_t> packed(nv.plane[0]);
            packed.insert(packed.end(), nv.plane[1].begin(), nv.plane[1].end());
            (f == WQCSC_FORMAT_NV12 ? nv12_to_rgba8888 : nv21_to_rgba8888)(s.w, s.h, packed.data(), back.data());
            EXPECT_EQ(model_convert(nv, WQCSC_FORMAT_RGBA).plane[0], back);
        }
    }
}

// ---- Every pair, size and stride ---------------------------------------

struct Case {
    int32_t from, to, w, h;
    const Strides *src_strides, *dst_strides;
    Guard guard;
};

std::string describe(const Case &c) {
    return pair_name(c.from, c.to) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " src " +
           c.src_strides->name + ", dst " + c.dst_strides->name + (c.guard == Guard::before ? ", guard before" : "");
}

// Converts once with `opts` and checks the destination against the model
// (with the colour options `colour`), its padding, and that the source is
// unchanged. Returns the destination.
Image convert_and_check(const Case &c, const wqcsc_options *opts, uint32_t seed = 1, const Colour &colour = {}) {
    SCOPED_TRACE(describe(c));
    const Image in = random_image(c.from, c.w, c.h, seed);
    GuardedFrame src(c.from, c.w, c.h, *c.src_strides, c.guard);
    GuardedFrame dst(c.to, c.w, c.h, *c.dst_strides, c.guard);
    src.write(in);
    dst.fill(0x5A);
    EXPECT_EQ(WQCSC_OK, wqcsc_convert(&src.frame(), &dst.frame(), opts));
    const Image got = dst.read(), want = model_convert(in, c.to, colour);
    EXPECT_TRUE(got == want) << first_difference(got, want);
    EXPECT_TRUE(dst.padding_intact()) << "destination padding written";
    EXPECT_TRUE(src.read() == in) << "source changed";
    EXPECT_TRUE(src.padding_intact()) << "source padding written";
    return got;
}

TEST(FrameConvert, EveryPairSizeAndStride) {
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{1, 1}, {2, 2}, {33, 17}, {4096, 2}, {3, 5}};
    const size_t strides = sizeof kStrides / sizeof kStrides[0];
    for (int32_t from : kFormats)
        for (int32_t to : kFormats)
            for (const Size s : sizes)
                for (size_t k = 0; k < strides; ++k) {
                    // Each source stride with a different destination stride.
                    const Case c{from, to, s.w, s.h, &kStrides[k], &kStrides[(k + 1 + size_t(to)) % strides],
                                 k % 2 ? Guard::before : Guard::after};
                    convert_and_check(c, nullptr, uint32_t(k + 1));
                    if (HasFailure()) return;
                }
}

// ---- Thread settings ---------------------------------------------------

// Frames of several bands (bands hold 64K pixels or more), the last one
// short: every thread setting and a caller's pool give the model's bytes.
TEST(FrameConvert, EveryThreadSettingGivesTheSameBytes) {
    movra_threadpool *pool = movra_threadpool_init(3);
    ASSERT_NE(nullptr, pool);
    const wqcsc_options settings[] = {options(1), options(2), options(7), options(0), options(0, pool),
                                      options(64)};
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{200, 1201}, {67, 4001}, {301, 1232}};
    const size_t strides = sizeof kStrides / sizeof kStrides[0];
    int n = 0;
    for (int32_t from : kFormats)
        for (int32_t to : kFormats) {
            ++n;
            if (slow() && n % 7 != 0) continue;
            const Size s = sizes[size_t(n) % 3];
            const Case c{from, to, s.w, s.h, &kStrides[size_t(n) % strides], &kStrides[size_t(n + 2) % strides],
                         Guard::after};
            SCOPED_TRACE(describe(c));
            const Image in = random_image(from, s.w, s.h, uint32_t(n)), want = model_convert(in, to);
            GuardedFrame src(from, s.w, s.h, *c.src_strides), dst(to, s.w, s.h, *c.dst_strides);
            src.write(in);
            for (const wqcsc_options &o : settings) {
                SCOPED_TRACE(testing::Message() << "threads " << o.threads << (o.pool ? " on a pool" : ""));
                dst.fill(0x5A);
                EXPECT_EQ(WQCSC_OK, wqcsc_convert(&src.frame(), &dst.frame(), &o));
                const Image got = dst.read();
                EXPECT_TRUE(got == want) << first_difference(got, want);
                EXPECT_TRUE(dst.padding_intact());
                if (HasFailure()) break;
            }
            EXPECT_TRUE(src.read() == in && src.padding_intact());
            if (HasFailure()) break;
        }
    movra_threadpool_free(pool, 1);
}

// One worker held busy and every other task record taken: the pool can take
// no band, so the caller converts the frame itself.
TEST(FrameConvert, FullPoolQueueLeavesTheWorkToTheCaller) {
    movra_threadpool *pool = movra_threadpool_init(1);
    ASSERT_NE(nullptr, pool);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    bool started = false;
    struct Hold {
        std::mutex *m;
        std::condition_variable *cv;
        bool *started, *release;
    } hold{&m, &cv, &started, &release};
    auto hold_fn = [](void *arg) -> void * {
        Hold *h = static_cast<Hold *>(arg);
        std::unique_lock<std::mutex> lock(*h->m);
        *h->started = true;
        h->cv->notify_all();
        h->cv->wait(lock, [h] { return *h->release; });
        return nullptr;
    };
    auto nothing = [](void *) -> void * { return nullptr; };
    ASSERT_EQ(1, movra_threadpool_add_task(pool, hold_fn, &hold, 0));
    {
        // The worker is held before the queue fills, so no other task runs.
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return started; });
    }
    int queued = 1;
    while (movra_threadpool_add_task(pool, nothing, nullptr, 0) == 1) ++queued;
    EXPECT_EQ(THREADPOOL_CAPACITY, queued);

    const wqcsc_options o = options(0, pool);
    convert_and_check({WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 200, 1201, &kStrides[0], &kStrides[1], Guard::after}, &o);
    convert_and_check({WQCSC_FORMAT_I420, WQCSC_FORMAT_BGR24, 200, 1201, &kStrides[3], &kStrides[2], Guard::after}, &o);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    movra_threadpool_free(pool, 1);
}

// A pool without workers runs nothing that is queued on it: the conversion
// still completes.
TEST(FrameConvert, PoolWithoutWorkersStillCompletes) {
    movra_threadpool *pool = movra_threadpool_init(0);
    ASSERT_NE(nullptr, pool);
    const wqcsc_options o = options(0, pool);
    convert_and_check({WQCSC_FORMAT_NV21, WQCSC_FORMAT_ARGB, 200, 1201, &kStrides[1], &kStrides[4], Guard::after}, &o);
    movra_threadpool_free(pool, 1);
}

// Several callers converting different frames at once, on one pool of
// theirs and on threads of the library's own.
void convert_from_several_callers(movra_threadpool *pool, int32_t thread_count) {
    const int callers = 4, rounds = slow() ? 2 : 6;
    struct Job {
        int32_t from, to;
        Image in, want;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < callers; ++i) {
        const int32_t from = kFormats[(i * 4 + 1) % kFormatCount], to = kFormats[(i * 5 + 6) % kFormatCount];
        Image in = random_image(from, 200 + 2 * i, 1201 + 37 * i, uint32_t(i));  // four bands or more
        Image want = model_convert(in, to);
        jobs.push_back({from, to, std::move(in), std::move(want)});
    }
    std::vector<int> wrong(callers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            const Job &j = jobs[size_t(i)];
            GuardedFrame src(j.from, j.in.w, j.in.h, kStrides[size_t(i) % 5]);
            GuardedFrame dst(j.to, j.in.w, j.in.h, kStrides[size_t(i + 2) % 5]);
            src.write(j.in);
            const wqcsc_options o = options(thread_count, pool);
            for (int r = 0; r < rounds; ++r) {
                dst.fill(uint8_t(r));
                if (wqcsc_convert(&src.frame(), &dst.frame(), &o) != WQCSC_OK || !(dst.read() == j.want) ||
                    !dst.padding_intact())
                    ++wrong[size_t(i)];
            }
        });
    for (std::thread &t : threads) t.join();
    for (int i = 0; i < callers; ++i) EXPECT_EQ(0, wrong[size_t(i)]) << pair_name(jobs[size_t(i)].from, jobs[size_t(i)].to);
}

TEST(FrameConvert, CallersSharingOnePool) {
    movra_threadpool *pool = movra_threadpool_init(3);
    ASSERT_NE(nullptr, pool);
    convert_from_several_callers(pool, 0);
    movra_threadpool_free(pool, 1);
}

TEST(FrameConvert, CallersWithThreadsOfTheLibrary) {
    convert_from_several_callers(nullptr, 0);
    convert_from_several_callers(nullptr, 3);
}

// ---- Options records -----------------------------------------------------

// Fields past `size` are not read: they hold garbage here.
TEST(FrameConvert, OptionsFieldsPastTheSizeTakeDefaults) {
    const size_t upto_threads = offsetof(wqcsc_options, threads) + sizeof(int32_t);
    const size_t upto_pool = offsetof(wqcsc_options, pool) + sizeof(movra_threadpool *);
    for (size_t size : {upto_threads, upto_pool, sizeof(wqcsc_options)}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        wqcsc_options o;
        std::memset(&o, 0xEE, sizeof o);
        o.size = uint32_t(size);
        o.threads = 3;
        if (size >= upto_pool) o.pool = nullptr;
        if (size >= sizeof o) o.matrix = o.range = o.chroma = o.upsampling = 0;  // reserved stays garbage
        convert_and_check({WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I420, 33, 300, &kStrides[1], &kStrides[4], Guard::after},
                          &o);
    }
}

// ---- Colour options --------------------------------------------------------

// Every matrix x range x siting x upsampling choice, the defaults first.
std::vector<Colour> every_colour() {
    std::vector<Colour> all;
    for (int32_t m : {WQCSC_MATRIX_BT601, WQCSC_MATRIX_BT709, WQCSC_MATRIX_BT2020})
        for (int32_t r : {WQCSC_RANGE_FULL, WQCSC_RANGE_LIMITED})
            for (int32_t u : {WQCSC_UPSAMPLING_NEAREST, WQCSC_UPSAMPLING_LINEAR})
                for (int32_t ch : {WQCSC_CHROMA_TOPLEFT, WQCSC_CHROMA_CENTER, WQCSC_CHROMA_LEFT})
                    all.push_back({m, r, ch, u});
    return all;
}

wqcsc_options colour_options(int32_t threads, const Colour &c, movra_threadpool *pool = nullptr) {
    wqcsc_options o = options(threads, pool);
    o.matrix = c.matrix;
    o.range = c.range;
    o.chroma = c.chroma;
    o.upsampling = c.upsampling;
    return o;
}

// RGB to YCbCr or back: the conversions whose bytes the options change.
bool computes_colour(int32_t from, int32_t to) { return format_packed(from) != format_packed(to); }

// Every forward and inverse pair, every colour choice, at odd and even
// edges, with sources and destinations tight, padded and bottom-up (a
// bottom-up source is walked from its last row pair upward), on the calling
// thread.
TEST(FrameColour, EveryColourPairSizeAndStride) {
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{1, 1}, {3, 5}, {33, 17}, {7, 61}};
    const std::vector<Colour> colours = every_colour();
    uint32_t seed = 0;
    for (int32_t from : kFormats)
        for (int32_t to : kFormats) {
            if (!computes_colour(from, to)) continue;
            for (const Colour &colour : colours) {
                SCOPED_TRACE(colour_name(colour));
                const wqcsc_options o = colour_options(1, colour);
                for (const Size s : sizes)
                    for (size_t k = 0; k < 3; ++k) {
                        const Case c{from, to, s.w, s.h, &kStrides[k], &kStrides[(k + 1 + size_t(to)) % 3],
                                     ++seed % 2 ? Guard::before : Guard::after};
                        convert_and_check(c, &o, seed, colour);
                        if (HasFailure()) return;
                    }
            }
        }
}

// Moving chroma between layouts and repacking RGB compute no colour: every
// choice gives the defaults' bytes.
// Moves between YCbCr formats take the chroma choice where chroma loses
// resolution, never the matrix or range; repacks take none of them.
TEST(FrameColour, MovesAndRepacksIgnoreTheColourOptions) {
    const std::vector<Colour> colours = every_colour();
    uint32_t seed = 0;
    for (int32_t from : kFormats)
        for (int32_t to : kFormats) {
            if (computes_colour(from, to)) continue;
            for (const Colour &colour : colours) {
                SCOPED_TRACE(colour_name(colour));
                const wqcsc_options o = colour_options(1, colour);
                ++seed;
                const Case c{from, to, 33, 17, &kStrides[seed % 5], &kStrides[(seed + 2) % 5], Guard::after};
                Colour moved{};
                moved.chroma = format_packed(from) ? WQCSC_CHROMA_TOPLEFT : colour.chroma;
                moved.upsampling = format_packed(from) ? WQCSC_UPSAMPLING_NEAREST : colour.upsampling;
                convert_and_check(c, &o, seed, moved);  // against the default matrix and range
                if (HasFailure()) return;
            }
        }
}

// A tall frame of three bands (1986 rows, 1986 and an odd 29), converted by
// the calling thread alone, automatically (alone too at this size) and by
// four threads: the same bytes, the model's. One frame per pair and colour
// choice; under sanitizers one per pair, the choice changing from pair to
// pair.
TEST(FrameColour, BandsChangeNoByte) {
    constexpr int32_t w = 33, h = 4001;
    const std::vector<Colour> colours = every_colour();
    const size_t strides = sizeof kStrides / sizeof kStrides[0];
    size_t n = 0, pairs = 0;
    for (int32_t from : kFormats)
        for (int32_t to : kFormats) {
            if (!computes_colour(from, to)) continue;
            ++pairs;
            for (const Colour &colour : colours) {
                ++n;
                // A third of the choices per pair natively, turning with the pair.
                if ((n + pairs) % (slow() ? colours.size() : 3) != 0) continue;
                const Strides &ss = kStrides[n % strides], &ds = kStrides[(n + 3) % strides];
                SCOPED_TRACE(pair_name(from, to) + " " + colour_name(colour) + ", src " + ss.name + ", dst " + ds.name);
                const Image in = random_image(from, w, h, uint32_t(n)), want = model_convert(in, to, colour);
                GuardedFrame src(from, w, h, ss), dst(to, w, h, ds);
                src.write(in);
                for (int32_t threads : {1, 0, 4}) {
                    SCOPED_TRACE(testing::Message() << "threads " << threads);
                    const wqcsc_options o = colour_options(threads, colour);
                    dst.fill(0x5A);
                    EXPECT_EQ(WQCSC_OK, wqcsc_convert(&src.frame(), &dst.frame(), &o));
                    const Image got = dst.read();
                    EXPECT_TRUE(got == want) << first_difference(got, want);
                    EXPECT_TRUE(dst.padding_intact());
                }
                EXPECT_TRUE(src.read() == in && src.padding_intact());
                if (HasFailure()) return;
            }
        }
}

// Frames large enough for automatic threads to take helpers, and a caller's
// pool: a forward conversion with averaged chroma from a bottom-up source
// and an inverse one, limited range.
TEST(FrameColour, AutomaticThreadsAndAPoolChangeNoByte) {
    movra_threadpool *pool = movra_threadpool_init(3);
    ASSERT_NE(nullptr, pool);
    const Colour averaged{WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE};
    const Colour limited{WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT};
    for (const wqcsc_options &o : {colour_options(0, averaged), colour_options(0, averaged, pool)})
        convert_and_check({WQCSC_FORMAT_BGRA, WQCSC_FORMAT_NV12, 1025, 1025, &kStrides[3], &kStrides[1], Guard::after},
                          &o, 3, averaged);
    for (const wqcsc_options &o : {colour_options(0, limited), colour_options(0, limited, pool)})
        convert_and_check({WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24, 1025, 1025, &kStrides[2], &kStrides[4], Guard::after},
                          &o, 4, limited);
    movra_threadpool_free(pool, 1);
}

// A caller compiled before a colour field existed passes a record that ends
// before it: the fields past its size take their defaults, whatever the
// bytes there hold.
TEST(FrameColour, OlderCallersRecordsTakeTheDefaultColourFields) {
    struct Older {
        size_t size;
        Colour given, want;  // given: the fields within the size
    };
    const Older cases[] = {
        {offsetof(wqcsc_options, matrix), {}, {}},
        {offsetof(wqcsc_options, range), {WQCSC_MATRIX_BT709, 0, 0}, {WQCSC_MATRIX_BT709, 0, 0}},
        {offsetof(wqcsc_options, chroma), {WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, 0},
         {WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, 0}},
    };
    for (const Older &k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.size << ", " << colour_name(k.want));
        wqcsc_options o;
        std::memset(&o, 0xEE, sizeof o);
        o.size = uint32_t(k.size);
        o.threads = 1;
        o.pool = nullptr;
        if (k.size > offsetof(wqcsc_options, matrix)) o.matrix = k.given.matrix;
        if (k.size > offsetof(wqcsc_options, range)) o.range = k.given.range;
        convert_and_check({WQCSC_FORMAT_ABGR, WQCSC_FORMAT_NV21, 33, 17, &kStrides[2], &kStrides[1], Guard::after},
                          &o, 5, k.want);
        convert_and_check({WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGR24, 33, 17, &kStrides[1], &kStrides[2], Guard::after},
                          &o, 6, k.want);
    }
}

// A caller built against the 1.3 record (28 bytes and, on 64-bit targets,
// 4 of padding, which may hold anything) gets nearest chroma: `upsampling`
// starts past its size.
TEST(FrameColour, RecordsOfVersionOnePointThreeGetNearestChroma) {
    struct Record13 {
        uint32_t size;
        int32_t threads;
        movra_threadpool *pool;
        int32_t matrix, range, chroma;
    };
    union {
        Record13 old;
        unsigned char bytes[64];
    } record;
    std::memset(record.bytes, 0x01, sizeof record.bytes);  // padding and beyond: upsampling 0x01010101 if read
    record.old = Record13{};
    std::memset(record.bytes + offsetof(Record13, chroma) + 4, 0x01, sizeof(Record13) - offsetof(Record13, chroma) - 4);
    record.old.size = sizeof(Record13);
    record.old.threads = 1;
    record.old.matrix = WQCSC_MATRIX_BT709;
    record.old.range = WQCSC_RANGE_LIMITED;
    record.old.chroma = WQCSC_CHROMA_CENTER;
    const auto *o = reinterpret_cast<const wqcsc_options *>(record.bytes);
    ASSERT_EQ(sizeof(void *) == 8 ? 32u : 24u, sizeof(Record13));
    const Colour nearest{WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_NEAREST};
    convert_and_check({WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 33, 17, &kStrides[1], &kStrides[2], Guard::after}, o,
                      7, nearest);
    convert_and_check({WQCSC_FORMAT_I422, WQCSC_FORMAT_BGR24, 33, 17, &kStrides[1], &kStrides[2], Guard::after}, o,
                      8, nearest);
}

// ---- Rejected calls and edge cases, on planes anywhere in an arena -------

// The frames of one call: each plane in a guarded buffer of its own, rows
// tight, plus a 4096-byte scratch buffer that a case may move planes into.
struct Call {
    Arena arena;
    wqcsc_frame src{}, dst{};
    wqcsc_options opts = options(0);
    const wqcsc_frame *ps = &src, *pd = &dst;
    const wqcsc_options *po = nullptr;
    uint8_t *scratch = nullptr;

    Call(int32_t from, int32_t to, int32_t w, int32_t h) {
        src = make(from, w, h, 0x21);
        dst = make(to, w, h, 0x5A);
        scratch = arena.add(4096, Guard::after, 0x77);
        for (size_t i = 0; i < 4096; ++i) scratch[i] = uint8_t(i * 7 + 1);
    }
    wqcsc_frame make(int32_t f, int32_t w, int32_t h, uint8_t fill) {
        wqcsc_frame fr{};
        fr.format = f, fr.width = w, fr.height = h;
        for (int i = 0; i < plane_count(f); ++i) {
            const PlaneGeom g = plane_geom(f, w, h, i);
            fr.stride[i] = ptrdiff_t(g.row_bytes);
            fr.plane[i] = arena.plane(g.row_bytes, g.rows, fr.stride[i], Guard::after, uint8_t(fill + i));
        }
        return fr;
    }
    // Moves plane i of `f` to `offset` in the scratch buffer, at `stride`
    // (negative: rows run upward from there).
    static void place(wqcsc_frame &f, int i, uint8_t *at, ptrdiff_t stride) {
        f.plane[i] = at;
        f.stride[i] = stride;
    }
};

struct EdgeCase {
    const char *name;
    int32_t from, to, w, h;
    int32_t code;
    std::function<void(Call &)> change;
};

constexpr ptrdiff_t kHugeStride = PTRDIFF_MAX / 2 + 1;

// One past the highest address a plane may reach: 64-bit Linux has no user
// address at or above 2^63 (AArch64, whose top byte is a tag, none at or
// above 2^56); a 32-bit process may use every address.
#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(__aarch64__)
constexpr uintptr_t kAddressEnd = (uintptr_t{1} << 56) - 1;
#else
constexpr uintptr_t kAddressEnd = uintptr_t{1} << 63;
#endif
#else
constexpr uintptr_t kAddressEnd = UINTPTR_MAX;
#endif

// A stride that puts row 1 of a plane `before` bytes short of the end of
// the addresses (or as far as a stride goes).
ptrdiff_t stride_to_the_end(const uint8_t *top, uintptr_t before) {
    const uintptr_t gap = kAddressEnd - before - reinterpret_cast<uintptr_t>(top);
    return ptrdiff_t(std::min<uintptr_t>(gap, uintptr_t(PTRDIFF_MAX)));
}

// A negative stride that puts row 1 of a plane `below` bytes under address 0.
ptrdiff_t stride_below_zero(const uint8_t *top, uintptr_t below) {
    const uintptr_t gap = reinterpret_cast<uintptr_t>(top) + below;
    return -ptrdiff_t(std::min<uintptr_t>(gap, uintptr_t(PTRDIFF_MAX)));
}

// Two planes given bytes in common: plane i of `a` at the scratch buffer's
// start and plane j of `b` from its fifth byte, rows tight.
void share_bytes(Call &c, wqcsc_frame Call::*a, int i, wqcsc_frame Call::*b, int j) {
    Call::place(c.*a, i, c.scratch, (c.*a).stride[i]);
    Call::place(c.*b, j, c.scratch + 4, (c.*b).stride[j]);
}

EdgeCase sharing(const char *name, wqcsc_frame Call::*a, int i, wqcsc_frame Call::*b, int j) {
    return {name, WQCSC_FORMAT_I420, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_OVERLAP,
            [=](Call &c) { share_bytes(c, a, i, b, j); }};
}

const EdgeCase kEdgeCases[] = {
    // Null frames and planes.
    {"null source frame", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_ARGUMENT, [](Call &c) { c.ps = nullptr; }},
    {"null destination frame", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) { c.pd = nullptr; }},
    {"null source plane", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) { c.src.plane[0] = nullptr; }},
    {"null destination chroma", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) { c.dst.plane[1] = nullptr; }},
    {"null source Cr", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) { c.src.plane[2] = nullptr; }},
    {"null destination Cr", WQCSC_FORMAT_NV21, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) { c.dst.plane[2] = nullptr; }},
    // Unused plane fields are not looked at.
    {"garbage in unused planes", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, 8, 4, WQCSC_OK,
     [](Call &c) {
         c.src.plane[2] = c.dst.plane[1] = c.dst.plane[2] = c.scratch;
         c.src.stride[2] = c.dst.stride[1] = c.dst.stride[2] = -1;
     }},
    // Formats.
    {"source format 0", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_FORMAT, [](Call &c) { c.src.format = 0; }},
    {"destination format 18", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_FORMAT,
     [](Call &c) { c.dst.format = 18; }},
    {"source format -1", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_FORMAT, [](Call &c) { c.src.format = -1; }},
    // Sizes.
    {"negative width", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.src.width = c.dst.width = -8; }},
    {"negative height", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.src.height = c.dst.height = -4; }},
    {"widths differ", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_SIZE, [](Call &c) { c.dst.width = 6; }},
    {"heights differ", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_SIZE, [](Call &c) { c.src.height = 2; }},
    {"source rows overflow", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 3, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[0] = kHugeStride; }},
    {"destination rows overflow, bottom-up", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGR24, 8, 3, WQCSC_E_SIZE,
     [](Call &c) { c.dst.stride[0] = -kHugeStride; }},
    {"chroma rows overflow", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420, 8, 6, WQCSC_E_SIZE,
     [](Call &c) { c.dst.stride[2] = kHugeStride; }},
    // A plane's reach (rows x |stride| + row bytes) must fit ptrdiff_t and
    // the address space, upward and downward.
    {"source stride PTRDIFF_MAX, two rows", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 2, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[0] = PTRDIFF_MAX; }},
    {"source stride -PTRDIFF_MAX, two rows", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 2, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[0] = -PTRDIFF_MAX; }},
    {"destination chroma stride PTRDIFF_MAX", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.dst.stride[2] = PTRDIFF_MAX; }},
    {"source chroma reach a byte past PTRDIFF_MAX", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[1] = PTRDIFF_MAX - 7; }},  // 1 x stride + 8 row bytes
    {"destination rows past the highest address", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 2, WQCSC_E_SIZE,
     [](Call &c) { c.dst.stride[0] = stride_to_the_end(c.dst.plane[0], 16); }},
    {"destination rows up to the highest address", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 1, WQCSC_OK,
     [](Call &c) { c.dst.stride[0] = stride_to_the_end(c.dst.plane[0], 16); }},  // one row: never used
    {"source rows past the highest address", WQCSC_FORMAT_I420, WQCSC_FORMAT_NV21, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[0] = stride_to_the_end(c.src.plane[0], 1); }},
    {"bottom-up source rows below address 0", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_NV12, 8, 2, WQCSC_E_SIZE,
     [](Call &c) { c.src.stride[0] = stride_below_zero(c.src.plane[0], 1); }},
    {"bottom-up destination chroma below address 0", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV21, 8, 4, WQCSC_E_SIZE,
     [](Call &c) { c.dst.stride[1] = stride_below_zero(c.dst.plane[1], 64); }},
    {"largest sizes", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_ABGR, 8, 4, WQCSC_E_SIZE,
     [](Call &c) {
         c.src.width = c.dst.width = c.src.height = c.dst.height = INT32_MAX;
         c.src.stride[0] = c.dst.stride[0] = PTRDIFF_MAX;
     }},
    // Strides.
    {"source stride a byte short", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_STRIDE,
     [](Call &c) { c.src.stride[0] = 31; }},
    {"bottom-up destination stride a byte short", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGB24, 8, 4, WQCSC_E_STRIDE,
     [](Call &c) { c.dst.stride[0] = -23; }},
    {"chroma stride a byte short", WQCSC_FORMAT_NV21, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_STRIDE,
     [](Call &c) { c.src.stride[1] = 7; }},
    {"Cr stride a byte short", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_STRIDE,
     [](Call &c) { c.dst.stride[2] = 3; }},
    {"zero stride, two rows", WQCSC_FORMAT_ARGB, WQCSC_FORMAT_BGRA, 8, 2, WQCSC_E_STRIDE,
     [](Call &c) { c.src.stride[0] = 0; }},
    // A plane of one row never uses its stride.
    {"zero chroma stride, two rows", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 2, WQCSC_OK,
     [](Call &c) { c.dst.stride[1] = 0; }},
    {"any stride, one row", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 1, WQCSC_OK,
     [](Call &c) {
         c.src.stride[0] = 0, c.src.stride[1] = -3;
         c.dst.stride[0] = 1, c.dst.stride[1] = -1000, c.dst.stride[2] = 0;
     }},
    // Overlaps: one byte shared is enough; next to each other is fine.
    {"destination on the source", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_BGRA, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) { c.dst.plane[0] = c.src.plane[0]; }},
    {"destination from the source's last byte", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) {
         Call::place(c.src, 0, c.scratch, 32);
         Call::place(c.dst, 0, c.scratch + 127, 8);
     }},
    {"destination right after the source", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_OK,
     [](Call &c) {
         Call::place(c.src, 0, c.scratch, 32);
         Call::place(c.dst, 0, c.scratch + 128, 8);
     }},
    {"destination ending on the source's first byte", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) {
         Call::place(c.dst, 0, c.scratch, 32);
         Call::place(c.src, 1, c.scratch + 127, 8);
     }},
    {"bottom-up source under the destination", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) {
         Call::place(c.src, 0, c.scratch + 96, -32);  // rows at 96, 64, 32, 0
         Call::place(c.dst, 1, c.scratch + 4, 8);
     }},
    {"bottom-up source just below the destination", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_OK,
     [](Call &c) {
         Call::place(c.src, 0, c.scratch + 96, -32);
         Call::place(c.dst, 1, c.scratch + 128, 8);
     }},
    {"bottom-up destination over the source", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) {
         Call::place(c.dst, 0, c.scratch + 1000, -24);  // rows from 928 to 1023
         Call::place(c.src, 2, c.scratch + 920, 4);     // rows 920-923, 924-927
         c.src.stride[2] = 5;                           // second row 925-928
     }},
    {"destination chroma on its luma", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV21, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) {
         Call::place(c.dst, 0, c.scratch, 8);
         Call::place(c.dst, 1, c.scratch + 31, 8);
     }},
    // Rows are compared, not the planes' outer ranges.
    {"destination Cb and Cr rows taking turns", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420, 8, 4, WQCSC_OK,
     [](Call &c) {
         Call::place(c.dst, 1, c.scratch, 8);
         Call::place(c.dst, 2, c.scratch + 4, 8);
     }},
    {"destination rows in the source's padding", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGB24, 8, 4, WQCSC_OK,
     [](Call &c) {
         Call::place(c.src, 0, c.scratch, 40);   // rows 0-7, 40-47, ...
         Call::place(c.dst, 0, c.scratch + 8, 40);  // rows 8-31, 48-71, ...
     }},
    {"destination Cb and Cr the same", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) { c.dst.plane[2] = c.dst.plane[1]; }},
    {"destination Cr rows inside its Y plane", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_OVERLAP,
     [](Call &c) { c.dst.plane[2] = c.dst.plane[0] + 8; }},
    // Every pair of planes, not only neighbours: each destination plane
    // against each source plane and each other destination plane.
    sharing("destination Y and Cb share bytes", &Call::dst, 0, &Call::dst, 1),
    sharing("destination Y and Cr share bytes", &Call::dst, 0, &Call::dst, 2),
    sharing("destination Cb and Cr share bytes", &Call::dst, 1, &Call::dst, 2),
    sharing("destination Cr and Y share bytes", &Call::dst, 2, &Call::dst, 0),
    sharing("source Y and destination Y share bytes", &Call::src, 0, &Call::dst, 0),
    sharing("source Y and destination Cb share bytes", &Call::src, 0, &Call::dst, 1),
    sharing("source Y and destination Cr share bytes", &Call::src, 0, &Call::dst, 2),
    sharing("source Cb and destination Y share bytes", &Call::src, 1, &Call::dst, 0),
    sharing("source Cb and destination Cb share bytes", &Call::src, 1, &Call::dst, 1),
    sharing("source Cb and destination Cr share bytes", &Call::src, 1, &Call::dst, 2),
    sharing("source Cr and destination Y share bytes", &Call::src, 2, &Call::dst, 0),
    sharing("source Cr and destination Cb share bytes", &Call::src, 2, &Call::dst, 1),
    sharing("source Cr and destination Cr share bytes", &Call::src, 2, &Call::dst, 2),
    // The source is only read: its planes may share bytes.
    {"source Cb and Cr the same", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, 8, 4, WQCSC_OK,
     [](Call &c) { c.src.plane[2] = c.src.plane[1]; }},
    {"source chroma inside its luma", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_OK,
     [](Call &c) { c.src.plane[1] = c.src.plane[0] + 5; }},
    // Options.
    {"options size 0", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.size = 0;
         c.po = &c.opts;
     }},
    {"options size short of threads", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, threads) + 3);
         c.po = &c.opts;
     }},
    {"negative threads", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.threads = -1;
         c.po = &c.opts;
     }},
    {"matrix 3", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.matrix = 3;
         c.po = &c.opts;
     }},
    {"matrix -1", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.matrix = -1;
         c.po = &c.opts;
     }},
    {"range 2", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.range = 2;
         c.po = &c.opts;
     }},
    {"chroma -1", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGR24, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.chroma = -1;
         c.po = &c.opts;
     }},
    {"chroma 3 of a conversion without chroma", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.chroma = 3;
         c.po = &c.opts;
     }},
    {"upsampling 2", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.upsampling = 2;
         c.po = &c.opts;
     }},
    {"upsampling -1 of a conversion without upsampling", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4,
     WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.upsampling = -1;
         c.po = &c.opts;
     }},
    // A size inside a field would take part of it (half a pool pointer).
    {"options size inside the pool pointer", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, pool) + sizeof(void *) / 2);
         c.po = &c.opts;
     }},
    {"options size inside matrix", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, matrix) + 2);
         c.po = &c.opts;
     }},
    // A caller older than the colour fields: whatever lies past its size is
    // not read, and the default arithmetic is used.
    {"options ending before matrix, garbage past it", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 7, 5, WQCSC_OK,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, matrix));
         c.opts.matrix = c.opts.range = c.opts.chroma = -0x11111112;
         c.po = &c.opts;
     }},
    {"options ending before matrix, inverse", WQCSC_FORMAT_I420, WQCSC_FORMAT_ARGB, 7, 5, WQCSC_OK,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, matrix));
         c.opts.matrix = 1;
         c.opts.range = 1;
         c.po = &c.opts;
     }},
    {"options ending before chroma, chroma garbage", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_I420, 7, 5, WQCSC_OK,
     [](Call &c) {
         c.opts.size = uint32_t(offsetof(wqcsc_options, chroma));
         c.opts.chroma = 9;
         c.po = &c.opts;
     }},
    {"options null", WQCSC_FORMAT_I420, WQCSC_FORMAT_NV21, 8, 4, WQCSC_OK, [](Call &c) { c.po = nullptr; }},
    {"options of a newer caller", WQCSC_FORMAT_I420, WQCSC_FORMAT_NV21, 8, 4, WQCSC_OK,
     [](Call &c) {
         c.opts.size = sizeof(wqcsc_options) + 64;  // read no further than this library's fields
         c.po = &c.opts;
     }},
    // Empty frames: nothing needed, nothing touched.
    {"zero width, null planes", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_OK,
     [](Call &c) {
         c.src = wqcsc_frame{WQCSC_FORMAT_RGBA, 0, 4, {}, {}};
         c.dst = wqcsc_frame{WQCSC_FORMAT_NV12, 0, 4, {}, {}};
     }},
    {"zero height, null planes", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGR24, 8, 4, WQCSC_OK,
     [](Call &c) {
         c.src = wqcsc_frame{WQCSC_FORMAT_I420, 8, 0, {}, {}};
         c.dst = wqcsc_frame{WQCSC_FORMAT_BGR24, 8, 0, {}, {}};
     }},
    {"zero size, planes given", WQCSC_FORMAT_NV21, WQCSC_FORMAT_ABGR, 8, 4, WQCSC_OK,
     [](Call &c) { c.src.width = c.dst.width = c.src.height = c.dst.height = 0; }},
    // Several faults: the first check in the documented order gives the code
    // (null frame, options, formats, sizes, null planes, byte counts,
    // strides, overlaps).
    {"null frame before options", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) {
         c.pd = nullptr;
         c.opts.threads = -1;
         c.po = &c.opts;
     }},
    {"options before formats", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.src.format = 0;
         c.opts.matrix = 7;
         c.po = &c.opts;
     }},
    {"options of an empty frame", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_OPTIONS,
     [](Call &c) {
         c.src.height = c.dst.height = 0;
         c.opts.size = 0;
         c.po = &c.opts;
     }},
    {"formats before sizes", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_FORMAT,
     [](Call &c) {
         c.dst.format = 18;
         c.dst.width = -1;
     }},
    {"sizes before null planes", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, 8, 4, WQCSC_E_SIZE,
     [](Call &c) {
         c.dst.height = 3;
         c.src.plane[0] = nullptr;
     }},
    {"null planes before strides", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_ARGUMENT,
     [](Call &c) {
         c.dst.plane[1] = nullptr;
         c.src.stride[0] = 1;
     }},
    {"byte counts before strides", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420, 8, 4, WQCSC_E_SIZE,
     [](Call &c) {
         c.src.stride[0] = 1;
         c.dst.stride[0] = kHugeStride;
     }},
    {"strides before overlaps", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_BGRA, 8, 4, WQCSC_E_STRIDE,
     [](Call &c) {
         c.dst.plane[0] = c.src.plane[0];
         c.dst.stride[0] = 16;
     }},
};

TEST(FrameConvert, RejectedCallsLeaveTheDestinationUntouched) {
    for (const EdgeCase &e : kEdgeCases) {
        SCOPED_TRACE(testing::Message() << e.name << " (" << pair_name(e.from, e.to) << ")");
        Call c(e.from, e.to, e.w, e.h);
        e.change(c);
        const Arena::Snapshot before = c.arena.snapshot();
        Image want;
        if (e.code == WQCSC_OK) want = model_convert(read_frame(c.src), c.dst.format);
        EXPECT_EQ(e.code, wqcsc_convert(c.ps, c.pd, c.po));
        EXPECT_EQ("", c.arena.check(before, &c.dst, e.code == WQCSC_OK ? &want : nullptr));
    }
}

// ---- Informational calls -----------------------------------------------

TEST(FrameInfo, StrerrorHasALineForEveryCode) {
    const int32_t codes[] = {WQCSC_OK,       WQCSC_E_ARGUMENT, WQCSC_E_FORMAT, WQCSC_E_SIZE,
                             WQCSC_E_STRIDE, WQCSC_E_OVERLAP,  WQCSC_E_OPTIONS};
    std::vector<std::string> seen;
    for (int32_t code : codes) {
        const char *s = wqcsc_strerror(code);
        ASSERT_NE(nullptr, s) << code;
        EXPECT_NE(std::string(s), "") << code;
        EXPECT_NE(std::string(s), "unknown error") << code;
        EXPECT_EQ(nullptr, std::strchr(s, '\n')) << code;
        for (const std::string &other : seen) EXPECT_NE(other, s) << code;
        seen.push_back(s);
    }
    for (int32_t code : {1, -7, 100, INT32_MIN, INT32_MAX}) EXPECT_STREQ("unknown error", wqcsc_strerror(code)) << code;
}

TEST(FrameInfo, VersionMatchesTheMacros) {
    char want[64];
    std::snprintf(want, sizeof want, "%d.%d.%d", WQCSC_VERSION_MAJOR, WQCSC_VERSION_MINOR, WQCSC_VERSION_PATCH);
    ASSERT_NE(nullptr, wqcsc_version());
    EXPECT_STREQ(want, wqcsc_version());
}

// WQCSC_KERNELS names a set: it is used if this CPU runs it; otherwise (and
// when unset) the best set is. ctest runs this with several values.
TEST(FrameInfo, KernelsNamesTheSetInUse) {
    const std::vector<const wqcsc::KernelSet *> sets = wqcsc::supported_kernel_sets();
    std::string want = sets.back()->name;
    const char *env = std::getenv("WQCSC_KERNELS");
    if (env != nullptr)
        for (const wqcsc::KernelSet *k : sets)
            if (std::string(k->name) == env) want = env;
    ASSERT_NE(nullptr, wqcsc_kernels());
    EXPECT_EQ(want, wqcsc_kernels()) << "WQCSC_KERNELS=" << (env ? env : "(unset)");
    // Reading the choice again gives the same one, and conversions stay exact.
    EXPECT_EQ(want, wqcsc_kernels());
    convert_and_check({WQCSC_FORMAT_ABGR, WQCSC_FORMAT_NV21, 67, 40, &kStrides[4], &kStrides[3], Guard::after},
                      nullptr);
    convert_and_check({WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, 67, 40, &kStrides[2], &kStrides[1], Guard::after},
                      nullptr);
    const wqcsc_options o = options(0);
    convert_and_check({WQCSC_FORMAT_RGB24, WQCSC_FORMAT_I420, 200, 1201, &kStrides[1], &kStrides[3], Guard::after}, &o);
    // The set's colour kernels (or the portable ones it falls back to).
    const Colour averaged{WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE};
    const Colour limited{WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT};
    const wqcsc_options a = colour_options(1, averaged), l = colour_options(1, limited);
    convert_and_check({WQCSC_FORMAT_ARGB, WQCSC_FORMAT_I420, 67, 41, &kStrides[3], &kStrides[1], Guard::after}, &a,
                      1, averaged);
    convert_and_check({WQCSC_FORMAT_NV21, WQCSC_FORMAT_RGBA, 67, 41, &kStrides[2], &kStrides[4], Guard::after}, &l,
                      1, limited);
}

}  // namespace
