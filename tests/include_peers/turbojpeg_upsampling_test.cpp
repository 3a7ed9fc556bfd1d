// SPDX-License-Identifier: BSD-3-Clause
// Centre-sited linear upsampling against libjpeg-turbo's decoder, byte for
// byte: JPEG files of 4:2:0 and 4:2:2 at odd and even sizes, decoded to RGB
// by tjDecompress2 (its smooth upsampling) and to raw planes by
// tjDecompressToYUVPlanes, whose planes wqcsc_convert then takes to RGB24
// with the default arithmetic, centre siting and linear upsampling. The
// decoder only replicates chroma two samples wide or less, so the widths
// start above four pixels.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wqcore/frame.h"

namespace {

std::vector<uint8_t> test_picture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    uint32_t x = seed;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            x = x * 1664525u + 1013904223u;
            uint8_t *p = &rgb[(size_t(r) * size_t(w) + size_t(c)) * 3];
            // Sharp coloured edges and noise: chroma that changes fast.
            p[0] = uint8_t((c / 3 % 2) * 200 + (x >> 29));
            p[1] = uint8_t((r * 7 + c * 3) & 255);
            p[2] = uint8_t(((r / 2 + c / 5) % 3) * 110 + (x >> 30));
        }
    return rgb;
}

TEST(TurbojpegUpsampling, CentreLinearIsTheDecodersSmoothUpsampling) {
    struct Case {
        int w, h, subsamp;
    };
    const Case cases[] = {{5, 5, TJSAMP_420}, {6, 4, TJSAMP_420}, {33, 17, TJSAMP_420}, {64, 48, TJSAMP_420},
                          {101, 7, TJSAMP_420}, {7, 3, TJSAMP_422},  {33, 17, TJSAMP_422}, {64, 9, TJSAMP_422}};
    size_t compared = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) + (k.subsamp == TJSAMP_420 ? " 4:2:0" : " 4:2:2"));
        tjhandle enc = tjInitCompress(), dec = tjInitDecompress();
        ASSERT_TRUE(enc != nullptr && dec != nullptr);
        const std::vector<uint8_t> rgb = test_picture(k.w, k.h, uint32_t(k.w * 31 + k.h));
        unsigned char *jpeg = nullptr;
        unsigned long jpeg_size = 0;
        ASSERT_EQ(0, tjCompress2(enc, rgb.data(), k.w, 0, k.h, TJPF_RGB, &jpeg, &jpeg_size, k.subsamp, 90, 0));
        // The decoder's RGB, with its default (smooth) upsampling.
        std::vector<uint8_t> want(rgb.size());
        ASSERT_EQ(0, tjDecompress2(dec, jpeg, jpeg_size, want.data(), k.w, 0, k.h, TJPF_RGB, 0));
        // Its raw planes, through this library.
        const int cw = (k.w + 1) / 2, ch = k.subsamp == TJSAMP_420 ? (k.h + 1) / 2 : k.h;
        // The decoder may write its planes' last rows whole (to the MCU's
        // width): slack after each plane.
        std::vector<uint8_t> y(size_t(k.w) * size_t(k.h) + 256), cb(size_t(cw) * size_t(ch) + 256), cr(cb.size());
        unsigned char *planes[3] = {y.data(), cb.data(), cr.data()};
        int strides[3] = {k.w, cw, cw};
        ASSERT_EQ(0, tjDecompressToYUVPlanes(dec, jpeg, jpeg_size, planes, k.w, strides, k.h, 0));
        std::vector<uint8_t> got(rgb.size());
        const wqcsc_frame src = {k.subsamp == TJSAMP_420 ? WQCSC_FORMAT_I420 : WQCSC_FORMAT_I422,
                                 k.w,
                                 k.h,
                                 {y.data(), cb.data(), cr.data()},
                                 {k.w, cw, cw}};
        const wqcsc_frame dst = {WQCSC_FORMAT_RGB24, k.w, k.h, {got.data(), nullptr, nullptr}, {3 * k.w, 0, 0}};
        wqcsc_options o{};
        o.size = sizeof o;
        o.chroma = WQCSC_CHROMA_CENTER;
        o.upsampling = WQCSC_UPSAMPLING_LINEAR;
        ASSERT_EQ(WQCSC_OK, wqcsc_convert(&src, &dst, &o));
        size_t differ = 0;
        for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
        EXPECT_EQ(0u, differ) << "bytes that differ from the decoder's";
        compared += got.size();
        tjFree(jpeg);
        tjDestroy(enc);
        tjDestroy(dec);
    }
    std::printf("libjpeg-turbo smooth upsampling: %zu bytes compared\n", compared);
}

}  // namespace
