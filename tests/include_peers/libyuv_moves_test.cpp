// SPDX-License-Identifier: BSD-3-Clause
// The byte orders and chroma layouts of the frame interface against libyuv,
// on the conversions that only move samples (exact in both libraries).
// libyuv names packed formats by their little-endian word, so its ARGB is
// the frame interface's BGRA, its RAW our RGB24, its RGB24 our BGR24.
#include <gtest/gtest.h>

#include <functional>

#include "libyuv.h"
#include "support/frame_model.h"
#include "wqcore/frame.h"

using namespace wqtest;

namespace {

using Peer = std::function<int(const Image &src, Image &dst)>;

// One conversion known to both libraries. The name is libyuv's, while the two formats are the
// frame interface's names for the same bytes in memory.
struct Move {
    const char *name;
    int32_t from, to;
    Peer peer;
};

// Bytes per row of plane i without padding, narrowed to int because libyuv takes its strides as
// int.
int stride(const Image &im, int i) { return int(plane_geom(im.format, im.w, im.h, i).row_bytes); }

// A packed-to-packed libyuv function of the usual shape.
template <class Fn>
Peer packed(Fn fn) {
    // The function is captured by value, as the closure is stored in the table and outlives the
    // parameter.
    return [fn](const Image &s, Image &d) {
        return fn(s.plane[0].data(), stride(s, 0), d.plane[0].data(), stride(d, 0), s.w, s.h);
    };
}

// Read each row through the byte orders: ARGBToBGRA takes libyuv's ARGB, in memory B, G, R, A, and
// writes its BGRA, in memory A, R, G, B. Hence the row goes from our BGRA to our ARGB.
const Move kMoves[] = {
    {"ARGBToABGR", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_RGBA, packed(libyuv::ARGBToABGR)},
    {"ARGBToBGRA", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_ARGB, packed(libyuv::ARGBToBGRA)},
    {"ARGBToRGBA", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_ABGR, packed(libyuv::ARGBToRGBA)},
    {"ARGBToRGB24", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_BGR24, packed(libyuv::ARGBToRGB24)},
    {"ARGBToRAW", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_RGB24, packed(libyuv::ARGBToRAW)},
    {"ABGRToARGB", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_BGRA, packed(libyuv::ABGRToARGB)},
    {"BGRAToARGB", WQCSC_FORMAT_ARGB, WQCSC_FORMAT_BGRA, packed(libyuv::BGRAToARGB)},
    {"RGBAToARGB", WQCSC_FORMAT_ABGR, WQCSC_FORMAT_BGRA, packed(libyuv::RGBAToARGB)},
    {"RGB24ToARGB", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_BGRA, packed(libyuv::RGB24ToARGB)},
    {"RAWToARGB", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGRA, packed(libyuv::RAWToARGB)},
    {"RAWToRGB24", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGR24, packed(libyuv::RAWToRGB24)},
    {"NV12ToI420", WQCSC_FORMAT_NV12, WQCSC_FORMAT_I420,
     [](const Image &s, Image &d) {
         // One interleaved chroma plane goes in and two separate ones come out, Cb in plane 1 and
         // Cr in plane 2. Width and height are those of the luma, also for the chroma planes.
         return libyuv::NV12ToI420(s.plane[0].data(), stride(s, 0), s.plane[1].data(), stride(s, 1), d.plane[0].data(),
                                   stride(d, 0), d.plane[1].data(), stride(d, 1), d.plane[2].data(), stride(d, 2), s.w,
                                   s.h);
     }},
    {"NV21ToI420", WQCSC_FORMAT_NV21, WQCSC_FORMAT_I420,
     [](const Image &s, Image &d) {
         // The source pairs hold Cr first, yet the outputs are still passed Cb first; swapping
         // them here would hide a wrong order.
         return libyuv::NV21ToI420(s.plane[0].data(), stride(s, 0), s.plane[1].data(), stride(s, 1), d.plane[0].data(),
                                   stride(d, 0), d.plane[1].data(), stride(d, 1), d.plane[2].data(), stride(d, 2), s.w,
                                   s.h);
     }},
    {"I420ToNV12", WQCSC_FORMAT_I420, WQCSC_FORMAT_NV12,
     [](const Image &s, Image &d) {
         return libyuv::I420ToNV12(s.plane[0].data(), stride(s, 0), s.plane[1].data(), stride(s, 1), s.plane[2].data(),
                                   stride(s, 2), d.plane[0].data(), stride(d, 0), d.plane[1].data(), stride(d, 1), s.w,
                                   s.h);
     }},
    {"I420ToNV21", WQCSC_FORMAT_I420, WQCSC_FORMAT_NV21,
     [](const Image &s, Image &d) {
         return libyuv::I420ToNV21(s.plane[0].data(), stride(s, 0), s.plane[1].data(), stride(s, 1), s.plane[2].data(),
                                   stride(s, 2), d.plane[0].data(), stride(d, 0), d.plane[1].data(), stride(d, 1), s.w,
                                   s.h);
     }},
    {"NV21ToNV12", WQCSC_FORMAT_NV21, WQCSC_FORMAT_NV12,
     [](const Image &s, Image &d) {
         // Luma is copied and the two bytes of each chroma pair change places.
         return libyuv::NV21ToNV12(s.plane[0].data(), stride(s, 0), s.plane[1].data(), stride(s, 1), d.plane[0].data(),
                                   stride(d, 0), d.plane[1].data(), stride(d, 1), s.w, s.h);
     }},
};

// Describes an image without copying it: the frame points into the image's planes and is valid
// only while these stay alive and unresized. Planes the format lacks keep the null pointer and
// zero stride from the initialiser.
wqcsc_frame tight(Image &im) {
    wqcsc_frame f{};
    f.format = im.format, f.width = im.w, f.height = im.h;
    for (int i = 0; i < plane_count(im.format); ++i) {
        f.plane[i] = im.plane[i].data();
        f.stride[i] = stride(im, i);
    }
    return f;
}

TEST(LibyuvMoves, SameBytesAsTheFrameInterface) {
    for (const Move &m : kMoves)
        for (int32_t w : {1, 2, 33, 64})
            for (int32_t h : {1, 17}) {
                SCOPED_TRACE(testing::Message() << m.name << " " << w << "x" << h);
                // The seed depends on the size alone, 248 for 33x17, so a failure can be repeated.
                // Each library writes to an image of its own.
                Image src = random_image(m.from, w, h, uint32_t(w * 7 + h)), ours(m.to, w, h), peer(m.to, w, h);
                // The destination frame refers to the pixels of `ours`, which is why that image
                // holds the result after the call.
                const wqcsc_frame s = tight(src), d = tight(ours);
                ASSERT_EQ(WQCSC_OK, wqcsc_convert(&s, &d, nullptr));
                // Both calls must succeed before the images are compared, as a refused conversion
                // would leave nothing meaningful to compare.
                ASSERT_EQ(0, m.peer(src, peer));
                // The message is built only on failure, so the search for the first difference
                // costs nothing when the images agree.
                EXPECT_TRUE(ours == peer) << first_difference(ours, peer);
            }
}

}  // namespace
