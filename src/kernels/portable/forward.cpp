// SPDX-License-Identifier: BSD-3-Clause
// Portable packed RGB to Y and chroma row kernels, one template over the
// byte order and the chroma layout: the reference that every vector set
// must match byte for byte.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/portable/portable.h"

namespace wqcsc::portable {
namespace {

// kChroma: also the chroma of the even pixels, at byte x of the interleaved
// row (Cb at x + cb_offset) or at byte x / 2 of the Cb and Cr rows.
template <Order O, Layout L, bool kChroma>
void forward_row(int32_t width, row_list src, cursor_table cursors) {
    constexpr OrderInfo o = order_info(O);
    constexpr LayoutInfo l = layout_info(L);
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *c1 = kChroma ? cursors[1][0] : nullptr;
    uint8_t *c2 = kChroma && !l.interleaved ? cursors[2][0] : nullptr;
    const size_t w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x, s += o.bpp) {
        const uint8_t r = s[o.r], g = s[o.g], b = s[o.b];
        y[x] = luma_of(r, g, b);
        if constexpr (kChroma) {
            if ((x & 1) != 0) continue;
            if constexpr (l.interleaved) {
                c1[x + l.cb_offset] = cb_of(r, g, b);
                c1[x + l.cr_offset] = cr_of(r, g, b);
            } else {
                c1[x / 2] = cb_of(r, g, b);
                c2[x / 2] = cr_of(r, g, b);
            }
        }
    }
}

struct ForwardFamily {
    template <Order O, Layout L>
    static constexpr ForwardRowFn row = &forward_row<O, L, true>;
    template <Order O>
    static constexpr ForwardRowFn luma = &forward_row<O, Layout::nv12, false>;
};

}  // namespace

void fill_forward_kernels(KernelSet &k) { fill_forward_table<ForwardFamily>(k); }

}  // namespace wqcsc::portable
