// SPDX-License-Identifier: BSD-3-Clause
// NEON grey to RGB rows, both families: R = G = B is one byte per pixel, so
// a block of 16 pixels is one register of Y (full range, every matrix) or of
// a scaled Y (limited range) stored three or four times over by one
// interleaving store, alpha a constant register. The limited-range scale is
// the inverse arithmetic's luma term exactly: sat((ys (Y - offset) + 2^13)
// >> 14) is the rounding doubling high multiply of 2 (Y - offset) by ys,
// narrowed with saturation. Rows of 16 pixels or more end with one block at
// the row's last 16 pixels (it rewrites the same bytes); shorter rows go to
// the portable kernel.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "kernels/arithmetic.h"
#include "kernels/neon/grey_kernels.h"
#include "kernels/portable/direct_rows.h"

namespace wqcsc::neon {
namespace {

constexpr size_t kBlock = 16;

template <bool kScale>
inline uint8x16_t values(const uint8_t *p, int16x8_t offset, int16x8_t scale) {
    const uint8x16_t v = vld1q_u8(p);
    if constexpr (!kScale) {
        return v;
    } else {
        const auto scaled = [&](uint8x8_t b) {
            const int16x8_t w = vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(b)), offset);
            return vqmovun_s16(vqrdmulhq_s16(vshlq_n_s16(w, 1), scale));
        };
        return vcombine_u8(scaled(vget_low_u8(v)), scaled(vget_high_u8(v)));
    }
}

template <Order O, bool kScale>
void row(size_t w, const uint8_t *y, uint8_t *dst, const InverseColour &c) {
    constexpr OrderInfo o = order_info(O);
    const int16x8_t offset = vdupq_n_s16(static_cast<int16_t>(c.y_offset));
    const int16x8_t scale = vdupq_n_s16(static_cast<int16_t>(c.y_scale));
    const auto block = [&](size_t x) {
        const uint8x16_t v = values<kScale>(y + x, offset, scale);
        if constexpr (o.bpp == 4) {
            uint8x16x4_t q;
            q.val[o.r] = q.val[o.g] = q.val[o.b] = v;
            q.val[o.a] = vdupq_n_u8(255);
            vst4q_u8(dst + 4 * x, q);
        } else {
            uint8x16x3_t q;
            q.val[0] = q.val[1] = q.val[2] = v;
            vst3q_u8(dst + 3 * x, q);
        }
    };
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) block(x);
    if (x < w) block(w - kBlock);  // overlaps the last whole block, same bytes
}

template <Order O>
void grey_kernel(int32_t width, const uint8_t *y, uint8_t *dst, const InverseColour &c) {
    const auto w = static_cast<size_t>(width);
    if (w >= kBlock && c.y_scale == 1 << 14 && c.y_offset == 0) return row<O, false>(w, y, dst, c);
    // The exact form needs the scale and 2 (Y - offset) in a signed word.
    const bool scalable = c.y_scale > 0 && c.y_scale < 32768 && c.y_offset >= 0 && c.y_offset <= 255;
    if (w >= kBlock && scalable) return row<O, true>(w, y, dst, c);
    portable_kernels().grey_for(O)(width, y, dst, c);
}

struct Grey {
    template <Order O>
    static constexpr GreyFn kernel = grey_kernel<O>;
};

}  // namespace

void fill_grey_kernels(KernelSet &k) { fill_orders<Grey>(k.grey); }

}  // namespace wqcsc::neon
