// SPDX-License-Identifier: BSD-3-Clause
// The converter handle: the table of pairs, the result codes and the order
// of the checks, and the stand-in imaging library's size rule.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqtest;

namespace {

// The first character is the lowest byte: 0x59 'Y', 0x32 '2', 0x36 '6', 0x34 '4'. It is used where
// a code must have no size rule at all.
constexpr fourcc kUnknown = 0x34363259;  // "Y264"

// Packs four characters with the first in the lowest byte, so "RGBA" becomes 0x41424752. Each goes
// through uint8_t before it is widened, since a negative char would otherwise spread its sign over
// the higher bytes. The terminating zero is not read.
uint32_t fourcc_of(const char s[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

TEST(ImageSize, PackedSizesAndRejections) {
    // One byte is enough behind the pointer, although some cases claim almost 4 GiB: the size must
    // come from the record's fields, without reading pixels.
    uint8_t byte = 0;
    struct Case {
        int32_t w, h;
        fourcc f;
        void *pixels;
        uint32_t size;
    };
    // Odd sizes round the chroma up: 5x3 has 15 luma bytes and 3x2 chroma samples of two bytes, 27
    // in all. The last row is the largest result here that still fits, 4294836224, just under
    // 2^32.
    const Case cases[] = {
        {4, 2, WQ_FOURCC_RGBA, &byte, 32},      {5, 3, WQ_FOURCC_NV12, &byte, 15 + 12}, {5, 3, WQ_FOURCC_NV21, &byte, 27},
        {5, 3, WQ_FOURCC_YUVP, &byte, 27},      {1, 1, WQ_FOURCC_YUVP, &byte, 3},       {0, 3, WQ_FOURCC_RGBA, &byte, 0},
        {3, -1, WQ_FOURCC_RGBA, &byte, 0},      {3, 3, kUnknown, &byte, 0},          {3, 3, WQ_FOURCC_RGBA, nullptr, 0},
        {65537, 65536, WQ_FOURCC_NV12, &byte, 0},  // 6.4e9 bytes must not wrap
        {32768, 32768, WQ_FOURCC_RGBA, &byte, 0},  // exactly 2^32
        {32767, 32768, WQ_FOURCC_RGBA, &byte, 4u * 32767u * 32768u},
    };
    for (const Case &c : cases) {
        WQImage img{0, c.pixels, c.w, c.h, c.f};
        EXPECT_EQ(WQImage_size(&img), c.size) << c.w << "x" << c.h;
    }
    // A missing record gives the same 0 as a record that cannot be sized.
    EXPECT_EQ(WQImage_size(nullptr), 0u);
}

TEST(Handle, TableOfPairs) {
    // Spelling the codes out from characters pins the header's constants to their byte order,
    // which the lower-case cases below also depend on.
    EXPECT_EQ(fourcc_of("RGBA"), WQ_FOURCC_RGBA);
    EXPECT_EQ(fourcc_of("NV12"), WQ_FOURCC_NV12);
    EXPECT_EQ(fourcc_of("NV21"), WQ_FOURCC_NV21);
    EXPECT_EQ(fourcc_of("YUVP"), WQ_FOURCC_YUVP);
    const fourcc supported[3][2] = {{WQ_FOURCC_RGBA, WQ_FOURCC_NV12}, {WQ_FOURCC_RGBA, WQ_FOURCC_NV21}, {WQ_FOURCC_YUVP, WQ_FOURCC_RGBA}};
    for (auto &p : supported) {
        // The first two arguments are opaque, so extreme values must not make a supported pair
        // fail.
        wq_csc_handle *h = wq_csc_init(0xFFFFFFFF, 7, p[0], p[1]);
        EXPECT_NE(h, nullptr);
        wq_csc_release(h);
    }
    // A pair counts in one direction only, and codes are compared with their case: the reverse of
    // a supported pair, equal formats and lower-case spellings are all refused.
    const fourcc unsupported[][2] = {{WQ_FOURCC_NV12, WQ_FOURCC_RGBA}, {WQ_FOURCC_RGBA, WQ_FOURCC_YUVP}, {WQ_FOURCC_RGBA, WQ_FOURCC_RGBA},
                                     {fourcc_of("rgba"), WQ_FOURCC_NV12}, {WQ_FOURCC_RGBA, fourcc_of("nv12")},
                                     {fourcc_of("yuvp"), WQ_FOURCC_RGBA}, {WQ_FOURCC_NV21, WQ_FOURCC_RGBA}};
    for (auto &p : unsupported) EXPECT_EQ(wq_csc_init(0, 0, p[0], p[1]), nullptr);
    // Releasing null must do nothing; the test passes by returning from the call.
    wq_csc_release(nullptr);
}

// Each pair converts exactly like its entry point, whatever opaque values.
TEST(Handle, ConvertsLikeTheEntryPoint) {
    // Both sides are odd, so the last column and row have chroma of their own: 19x11 needs 209
    // luma bytes and 2 * 10 * 6 = 120 of chroma, 329 in all.
    const int32_t w = 19, h = 11;
    const size_t yuv = size_t(w) * h + 2 * chroma_w(w) * ((h + 1) / 2);
    std::vector<uint8_t> rgba(4 * w * h), i420(yuv);
    fill_random(rgba.data(), rgba.size(), 1);
    fill_random(i420.data(), i420.size(), 2);
    struct Pair {
        fourcc s, d;
        csc_convert_fn entry;
        // Borrowed: the pairs point at the two vectors above, which must outlive the table.
        std::vector<uint8_t> *src;
        size_t dst_size;
    } pairs[] = {{WQ_FOURCC_RGBA, WQ_FOURCC_NV12, rgba8888_to_nv12, &rgba, yuv},
                 {WQ_FOURCC_RGBA, WQ_FOURCC_NV21, rgba8888_to_nv21, &rgba, yuv},
                 {WQ_FOURCC_YUVP, WQ_FOURCC_RGBA, yuv420_to_rgba8888, &i420, 4 * size_t(w) * h}};
    for (const Pair &p : pairs) {
        std::vector<uint8_t> want(p.dst_size), got(p.dst_size);
        // The direct call gives the expected bytes, so this test shows agreement between the two
        // routes and leaves the correctness of the colours to other tests.
        p.entry(w, h, p.src->data(), want.data());
        wq_csc_handle *handle = wq_csc_init(123, 456, p.s, p.d);
        WQImage src{1, p.src->data(), w, h, p.s}, dst{2, got.data(), w, h, p.d};
        EXPECT_EQ(wq_csc_convert(handle, &src, &dst), CSC_OK);
        EXPECT_EQ(got, want);
        wq_csc_release(handle);
    }
}

// The checks in order: null handle/records/pixels, then the sizes (source
// first), then the formats, then width, then height. The destination is
// untouched on every error.
TEST(Handle, ResultCodesAndTheirOrder) {
    // 128 bytes hold an 8x4 RGBA image. NV12 needs only 48 of them, so the marker check on errors
    // also covers the bytes behind the image.
    std::vector<uint8_t> src_px(4 * 8 * 4, 1), dst_px(4 * 8 * 4, 0xAB);
    wq_csc_handle *handle = wq_csc_init(0, 0, WQ_FOURCC_RGBA, WQ_FOURCC_NV12);
    // The flags replace a pointer by null; the rest describe the source and then the destination.
    // A row that breaks two rules with different codes shows which check comes first.
    struct Case {
        const char *what;
        bool null_handle, null_src, null_dst, null_src_px, null_dst_px;
        int32_t sw, sh;
        fourcc sf;
        int32_t dw, dh;
        fourcc df;
        int32_t code;
    };
    // A source width of -1 together with a wrong format must give the geometry code, because a
    // size of 0 is found before formats are compared. For the same reason "nv12" in lower case is
    // a geometry error: it has no size.
    const Case cases[] = {
        {"ok", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV12, CSC_OK},
        {"null handle", true, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV12, CSC_ERR_ARGUMENT},
        {"null source", false, true, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV12, CSC_ERR_ARGUMENT},
        {"null destination", false, false, true, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV12,
         CSC_ERR_ARGUMENT},
        {"null source pixels", false, false, false, true, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV12,
         CSC_ERR_ARGUMENT},
        {"null dst pixels before bad source size", false, false, false, false, true, 0, 4, WQ_FOURCC_RGBA, 8, 4,
         WQ_FOURCC_NV12, CSC_ERR_ARGUMENT},
        {"source size zero before wrong format", false, false, false, false, false, -1, 4, WQ_FOURCC_NV21, 8, 4,
         WQ_FOURCC_NV12, CSC_ERR_GEOMETRY},
        {"destination size zero", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 0, WQ_FOURCC_NV12,
         CSC_ERR_GEOMETRY},
        {"unknown source code fails the size check", false, false, false, false, false, 8, 4, kUnknown, 8, 4,
         WQ_FOURCC_NV12, CSC_ERR_GEOMETRY},
        {"wrong source format before width", false, false, false, false, false, 8, 4, WQ_FOURCC_NV12, 6, 4,
         WQ_FOURCC_NV12, CSC_ERR_FORMAT},
        {"wrong destination format", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4, WQ_FOURCC_NV21,
         CSC_ERR_FORMAT},
        {"case-altered destination code", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 4,
         fourcc_of("nv12"), CSC_ERR_GEOMETRY},
        {"widths differ", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 6, 4, WQ_FOURCC_NV12, CSC_ERR_GEOMETRY},
        {"heights differ", false, false, false, false, false, 8, 4, WQ_FOURCC_RGBA, 8, 2, WQ_FOURCC_NV12,
         CSC_ERR_GEOMETRY},
    };
    for (const Case &c : cases) {
        // Refilled for each case, because the successful one overwrites the marker and would make
        // the next error case look as if it had written.
        std::fill(dst_px.begin(), dst_px.end(), 0xAB);
        WQImage src{0, c.null_src_px ? nullptr : src_px.data(), c.sw, c.sh, c.sf};
        WQImage dst{0, c.null_dst_px ? nullptr : dst_px.data(), c.dw, c.dh, c.df};
        const int32_t got = wq_csc_convert(c.null_handle ? nullptr : handle, c.null_src ? nullptr : &src,
                                           c.null_dst ? nullptr : &dst);
        EXPECT_EQ(got, c.code) << c.what;
        if (c.code != CSC_OK) {
            for (uint8_t b : dst_px) ASSERT_EQ(b, 0xAB) << c.what;
        } else {
            // The source is nearly black, so its first luma byte is far from 0xAB and a changed
            // byte shows that the conversion wrote.
            EXPECT_NE(dst_px[0], 0xAB);
        }
    }
    wq_csc_release(handle);
}

// One handle serving several threads at once, tall images included.
TEST(Handle, SharedAcrossThreads) {
    wq_csc_handle *handle = wq_csc_init(0, 0, WQ_FOURCC_YUVP, WQ_FOURCC_RGBA);
    const int32_t w = 16;
    std::vector<std::thread> threads;
    // Ints rather than bools: vector<bool> packs neighbours into one word, and threads that set
    // different elements would then race.
    std::vector<int> ok(6, 0);
    // The index is captured by value, since the loop changes it while earlier threads are running.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            // Short and tall images alternate between threads. Both heights are odd, so the last
            // luma row has a chroma row to itself.
            const int32_t h = t % 2 ? 1201 : 37;
            std::vector<uint8_t> src(size_t(w) * h + 2 * 8 * ((h + 1) / 2)), dst(4 * size_t(w) * h), want(dst.size());
            // A seed per thread gives each its own picture, so that data mixed up between calls
            // would show.
            fill_random(src.data(), src.size(), uint32_t(t));
            _yuv420_to_rgba8888_sg(w, h, src.data(), want.data());
            WQImage s{0, src.data(), w, h, WQ_FOURCC_YUVP}, d{0, dst.data(), w, h, WQ_FOURCC_RGBA};
            // The outcome is only stored here and is checked on the main thread after the joins.
            ok[t] = wq_csc_convert(handle, &s, &d) == CSC_OK && dst == want;
        });
    // Joining comes first: it makes the results visible to this thread and ensures that no
    // conversion still uses the handle when it is released.
    for (auto &t : threads) t.join();
    for (int v : ok) EXPECT_TRUE(v);
    wq_csc_release(handle);
}

}  // namespace
