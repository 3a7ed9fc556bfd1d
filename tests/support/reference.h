/* SPDX-License-Identifier: BSD-3-Clause */
// Plain per-pixel formulas of the colour arithmetic, written out again
// independently of the library's code, and whole-image reference converters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace wqtest {

struct Yuv {
    int y, cb, cr;
};
struct Rgb {
    int r, g, b;
};

inline Yuv ref_forward(int r, int g, int b) {
    const uint32_t R = r, G = g, B = b;
    return {int((19595 * R + 38470 * G + 7471 * B + 32768) >> 16),
            int((8421375 - 11059 * R - 21709 * G + 32768 * B) >> 16),
            int((8421375 + 32768 * R - 27439 * G - 5329 * B) >> 16)};
}

inline int ref_clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

inline Rgb ref_inverse(int y, int cb, int cr) {
    const int u = cb - 128, v = cr - 128;
    const int dr = (22971 * v + 8192) >> 14;
    const int dg = (-11277 * u - 23401 * v + 16384) >> 15;
    const int db = (29033 * u + 8192) >> 14;
    return {ref_clamp(y + dr), ref_clamp(y + dg), ref_clamp(y + db)};
}

inline Yuv ref_q12(int r, int g, int b) {
    return {(1225 * r + 2404 * g + 467 * b) >> 12, ((2048 * b - 691 * r - 1357 * g) >> 12) + 128,
            ((2048 * r - 1715 * g - 333 * b) >> 12) + 128};
}

// Bytes of one pixel in each byte order (rgba8888 ... bgr888, as numbered
// by the library's Order enumeration).
inline std::vector<uint8_t> ref_pixel_bytes(int order, Rgb p) {
    const uint8_t r = uint8_t(p.r), g = uint8_t(p.g), b = uint8_t(p.b), a = 255;
    switch (order) {
    case 0: return {r, g, b, a};
    case 1: return {b, g, r, a};
    case 2: return {a, b, g, r};
    case 3: return {a, r, g, b};
    case 4: return {r, g, b};
    default: return {b, g, r};
    }
}

inline size_t chroma_w(size_t w) { return (w + 1) / 2; }

// RGBA (w x h) to NV12 (nv21 false) or NV21, chroma rows 2*ceil(w/2) apart.
inline std::vector<uint8_t> ref_rgba_to_nv(const uint8_t *rgba, size_t w, size_t h, bool nv21) {
    const size_t cw = chroma_w(w), ch = (h + 1) / 2;
    std::vector<uint8_t> out(w * h + 2 * cw * ch);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t *p = rgba + 4 * (y * w + x);
            const Yuv v = ref_forward(p[0], p[1], p[2]);
            out[y * w + x] = uint8_t(v.y);
            if (y % 2 == 0 && x % 2 == 0) {
                uint8_t *c = out.data() + w * h + (y / 2) * 2 * cw + x;
                c[nv21 ? 1 : 0] = uint8_t(v.cb);
                c[nv21 ? 0 : 1] = uint8_t(v.cr);
            }
        }
    return out;
}

// I420 (layout 0), NV12 (1) or NV21 (2) to RGBA.
inline std::vector<uint8_t> ref_yuv_to_rgba(const uint8_t *yuv, size_t w, size_t h, int layout) {
    const size_t cw = chroma_w(w), ch = (h + 1) / 2;
    std::vector<uint8_t> out(4 * w * h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            int cb, cr;
            const uint8_t *c = yuv + w * h;
            if (layout == 0) {
                cb = c[(y / 2) * cw + x / 2];
                cr = c[cw * ch + (y / 2) * cw + x / 2];
            } else {
                const uint8_t *pair = c + (y / 2) * 2 * cw + 2 * (x / 2);
                cb = pair[layout == 1 ? 0 : 1];
                cr = pair[layout == 1 ? 1 : 0];
            }
            const Rgb p = ref_inverse(yuv[y * w + x], cb, cr);
            uint8_t *o = out.data() + 4 * (y * w + x);
            o[0] = uint8_t(p.r), o[1] = uint8_t(p.g), o[2] = uint8_t(p.b), o[3] = 255;
        }
    return out;
}

inline void fill_random(uint8_t *p, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(rng() >> 24);
}

// Random bytes with a good share of the extremes 0 and 255, which reach the
// saturation paths of the inverse arithmetic.
inline void fill_extreme(uint8_t *p, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = rng();
        p[i] = (v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : uint8_t(v >> 24);
    }
}

}  // namespace wqtest
