// SPDX-License-Identifier: BSD-3-Clause
// Portable packed 4:2:2 to RGB rows with the default arithmetic: the
// reference of the sets' direct kernels (the 4:2:0 line kernel's pixels,
// each pair's chroma terms added to both of its Y).
#include "kernels/arithmetic.h"
#include "kernels/portable/direct_rows.h"

namespace wqcsc::portable {
namespace {

template <Packed422 P, Order O>
void packed_row(int32_t width, const uint8_t *in, uint8_t *dst) {
    constexpr Packed422Info g = packed422_info(P);
    constexpr OrderInfo o = order_info(O);
    constexpr auto bpp = static_cast<size_t>(o.bpp);
    const auto w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x) {
        const uint8_t *group = in + 2 * (x & ~size_t{1});
        const ChromaTerms t = chroma_terms(group[g.cb], group[g.cr]);
        const int32_t y = group[x % 2 == 0 ? g.y0 : g.y1];
        uint8_t *p = dst + bpp * x;
        p[o.r] = saturate_u8(y + t.r);
        p[o.g] = saturate_u8(y + t.g);
        p[o.b] = saturate_u8(y + t.b);
        if constexpr (o.a >= 0) p[o.a] = 255;
    }
}

template <Packed422 P>
struct Group {
    template <Order O>
    static constexpr Packed422RgbFn kernel = packed_row<P, O>;
};

}  // namespace

void fill_packed422_kernels(KernelSet &k) { fill_groups<Group>(k.packed422_rgb); }

}  // namespace wqcsc::portable
