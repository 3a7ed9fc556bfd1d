// SPDX-License-Identifier: BSD-3-Clause
// Portable 4:4:4 kernels: a chroma sample for every pixel, in both
// directions, with the default arithmetic and with any matrix and range.
// Every pixel converts exactly as the pixel that carries a 4:2:0 block's
// chroma does, so these are the reference for every set's 4:4:4 kernels.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/portable/chroma_cells.h"
#include "kernels/portable/portable.h"

namespace wqcsc::portable {
namespace {

// Walks one row, advancing src by the order's bytes per pixel and reading r, g and b at that
// order's offsets. The chroma index passed to store_chroma is x itself, not x / 2 as in subsampled
// rows, so 5 pixels give 5 Cb and 5 Cr samples. The width must not be negative: the cast to size_t
// would turn it into a huge count.
template <Order O, Layout L>
void forward444(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2) {
    constexpr OrderInfo o = order_info(O);
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x, src += o.bpp) {
        const uint8_t r = src[o.r], g = src[o.g], b = src[o.b];
        y[x] = luma_of(r, g, b);
        store_chroma<L>(c1, c2, x, cb_of(r, g, b), cr_of(r, g, b));
    }
}

// The walk of forward444 with the coefficients read from c, so one instance per order and layout
// serves whatever matrix and range a call brings.
template <Order O, Layout L>
void colour_forward444(int32_t width, const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2,
                       const ForwardColour &c) {
    constexpr OrderInfo o = order_info(O);
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x, src += o.bpp) {
        const uint8_t r = src[o.r], g = src[o.g], b = src[o.b];
        y[x] = colour_luma(c, r, g, b);
        store_chroma<L>(c1, c2, x, colour_cb(c, r, g, b), colour_cr(c, r, g, b));
    }
}

template <Order O>
inline void store_rgb(uint8_t *p, uint8_t r, uint8_t g, uint8_t b) {
    constexpr OrderInfo o = order_info(O);
    p[o.r] = r;
    p[o.g] = g;
    p[o.b] = b;
    // A negative o.a marks an order without an alpha byte, where this store would land in front of
    // the pixel.
    if constexpr (o.a >= 0) p[o.a] = 255;
}

template <Layout L, Order O>
void inverse444(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst) {
    constexpr size_t bpp = order_info(O).bpp;
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x) {
        // Each pixel has its own chroma sample, so the terms are worked out anew at every x
        // instead of being held for a pair.
        const ChromaTerms t = chroma_terms(cb_at<L>(c1, x), cr_at<L>(c1, c2, x));
        const int32_t l = y[x];
        store_rgb<O>(dst + bpp * x, saturate_u8(l + t.r), saturate_u8(l + t.g), saturate_u8(l + t.b));
    }
}

// Unlike inverse444, this passes raw Y, Cb and Cr to colour_rgb, because a luma offset and scale
// may apply as well; the result is already in bytes.
template <Layout L, Order O>
void colour_inverse444(int32_t width, const uint8_t *y, const uint8_t *c1, const uint8_t *c2, uint8_t *dst,
                       const InverseColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x) {
        const RgbBytes v = colour_rgb(c, y[x], cb_at<L>(c1, x), cr_at<L>(c1, c2, x));
        store_rgb<O>(dst + bpp * x, v.r, v.g, v.b);
    }
}

struct DefaultFamily {
    // The namespace qualifier is needed: within its own initializer the plain name means this
    // member, not the function template.
    template <Order O, Layout L>
    static constexpr Forward444Fn forward444 = &portable::forward444<O, L>;
    template <Layout L, Order O>
    static constexpr Inverse444Fn inverse444 = &portable::inverse444<L, O>;
};

struct ColourFamily {
    template <Order O, Layout L>
    static constexpr Colour444Fn forward444 = &colour_forward444<O, L>;
    template <Layout L, Order O>
    static constexpr ColourInverse444Fn inverse444 = &colour_inverse444<L, O>;
};

}  // namespace

// Two passes, because the colour entries take a coefficient argument and so have other function
// types than the default ones.
void fill_full_chroma_kernels(KernelSet &k) {
    fill_444_table<DefaultFamily>(k);
    fill_444_table<ColourFamily>(k.colour);
}

}  // namespace wqcsc::portable
