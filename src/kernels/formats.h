/* SPDX-License-Identifier: BSD-3-Clause */
// Chroma layouts and packed byte orders: the two axes along which the
// kernel families are generated from one template; and the YCbCr formats'
// chroma resolution and storage, the axes of the subsampling moves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wqcsc {

enum class Layout : int { yuv420, nv12, nv21 };
inline constexpr int kLayoutCount = 3;

enum class Order : int { rgba8888, bgra8888, abgr8888, argb8888, rgb888, bgr888 };
inline constexpr int kOrderCount = 6;

// Where the Cb and Cr samples of chroma pair j are read. Planar: cb at byte
// j of cell 1, cr at byte j of cell 2. Interleaved: both in cell 1, at bytes
// 2j + cb_offset and 2j + cr_offset.
struct LayoutInfo {
    bool interleaved;
    int cb_offset;
    int cr_offset;
    const char *name;
};

constexpr LayoutInfo layout_info(Layout l) {
    switch (l) {
    case Layout::yuv420: return {false, 0, 0, "yuv420"};
    case Layout::nv12: return {true, 0, 1, "nv12"};
    case Layout::nv21: return {true, 1, 0, "nv21"};
    }
    return {false, 0, 0, ""};
}

// Which byte of a stored pixel each channel goes to (a < 0: no alpha byte).
struct OrderInfo {
    int bpp;
    int r, g, b, a;
    const char *name;
};

constexpr OrderInfo order_info(Order o) {
    switch (o) {
    case Order::rgba8888: return {4, 0, 1, 2, 3, "rgba8888"};
    case Order::bgra8888: return {4, 2, 1, 0, 3, "bgra8888"};
    case Order::abgr8888: return {4, 3, 2, 1, 0, "abgr8888"};
    case Order::argb8888: return {4, 1, 2, 3, 0, "argb8888"};
    case Order::rgb888: return {3, 0, 1, 2, -1, "rgb888"};
    case Order::bgr888: return {3, 2, 1, 0, -1, "bgr888"};
    }
    return {0, 0, 0, 0, -1, ""};
}

inline constexpr Layout kLayouts[kLayoutCount] = {Layout::yuv420, Layout::nv12, Layout::nv21};
inline constexpr Order kOrders[kOrderCount] = {Order::rgba8888, Order::bgra8888, Order::abgr8888,
                                               Order::argb8888, Order::rgb888,   Order::bgr888};

// How far chroma is subsampled: 4:2:0 (2x2 blocks), 4:2:2 (horizontal
// pairs), 4:4:4 (every pixel), or no chroma at all (grey).
enum class Subsampling : int { s420, s422, s444, s400 };

constexpr size_t chroma_columns(Subsampling s, size_t w) {
    return s == Subsampling::s444 ? w : s == Subsampling::s400 ? 0 : (w + 1) / 2;
}
constexpr size_t chroma_rows(Subsampling s, size_t h) {
    return s == Subsampling::s420 ? (h + 1) / 2 : s == Subsampling::s400 ? 0 : h;
}
// The chroma row that image row r uses.
constexpr size_t chroma_row_of(Subsampling s, size_t r) { return s == Subsampling::s420 ? r / 2 : r; }

// Where chroma samples sit: on a block's top-left pixel, at its centre, or
// between its two left pixels (cosited horizontally, centred vertically).
enum class Siting : int { topleft, center, left };

// Packed 4:2:2: one four-byte group per horizontal pixel pair, at these
// bytes (the second Y of an odd width's last group copies the first).
enum class Packed422 : int { yuyv, uyvy, yvyu };
inline constexpr int kPacked422Count = 3;

struct Packed422Info {
    int y0, cb, y1, cr;
};

constexpr Packed422Info packed422_info(Packed422 p) {
    switch (p) {
    case Packed422::yuyv: return {0, 1, 2, 3};
    case Packed422::uyvy: return {1, 0, 3, 2};
    case Packed422::yvyu: return {0, 3, 2, 1};
    }
    return {0, 1, 2, 3};
}

// A YCbCr format: its subsampling and where its chroma lives. Planar and
// semi-planar ones store chroma as `layout` says (yuv420: Cb and Cr planes;
// nv12/nv21: pairs in one plane) at any subsampling; packed 4:2:2 ones keep
// everything in plane 0.
struct YuvShape {
    Subsampling sub = Subsampling::s420;
    Layout layout = Layout::yuv420;
    bool packed = false;
    Packed422 group = Packed422::yuyv;  // packed only
};

}  // namespace wqcsc
