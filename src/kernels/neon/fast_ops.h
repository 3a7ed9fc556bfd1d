/* SPDX-License-Identifier: BSD-3-Clause */
// Vector helpers of the fast NEON kernels, one spelling for ARMv7 and
// AArch64. A 16-byte vector is one q register on both; where AArch64 has an
// instruction for the high half (umull2, rshrn2, ...), ARMv7 reaches the same
// half as the upper d register of the q register, at no cost.
#pragma once

#include "kernels/formats.h"
#include "kernels/neon/neon_common.h"

namespace wqcsc::neon::fast {

// Pixels per block: one 64- or 48-byte de-interleaving load, 16 luma bytes.
inline constexpr size_t kBlock = 16;

// One channel of 16 pixels and a byte coefficient for it. AArch64 keeps the
// channel in one register and multiplies its high half with umull2; ARMv7
// keeps two 8-pixel halves, as two vld4.8 give them (paired into q registers
// they would cost register copies).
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

// a - b of the low and of the high 8 pixels of two channels, as words.
#if defined(__aarch64__)
WQ_NEON_INLINE int16x8_t sub_lo(Channel a, Channel b) {
    return vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(a), vget_low_u8(b)));
}
WQ_NEON_INLINE int16x8_t sub_hi(Channel a, Channel b) { return vreinterpretq_s16_u16(vsubl_high_u8(a, b)); }
#else
WQ_NEON_INLINE int16x8_t sub_lo(Channel a, Channel b) { return vreinterpretq_s16_u16(vsubl_u8(a.lo, b.lo)); }
WQ_NEON_INLINE int16x8_t sub_hi(Channel a, Channel b) { return vreinterpretq_s16_u16(vsubl_u8(a.hi, b.hi)); }
#endif

// R, G and B of the 16 pixels (64 or 48 bytes) at p in byte order O,
// de-interleaved; p moves past them. The order only picks which loaded
// register is which channel. With kSplit (rows with chroma) ARMv7 arranges
// each channel as its 8 even pixels (lo) and its 8 odd pixels (hi): a
// de-interleaving load of 16-bit elements gives the byte pairs of the even
// and of the odd pixels, and unzips of bytes separate them (4-byte orders:
// one q unzip per two channels; 3-byte orders: the pairs straddle pixels,
// one q unzip and one d unzip). That is written as inline assembly on fixed
// registers: from the intrinsics both compilers copy the loaded registers
// before unzipping them in place. The luma-only loads are on fixed registers
// too: from vld4_u8/vld3_u8 clang copies a channel in its two-block loop.
// AArch64 ignores kSplit and narrows instead (see even_differences).
struct Rgb {
    Channel r, g, b;
};

// Channels by byte position within the pixel, then picked by the order.
template <Order O>
WQ_NEON_INLINE Rgb pick(const Channel (&byte)[4]) {
    constexpr OrderInfo o = order_info(O);
    return {byte[o.r], byte[o.g], byte[o.b]};
}

