/* SPDX-License-Identifier: BSD-3-Clause */
// The plane geometry of the frame formats and a plain per-pixel model
// of wqcsc_convert over tight images, written from the formulas in
// reference.h and not from the library's drivers. With colour options, each
// pixel and each 2x2 block is computed on its own with the per-pixel
// functions of arithmetic.h (the library's one statement of that arithmetic),
// never through row kernels, so the drivers' row pairs, edges, bottom-up walk
// and bands, and the kernel tables, are what a difference points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernels/arithmetic.h"
#include "support/reference.h"
#include "wqcore/frame.h"

namespace wqtest {

constexpr int32_t kFormats[] = {
    WQCSC_FORMAT_RGBA, WQCSC_FORMAT_BGRA, WQCSC_FORMAT_ARGB, WQCSC_FORMAT_ABGR, WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGR24,
    WQCSC_FORMAT_NV12, WQCSC_FORMAT_NV21, WQCSC_FORMAT_I420, WQCSC_FORMAT_YUYV, WQCSC_FORMAT_UYVY, WQCSC_FORMAT_YVYU,
    WQCSC_FORMAT_I422, WQCSC_FORMAT_NV16, WQCSC_FORMAT_I444, WQCSC_FORMAT_NV24, WQCSC_FORMAT_GRAY8};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

inline bool format_known(int32_t f) { return f >= WQCSC_FORMAT_RGBA && f <= WQCSC_FORMAT_GRAY8; }
// Packed RGB: the formats the forward arithmetic reads and the inverse writes.
inline bool format_packed(int32_t f) { return f >= WQCSC_FORMAT_RGBA && f <= WQCSC_FORMAT_BGR24; }
inline bool format_packed422(int32_t f) { return f >= WQCSC_FORMAT_YUYV && f <= WQCSC_FORMAT_YVYU; }

inline const char *format_name(int32_t f) {
    static const char *const names[] = {"?",    "RGBA", "BGRA", "ARGB", "ABGR", "RGB24", "BGR24", "NV12", "NV21",
                                        "I420", "YUYV", "UYVY", "YVYU", "I422", "NV16",  "I444",  "NV24", "GRAY8"};
    return format_known(f) ? names[f] : names[0];
}

// Byte of each channel within a packed pixel (a < 0: no alpha byte).
struct Packing {
    int bpp, r, g, b, a;
};
inline Packing packing(int32_t f) {
    switch (f) {
    case WQCSC_FORMAT_RGBA: return {4, 0, 1, 2, 3};
    case WQCSC_FORMAT_BGRA: return {4, 2, 1, 0, 3};
    case WQCSC_FORMAT_ARGB: return {4, 1, 2, 3, 0};
    case WQCSC_FORMAT_ABGR: return {4, 3, 2, 1, 0};
    case WQCSC_FORMAT_RGB24: return {3, 0, 1, 2, -1};
    default: return {3, 2, 1, 0, -1};
    }
}

// A YCbCr format's chroma: one sample per hs x vs pixels (0: grey), stored
// in planes (planar: Cb plane 1, Cr plane 2; else pairs in plane 1, Cb at
// cb_at) or in packed four-byte groups at the given bytes.
struct YuvLayout {
    int hs = 0, vs = 0;
    bool planar = false, grouped = false;
    int cb_at = 0;              // semi-planar: byte of Cb within a pair
    int y0 = 0, y1 = 0, cb = 0, cr = 0;  // packed 4:2:2 group bytes
};
inline YuvLayout yuv_layout(int32_t f) {
    switch (f) {
    case WQCSC_FORMAT_NV12: return {2, 2, false, false, 0};
    case WQCSC_FORMAT_NV21: return {2, 2, false, false, 1};
    case WQCSC_FORMAT_I420: return {2, 2, true, false, 0};
    case WQCSC_FORMAT_YUYV: return {2, 1, false, true, 0, 0, 2, 1, 3};
    case WQCSC_FORMAT_UYVY: return {2, 1, false, true, 0, 1, 3, 0, 2};
    case WQCSC_FORMAT_YVYU: return {2, 1, false, true, 0, 0, 2, 3, 1};
    case WQCSC_FORMAT_I422: return {2, 1, true, false, 0};
    case WQCSC_FORMAT_NV16: return {2, 1, false, false, 0};
    case WQCSC_FORMAT_I444: return {1, 1, true, false, 0};
    case WQCSC_FORMAT_NV24: return {1, 1, false, false, 0};
    default: return {};  // GRAY8
    }
}

inline int plane_count(int32_t f) {
    if (format_packed(f) || format_packed422(f) || f == WQCSC_FORMAT_GRAY8) return 1;
    return yuv_layout(f).planar ? 3 : 2;
}

struct PlaneGeom {
    size_t row_bytes, rows;
};
// Plane i of a w x h frame (w, h >= 0).
inline PlaneGeom plane_geom(int32_t f, int32_t w, int32_t h, int i) {
    const size_t W = size_t(w), H = size_t(h);
    if (format_packed(f)) return {size_t(packing(f).bpp) * W, H};
    if (format_packed422(f)) return {4 * ((W + 1) / 2), H};
    if (i == 0) return {W, H};
    const YuvLayout l = yuv_layout(f);
    const size_t cw = (W + size_t(l.hs) - 1) / size_t(l.hs), ch = (H + size_t(l.vs) - 1) / size_t(l.vs);
    return {l.planar ? cw : 2 * cw, ch};
}

// A frame with every plane tight: what the model reads and writes.
struct Image {
    int32_t format = 0, w = 0, h = 0;
    std::vector<uint8_t> plane[3];

