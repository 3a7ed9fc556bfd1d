// SPDX-License-Identifier: BSD-3-Clause
// Smooth chroma against peers: how near each decoder of a 4:2:0 frame comes
// to the real-valued decode with bilinear chroma, on a sharp-edged picture.
//
//   wqcsc_chroma_psnr --write DIR
//       writes DIR/source.i420 and DIR/source.nv12 (the same planes) for
//       decoders run outside this program
//   wqcsc_chroma_psnr [--peer DECODER HOW FILE]... [--dump DIR]
//       prints the Markdown table and its notes; each --peer adds a row
//       for an RGB24 file another decoder made of the source; --dump writes
//       the picture, the reference and every row's RGB as PPM files in DIR
//
// The picture (chroma_psnr_picture.cpp): HD bars, blue banners, red strokes
// of 1 to 3 pixels, 1920x1080. The source: this library's RGB24 to I420,
// BT.709 limited range, chroma LEFT (MPEG-2, H.264: weights 1 2 1 across
// columns 2i-1, 2i, 2i+1, both rows alike). The reference: the same I420
// decoded in double precision with bilinear chroma at that siting (even
// columns the sample, odd the mean of their two neighbours; each row 3:1
// with its nearer chroma row; edges replicated), rounded once. PSNR over
// R, G and B together, then per channel; the largest error of any channel;
// pixels with a channel off by more than 32.
#define __STDC_CONSTANT_MACROS  // libavutil's headers in C++
extern "C" {
#include <libavutil/avutil.h>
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

#include "chroma_psnr_picture.h"
#include "wqcore/frame.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCw = kWidth / 2, kCh = kHeight / 2;
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
constexpr size_t kRgbBytes = size_t(kWidth) * kHeight * 3;

struct I420 {
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    std::vector<uint8_t> cb = std::vector<uint8_t>(size_t(kCw) * kCh);
    std::vector<uint8_t> cr = std::vector<uint8_t>(size_t(kCw) * kCh);
};

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "wqcsc_chroma_psnr: %s\n", what);
    std::exit(1);
}

wqcsc_frame rgb_frame(const uint8_t *p) {
    wqcsc_frame f{};
    f.format = WQCSC_FORMAT_RGB24;
    f.width = kWidth;
    f.height = kHeight;
    f.plane[0] = const_cast<uint8_t *>(p);
    f.stride[0] = ptrdiff_t(kWidth) * 3;
    return f;
}
wqcsc_frame i420_frame(const I420 &s) {
    wqcsc_frame f{};
    f.format = WQCSC_FORMAT_I420;
    f.width = kWidth;
    f.height = kHeight;
    f.plane[0] = const_cast<uint8_t *>(s.y.data());
    f.plane[1] = const_cast<uint8_t *>(s.cb.data());
    f.plane[2] = const_cast<uint8_t *>(s.cr.data());
    f.stride[0] = kWidth;
    f.stride[1] = f.stride[2] = kCw;
    return f;
}
wqcsc_options bt709_limited(int32_t chroma, int32_t upsampling) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = WQCSC_MATRIX_BT709;
    o.range = WQCSC_RANGE_LIMITED;
    o.chroma = chroma;
    o.upsampling = upsampling;
    return o;
}

I420 make_source(const std::vector<uint8_t> &rgb) {
    I420 s;
    const wqcsc_frame src = rgb_frame(rgb.data()), dst = i420_frame(s);
    const wqcsc_options o = bt709_limited(WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_NEAREST);
    if (wqcsc_convert(&src, &dst, &o) != WQCSC_OK) fail("RGB24 to I420 failed");
    return s;
}

std::vector<uint8_t> ours(const I420 &s, int32_t chroma, int32_t upsampling) {
    std::vector<uint8_t> out(kRgbBytes);
    const wqcsc_frame src = i420_frame(s), dst = rgb_frame(out.data());
    const wqcsc_options o = bt709_limited(chroma, upsampling);
    if (wqcsc_convert(&src, &dst, &o) != WQCSC_OK) fail("I420 to RGB24 failed");
    return out;
}

