// SPDX-License-Identifier: BSD-3-Clause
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

// Byte kLane of v to *p, and p moves past it. On ARMv7 the store
// increments the address itself; the compilers would otherwise compute each
// address of a run of such stores with an integer add.
template <int kLane>
WQ_NEON_INLINE void store_byte(uint8_t *&p, uint8x8_t v) {
#if defined(__arm__)
    asm("vst1.8 {%P2[%c3]}, [%0]!" : "+r"(p), "=m"(*p) : "w"(v), "i"(kLane));
#else
    vst1_lane_u8(p++, v, kLane);
#endif
}

// Multiply(-accumulate)s of half H (0 low, 1 high) of a widened channel by
// coefficient I of the block held in one q register, one instruction each.
// On ARMv7 they are written in inline assembly: from the intrinsics the
// compilers regroup the sums (clang turns two subtracted products into a
// sum of products and a subtraction) or copy halves between registers
// (GCC). "x" keeps the block in q0-q3, where a 16-bit scalar has to be.
#if defined(__arm__)
// dst is an asm output operand ("=w"(acc)), which cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define WQ_BY_LANE(op, dst)                                                                      \
    if constexpr (H == 0 && I < 4)                                                             \
        asm(op " %q0, %e1, %e2[%c3]" : dst : "w"(a), "x"(k), "i"(I % 4));                      \
    else if constexpr (H == 0)                                                                 \
        asm(op " %q0, %e1, %f2[%c3]" : dst : "w"(a), "x"(k), "i"(I % 4));                      \
    else if constexpr (I < 4)                                                                  \
        asm(op " %q0, %f1, %e2[%c3]" : dst : "w"(a), "x"(k), "i"(I % 4));                      \
    else                                                                                       \
        asm(op " %q0, %f1, %f2[%c3]" : dst : "w"(a), "x"(k), "i"(I % 4));
// NOLINTEND(bugprone-macro-parentheses)
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mull(uint16x8_t a, uint16x8_t k) {
    uint32x4_t acc;
    WQ_BY_LANE("vmull.u16", "=w"(acc))
    return acc;
}
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mlal(uint32x4_t acc, uint16x8_t a, uint16x8_t k) {
    WQ_BY_LANE("vmlal.u16", "+w"(acc))
    return acc;
}
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mlsl(uint32x4_t acc, uint16x8_t a, uint16x8_t k) {
    WQ_BY_LANE("vmlsl.u16", "+w"(acc))
    return acc;
}
#undef WQ_BY_LANE
#else
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mull(uint16x8_t a, uint16x8_t k) {
    if constexpr (H == 0)
        return vmull_laneq_u16(vget_low_u16(a), k, I);
    else
        return vmull_high_laneq_u16(a, k, I);
}
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mlal(uint32x4_t acc, uint16x8_t a, uint16x8_t k) {
    if constexpr (H == 0)
        return vmlal_laneq_u16(acc, vget_low_u16(a), k, I);
    else
        return vmlal_high_laneq_u16(acc, a, k, I);
}
template <int I, int H>
WQ_NEON_INLINE uint32x4_t mlsl(uint32x4_t acc, uint16x8_t a, uint16x8_t k) {
    if constexpr (H == 0)
        return vmlsl_laneq_u16(acc, vget_low_u16(a), k, I);
    else
        return vmlsl_high_laneq_u16(acc, a, k, I);
}
#endif

// Both halves of Y rounded and shifted by 16 into one q register (on ARMv7
// written into its two halves directly, where GCC would copy them there).
WQ_NEON_INLINE uint16x8_t round_narrow(uint32x4_t lo, uint32x4_t hi) {
#if defined(__arm__)
    uint16x8_t v;
    asm("vrshrn.i32 %e0, %q1, #16\n\tvrshrn.i32 %f0, %q2, #16" : "=&w"(v) : "w"(lo), "w"(hi));
    return v;
#else
    return vcombine_u16(vrshrn_n_u32(lo, 16), vrshrn_n_u32(hi, 16));
#endif
}

// The 32-bit sums of one block, low and high halves of 4 lanes each. Kept
// as separate vectors (no arrays) so that they live in registers. The chroma
// sums leave out the bias, which the narrowing adds.
struct Sums {
    uint32x4_t y_lo, y_hi, cb_lo, cb_hi, cr_lo, cr_hi;
};

// kCbAt: byte of each chroma pair that receives Cb (0 NV12, 1 NV21); -1 for
// the luma-only kernel, which computes no chroma.
template <int kCbAt>
WQ_NEON_INLINE void multiply(uint8x8x4_t px, uint16x8_t k, Sums &s) {
    const uint16x8_t r = vmovl_u8(px.val[0]), g = vmovl_u8(px.val[1]), b = vmovl_u8(px.val[2]);
    s.y_lo = mlal<kYB, 0>(mlal<kYG, 0>(mull<kYR, 0>(r, k), g, k), b, k);
    s.y_hi = mlal<kYB, 1>(mlal<kYG, 1>(mull<kYR, 1>(r, k), g, k), b, k);
    if constexpr (kCbAt >= 0) {
        // Sums modulo 2^32: with the bias added, each is the exact sum of
        // arithmetic.h, which lies in 0..2^24-1, so the order of the terms
        // does not matter and no copy of the bias is needed per sum.
        s.cb_lo = mlsl<kCbG, 0>(mlsl<kCbR, 0>(mull<kCbB_CrR, 0>(b, k), r, k), g, k);
        s.cb_hi = mlsl<kCbG, 1>(mlsl<kCbR, 1>(mull<kCbB_CrR, 1>(b, k), r, k), g, k);
        s.cr_lo = mlsl<kCrB, 0>(mlsl<kCrG, 0>(mull<kCbB_CrR, 0>(r, k), g, k), b, k);
        s.cr_hi = mlsl<kCrB, 1>(mlsl<kCrG, 1>(mull<kCbB_CrR, 1>(r, k), g, k), b, k);
    }
}