    Image() = default;
    Image(int32_t f, int32_t width, int32_t height) : format(f), w(width), h(height) {
        for (int i = 0; i < plane_count(f); ++i) {
            const PlaneGeom g = plane_geom(f, w, h, i);
            plane[i].assign(g.row_bytes * g.rows, 0);
        }
    }
    uint8_t *row(int i, size_t r) { return plane[i].data() + r * plane_geom(format, w, h, i).row_bytes; }
    const uint8_t *row(int i, size_t r) const {
        return plane[i].data() + r * plane_geom(format, w, h, i).row_bytes;
    }
    bool operator==(const Image &o) const {
        return format == o.format && w == o.w && h == o.h && plane[0] == o.plane[0] && plane[1] == o.plane[1] &&
               plane[2] == o.plane[2];
    }
};

inline Image random_image(int32_t f, int32_t w, int32_t h, uint32_t seed) {
    Image im(f, w, h);
    for (int i = 0; i < 3; ++i) fill_extreme(im.plane[i].data(), im.plane[i].size(), seed * 3 + uint32_t(i));
    return im;
}

// Y of pixel (x, y) of a YCbCr image.
inline int luma_at(const Image &im, size_t x, size_t y) {
    if (!format_packed422(im.format)) return im.row(0, y)[x];
    const YuvLayout l = yuv_layout(im.format);
    return im.row(0, y)[4 * (x / 2) + (x % 2 ? l.y1 : l.y0)];
}
inline void set_luma(Image &im, size_t x, size_t y, int v) {
    if (!format_packed422(im.format)) {
        im.row(0, y)[x] = uint8_t(v);
        return;
    }
    const YuvLayout l = yuv_layout(im.format);
    uint8_t *g = im.row(0, y) + 4 * (x / 2);
    g[x % 2 ? l.y1 : l.y0] = uint8_t(v);
    // An odd width's last group carries a copy of its only Y.
    if (x % 2 == 0 && x + 1 == size_t(im.w)) g[l.y1] = uint8_t(v);
}

// Chroma sample (bx, by) of a YCbCr image (grey: 128).
inline void chroma_at(const Image &im, size_t bx, size_t by, int &cb, int &cr) {
    const YuvLayout l = yuv_layout(im.format);
    if (l.hs == 0) {
        cb = cr = 128;
    } else if (l.grouped) {
        const uint8_t *g = im.row(0, by) + 4 * bx;
        cb = g[l.cb];
        cr = g[l.cr];
    } else if (l.planar) {
        cb = im.row(1, by)[bx];
        cr = im.row(2, by)[bx];
    } else {
        const uint8_t *pair = im.row(1, by) + 2 * bx;
        cb = pair[l.cb_at];
        cr = pair[1 - l.cb_at];
    }
}
inline void set_chroma(Image &im, size_t bx, size_t by, int cb, int cr) {
    const YuvLayout l = yuv_layout(im.format);
    if (l.hs == 0) return;
    if (l.grouped) {
        uint8_t *g = im.row(0, by) + 4 * bx;
        g[l.cb] = uint8_t(cb);
        g[l.cr] = uint8_t(cr);
    } else if (l.planar) {
        im.row(1, by)[bx] = uint8_t(cb);
        im.row(2, by)[bx] = uint8_t(cr);
    } else {
        uint8_t *pair = im.row(1, by) + 2 * bx;
        pair[l.cb_at] = uint8_t(cb);
        pair[1 - l.cb_at] = uint8_t(cr);
    }
}

// The colour options of a conversion, as wqcsc_options holds them; all zero
// are the defaults. Only valid values (those wqcsc_convert accepts).
struct Colour {
    int32_t matrix = WQCSC_MATRIX_BT601, range = WQCSC_RANGE_FULL, chroma = WQCSC_CHROMA_TOPLEFT;
    int32_t upsampling = WQCSC_UPSAMPLING_NEAREST;
};

inline const char *matrix_name(int32_t m) { return m == 0 ? "BT.601" : m == 1 ? "BT.709" : "BT.2020"; }
inline std::string colour_name(const Colour &c) {
    static const char *const sitings[] = {"", ", averaged chroma", ", chroma sited left"};
    return std::string(matrix_name(c.matrix)) + (c.range ? " limited" : " full") + sitings[c.chroma] +
           (c.upsampling ? ", linear" : "");
}

inline int clamp_index(long i, long n) { return int(i < 0 ? 0 : i >= n ? n - 1 : i); }

// Linear upsampling, written from its definition: the chroma of pixel
// (x, y) of a 4:2:0 or 4:2:2 image from the samples around it at their
// sites (edges replicate the nearest sample). `vertical_only`: a 4:2:0
// image's sample column x / 2 brought to row y's resolution alone.
inline void model_linear_chroma(const Image &im, size_t x, size_t y, int32_t siting, bool vertical_only, int &cb,
                                int &cr) {
    const YuvLayout l = yuv_layout(im.format);
    const long cw = long((size_t(im.w) + 1) / 2), ch = long((size_t(im.h) + size_t(l.vs) - 1) / size_t(l.vs));
    // Vertical: the samples of chroma column i at row y in quarters.
    auto column = [&](long i, int plane) {
        int b, r;
        if (l.vs == 1) {
            chroma_at(im, size_t(clamp_index(i, cw)), y, b, r);
            return 4 * (plane == 0 ? b : r);
        }
        const long m = long(y / 2);
        long other;
        int wa, wb;
        if (siting == WQCSC_CHROMA_TOPLEFT) {
            other = y % 2 ? m + 1 : m;
            wa = y % 2 ? 2 : 4, wb = y % 2 ? 2 : 0;
        } else {
            other = y % 2 ? m + 1 : m - 1;
            wa = 3, wb = 1;
        }
        int b2, r2;
        chroma_at(im, size_t(clamp_index(i, cw)), size_t(clamp_index(m, ch)), b, r);
        chroma_at(im, size_t(clamp_index(i, cw)), size_t(clamp_index(other, ch)), b2, r2);
        return plane == 0 ? wa * b + wb * b2 : wa * r + wb * r2;
    };
    int out[2];
    for (int p = 0; p < 2; ++p) {
        const long i = long(x / 2);
        if (vertical_only) {
            out[p] = (column(long(x), p) + 2) >> 2;
        } else if (siting == WQCSC_CHROMA_CENTER && l.vs == 1) {
            const int c = column(i, p) / 4, c2 = column(x % 2 ? i + 1 : i - 1, p) / 4;
            out[p] = (3 * c + c2 + (x % 2 ? 2 : 1)) >> 2;
        } else if (siting == WQCSC_CHROMA_CENTER) {
            out[p] = (3 * column(i, p) + column(x % 2 ? i + 1 : i - 1, p) + (x % 2 ? 7 : 8)) >> 4;
        } else {
            out[p] = x % 2 ? (2 * column(i, p) + 2 * column(i + 1, p) + 8) >> 4 : (4 * column(i, p) + 8) >> 4;
        }
    }
    cb = out[0], cr = out[1];
}

// The chroma of the hs x vs block with pixel (x0, y0) at its top left: from
// that pixel, or from the mean over the block's pixels inside the image.
inline void model_block_chroma(const Image &src, size_t x0, size_t y0, size_t hs, size_t vs, const Colour &c,
                               int &cb, int &cr) {
    const Packing ps = packing(src.format);
    const wqcsc::ForwardColour &f = wqcsc::kForwardColours[c.matrix][c.range];
    if (c.chroma == WQCSC_CHROMA_TOPLEFT || hs * vs == 1) {
        const uint8_t *p = src.row(0, y0) + ps.bpp * x0;
        cb = wqcsc::colour_cb(f, p[ps.r], p[ps.g], p[ps.b]);
        cr = wqcsc::colour_cr(f, p[ps.r], p[ps.g], p[ps.b]);
        return;
    }
    if (c.chroma == WQCSC_CHROMA_LEFT) {
        // Weights 1 2 1 across columns x0 - 1, x0, x0 + 1, each row alike.
        int32_t r = 0, g = 0, b = 0;
        int rows = 0;
        for (size_t y = y0; y < y0 + vs && y < size_t(src.h); ++y, ++rows)
            for (long k = -1; k <= 1; ++k) {
                const int weight = k == 0 ? 2 : 1;
                const uint8_t *p = src.row(0, y) + ps.bpp * size_t(clamp_index(long(x0) + k, src.w));
                r += weight * p[ps.r], g += weight * p[ps.g], b += weight * p[ps.b];
            }
        cb = wqcsc::colour_cb_left(f, r, g, b, 4 * rows);
        cr = wqcsc::colour_cr_left(f, r, g, b, 4 * rows);
        return;
    }
    int32_t r = 0, g = 0, b = 0;
    int n = 0;
    for (size_t y = y0; y < y0 + vs && y < size_t(src.h); ++y)
        for (size_t x = x0; x < x0 + hs && x < size_t(src.w); ++x, ++n) {
            const uint8_t *p = src.row(0, y) + ps.bpp * x;
            r += p[ps.r], g += p[ps.g], b += p[ps.b];
        }
    cb = wqcsc::colour_cb_block(f, r, g, b, n);
    cr = wqcsc::colour_cr_block(f, r, g, b, n);
}

// A destination chroma sample of a YCbCr-to-YCbCr move: the sample of the
// block's top-left pixel, or the mean (rounded half up) of the distinct
// source samples its pixels use.
inline void model_moved_chroma(const Image &src, size_t x0, size_t y0, size_t hd, size_t vd, const Colour &c,
                               int &cb, int &cr) {
    const YuvLayout s = yuv_layout(src.format);
    if (s.hs == 0) {
        cb = cr = 128;
        return;
    }
    const size_t hs = size_t(s.hs), vs = size_t(s.vs);
    if (c.upsampling == WQCSC_UPSAMPLING_LINEAR && (hs > hd || vs > vd)) {
        // Gaining resolution: interpolated (4:2:0 to 4:2:2 vertically only).
        return model_linear_chroma(src, hd == 1 ? x0 : x0 / 2, y0, c.chroma, hd != 1, cb, cr);
    }
    if (c.chroma == WQCSC_CHROMA_TOPLEFT) return chroma_at(src, x0 / hs, y0 / vs, cb, cr);
    if (c.chroma == WQCSC_CHROMA_LEFT && hs < hd) {
        // 4:4:4 losing horizontal resolution: weights 1 2 1 across the
        // columns around the site, rows alike.
        int sb = 0, sr = 0, weight = 0;
        for (size_t sy = y0; sy < y0 + vd && sy < size_t(src.h); ++sy)
            for (long k = -1; k <= 1; ++k) {
                int b, r;
                chroma_at(src, size_t(clamp_index(long(x0) + k, src.w)), sy, b, r);
                const int w = k == 0 ? 2 : 1;
                sb += w * b, sr += w * r, weight += w;
            }
        cb = (sb + weight / 2) / weight;
        cr = (sr + weight / 2) / weight;
        return;
    }
    int sum_b = 0, sum_r = 0, n = 0;
    for (size_t sy = y0 / vs; sy * vs < y0 + vd && sy * vs < size_t(src.h); ++sy)
        for (size_t sx = x0 / hs; sx * hs < x0 + hd && sx * hs < size_t(src.w); ++sx, ++n) {
            int b, r;
            chroma_at(src, sx, sy, b, r);
            sum_b += b, sum_r += r;
        }
    cb = (sum_b + n / 2) / n;
    cr = (sum_r + n / 2) / n;
}

// What wqcsc_convert writes for `src` into a frame of format `to` with the
// colour options `colour`. Matrix and range only change RGB to YCbCr and
// back, the chroma choice only chroma that loses resolution; the defaults
// are the formulas of reference.h.
inline Image model_convert(const Image &src, int32_t to, const Colour &colour = {}) {
    Image out(to, src.w, src.h);
    const size_t W = size_t(src.w), H = size_t(src.h);
    const bool from_packed = format_packed(src.format), to_packed = format_packed(to);
    const Packing ps = packing(src.format), pd = packing(to);
    const YuvLayout ys = yuv_layout(src.format), yd = yuv_layout(to);
    const bool coloured = colour.matrix != WQCSC_MATRIX_BT601 || colour.range != WQCSC_RANGE_FULL;
    const bool options = coloured || colour.chroma != WQCSC_CHROMA_TOPLEFT;
    const wqcsc::ForwardColour &fc = wqcsc::kForwardColours[colour.matrix][colour.range];
    const wqcsc::InverseColour &ic = wqcsc::kInverseColours[colour.matrix][colour.range];
    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            const bool block_origin = yd.hs != 0 && x % size_t(yd.hs) == 0 && y % size_t(yd.vs) == 0;
            const size_t bx = block_origin ? x / size_t(yd.hs) : 0, by = block_origin ? y / size_t(yd.vs) : 0;
            if (from_packed) {
                const uint8_t *p = src.row(0, y) + ps.bpp * x;
                if (to_packed) {
                    uint8_t *q = out.row(0, y) + pd.bpp * x;
                    q[pd.r] = p[ps.r], q[pd.g] = p[ps.g], q[pd.b] = p[ps.b];
                    if (pd.a >= 0) q[pd.a] = ps.a >= 0 ? p[ps.a] : 255;
                } else if (!options) {
                    const Yuv v = ref_forward(p[ps.r], p[ps.g], p[ps.b]);
                    set_luma(out, x, y, v.y);
                    if (block_origin) set_chroma(out, bx, by, v.cb, v.cr);
                } else {
                    set_luma(out, x, y, wqcsc::colour_luma(fc, p[ps.r], p[ps.g], p[ps.b]));
                    if (block_origin) {
                        int cb, cr;
                        model_block_chroma(src, x, y, size_t(yd.hs), size_t(yd.vs), colour, cb, cr);
                        set_chroma(out, bx, by, cb, cr);
                    }
                }
            } else {
                int cb = 128, cr = 128;
                const bool linear = colour.upsampling == WQCSC_UPSAMPLING_LINEAR && ys.hs == 2;
                if (linear && to_packed) model_linear_chroma(src, x, y, colour.chroma, false, cb, cr);
                else if (ys.hs != 0) chroma_at(src, x / size_t(ys.hs), y / size_t(ys.vs), cb, cr);
                const int luma = luma_at(src, x, y);
                if (to_packed) {
                    Rgb c;
                    if (coloured) {
                        const wqcsc::RgbBytes v = wqcsc::colour_rgb(ic, luma, cb, cr);
                        c = {v.r, v.g, v.b};
                    } else {
                        c = ref_inverse(luma, cb, cr);
                    }
                    uint8_t *q = out.row(0, y) + pd.bpp * x;
                    q[pd.r] = uint8_t(c.r), q[pd.g] = uint8_t(c.g), q[pd.b] = uint8_t(c.b);
                    if (pd.a >= 0) q[pd.a] = 255;
                } else {
                    set_luma(out, x, y, luma);
                    if (block_origin) {
                        model_moved_chroma(src, x, y, size_t(yd.hs), size_t(yd.vs), colour, cb, cr);
                        set_chroma(out, bx, by, cb, cr);
                    }
                }
            }
        }
    return out;
}

// Where two images first differ, for failure messages.
inline std::string first_difference(const Image &got, const Image &want) {
    for (int i = 0; i < 3; ++i) {
        if (got.plane[i].size() != want.plane[i].size()) return "plane " + std::to_string(i) + " sizes differ";
        for (size_t k = 0; k < got.plane[i].size(); ++k)
            if (got.plane[i][k] != want.plane[i][k]) {
                const size_t rb = plane_geom(want.format, want.w, want.h, i).row_bytes;
                return "plane " + std::to_string(i) + " row " + std::to_string(k / rb) + " byte " +
                       std::to_string(k % rb) + ": " + std::to_string(got.plane[i][k]) + ", want " +
                       std::to_string(want.plane[i][k]);
            }
    }
    return "equal";
}

}  // namespace wqtest