// swscale from the I420 source to RGB24 (BT.709 limited to full) or to
// YUV444P (its chroma upsampling alone), with the chroma position (h, v in
// 1/256 of a luma pixel; -513 leaves it unset).
void swscale_to(const I420 &s, int filter, int h_pos, int v_pos, AVPixelFormat to, uint8_t *const dst[3],
                const int dst_stride[3]) {
    SwsContext *c = sws_alloc_context();
    if (c == nullptr) fail("sws_alloc_context failed");
    const struct {
        const char *name;
        int64_t value;
    } opts[] = {{"srcw", kWidth},
                {"srch", kHeight},
                {"dstw", kWidth},
                {"dsth", kHeight},
                {"src_format", AV_PIX_FMT_YUV420P},
                {"dst_format", to},
                {"sws_flags", filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT},
                {"src_range", 0},
                {"dst_range", to == AV_PIX_FMT_RGB24 ? 1 : 0},
                {"src_h_chr_pos", h_pos},
                {"src_v_chr_pos", v_pos}};
    for (const auto &o : opts)
        if (av_opt_set_int(c, o.name, o.value, 0) < 0) fail(o.name);
    if (sws_init_context(c, nullptr, nullptr) < 0) fail("sws_init_context failed");
    if (to == AV_PIX_FMT_RGB24) {
        const int *k = sws_getCoefficients(SWS_CS_ITU709);
        if (sws_setColorspaceDetails(c, k, 0, k, 1, 0, 1 << 16, 1 << 16) < 0) fail("sws_setColorspaceDetails failed");
    }
    const uint8_t *src[4] = {s.y.data(), s.cb.data(), s.cr.data(), nullptr};
    const int src_stride[4] = {kWidth, kCw, kCw, 0};
    uint8_t *d[4] = {dst[0], dst[1], dst[2], nullptr};
    const int ds[4] = {dst_stride[0], dst_stride[1], dst_stride[2], 0};
    sws_scale(c, src, src_stride, 0, kHeight, d, ds);
    sws_freeContext(c);
}
std::vector<uint8_t> swscale(const I420 &s, int filter, int h_pos, int v_pos) {
    std::vector<uint8_t> out(kRgbBytes);
    uint8_t *const dst[3] = {out.data(), nullptr, nullptr};
    const int stride[3] = {kWidth * 3, 0, 0};
    swscale_to(s, filter, h_pos, v_pos, AV_PIX_FMT_RGB24, dst, stride);
    return out;
}

// Real-valued limited-range BT.709 YCbCr to RGB, clamped and rounded.
void real_rgb(double y, double cb, double cr, uint8_t *q) {
    const double l = (y - 16) / 219, pb = (cb - 128) / 224, pr = (cr - 128) / 224;
    const double r = l + 2 * (1 - kKr) * pr, b = l + 2 * (1 - kKb) * pb, g = (l - kKr * r - kKb * b) / kKg;
    const double v[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) q[i] = uint8_t(std::floor(std::clamp(v[i] * 255, 0.0, 255.0) + 0.5));
}

// Chroma at pixel (x, y), real-valued: bilinear at the left site, or the
// block's own sample.
double left_bilinear(const std::vector<uint8_t> &c, int x, int y) {
    const int j = y / 2, other = std::clamp(y % 2 ? j + 1 : j - 1, 0, kCh - 1);
    auto column = [&](int i) { return 0.75 * c[size_t(j) * kCw + i] + 0.25 * c[size_t(other) * kCw + i]; };
    const int i = x / 2;
    return x % 2 ? 0.5 * (column(i) + column(std::min(i + 1, kCw - 1))) : column(i);
}
double nearest(const std::vector<uint8_t> &c, int x, int y) { return c[size_t(y / 2) * kCw + x / 2]; }

std::vector<uint8_t> reference(const I420 &s, double (*chroma)(const std::vector<uint8_t> &, int, int)) {
    std::vector<uint8_t> out(kRgbBytes);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            real_rgb(s.y[size_t(y) * kWidth + x], chroma(s.cb, x, y), chroma(s.cr, x, y),
                     &out[(size_t(y) * kWidth + x) * 3]);
    return out;
}

// swscale's chroma upsampling on its own: SWS_BILINEAR at the MPEG-2 site
// to YUV444P, its largest chroma difference from the rounded bilinear
// chroma, and its planes decoded in double precision.
struct Upsampled {
    int largest;
    std::vector<uint8_t> rgb;
};
Upsampled swscale_444(const I420 &s) {
    const size_t n = size_t(kWidth) * kHeight;
    std::vector<uint8_t> y(n), cb(n), cr(n);
    uint8_t *const dst[3] = {y.data(), cb.data(), cr.data()};
    const int stride[3] = {kWidth, kWidth, kWidth};
    swscale_to(s, SWS_BILINEAR, 0, 128, AV_PIX_FMT_YUV444P, dst, stride);
    Upsampled u{0, std::vector<uint8_t>(kRgbBytes)};
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const size_t p = size_t(py) * kWidth + px;
            for (int k = 0; k < 2; ++k) {
                const double exact = left_bilinear(k ? s.cr : s.cb, px, py);
                u.largest = std::max(u.largest, std::abs(int((k ? cr : cb)[p]) - int(std::floor(exact + 0.5))));
            }
            real_rgb(y[p], cb[p], cr[p], &u.rgb[p * 3]);
        }
    return u;
}

