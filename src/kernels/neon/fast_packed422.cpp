// SPDX-License-Identifier: BSD-3-Clause
// Fast NEON packed 4:2:2 to RGB rows with the default arithmetic, read
// directly from the four-byte groups: one de-interleaving load of 16 pixels
// gives their Y bytes in one register and their 8 chroma pairs in the other
// (the group's byte order only picks which register and which half of each
// pair is Cb), then the 4:2:0 line kernels' block (fast_inverse_block.h).
// Rows of 16 pixels or more end with one block at the last even pixel
// before the row's last 16 (it rewrites the same bytes), an odd last pixel
// and rows shorter than a block go to the portable kernel.
#include "kernels/neon/fast_inverse_block.h"
#include "kernels/neon/fast_kernels.h"
#include "kernels/portable/direct_rows.h"

namespace wqcsc::neon::fast {
namespace {

template <Packed422 P, Order O>
WQ_NEON_INLINE void packed_block(const uint8_t *in, uint8_t *out, const Consts &k) {
    constexpr Packed422Info g = packed422_info(P);
    static_assert(g.y0 % 2 == g.y1 % 2 && g.cb % 2 == g.cr % 2 && g.y0 % 2 != g.cb % 2);
    const uint8x16x2_t v = vld2q_u8(in);
    const uint8x16_t chroma = v.val[g.cb % 2];
    const uint8x8x2_t c = vuzp_u8(vget_low_u8(chroma), vget_high_u8(chroma));
    const Terms t = terms_of(c.val[g.cb / 2], c.val[g.cr / 2], k);
    store_pixels<O>(v.val[g.y0 % 2], out, t, k);
}

template <Packed422 P, Order O>
void packed_kernel(int32_t width, const uint8_t *in, uint8_t *dst) {
    constexpr size_t bpp = order_info(O).bpp;
    const auto w = static_cast<size_t>(width);
    const Packed422RgbFn portable = portable_kernels().packed422_rgb[static_cast<int>(P)][static_cast<int>(O)];
    if (w < kBlock) {
        portable(width, in, dst);
        return;
    }
    Consts k = load_consts();
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        keep_lanes(k.rb);
        keep_lanes(k.g);
        packed_block<P, O>(in + 2 * x, dst + bpp * x, k);
    }
    if (x == w) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    packed_block<P, O>(in + 2 * last, dst + bpp * last, k);
    if (last + kBlock < w) portable(1, in + 2 * (w - 1), dst + bpp * (w - 1));
}

template <Packed422 P>
struct Group {
    template <Order O>
    static constexpr Packed422RgbFn kernel = packed_kernel<P, O>;
};

}  // namespace

void fill_packed422_kernels(KernelSet &k) { fill_groups<Group>(k.packed422_rgb); }

}  // namespace wqcsc::neon::fast
