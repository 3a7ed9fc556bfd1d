// SPDX-License-Identifier: BSD-3-Clause
// How far this library's colour options lie from libyuv and from swscale
// (SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, the colour space set with
// sws_setColorspaceDetails) on the same pixels, both directions:
//   RGB to YCbCr (RGBA to I420, averaged chroma): the Y, Cb and Cr planes;
//   YCbCr to RGB (I420 to RGBA): R, G and B.
// Prints a Markdown table: per channel the largest and the mean absolute
// difference, and the share of samples off by more than 2.
//
//   wqcsc_colour_diff [--photo file.png] [--side N] [--explain K] [--sws-point]
//
// Images: "all colours", an N x N frame (4096: every RGB colour once for
// RGB to YCbCr, every Y, Cb, Cr triple once for YCbCr to RGB, laid out so
// that neighbours differ by one step; smaller N take its top-left corner);
// and the photo, when given (read by the wqcsc tool's PNG reader; its YCbCr
// is this library's conversion of it with the same options). --explain K
// prints, for each channel off by more than 2, the first K such samples
// with the inputs, both outputs and the real-valued result. --sws-point
// gives swscale SWS_POINT instead of SWS_BILINEAR (its chroma filter).
#include <libyuv.h>  // before wqcore headers (FOURCC_* macros)

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wqcore/frame.h"

#if WQCSC_DIFF_PNG
#include "file_io.h"
#include "png_io.h"
#endif

namespace {

struct Image {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // RGB to YCbCr input
    std::vector<uint8_t> yuv;   // YCbCr to RGB input (I420), empty: ours of rgba
};

struct I420 {
    int w, h, cw, ch;
    std::vector<uint8_t> bytes;
    I420(int w_, int h_) : w(w_), h(h_), cw((w_ + 1) / 2), ch((h_ + 1) / 2), bytes(size_t(w) * h + 2 * size_t(cw) * ch) {}
    uint8_t *y() { return bytes.data(); }
    uint8_t *u() { return bytes.data() + size_t(w) * h; }
    uint8_t *v() { return u() + size_t(cw) * ch; }
    const uint8_t *y() const { return bytes.data(); }
    const uint8_t *u() const { return bytes.data() + size_t(w) * h; }
    const uint8_t *v() const { return u() + size_t(cw) * ch; }
};

struct Combination {
    const char *name;
    int32_t matrix, range;
    double kr, kb;
    int sws_colorspace;
};
const Combination kCombinations[] = {
    {"BT.601 full", WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, 0.299, 0.114, SWS_CS_ITU601},
    {"BT.601 limited", WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED, 0.299, 0.114, SWS_CS_ITU601},
    {"BT.709 full", WQCSC_MATRIX_BT709, WQCSC_RANGE_FULL, 0.2126, 0.0722, SWS_CS_ITU709},
    {"BT.709 limited", WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, 0.2126, 0.0722, SWS_CS_ITU709},
    {"BT.2020 full", WQCSC_MATRIX_BT2020, WQCSC_RANGE_FULL, 0.2627, 0.0593, SWS_CS_BT2020},
    {"BT.2020 limited", WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, 0.2627, 0.0593, SWS_CS_BT2020},
};

int mirror(int v, bool flip) { return flip ? 255 - v : v; }

// Every RGB colour once at side 4096: R along x and G along y in 256-pixel
// tiles (mirrored in every other tile, so neighbours stay one step apart),
// B the tile's index.
std::vector<uint8_t> all_rgb(int side) {
    std::vector<uint8_t> p(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int tx = x >> 8, ty = y >> 8;
            uint8_t *q = &p[(size_t(y) * side + x) * 4];
            q[0] = uint8_t(mirror(x & 255, tx & 1));
            q[1] = uint8_t(mirror(y & 255, ty & 1));
            q[2] = uint8_t(16 * ty + (ty & 1 ? 15 - tx : tx));
            q[3] = 255;
        }
    return p;
}

// Every Y, Cb, Cr triple once at side 4096: Cb along the blocks of a row
// and Cr down them in 256-block tiles (mirrored likewise); Y the tile's
// index times 4 plus the pixel's place in its block.
I420 all_yuv(int side) {
    I420 f(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int bx = x >> 1, by = y >> 1, tile = (bx >> 8) + 8 * (by >> 8);
            f.y()[size_t(y) * side + x] = uint8_t(4 * tile + 2 * (y & 1) + (x & 1));
        }
    for (int by = 0; by < f.ch; ++by)
        for (int bx = 0; bx < f.cw; ++bx) {
            f.u()[size_t(by) * f.cw + bx] = uint8_t(mirror(bx & 255, (bx >> 8) & 1));
            f.v()[size_t(by) * f.cw + bx] = uint8_t(mirror(by & 255, (by >> 8) & 1));
        }
    return f;
}

wqcsc_frame rgba_frame(const uint8_t *p, int w, int h) {
    wqcsc_frame f{};
    f.format = WQCSC_FORMAT_RGBA;
    f.width = w;
    f.height = h;
    f.plane[0] = const_cast<uint8_t *>(p);
    f.stride[0] = ptrdiff_t(w) * 4;
    return f;
}
wqcsc_frame i420_frame(const I420 &y) {
    wqcsc_frame f{};
    f.format = WQCSC_FORMAT_I420;
    f.width = y.w;
    f.height = y.h;
    f.plane[0] = const_cast<uint8_t *>(y.y());
    f.plane[1] = const_cast<uint8_t *>(y.u());
    f.plane[2] = const_cast<uint8_t *>(y.v());
    f.stride[0] = y.w;
    f.stride[1] = f.stride[2] = y.cw;
    return f;
}

wqcsc_options options(const Combination &c, bool average) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.matrix = c.matrix;
    o.range = c.range;
    o.chroma = average ? WQCSC_CHROMA_AVERAGE : WQCSC_CHROMA_TOPLEFT;
    return o;
}

