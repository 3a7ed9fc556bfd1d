// Vector helpers of the fast NEON kernels, one spelling for ARMv7 and
// AArch64. A 16-byte vector is one q register on both; where AArch64 has an
// instruction for the high half (umull2, rshrn2, ...), ARMv7 reaches the same
// half as the upper d register of the q register, at no cost.
#pragma once

#include "kernels/neon/neon_common.h"

namespace wqcsc::neon::fast {

// Pixels per block: one 64-byte de-interleaving load of RGBA, 16 luma bytes.
inline constexpr size_t kBlock = 16;

// 8 x 8 -> 16-bit products of the low and high 8 bytes of a by the same
// halves of k, and their multiply-accumulate forms.
WQ_NEON_INLINE uint16x8_t mull_lo(uint8x16_t a, uint8x16_t k) { return vmull_u8(vget_low_u8(a), vget_low_u8(k)); }
WQ_NEON_INLINE uint16x8_t mlal_lo(uint16x8_t acc, uint8x16_t a, uint8x16_t k) {
    return vmlal_u8(acc, vget_low_u8(a), vget_low_u8(k));
}
#if defined(__aarch64__)
WQ_NEON_INLINE uint16x8_t mull_hi(uint8x16_t a, uint8x16_t k) { return vmull_high_u8(a, k); }
WQ_NEON_INLINE uint16x8_t mlal_hi(uint16x8_t acc, uint8x16_t a, uint8x16_t k) { return vmlal_high_u8(acc, a, k); }
#else
WQ_NEON_INLINE uint16x8_t mull_hi(uint8x16_t a, uint8x16_t k) { return vmull_u8(vget_high_u8(a), vget_high_u8(k)); }
WQ_NEON_INLINE uint16x8_t mlal_hi(uint16x8_t acc, uint8x16_t a, uint8x16_t k) {
    return vmlal_u8(acc, vget_high_u8(a), vget_high_u8(k));
}
#endif

// (lo + 128) >> 8 and (hi + 128) >> 8 as the two halves of one byte vector.
WQ_NEON_INLINE uint8x16_t round_narrow8(uint16x8_t lo, uint16x8_t hi) {
#if defined(__aarch64__)
    return vrshrn_high_n_u16(vrshrn_n_u16(lo, 8), hi, 8);
#else
    return vcombine_u8(vrshrn_n_u16(lo, 8), vrshrn_n_u16(hi, 8));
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