// Y rounds (halves upwards, the 32768 of the formula) and is narrowed to
// bytes. Cb and Cr add the bias (its 32767 is their rounding) and keep the
// upper 16 bits, in 16-bit lanes: a chroma byte is the low byte of its lane,
// which the single-byte stores take directly (bytes 0 and 4 of each half
// are lanes 0, 2, 4 and 6).
struct Bytes {
    uint8x8_t y, cb_lo, cb_hi, cr_lo, cr_hi;
};

template <int kCbAt>
WQ_NEON_INLINE Bytes narrow(const Sums &s, uint32x4_t bias) {
    Bytes b;
    b.y = vmovn_u16(round_narrow(s.y_lo, s.y_hi));
    if constexpr (kCbAt >= 0) {
        b.cb_lo = vreinterpret_u8_u16(vaddhn_u32(s.cb_lo, bias));
        b.cb_hi = vreinterpret_u8_u16(vaddhn_u32(s.cb_hi, bias));
        b.cr_lo = vreinterpret_u8_u16(vaddhn_u32(s.cr_lo, bias));
        b.cr_hi = vreinterpret_u8_u16(vaddhn_u32(s.cr_hi, bias));
    } else {
        (void)bias;
        b.cb_lo = b.cb_hi = b.cr_lo = b.cr_hi = b.y;
    }
    return b;
}

// The chroma pair of lane `kLane` (0, 2, 4 or 6) at c[0], c[1] in the
// kernel's byte order; c moves past it.
template <int kCbAt, int kLane>
WQ_NEON_INLINE void store_pair(uint8_t *&c, const Bytes &b) {
    const uint8x8_t cb = kLane < 4 ? b.cb_lo : b.cb_hi;
    const uint8x8_t cr = kLane < 4 ? b.cr_lo : b.cr_hi;
    constexpr int kByte = 2 * (kLane % 4);
    store_byte<kByte>(c, kCbAt == 0 ? cb : cr);
    store_byte<kByte>(c, kCbAt == 0 ? cr : cb);
}

template <int kCbAt>
WQ_NEON_INLINE void store_block(uint8_t *&y, uint8_t *&c, const Bytes &b) {
#if defined(__arm__)
    asm("vst1.8 {%P2}, [%0]!" : "+r"(y), "=m"(*reinterpret_cast<uint8_t(*)[8]>(y)) : "w"(b.y));
#else
    vst1_u8(y, b.y);
    y += 8;
#endif
    if constexpr (kCbAt >= 0) {
        store_pair<kCbAt, 0>(c, b);
        store_pair<kCbAt, 2>(c, b);
        store_pair<kCbAt, 4>(c, b);
        store_pair<kCbAt, 6>(c, b);
    }
}

// The next 8 pixels, and a prefetch hint 128 bytes past them; s moves past
// them (written so that the load itself moves the address).
WQ_NEON_INLINE uint8x8x4_t load_block(const uint8_t *&s) {
    uint8x8x4_t px;
#if defined(__arm__) && !defined(__clang__)
    asm("vld4.8 %h0, [%1]!" : "=w"(px), "+r"(s) : "m"(*reinterpret_cast<const uint8_t(*)[32]>(s)));
#else
    px = vld4_u8(s);
    s += 32;
#if defined(__arm__)
    s = opaque(s);  // else clang rederives each block's address from the first
#endif
#endif
    prefetch(s + 128);
    return px;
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
    const size_t blocks = w >> 3;
    if (blocks != 0) {
        multiply<kCbAt>(load_block(s), k, a);
        for (size_t pairs = (blocks - 1) >> 1; pairs != 0; --pairs) {
            keep_lanes(k);
            multiply<kCbAt>(load_block(s), k, b);
            store_block<kCbAt>(y, c, narrow<kCbAt>(a, bias));
            multiply<kCbAt>(load_block(s), k, a);
            store_block<kCbAt>(y, c, narrow<kCbAt>(b, bias));
        }
        if ((blocks - 1) & 1) {
            multiply<kCbAt>(load_block(s), k, b);
            store_block<kCbAt>(y, c, narrow<kCbAt>(a, bias));
            store_block<kCbAt>(y, c, narrow<kCbAt>(b, bias));
        } else {
            store_block<kCbAt>(y, c, narrow<kCbAt>(a, bias));
        }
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
    multiply<kCbAt>(px, k, a);
    const Bytes out = narrow<kCbAt>(a, bias);
    if (r & 4) {
        store_byte<0>(y, out.y), store_byte<1>(y, out.y), store_byte<2>(y, out.y), store_byte<3>(y, out.y);
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 0>(c, out), store_pair<kCbAt, 2>(c, out);
    }
    if (r & 2) {
        store_byte<4>(y, out.y), store_byte<5>(y, out.y);
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 4>(c, out);
    }
    if (r & 1) {
        store_byte<6>(y, out.y);
        if constexpr (kCbAt >= 0) store_pair<kCbAt, 6>(c, out);
    }
}

}  // namespace

void fill_forward_kernels(KernelSet &k) {
    k.forward[static_cast<int>(Layout::nv12)][static_cast<int>(Order::rgba8888)] = forward_row<0>;
    k.forward[static_cast<int>(Layout::nv21)][static_cast<int>(Order::rgba8888)] = forward_row<1>;
    k.luma[static_cast<int>(Order::rgba8888)] = forward_row<-1>;
}

}  // namespace wqcsc::neon