void ours_forward(const Combination &c, const Image &im, I420 &out) {
    const wqcsc_frame s = rgba_frame(im.rgba.data(), im.w, im.h), d = i420_frame(out);
    const wqcsc_options o = options(c, true);
    if (wqcsc_convert(&s, &d, &o) != WQCSC_OK) std::abort();
}
void ours_inverse(const Combination &c, const I420 &in, std::vector<uint8_t> &out) {
    const wqcsc_frame s = i420_frame(in), d = rgba_frame(out.data(), in.w, in.h);
    const wqcsc_options o = options(c, false);
    if (wqcsc_convert(&s, &d, &o) != WQCSC_OK) std::abort();
}

// libyuv: RGB to YCbCr only in BT.601 (limited ABGRToI420, full
// ABGRToJ420); YCbCr to RGB in all six (ABGR output is the ARGB function
// with Cb and Cr swapped and the "Yvu" constants).
const char *libyuv_forward_name(const Combination &c) {
    if (c.matrix != WQCSC_MATRIX_BT601) return nullptr;
    return c.range == WQCSC_RANGE_LIMITED ? "ABGRToI420" : "ABGRToJ420";
}
void libyuv_forward(const Combination &c, const Image &im, I420 &out) {
    auto fn = c.range == WQCSC_RANGE_LIMITED ? libyuv::ABGRToI420 : libyuv::ABGRToJ420;
    fn(im.rgba.data(), im.w * 4, out.y(), out.w, out.u(), out.cw, out.v(), out.cw, im.w, im.h);
}
const libyuv::YuvConstants *libyuv_yvu_constants(const Combination &c) {
    const bool lim = c.range == WQCSC_RANGE_LIMITED;
    switch (c.matrix) {
    case WQCSC_MATRIX_BT709: return lim ? &libyuv::kYvuH709Constants : &libyuv::kYvuF709Constants;
    case WQCSC_MATRIX_BT2020: return lim ? &libyuv::kYvu2020Constants : &libyuv::kYvuV2020Constants;
    default: return lim ? &libyuv::kYvuI601Constants : &libyuv::kYvuJPEGConstants;
    }
}
const char *libyuv_inverse_name(const Combination &c) {
    const bool lim = c.range == WQCSC_RANGE_LIMITED;
    switch (c.matrix) {
    case WQCSC_MATRIX_BT709: return lim ? "H420ToABGR" : "I420ToARGBMatrix(V, U, kYvuF709Constants)";
    case WQCSC_MATRIX_BT2020: return lim ? "U420ToABGR" : "I420ToARGBMatrix(V, U, kYvuV2020Constants)";
    default: return lim ? "I420ToABGR" : "J420ToABGR";
    }
}
void libyuv_inverse(const Combination &c, const I420 &in, std::vector<uint8_t> &out) {
    libyuv::I420ToARGBMatrix(in.y(), in.w, in.v(), in.cw, in.u(), in.cw, out.data(), in.w * 4, libyuv_yvu_constants(c),
                             in.w, in.h);
}