// The source's chroma in real arithmetic ([1 2 1] across the columns, the
// block's two rows alike), to show the source is what the table says.
int largest_source_error(const std::vector<uint8_t> &rgb, const I420 &s) {
    std::vector<double> cb(size_t(kWidth) * kHeight), cr(cb.size());
    for (size_t p = 0; p < cb.size(); ++p) {
        const double r = rgb[p * 3] / 255.0, g = rgb[p * 3 + 1] / 255.0, b = rgb[p * 3 + 2] / 255.0;
        const double l = kKr * r + kKg * g + kKb * b;
        cb[p] = 128 + 224 * (b - l) / (2 * (1 - kKb));
        cr[p] = 128 + 224 * (r - l) / (2 * (1 - kKr));
    }
    int worst = 0;
    for (int j = 0; j < kCh; ++j)
        for (int i = 0; i < kCw; ++i) {
            double sb = 0, sr = 0;
            for (int row = 2 * j; row <= 2 * j + 1; ++row)
                for (int dx = -1; dx <= 1; ++dx) {
                    const size_t p = size_t(row) * kWidth + size_t(std::clamp(2 * i + dx, 0, kWidth - 1));
                    const double wgt = dx == 0 ? 2 : 1;
                    sb += wgt * cb[p];
                    sr += wgt * cr[p];
                }
            const size_t q = size_t(j) * kCw + i;
            worst = std::max({worst, std::abs(int(std::floor(sb / 8 + 0.5)) - s.cb[q]),
                              std::abs(int(std::floor(sr / 8 + 0.5)) - s.cr[q])});
        }
    return worst;
}

struct Score {
    double psnr, channel[3];
    int largest;
    long off;
};
double psnr(double squares, double n) { return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * n / squares); }
Score score(const std::vector<uint8_t> &a, const std::vector<uint8_t> &ref) {
    double sq[3] = {0, 0, 0};
    Score s{};
    for (size_t p = 0; p < size_t(kWidth) * kHeight; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(a[p * 3 + c]) - int(ref[p * 3 + c]));
            sq[c] += double(d) * d;
            worst = std::max(worst, d);
        }
        s.largest = std::max(s.largest, worst);
        s.off += worst > 32;
    }
    const double n = double(kWidth) * kHeight;
    s.psnr = psnr(sq[0] + sq[1] + sq[2], 3 * n);
    for (int c = 0; c < 3; ++c) s.channel[c] = psnr(sq[c], n);
    return s;
}

std::string db(double v) {
    if (std::isinf(v)) return "inf";
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

std::vector<uint8_t> read_file(const char *path, size_t bytes) {
    std::vector<uint8_t> v(bytes);
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) fail(path);
    const size_t got = std::fread(v.data(), 1, bytes, f);
    const bool more = std::fgetc(f) != EOF;
    std::fclose(f);
    if (got != bytes || more) fail("a peer's file is not one 1920x1080 RGB24 frame");
    return v;
}
void write_file(const std::string &path, const void *head, size_t head_bytes, const std::vector<uint8_t> &body) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) fail(path.c_str());
    const bool ok = std::fwrite(head, 1, head_bytes, f) == head_bytes &&
                    std::fwrite(body.data(), 1, body.size(), f) == body.size();
    if (std::fclose(f) != 0 || !ok) fail(path.c_str());
}

void write_sources(const std::string &dir, const I420 &s) {
    std::vector<uint8_t> i420(s.y);
    i420.insert(i420.end(), s.cb.begin(), s.cb.end());
    i420.insert(i420.end(), s.cr.begin(), s.cr.end());
    write_file(dir + "/source.i420", "", 0, i420);
    std::vector<uint8_t> nv12(s.y);
    for (size_t i = 0; i < s.cb.size(); ++i) {
        nv12.push_back(s.cb[i]);
        nv12.push_back(s.cr[i]);
    }
    write_file(dir + "/source.nv12", "", 0, nv12);
}

