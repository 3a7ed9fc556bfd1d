// SPDX-License-Identifier: BSD-3-Clause
// Portable grey to RGB rows: each pixel the inverse arithmetic of (Y, 128,
// 128), the reference of every set's grey kernels.
#include "kernels/arithmetic.h"
#include "kernels/portable/direct_rows.h"

namespace wqcsc::portable {
namespace {

template <Order O>
void grey_row(int32_t width, const uint8_t *y, uint8_t *dst, const InverseColour &c) {
    constexpr OrderInfo o = order_info(O);
    constexpr auto bpp = static_cast<size_t>(o.bpp);
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x) {
        const RgbBytes v = colour_rgb(c, y[x], 128, 128);
        uint8_t *p = dst + bpp * x;
        p[o.r] = v.r;
        p[o.g] = v.g;
        p[o.b] = v.b;
        if constexpr (o.a >= 0) p[o.a] = 255;
    }
}

struct Grey {
    template <Order O>
    static constexpr GreyFn kernel = grey_row<O>;
};

}  // namespace

void fill_grey_kernels(KernelSet &k) { fill_orders<Grey>(k.grey); }

}  // namespace wqcsc::portable