int g_sws_scaler = SWS_BILINEAR;

SwsContext *sws_context(const Combination &c, int w, int h, AVPixelFormat from, AVPixelFormat to) {
    SwsContext *s = sws_getContext(w, h, from, w, h, to, g_sws_scaler | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                   nullptr, nullptr, nullptr);
    if (s == nullptr) std::abort();
    const int *k = sws_getCoefficients(c.sws_colorspace);
    const int yuv_full = c.range == WQCSC_RANGE_FULL ? 1 : 0;
    // (table: the YCbCr side's matrix either way; RGB is full range.)
    const bool forward = to == AV_PIX_FMT_YUV420P;
    if (sws_setColorspaceDetails(s, k, forward ? 1 : yuv_full, k, forward ? yuv_full : 1, 0, 1 << 16, 1 << 16) < 0)
        std::abort();
    return s;
}
void sws_forward(const Combination &c, const Image &im, I420 &out) {
    SwsContext *s = sws_context(c, im.w, im.h, AV_PIX_FMT_RGBA, AV_PIX_FMT_YUV420P);
    const uint8_t *src[4] = {im.rgba.data(), nullptr, nullptr, nullptr};
    const int src_stride[4] = {im.w * 4, 0, 0, 0};
    uint8_t *dst[4] = {out.y(), out.u(), out.v(), nullptr};
    const int dst_stride[4] = {out.w, out.cw, out.cw, 0};
    sws_scale(s, src, src_stride, 0, im.h, dst, dst_stride);
    sws_freeContext(s);
}
void sws_inverse(const Combination &c, const I420 &in, std::vector<uint8_t> &out) {
    SwsContext *s = sws_context(c, in.w, in.h, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA);
    const uint8_t *src[4] = {in.y(), in.u(), in.v(), nullptr};
    const int src_stride[4] = {in.w, in.cw, in.cw, 0};
    uint8_t *dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dst_stride[4] = {in.w * 4, 0, 0, 0};
    sws_scale(s, src, src_stride, 0, in.h, dst, dst_stride);
    sws_freeContext(s);
}

// The real-valued conversions, for --explain.
struct Real3 {
    double a, b, c;
};
Real3 real_forward(const Combination &c, double r, double g, double b) {
    const bool lim = c.range == WQCSC_RANGE_LIMITED;
    const double kg = 1 - c.kr - c.kb, ys = lim ? 219.0 / 255 : 1, cs = lim ? 224.0 / 255 : 1;
    const double y = c.kr * r + kg * g + c.kb * b;
    return {(lim ? 16 : 0) + ys * y, 128 + cs * (b - y) / (2 * (1 - c.kb)), 128 + cs * (r - y) / (2 * (1 - c.kr))};
}
Real3 real_inverse(const Combination &c, double y, double cb, double cr) {
    const bool lim = c.range == WQCSC_RANGE_LIMITED;
    const double kg = 1 - c.kr - c.kb;
    const double l = lim ? (y - 16) * 255.0 / 219 : y, u = (cb - 128) * (lim ? 255.0 / 224 : 1),
                 v = (cr - 128) * (lim ? 255.0 / 224 : 1);
    const double r = l + 2 * (1 - c.kr) * v, b = l + 2 * (1 - c.kb) * u;
    return {r, (l - c.kr * r - c.kb * b) / kg, b};
}

struct Stats {
    int largest = 0;
    double sum = 0;
    size_t n = 0, over2 = 0;
    void add(int a, int b) {
        const int d = std::abs(a - b);
        largest = std::max(largest, d);
        sum += d;
        ++n;
        over2 += d > 2;
    }
    double mean() const { return n ? sum / double(n) : 0; }
};

int g_explain = 0;