template <Order O, bool kSplit>
WQ_NEON_INLINE Rgb load_rgb(const uint8_t *&p) {
    constexpr bool kFour = order_info(O).bpp == 4;
#if defined(__aarch64__)
    if constexpr (kFour) {
        const uint8x16x4_t v = vld4q_u8(p);
        p += 64;
        return pick<O>({v.val[0], v.val[1], v.val[2], v.val[3]});
    } else {
        const uint8x16x3_t v = vld3q_u8(p);
        p += 48;
        return pick<O>({v.val[0], v.val[1], v.val[2], v.val[2]});
    }
#else
    if constexpr (kSplit && kFour) {
        register uint8x16_t q8 asm("q8");
        register uint8x16_t q9 asm("q9");
        register uint8x16_t q10 asm("q10");
        register uint8x16_t q11 asm("q11");
        // vld4.16 without an alignment qualifier: any address. Bytes 0, 1,
        // 2, 3 of the pixels end in q8, q10, q9, q11.
        asm("vld4.16 {d16, d18, d20, d22}, [%4]!\n\t"
            "vld4.16 {d17, d19, d21, d23}, [%4]!\n\t"
            "vuzp.8 q8, q10\n\t"
            "vuzp.8 q9, q11"
            : "=w"(q8), "=w"(q9), "=w"(q10), "=w"(q11), "+r"(p)
            : "m"(*reinterpret_cast<const uint8_t(*)[64]>(p)));
        return pick<O>({{vget_low_u8(q8), vget_high_u8(q8)},
                        {vget_low_u8(q10), vget_high_u8(q10)},
                        {vget_low_u8(q9), vget_high_u8(q9)},
                        {vget_low_u8(q11), vget_high_u8(q11)}});
    } else if constexpr (kSplit) {
        register uint8x16_t q8 asm("q8");
        register uint8x16_t q9 asm("q9");
        register uint8x16_t q10 asm("q10");
        // Halfwords of a pixel pair: (b0 b1 of the even pixel), (b2 of the
        // even, b0 of the odd), (b1 b2 of the odd). After the unzips d16,
        // d18, d17 hold bytes 0, 1, 2 of the even pixels and d19, d20, d21
        // those of the odd ones.
        asm("vld3.16 {d16, d18, d20}, [%3]!\n\t"
            "vld3.16 {d17, d19, d21}, [%3]!\n\t"
            "vuzp.8 q8, q9\n\t"
            "vuzp.8 d20, d21"
            : "=w"(q8), "=w"(q9), "=w"(q10), "+r"(p)
            : "m"(*reinterpret_cast<const uint8_t(*)[48]>(p)));
        const Channel b0 = {vget_low_u8(q8), vget_high_u8(q9)}, b1 = {vget_low_u8(q9), vget_low_u8(q10)},
                      b2 = {vget_high_u8(q8), vget_high_u8(q10)};
        return pick<O>({b0, b1, b2, b2});
    } else if constexpr (kFour) {
        register uint8x16_t q8 asm("q8");
        register uint8x16_t q9 asm("q9");
        register uint8x16_t q10 asm("q10");
        register uint8x16_t q11 asm("q11");
        asm("vld4.8 {d16, d18, d20, d22}, [%4]!\n\t"
            "vld4.8 {d17, d19, d21, d23}, [%4]!"
            : "=w"(q8), "=w"(q9), "=w"(q10), "=w"(q11), "+r"(p)
            : "m"(*reinterpret_cast<const uint8_t(*)[64]>(p)));
        return pick<O>({{vget_low_u8(q8), vget_high_u8(q8)},
                        {vget_low_u8(q9), vget_high_u8(q9)},
                        {vget_low_u8(q10), vget_high_u8(q10)},
                        {vget_low_u8(q11), vget_high_u8(q11)}});
    } else {
        register uint8x16_t q8 asm("q8");
        register uint8x16_t q9 asm("q9");
        register uint8x16_t q10 asm("q10");
        asm("vld3.8 {d16, d18, d20}, [%3]!\n\t"
            "vld3.8 {d17, d19, d21}, [%3]!"
            : "=w"(q8), "=w"(q9), "=w"(q10), "+r"(p)
            : "m"(*reinterpret_cast<const uint8_t(*)[48]>(p)));
        const Channel b0 = {vget_low_u8(q8), vget_high_u8(q8)}, b1 = {vget_low_u8(q9), vget_high_u8(q9)},
                      b2 = {vget_low_u8(q10), vget_high_u8(q10)};
        return pick<O>({b0, b1, b2, b2});
    }
#endif
}

// (lo + 128) >> 8 and (hi + 128) >> 8: the 16 luma bytes of a block from
// the sums of its two halves as load_rgb<kSplit> arranged them (ARMv7 with
// kSplit: even and odd pixels, put back in order by an interleaving store).
template <bool kSplit>
WQ_NEON_INLINE void store_luma(uint8_t *y, uint16x8_t lo, uint16x8_t hi) {
#if defined(__aarch64__)
    vst1q_u8(y, vrshrn_high_n_u16(vrshrn_n_u16(lo, 8), hi, 8));
#else
    const uint8x8x2_t v = {{vrshrn_n_u16(lo, 8), vrshrn_n_u16(hi, 8)}};
    if constexpr (kSplit)
        vst2_u8(y, v);
    else
        vst1q_u8(y, vcombine_u8(v.val[0], v.val[1]));
#endif
}

// R - G and B - G of the 8 even pixels of a block loaded by
// load_rgb<O, true>, as words.
struct EvenDifferences {
    int16x8_t rg, bg;
};

WQ_NEON_INLINE EvenDifferences even_differences(const Rgb &p) {
#if defined(__aarch64__)
    // The even pixels' bytes are the low bytes of the 16-bit lanes. (The
    // statement keeps clang from turning narrow and widening subtract into a
    // mask and a subtract of whole registers; it emits nothing.)
    uint8x8_t r = vmovn_u16(vreinterpretq_u16_u8(p.r)), g = vmovn_u16(vreinterpretq_u16_u8(p.g)),
              b = vmovn_u16(vreinterpretq_u16_u8(p.b));
#if defined(__clang__)
    asm("" : "+w"(r), "+w"(g), "+w"(b));
#endif
#else
    const uint8x8_t r = p.r.lo, g = p.g.lo, b = p.b.lo;
#endif
    return {vreinterpretq_s16_u16(vsubl_u8(r, g)), vreinterpretq_s16_u16(vsubl_u8(b, g))};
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
