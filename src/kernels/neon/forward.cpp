// NEON RGBA to Y / interleaved chroma row kernels, 8 pixels per block, from
// one template over the chroma pair order. The arithmetic is that of
// kernels/arithmetic.h, lane for lane.
#include "kernels/arithmetic.h"
#include "kernels/neon/neon_common.h"

namespace wqcsc::neon {
namespace {

// The constant block, copied (not retyped) on a 32-byte boundary for the
// one aligned load per call.
alignas(32) constexpr RgbToYuvCoeffs kCoeffs = rgb_to_yuv_coeffs;
static_assert(sizeof(kCoeffs) == 32);

// Multiply(-accumulate)s by coefficient I of the block held in one q register.
template <int I>
WQ_NEON_INLINE uint16x4_t half_of(uint16x8_t k) {
    if constexpr (I < 4)
        return vget_low_u16(k);
    else
        return vget_high_u16(k);
}
template <int I>
WQ_NEON_INLINE uint32x4_t mull(uint16x4_t a, uint16x8_t k) {
    return vmull_lane_u16(a, half_of<I>(k), I % 4);
}
template <int I>
WQ_NEON_INLINE uint32x4_t mlal(uint32x4_t acc, uint16x4_t a, uint16x8_t k) {
    return vmlal_lane_u16(acc, a, half_of<I>(k), I % 4);
}
template <int I>
WQ_NEON_INLINE uint32x4_t mlsl(uint32x4_t acc, uint16x4_t a, uint16x8_t k) {
    return vmlsl_lane_u16(acc, a, half_of<I>(k), I % 4);
}

// The 32-bit sums of one block, low and high halves of 4 lanes each. Kept
// as separate vectors (no arrays) so that they live in registers.
struct Sums {
    uint32x4_t y_lo, y_hi, cb_lo, cb_hi, cr_lo, cr_hi;
};

// kCbAt: byte of each chroma pair that receives Cb (0 NV12, 1 NV21); -1 for
// the luma-only kernel, which computes no chroma.
template <int kCbAt>
WQ_NEON_INLINE void multiply(uint8x8x4_t px, uint16x8_t k, uint32x4_t bias, Sums &s) {
    const uint16x8_t r = vmovl_u8(px.val[0]), g = vmovl_u8(px.val[1]), b = vmovl_u8(px.val[2]);
    const uint16x4_t r0 = vget_low_u16(r), r1 = vget_high_u16(r);
    const uint16x4_t g0 = vget_low_u16(g), g1 = vget_high_u16(g);
    const uint16x4_t b0 = vget_low_u16(b), b1 = vget_high_u16(b);
    s.y_lo = mlal<kYB>(mlal<kYG>(mull<kYR>(r0, k), g0, k), b0, k);
    s.y_hi = mlal<kYB>(mlal<kYG>(mull<kYR>(r1, k), g1, k), b1, k);
    if constexpr (kCbAt >= 0) {
        // In the order of arithmetic.h, so that no sum leaves 0..2^24-1.
        s.cb_lo = mlal<kCbB_CrR>(mlsl<kCbG>(mlsl<kCbR>(bias, r0, k), g0, k), b0, k);
        s.cb_hi = mlal<kCbB_CrR>(mlsl<kCbG>(mlsl<kCbR>(bias, r1, k), g1, k), b1, k);
        s.cr_lo = mlsl<kCrB>(mlsl<kCrG>(mlal<kCbB_CrR>(bias, r0, k), g0, k), b0, k);
        s.cr_hi = mlsl<kCrB>(mlsl<kCrG>(mlal<kCbB_CrR>(bias, r1, k), g1, k), b1, k);
    }
}

// Y rounds (halves upwards, the 32768 of the formula); Cb and Cr truncate,
// their rounding being in the bias.
struct Bytes {
    uint8x8_t y, cb, cr;
};

template <int kCbAt>
WQ_NEON_INLINE Bytes narrow(const Sums &s) {
    Bytes b;
    b.y = vmovn_u16(vcombine_u16(vrshrn_n_u32(s.y_lo, 16), vrshrn_n_u32(s.y_hi, 16)));
    if constexpr (kCbAt >= 0) {
        b.cb = vmovn_u16(vcombine_u16(vshrn_n_u32(s.cb_lo, 16), vshrn_n_u32(s.cb_hi, 16)));
        b.cr = vmovn_u16(vcombine_u16(vshrn_n_u32(s.cr_lo, 16), vshrn_n_u32(s.cr_hi, 16)));
    } else {
        b.cb = b.cr = b.y;
    }
    return b;
}

// The chroma pair of lane `kLane` at c[0], c[1] in the kernel's byte order;
// c moves past it (post-incremented single-byte stores).
template <int kCbAt, int kLane>
WQ_NEON_INLINE void store_pair(uint8_t *&c, const Bytes &b) {
    const uint8x8_t first = kCbAt == 0 ? b.cb : b.cr;
    const uint8x8_t second = kCbAt == 0 ? b.cr : b.cb;
    vst1_lane_u8(c++, first, kLane);
    vst1_lane_u8(c++, second, kLane);
}

template <int kCbAt>
WQ_NEON_INLINE void store_block(uint8_t *&y, uint8_t *&c, const Bytes &b) {
    vst1_u8(y, b.y);
    y += 8;
    if constexpr (kCbAt >= 0) {
        store_pair<kCbAt, 0>(c, b);
        store_pair<kCbAt, 2>(c, b);
        store_pair<kCbAt, 4>(c, b);
        store_pair<kCbAt, 6>(c, b);
    }
}

template <int kLane>
WQ_NEON_INLINE void load_pixel(const uint8_t *s, uint8x8x4_t &px) {
    px = vld4_lane_u8(s, px, kLane);
}

template <int kCbAt>
void forward_row(int32_t width, row_list src, cursor_table cursors) {
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *c = kCbAt >= 0 ? cursors[1][0] : nullptr;
    const size_t w = static_cast<size_t>(width);

    const uint16x8x2_t block = load_block32(opaque(&kCoeffs)->c);
    uint16x8_t k = block.val[0];
    uint32x4_t bias = vreinterpretq_u32_u16(block.val[1]);

    // Software pipelined: block n+1 is loaded and multiplied before block n
    // is narrowed and stored. Two sets of sums take turns (the loop body
    // covers two blocks), so no sums are copied between registers.
    Sums a{}, b{};
    size_t blocks = w >> 3;
    if (blocks != 0) {
        multiply<kCbAt>(vld4_u8(s), k, bias, a);
        prefetch(s + 32 + 128);
        s += 32;
        for (; blocks >= 3; blocks -= 2) {
            keep_lanes(k);
            keep_lanes(bias);
            multiply<kCbAt>(vld4_u8(s), k, bias, b);
            prefetch(s + 32 + 128);
            store_block<kCbAt>(y, c, narrow<kCbAt>(a));
            multiply<kCbAt>(vld4_u8(s + 32), k, bias, a);
            prefetch(s + 64 + 128);
            s += 64;
            store_block<kCbAt>(y, c, narrow<kCbAt>(b));
        }
        if (blocks == 2) {
            multiply<kCbAt>(vld4_u8(s), k, bias, b);
            prefetch(s + 32 + 128);
            s += 32;
            store_block<kCbAt>(y, c, narrow<kCbAt>(a));
            a = b;
        }
        store_block<kCbAt>(y, c, narrow<kCbAt>(a));
    }

    // The last width % 8 pixels: groups of 4, 2 and 1 into lanes 0-3, 4-5
    // and 6, loaded and stored lane by lane, each group starting on an even
    // column so that its chroma comes from lanes 0, 2, 4 and 6.
    const size_t r = w & 7;
    if (r == 0) return;
    uint8x8x4_t px;
    px.val[0] = px.val[1] = px.val[2] = px.val[3] = vdup_n_u8(0);
    const uint8_t *t = s;
    if (r & 4) {
        load_pixel<0>(t, px), load_pixel<1>(t + 4, px), load_pixel<2>(t + 8, px), load_pixel<3>(t + 12, px);
        t += 16;
    }
    if (r & 2) {
        load_pixel<4>(t, px), load_pixel<5>(t + 4, px);
        t += 8;
    }
    if (r & 1) load_pixel<6>(t, px);
    multiply<kCbAt>(px, k, bias, a);
    const Bytes out = narrow<kCbAt>(a);
    if (r & 4) {
        vst1_lane_u8(y, out.y, 0), vst1_lane_u8(y + 1, out.y, 1), vst1_lane_u8(y + 2, out.y, 2),
            vst1_lane_u8(y + 3, out.y, 3);
        y += 4;
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 0>(c, out), store_pair<kCbAt, 2>(c, out);
    }
    if (r & 2) {
        vst1_lane_u8(y, out.y, 4), vst1_lane_u8(y + 1, out.y, 5);
        y += 2;
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 4>(c, out);
    }
    if (r & 1) {
        vst1_lane_u8(y, out.y, 6);
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 6>(c, out);
    }
}

}  // namespace

void fill_forward_kernels(KernelSet &k) {
    k.row_rgba8888_to_nv12 = forward_row<0>;
    k.row_rgba8888_to_nv21 = forward_row<1>;
    k.row_rgba8888_to_y = forward_row<-1>;
}

}  // namespace wqcsc::neon