void print_row(const char *direction, const Combination &c, const char *peer, const std::string &image,
               const Stats s[3]) {
    const size_t n = s[0].n + s[1].n + s[2].n, over = s[0].over2 + s[1].over2 + s[2].over2;
    std::printf("| %s | %s | %s | %s | %d %d %d | %.3f %.3f %.3f | %.4f %% |\n", direction, c.name, peer,
                image.c_str(), s[0].largest, s[1].largest, s[2].largest, s[0].mean(), s[1].mean(), s[2].mean(),
                n ? 100.0 * double(over) / double(n) : 0.0);
    std::fflush(stdout);
}

void compare_forward(const Combination &c, const Image &im, const I420 &ours, const I420 &peer, const char *peer_name) {
    Stats s[3];
    const uint8_t *a[3] = {ours.y(), ours.u(), ours.v()}, *b[3] = {peer.y(), peer.u(), peer.v()};
    const size_t count[3] = {size_t(ours.w) * ours.h, size_t(ours.cw) * ours.ch, size_t(ours.cw) * ours.ch};
    const char *channel[3] = {"Y", "Cb", "Cr"};
    for (int ch = 0; ch < 3; ++ch) {
        int shown = 0;
        for (size_t i = 0; i < count[ch]; ++i) {
            s[ch].add(a[ch][i], b[ch][i]);
            if (shown >= g_explain || std::abs(a[ch][i] - b[ch][i]) <= 2) continue;
            ++shown;
            // The pixel (Y) or the 2x2 block (chroma) and the real value of its mean.
            const int w = ch == 0 ? ours.w : ours.cw, x = int(i % size_t(w)), y = int(i / size_t(w));
            const int x0 = ch == 0 ? x : 2 * x, y0 = ch == 0 ? y : 2 * y, side = ch == 0 ? 1 : 2;
            double sum[3] = {}, n = 0;
            std::printf("    %s %s %s (%d,%d): RGB", peer_name, c.name, channel[ch], x, y);
            for (int yy = y0; yy < std::min(y0 + side, im.h); ++yy)
                for (int xx = x0; xx < std::min(x0 + side, im.w); ++xx) {
                    const uint8_t *p = &im.rgba[(size_t(yy) * im.w + xx) * 4];
                    std::printf(" %d,%d,%d", p[0], p[1], p[2]);
                    for (int k = 0; k < 3; ++k) sum[k] += p[k];
                    ++n;
                }
            const Real3 r = real_forward(c, sum[0] / n, sum[1] / n, sum[2] / n);
            std::printf("  ours %d peer %d real %.3f\n", a[ch][i], b[ch][i], ch == 0 ? r.a : ch == 1 ? r.b : r.c);
        }
    }
    print_row("RGB -> YCbCr", c, peer_name, im.name, s);
}

void compare_inverse(const Combination &c, const Image &im, const I420 &in, const std::vector<uint8_t> &ours,
                     const std::vector<uint8_t> &peer, const char *peer_name) {
    // Limited range: also over the samples whose Y, Cb and Cr lie in the
    // range (16..235, 16..240), since the peers treat the others differently.
    Stats s[3], legal[3];
    const bool limited = c.range == WQCSC_RANGE_LIMITED;
    const char *channel[3] = {"R", "G", "B"};
    for (int ch = 0; ch < 3; ++ch) {
        int shown = 0;
        for (size_t i = 0; i < size_t(in.w) * in.h; ++i) {
            const int a = ours[4 * i + size_t(ch)], b = peer[4 * i + size_t(ch)];
            s[ch].add(a, b);
            if (limited) {
                const size_t ci = (i / size_t(in.w) / 2) * size_t(in.cw) + (i % size_t(in.w)) / 2;
                const int yv = in.y()[i], cb = in.u()[ci], cr = in.v()[ci];
                if (yv >= 16 && yv <= 235 && cb >= 16 && cb <= 240 && cr >= 16 && cr <= 240) legal[ch].add(a, b);
            }
            if (shown >= g_explain || std::abs(a - b) <= 2) continue;
            ++shown;
            const int x = int(i % size_t(in.w)), y = int(i / size_t(in.w));
            const size_t ci = size_t(y / 2) * in.cw + size_t(x / 2);
            const int yv = in.y()[i], cb = in.u()[ci], cr = in.v()[ci];
            const Real3 r = real_inverse(c, yv, cb, cr);
            std::printf("    %s %s %s (%d,%d): YCbCr %d,%d,%d", peer_name, c.name, channel[ch], x, y, yv, cb, cr);
            // The neighbouring blocks' chroma, for filters that blend them.
            std::printf(" (Cb,Cr right %d,%d below %d,%d)", in.u()[std::min(ci + 1, size_t(in.cw) * in.ch - 1)],
                        in.v()[std::min(ci + 1, size_t(in.cw) * in.ch - 1)],
                        in.u()[std::min(ci + size_t(in.cw), size_t(in.cw) * in.ch - 1)],
                        in.v()[std::min(ci + size_t(in.cw), size_t(in.cw) * in.ch - 1)]);
            std::printf("  ours %d peer %d real %.3f\n", a, b, ch == 0 ? r.a : ch == 1 ? r.b : r.c);
        }
    }
    print_row("YCbCr -> RGB", c, peer_name, im.name, s);
    if (limited && legal[0].n != s[0].n) print_row("YCbCr -> RGB", c, peer_name, im.name + ", in range", legal);
}

