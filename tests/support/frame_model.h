// The plane geometry of the nine frame formats and a plain per-pixel model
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

constexpr int32_t kFormats[] = {WQCSC_FORMAT_RGBA,  WQCSC_FORMAT_BGRA,  WQCSC_FORMAT_ARGB,
                                WQCSC_FORMAT_ABGR,  WQCSC_FORMAT_RGB24, WQCSC_FORMAT_BGR24,
                                WQCSC_FORMAT_NV12,  WQCSC_FORMAT_NV21,  WQCSC_FORMAT_I420};

inline bool format_known(int32_t f) { return f >= WQCSC_FORMAT_RGBA && f <= WQCSC_FORMAT_I420; }
inline bool format_packed(int32_t f) { return f >= WQCSC_FORMAT_RGBA && f <= WQCSC_FORMAT_BGR24; }

inline const char *format_name(int32_t f) {
    static const char *const names[] = {"?", "RGBA", "BGRA", "ARGB", "ABGR", "RGB24", "BGR24", "NV12", "NV21", "I420"};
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

inline int plane_count(int32_t f) { return f == WQCSC_FORMAT_I420 ? 3 : format_packed(f) ? 1 : 2; }

struct PlaneGeom {
    size_t row_bytes, rows;
};
// Plane i of a w x h frame (w, h >= 0).
inline PlaneGeom plane_geom(int32_t f, int32_t w, int32_t h, int i) {
    const size_t W = size_t(w), H = size_t(h), cw = (W + 1) / 2, ch = (H + 1) / 2;
    if (format_packed(f)) return {size_t(packing(f).bpp) * W, H};
    if (i == 0) return {W, H};
    return {f == WQCSC_FORMAT_I420 ? cw : 2 * cw, ch};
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

// Chroma of block (bx, by) of a 4:2:0 image.
inline void chroma_at(const Image &im, size_t bx, size_t by, int &cb, int &cr) {
    if (im.format == WQCSC_FORMAT_I420) {
        cb = im.row(1, by)[bx];
        cr = im.row(2, by)[bx];
    } else {
        const uint8_t *pair = im.row(1, by) + 2 * bx;
        const bool nv21 = im.format == WQCSC_FORMAT_NV21;
        cb = pair[nv21 ? 1 : 0];
        cr = pair[nv21 ? 0 : 1];
    }
}
inline void set_chroma(Image &im, size_t bx, size_t by, int cb, int cr) {
    if (im.format == WQCSC_FORMAT_I420) {
        im.row(1, by)[bx] = uint8_t(cb);
        im.row(2, by)[bx] = uint8_t(cr);
    } else {
        uint8_t *pair = im.row(1, by) + 2 * bx;
        const bool nv21 = im.format == WQCSC_FORMAT_NV21;
        pair[nv21 ? 1 : 0] = uint8_t(cb);
        pair[nv21 ? 0 : 1] = uint8_t(cr);
    }
}

// The colour options of a conversion, as wqcsc_options holds them; all zero
// are the defaults. Only valid values (those wqcsc_convert accepts).
struct Colour {
    int32_t matrix = WQCSC_MATRIX_BT601, range = WQCSC_RANGE_FULL, chroma = WQCSC_CHROMA_TOPLEFT;
};

inline const char *matrix_name(int32_t m) { return m == 0 ? "BT.601" : m == 1 ? "BT.709" : "BT.2020"; }
inline std::string colour_name(const Colour &c) {
    return std::string(matrix_name(c.matrix)) + (c.range ? " limited" : " full") +
           (c.chroma ? ", averaged chroma" : "");
}

// The chroma of the block with pixel (x0, y0) at its top left: from that
// pixel, or from the mean over the block's pixels inside the image.
inline void model_block_chroma(const Image &src, size_t x0, size_t y0, const Colour &c, int &cb, int &cr) {
    const Packing ps = packing(src.format);
    const wqcsc::ForwardColour &f = wqcsc::kForwardColours[c.matrix][c.range];
    if (c.chroma == WQCSC_CHROMA_TOPLEFT) {
        const uint8_t *p = src.row(0, y0) + ps.bpp * x0;
        cb = wqcsc::colour_cb(f, p[ps.r], p[ps.g], p[ps.b]);
        cr = wqcsc::colour_cr(f, p[ps.r], p[ps.g], p[ps.b]);
        return;
    }
    int32_t r = 0, g = 0, b = 0;
    int n = 0;
    for (size_t y = y0; y < y0 + 2 && y < size_t(src.h); ++y)
        for (size_t x = x0; x < x0 + 2 && x < size_t(src.w); ++x, ++n) {
            const uint8_t *p = src.row(0, y) + ps.bpp * x;
            r += p[ps.r], g += p[ps.g], b += p[ps.b];
        }
    cb = wqcsc::colour_cb_block(f, r, g, b, n);
    cr = wqcsc::colour_cr_block(f, r, g, b, n);
}

// What wqcsc_convert writes for `src` into a frame of format `to` with the
// colour options `colour`. Matrix and range only change RGB to YCbCr and
// back, the chroma choice only RGB to YCbCr; the defaults are the formulas
// of reference.h.
inline Image model_convert(const Image &src, int32_t to, const Colour &colour = {}) {
    Image out(to, src.w, src.h);
    const size_t W = size_t(src.w), H = size_t(src.h);
    const bool from_packed = format_packed(src.format), to_packed = format_packed(to);
    const Packing ps = packing(src.format), pd = packing(to);
    const bool coloured = colour.matrix != WQCSC_MATRIX_BT601 || colour.range != WQCSC_RANGE_FULL;
    const bool options = coloured || colour.chroma != WQCSC_CHROMA_TOPLEFT;
    const wqcsc::ForwardColour &fc = wqcsc::kForwardColours[colour.matrix][colour.range];
    const wqcsc::InverseColour &ic = wqcsc::kInverseColours[colour.matrix][colour.range];
    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            const bool block_origin = x % 2 == 0 && y % 2 == 0;
            if (from_packed) {
                const uint8_t *p = src.row(0, y) + ps.bpp * x;
                if (to_packed) {
                    uint8_t *q = out.row(0, y) + pd.bpp * x;
                    q[pd.r] = p[ps.r], q[pd.g] = p[ps.g], q[pd.b] = p[ps.b];
                    if (pd.a >= 0) q[pd.a] = ps.a >= 0 ? p[ps.a] : 255;
                } else if (!options) {
                    const Yuv v = ref_forward(p[ps.r], p[ps.g], p[ps.b]);
                    out.row(0, y)[x] = uint8_t(v.y);
                    if (block_origin) set_chroma(out, x / 2, y / 2, v.cb, v.cr);
                } else {
                    out.row(0, y)[x] = wqcsc::colour_luma(fc, p[ps.r], p[ps.g], p[ps.b]);
                    if (block_origin) {
                        int cb, cr;
                        model_block_chroma(src, x, y, colour, cb, cr);
                        set_chroma(out, x / 2, y / 2, cb, cr);
                    }
                }
            } else {
                int cb, cr;
                chroma_at(src, x / 2, y / 2, cb, cr);
                const int luma = src.row(0, y)[x];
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
                    out.row(0, y)[x] = uint8_t(luma);
                    if (block_origin) set_chroma(out, x / 2, y / 2, cb, cr);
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
