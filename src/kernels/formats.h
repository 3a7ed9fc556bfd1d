// Chroma layouts and packed byte orders: the two axes along which the
// inverse kernel families are generated from one template.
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

}  // namespace wqcsc
