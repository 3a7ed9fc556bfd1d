// Vector helpers of the fast NEON kernels, one spelling for ARMv7 and
// AArch64. A 16-byte vector is one q register on both; where AArch64 has an
// instruction for the high half (umull2, rshrn2, ...), ARMv7 reaches the same
// half as the upper d register of the q register, at no cost.
#pragma once

#include "kernels/neon/neon_common.h"

namespace wqcsc::neon::fast {

// Pixels per block: one 64-byte de-interleaving load of RGBA, 16 luma bytes.
inline constexpr size_t kBlock = 16;

// One channel of 16 pixels and a byte coefficient for it. AArch64 keeps the
// channel in one register and multiplies its high half with umull2; ARMv7
// keeps two 8-pixel halves, as two vld4.8 give them.
//
// Rows with chroma need the even pixels apart. AArch64 narrows the 16-bit
// lanes to their low bytes (xtn). ARMv7 unzips each channel in place into
// its even and odd pixels (vuzp.8) before the luma products, whose results
// then come out as even and odd halves that an interleaving store (vst2.8)
// puts back in order.
#if defined(__aarch64__)
using Channel = uint8x16_t;
using ByteCoeff = uint8x16_t;
WQ_NEON_INLINE ByteCoeff byte_coeff(uint8_t c) { return vdupq_n_u8(c); }
WQ_NEON_INLINE uint16x8_t mull_lo(Channel a, ByteCoeff k) { return vmull_u8(vget_low_u8(a), vget_low_u8(k)); }
WQ_NEON_INLINE uint16x8_t mlal_lo(uint16x8_t acc, Channel a, ByteCoeff k) {
    return vmlal_u8(acc, vget_low_u8(a), vget_low_u8(k));
}
WQ_NEON_INLINE uint16x8_t mull_hi(Channel a, ByteCoeff k) { return vmull_high_u8(a, k); }
WQ_NEON_INLINE uint16x8_t mlal_hi(uint16x8_t acc, Channel a, ByteCoeff k) { return vmlal_high_u8(acc, a, k); }
#else
struct Channel {
    uint8x8_t lo, hi;
};
using ByteCoeff = uint8x8_t;
WQ_NEON_INLINE ByteCoeff byte_coeff(uint8_t c) { return vdup_n_u8(c); }
WQ_NEON_INLINE uint16x8_t mull_lo(Channel a, ByteCoeff k) { return vmull_u8(a.lo, k); }
WQ_NEON_INLINE uint16x8_t mlal_lo(uint16x8_t acc, Channel a, ByteCoeff k) { return vmlal_u8(acc, a.lo, k); }
WQ_NEON_INLINE uint16x8_t mull_hi(Channel a, ByteCoeff k) { return vmull_u8(a.hi, k); }
WQ_NEON_INLINE uint16x8_t mlal_hi(uint16x8_t acc, Channel a, ByteCoeff k) { return vmlal_u8(acc, a.hi, k); }
#endif

// R, G and B of 16 RGBA pixels (64 bytes), de-interleaved; with kEvens,
// arranged so that evens() can take the even pixels' bytes.
struct Rgb {
    Channel r, g, b;
};

template <bool kEvens>
WQ_NEON_INLINE Rgb load_rgb(const uint8_t *p) {
#if defined(__aarch64__)
    const uint8x16x4_t v = vld4q_u8(p);
    return {v.val[0], v.val[1], v.val[2]};
#else
    const uint8x8x4_t lo = vld4_u8(p), hi = vld4_u8(p + 32);
    if constexpr (kEvens) {
        const uint8x8x2_t r = vuzp_u8(lo.val[0], hi.val[0]), g = vuzp_u8(lo.val[1], hi.val[1]),
                          b = vuzp_u8(lo.val[2], hi.val[2]);
        return {{r.val[0], r.val[1]}, {g.val[0], g.val[1]}, {b.val[0], b.val[1]}};
    }
    return {{lo.val[0], hi.val[0]}, {lo.val[1], hi.val[1]}, {lo.val[2], hi.val[2]}};
#endif
}

// The 8 even pixels' bytes of a channel loaded by load_rgb<true>.
WQ_NEON_INLINE uint8x8_t evens(Channel a) {
#if defined(__aarch64__)
    return vmovn_u16(vreinterpretq_u16_u8(a));  // the low bytes of the 16-bit lanes
#else
    return a.lo;
#endif
}

// (lo + 128) >> 8 and (hi + 128) >> 8, the luma bytes of the two halves of
// a block loaded by load_rgb<kEvens>, stored in pixel order.
template <bool kEvens>
WQ_NEON_INLINE void store_luma(uint8_t *y, uint16x8_t lo, uint16x8_t hi) {
#if defined(__aarch64__)
    vst1q_u8(y, vrshrn_high_n_u16(vrshrn_n_u16(lo, 8), hi, 8));
#else
    const uint8x8x2_t v = {{vrshrn_n_u16(lo, 8), vrshrn_n_u16(hi, 8)}};
    if constexpr (kEvens)
        vst2_u8(y, v);
    else
        vst1q_u8(y, vcombine_u8(v.val[0], v.val[1]));
#endif
}

// max(lo, 0) and max(hi, 0), at most 255, as the two halves of one vector.
WQ_NEON_INLINE uint8x16_t positive_parts(int16x8_t lo, int16x8_t hi) {
#if defined(__aarch64__)
    return vqmovun_high_s16(vqmovun_s16(lo), hi);
#else
    return vcombine_u8(vqmovun_s16(lo), vqmovun_s16(hi));
#endif
}

// (x + 32768) >> 16 of the 32-bit sums of 4 + 4 lanes, as one vector of words.
WQ_NEON_INLINE int16x8_t round_narrow16(int32x4_t lo, int32x4_t hi) {
#if defined(__aarch64__)
    return vrshrn_high_n_s32(vrshrn_n_s32(lo, 16), hi, 16);
#else
    return vcombine_s16(vrshrn_n_s32(lo, 16), vrshrn_n_s32(hi, 16));
#endif
}

// 16 x 16 -> 32-bit products by lane kLane of k, low and high halves.
template <int kLane>
WQ_NEON_INLINE int32x4_t mull_lo(int16x8_t a, int16x4_t k) {
    return vmull_lane_s16(vget_low_s16(a), k, kLane);
}
template <int kLane>
WQ_NEON_INLINE int32x4_t mlal_lo(int32x4_t acc, int16x8_t a, int16x4_t k) {
    return vmlal_lane_s16(acc, vget_low_s16(a), k, kLane);
}
template <int kLane>
WQ_NEON_INLINE int32x4_t mull_hi(int16x8_t a, int16x4_t k) {
#if defined(__aarch64__)
    return vmull_high_lane_s16(a, k, kLane);
#else
    return vmull_lane_s16(vget_high_s16(a), k, kLane);
#endif
}
template <int kLane>
WQ_NEON_INLINE int32x4_t mlal_hi(int32x4_t acc, int16x8_t a, int16x4_t k) {
#if defined(__aarch64__)
    return vmlal_high_lane_s16(acc, a, k, kLane);
#else
    return vmlal_lane_s16(acc, vget_high_s16(a), k, kLane);
#endif
}

}  // namespace wqcsc::neon::fast