struct Row {
    std::string decoder, how;
    std::vector<uint8_t> rgb;
};

}  // namespace

int main(int argc, char **argv) {
    std::string write_dir, dump_dir;
    std::vector<Row> peers;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--write" && i + 1 < argc) {
            write_dir = argv[++i];
        } else if (a == "--dump" && i + 1 < argc) {
            dump_dir = argv[++i];
        } else if (a == "--peer" && i + 3 < argc) {
            peers.push_back({argv[i + 1], argv[i + 2], read_file(argv[i + 3], kRgbBytes)});
            i += 3;
        } else {
            std::fprintf(stderr,
                         "usage: wqcsc_chroma_psnr --write DIR\n"
                         "       wqcsc_chroma_psnr [--peer DECODER HOW FILE.rgb]... [--dump DIR]\n");
            return 2;
        }
    }
    const std::vector<uint8_t> picture = wqcsc_bench::chroma_test_picture(kWidth, kHeight);
    const I420 source = make_source(picture);
    if (!write_dir.empty()) {
        write_sources(write_dir, source);
        return 0;
    }

    const std::string ff = std::string("swscale (FFmpeg ") + av_version_info() + ")";
    const std::string wq = std::string("wqcsc ") + wqcsc_version();
    std::vector<Row> rows;
    rows.push_back({wq, "nearest (upsampling 0)", ours(source, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_NEAREST)});
    rows.push_back({wq, "linear, `LEFT` (this source's siting)", ours(source, WQCSC_CHROMA_LEFT, WQCSC_UPSAMPLING_LINEAR)});
    rows.push_back({wq, "linear, `CENTER` (the wrong siting)", ours(source, WQCSC_CHROMA_CENTER, WQCSC_UPSAMPLING_LINEAR)});
    rows.push_back({ff, "`SWS_BILINEAR`, chroma at 0, 128 (MPEG-2)", swscale(source, SWS_BILINEAR, 0, 128)});
    rows.push_back({ff, "`SWS_BILINEAR`, chroma position unset", swscale(source, SWS_BILINEAR, -513, -513)});
    rows.push_back({ff, "`SWS_BICUBIC`, chroma at 0, 128 (MPEG-2)", swscale(source, SWS_BICUBIC, 0, 128)});
    for (Row &p : peers) rows.push_back(std::move(p));

    const std::vector<uint8_t> ref = reference(source, left_bilinear);
    std::printf("| decoder | chroma to RGB | PSNR dB | R / G / B dB | largest error | pixels off by > 32 |\n");
    std::printf("| --- | --- | ---: | ---: | ---: | ---: |\n");
    for (const Row &r : rows) {
        const Score s = score(r.rgb, ref);
        std::printf("| %s | %s | %s | %s / %s / %s | %d | %ld |\n", r.decoder.c_str(), r.how.c_str(), db(s.psnr).c_str(),
                    db(s.channel[0]).c_str(), db(s.channel[1]).c_str(), db(s.channel[2]).c_str(), s.largest, s.off);
    }
    // The arithmetic alone: nearest chroma against the real-valued decode
    // with the same repeated chroma.
    const Score exact = score(rows[0].rgb, reference(source, nearest));
    std::printf("\nThe arithmetic alone: %s nearest against the real-valued decode with repeated chroma: %s dB, "
                "largest error %d, %ld pixels off by > 32. The source's chroma against the real-valued "
                "[1 2 1] weights: largest difference %d.\n",
                wq.c_str(), db(exact.psnr).c_str(), exact.largest, exact.off, largest_source_error(picture, source));
    const Upsampled sws444 = swscale_444(source);
    const Score split = score(sws444.rgb, ref);
    std::printf("\nswscale's upsampling alone: `SWS_BILINEAR` at 0, 128 to YUV444P gives chroma whose largest "
                "difference from the rounded bilinear chroma is %d; those planes decoded in double precision score %s dB (largest error %d, "
                "%ld pixels off by > 32).\n",
                sws444.largest, db(split.psnr).c_str(), split.largest, split.off);

    if (!dump_dir.empty()) {
        const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        write_file(dump_dir + "/picture.ppm", head.data(), head.size(), picture);
        write_file(dump_dir + "/reference.ppm", head.data(), head.size(), ref);
        for (size_t i = 0; i < rows.size(); ++i)
            write_file(dump_dir + "/row" + std::to_string(i + 1) + ".ppm", head.data(), head.size(), rows[i].rgb);
    }
    return 0;
}