void run(const Image &im) {
    for (const Combination &c : kCombinations) {
        I420 ours(im.w, im.h), peer(im.w, im.h);
        ours_forward(c, im, ours);
        if (libyuv_forward_name(c) != nullptr) {
            libyuv_forward(c, im, peer);
            compare_forward(c, im, ours, peer, (std::string("libyuv ") + libyuv_forward_name(c)).c_str());
        }
        sws_forward(c, im, peer);
        compare_forward(c, im, ours, peer, "swscale");

        // YCbCr to RGB from the image's own YCbCr, or ours of its RGB.
        I420 in(im.w, im.h);
        if (!im.yuv.empty())
            in.bytes = im.yuv;
        else
            in = ours;
        std::vector<uint8_t> a(size_t(im.w) * im.h * 4), b(a.size());
        ours_inverse(c, in, a);
        libyuv_inverse(c, in, b);
        compare_inverse(c, im, in, a, b, (std::string("libyuv ") + libyuv_inverse_name(c)).c_str());
        sws_inverse(c, in, b);
        compare_inverse(c, im, in, a, b, "swscale");
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::string photo;
    int side = 4096;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--photo" && i + 1 < argc) {
            photo = argv[++i];
        } else if (a == "--side" && i + 1 < argc) {
            side = std::atoi(argv[++i]);
        } else if (a == "--explain" && i + 1 < argc) {
            g_explain = std::atoi(argv[++i]);
        } else if (a == "--sws-point") {
            g_sws_scaler = SWS_POINT;
        } else {
            std::fprintf(stderr, "usage: %s [--photo file.png] [--side N] [--explain K] [--sws-point]\n", argv[0]);
            return 2;
        }
    }
    if (side < 2 || side > 4096 || side % 2 != 0) {
        std::fprintf(stderr, "--side: an even number from 2 to 4096\n");
        return 2;
    }
    std::vector<Image> images;
    {
        // All colours: the RGB image for RGB to YCbCr, the triples for YCbCr to RGB.
        Image im;
        im.name = "all colours " + std::to_string(side) + "x" + std::to_string(side);
        im.w = im.h = side;
        im.rgba = all_rgb(side);
        im.yuv = all_yuv(side).bytes;
        images.push_back(std::move(im));
    }
    if (!photo.empty()) {
#if WQCSC_DIFF_PNG
        try {
            wqcsc_tool::InputFile in(photo);
            const wqcsc_tool::Image png = wqcsc_tool::read_png(in);
            Image im;
            const size_t slash = photo.find_last_of('/');
            im.name = photo.substr(slash == std::string::npos ? 0 : slash + 1);
            im.w = png.width;
            im.h = png.height;
            im.rgba.assign(png.bytes.data(), png.bytes.data() + png.bytes.size());
            images.push_back(std::move(im));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
#else
        std::fprintf(stderr, "built without the wqcsc tool's PNG reader: no --photo\n");
        return 2;
#endif
    }
    std::printf("swscale %s | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT; RGB -> YCbCr: RGBA -> I420, ours with averaged "
                "chroma; YCbCr -> RGB: I420 -> RGBA\n\n",
                g_sws_scaler == SWS_POINT ? "SWS_POINT" : "SWS_BILINEAR");
    std::printf("| direction | matrix, range | peer | image | largest Y Cb Cr / R G B | mean | samples off by > 2 |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | ---: |\n");
    for (const Image &im : images) run(im);
    return 0;
}
