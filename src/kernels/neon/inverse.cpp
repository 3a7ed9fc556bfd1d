// SPDX-License-Identifier: BSD-3-Clause
// NEON YCbCr to packed RGB kernels: the row-pair and single-row families,
// from one template over (chroma layout, byte order, rows per call). The
// arithmetic is that of kernels/arithmetic.h, lane for lane.
#include <type_traits>
#include <utility>

#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/neon_common.h"

namespace wqcsc::neon {
namespace {

// The constant block, copied (not retyped) on a 32-byte boundary for the
// one aligned load per call.
alignas(32) constexpr YuvToRgbCoeffs kCoeffs = yuv_to_rgb_coeffs;
static_assert(sizeof(kCoeffs) == 32);

struct Consts {
    int16x4_t k;       // elements 4-7: the four multipliers
    int16x8_t offset;  // elements 8-15: the chroma offset
    uint8x8_t alpha, alpha1;  // one per output row of a pair, kept in their store registers
};

// v, as a value the compiler cannot tell apart from any other: the second
// alpha vector gets a register of its own instead of a copy at every block,
// and the offset vector no longer counts as half of the 32-byte constant
// load (clang would spill and reload the whole block for it).
template <class V>
WQ_NEON_INLINE V distinct(V v) {
#if defined(__arm__)
    asm("" : "+w"(v));
#endif
    return v;
}

WQ_NEON_INLINE Consts load_consts() {
    static_assert(kCrToR >= 4 && kCbToG >= 4 && kCrToG >= 4 && kCbToB >= 4 && kCbToB < 8 && kChromaOffset == 8);
    const uint16x8x2_t block = load_block32(reinterpret_cast<const uint16_t *>(opaque(&kCoeffs)->v));
    return {distinct(vget_high_s16(vreinterpretq_s16_u16(block.val[0]))), distinct(vreinterpretq_s16_u16(block.val[1])),
            vdup_n_u8(255), distinct(vdup_n_u8(255))};
}

template <int I>
constexpr int lane = I - 4;  // lane of multiplier I in Consts::k

// Byte *p into lanes kLane and kLane + 1 of v, and p moves kStep bytes on:
// the second load moves the address itself (the compilers would compute the
// address of each lane load with an integer add). The interleaved layouts
// read their two bytes of a pair through two addresses a byte apart, each
// moving by 2, so that the loads of Cb and of Cr wait on no common address.
template <int kLane, int kStep>
WQ_NEON_INLINE uint8x8_t load_twice(const uint8_t *&p, uint8x8_t v) {
#if defined(__arm__)
    if constexpr (kStep == 1)
        asm("vld1.8 {%P0[%c3]}, [%1]\n\tvld1.8 {%P0[%c4]}, [%1]!"
            : "+w"(v), "+r"(p)
            : "m"(*p), "i"(kLane), "i"(kLane + 1));
    else
        asm("vld1.8 {%P0[%c3]}, [%1]\n\tvld1.8 {%P0[%c4]}, [%1], %5"
            : "+w"(v), "+r"(p)
            : "m"(*p), "i"(kLane), "i"(kLane + 1), "r"(size_t{kStep}));
#else
    v = vld1_lane_u8(p, v, kLane);
    v = vld1_lane_u8(p, v, kLane + 1);
    p += kStep;
#endif
    return v;
}

// Byte *p into lane kLane of v, and p moves kStep bytes on.
template <int kLane, int kStep = 1>
WQ_NEON_INLINE uint8x8_t load_once(const uint8_t *&p, uint8x8_t v) {
#if defined(__arm__)
    if constexpr (kStep == 1)
        asm("vld1.8 {%P0[%c3]}, [%1]!" : "+w"(v), "+r"(p) : "m"(*p), "i"(kLane));
    else
        asm("vld1.8 {%P0[%c3]}, [%1], %4" : "+w"(v), "+r"(p) : "m"(*p), "i"(kLane), "r"(size_t{kStep}));
#else
    v = vld1_lane_u8(p, v, kLane);
    p += kStep;
#endif
    return v;
}

// kCount (1 to 4) chroma pairs in sequence, each sample into the two lanes
// of its two pixels from lane kLane on (for kTwice; else into lane kLane
// alone, the single last pixel); c1 and c2 move past them. c1 is the Cb row
// (I420) or the first byte of the pair, c2 the Cr row or the second byte.
template <Layout L, int kLane, bool kTwice = true>
WQ_NEON_INLINE void load_chroma_pair(const uint8_t *&c1, const uint8_t *&c2, uint8x8_t &cb, uint8x8_t &cr) {
    constexpr LayoutInfo l = layout_info(L);
    uint8x8_t &first = l.cb_offset == 0 ? cb : cr;
    uint8x8_t &second = l.cb_offset == 0 ? cr : cb;
    constexpr int kStep = l.interleaved ? 2 : 1;
    if constexpr (kTwice)
        first = load_twice<kLane, kStep>(c1, first), second = load_twice<kLane, kStep>(c2, second);
    else
        first = load_once<kLane, kStep>(c1, first), second = load_once<kLane, kStep>(c2, second);
}

template <Layout L, int... kLanes>
WQ_NEON_INLINE void load_chroma(const uint8_t *&c1, const uint8_t *&c2, uint8x8_t &cb, uint8x8_t &cr,
                                std::integer_sequence<int, kLanes...>) {
    (load_chroma_pair<L, kLanes>(c1, c2, cb, cr), ...);
}

// The 4 chroma pairs of one block, in the order of the bytes.
template <Layout L>
WQ_NEON_INLINE void load_chroma_block(const uint8_t *&c1, const uint8_t *&c2, uint8x8_t &cb, uint8x8_t &cr) {
    load_chroma<L>(c1, c2, cb, cr, std::integer_sequence<int, 0, 2, 4, 6>{});
}

// Luma bytes into lanes kLanes of v, from p on; p moves past them.
template <int... kLanes>
WQ_NEON_INLINE uint8x8_t load_luma(const uint8_t *&p, uint8x8_t v, std::integer_sequence<int, kLanes...>) {
    ((v = load_once<kLanes>(p, v)), ...);
    return v;
}

// The 32-bit chroma products of one block, low and high halves of 4 lanes
// each. Kept as separate vectors (no arrays) so that they live in registers.
struct Products {
    int32x4_t r_lo, r_hi, g_lo, g_hi, b_lo, b_hi;
};

// Products of half H (0 low, 1 high) of a chroma vector by multiplier
// lane I, one instruction each. On ARMv7 in inline assembly, where the
// compilers would otherwise copy halves and multipliers between registers;
// "x" keeps the multipliers in d0-d7, where a 16-bit scalar has to be.
#if defined(__arm__)
// dst is an asm output operand ("=w"(acc)), which cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define WQ_BY_LANE(op, dst)                                                      \
    if constexpr (H == 0)                                                      \
        asm(op " %q0, %e1, %P2[%c3]" : dst : "w"(a), "x"(k), "i"(I));          \
    else                                                                       \
        asm(op " %q0, %f1, %P2[%c3]" : dst : "w"(a), "x"(k), "i"(I));
// NOLINTEND(bugprone-macro-parentheses)
template <int I, int H>
WQ_NEON_INLINE int32x4_t mull(int16x8_t a, int16x4_t k) {
    int32x4_t acc;
    WQ_BY_LANE("vmull.s16", "=w"(acc))
    return acc;
}
template <int I, int H>
WQ_NEON_INLINE int32x4_t mlal(int32x4_t acc, int16x8_t a, int16x4_t k) {
    WQ_BY_LANE("vmlal.s16", "+w"(acc))
    return acc;
}
#undef WQ_BY_LANE
#else
template <int I, int H>
WQ_NEON_INLINE int32x4_t mull(int16x8_t a, int16x4_t k) {
    if constexpr (H == 0)
        return vmull_lane_s16(vget_low_s16(a), k, I);
    else
        return vmull_high_lane_s16(a, k, I);
}
template <int I, int H>
WQ_NEON_INLINE int32x4_t mlal(int32x4_t acc, int16x8_t a, int16x4_t k) {
    if constexpr (H == 0)
        return vmlal_lane_s16(acc, vget_low_s16(a), k, I);
    else
        return vmlal_high_lane_s16(acc, a, k, I);
}
#endif

WQ_NEON_INLINE void multiply(uint8x8_t cb8, uint8x8_t cr8, const Consts &k, Products &p) {
    // cb - 128 and cr - 128: one widening add each to the offset vector
    // (modulo 2^16, which is the signed sum).
    const int16x8_t cb = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(k.offset), cb8));
    const int16x8_t cr = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(k.offset), cr8));
    p.r_lo = mull<lane<kCrToR>, 0>(cr, k.k);
    p.r_hi = mull<lane<kCrToR>, 1>(cr, k.k);
    // G's two products are summed before its shift.
    p.g_lo = mlal<lane<kCrToG>, 0>(mull<lane<kCbToG>, 0>(cb, k.k), cr, k.k);
    p.g_hi = mlal<lane<kCrToG>, 1>(mull<lane<kCbToG>, 1>(cb, k.k), cr, k.k);
    p.b_lo = mull<lane<kCbToB>, 0>(cb, k.k);
    p.b_hi = mull<lane<kCbToB>, 1>(cb, k.k);
}

// Rounding shifts back to 16 bits: 14 fraction bits for R and B, 15 for G.
struct Terms {
    int16x8_t r, g, b;
};

// Both halves into one q register (on ARMv7 written into its two halves
// directly, where GCC would copy them there).
template <int kShift>
WQ_NEON_INLINE int16x8_t round_narrow(int32x4_t lo, int32x4_t hi) {
#if defined(__arm__)
    int16x8_t v;
    asm("vrshrn.i32 %e0, %q1, #%c3\n\tvrshrn.i32 %f0, %q2, #%c3" : "=&w"(v) : "w"(lo), "w"(hi), "i"(kShift));
    return v;
#else
    return vcombine_s16(vrshrn_n_s32(lo, kShift), vrshrn_n_s32(hi, kShift));
#endif
}

WQ_NEON_INLINE Terms narrow(const Products &p) {
    return {round_narrow<14>(p.r_lo, p.r_hi), round_narrow<15>(p.g_lo, p.g_hi), round_narrow<14>(p.b_lo, p.b_hi)};
}

template <Order O>
using PixelVectors = std::conditional_t<order_info(O).bpp == 4, uint8x8x4_t, uint8x8x3_t>;

// Luma plus chroma term in 16 bits, saturated to a byte.
WQ_NEON_INLINE uint8x8_t add_saturate(int16x8_t term, uint8x8_t luma) {
    return vqmovun_s16(vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(term), luma)));
}

// The byte order only decides which vector feeds which lane of the store.
template <Order O>
WQ_NEON_INLINE PixelVectors<O> pixels(uint8x8_t luma, const Terms &t, uint8x8_t alpha) {
    constexpr OrderInfo o = order_info(O);
    PixelVectors<O> v;
    v.val[o.r] = add_saturate(t.r, luma);
    v.val[o.g] = add_saturate(t.g, luma);
    v.val[o.b] = add_saturate(t.b, luma);
    if constexpr (o.a >= 0) v.val[o.a] = alpha;
    else (void)alpha;
    return v;
}

// Pixel kLane of v to out, and out moves past it.
template <Order O, int kLane>
WQ_NEON_INLINE void store_pixel(uint8_t *&out, const PixelVectors<O> &v) {
    if constexpr (order_info(O).bpp == 4)
        vst4_lane_u8(out, v, kLane);
    else
        vst3_lane_u8(out, v, kLane);
    out += order_info(O).bpp;
}

// Pixels kLanes of the tail pass, each from its own lane, from out on.
template <Order O, int... kLanes>
WQ_NEON_INLINE void store_piece(uint8_t *&out, const PixelVectors<O> &v, std::integer_sequence<int, kLanes...>) {
    (store_pixel<O, kLanes>(out, v), ...);
}

// The rows of one call and the position in them.
struct Rows {
    const uint8_t *y0, *y1, *c1, *c2;
    uint8_t *o0, *o1;
};

// 8 luma bytes, and p moves past them (in the load itself on ARMv7).
WQ_NEON_INLINE uint8x8_t load_luma_block(const uint8_t *&p) {
    uint8x8_t v;
#if defined(__arm__) && !defined(__clang__)
    asm("vld1.8 {%P0}, [%1]!" : "=w"(v), "+r"(p) : "m"(*reinterpret_cast<const uint8_t(*)[8]>(p)));
#else
    v = vld1_u8(p);
    p += 8;
#if defined(__arm__)
    // (clang schedules the intrinsic's load better than the statement's,
    // but would rederive each block's address from the first.)
    p = opaque(p);
#endif
#endif
    return v;
}

// One block's chroma and luma loads (luma into l0, and l1 for a pair). The
// prefetch addresses are relative to the block's first bytes.
template <Layout L, int kRows>
WQ_NEON_INLINE void load_block(Rows &at, uint8x8_t &cb, uint8x8_t &cr, uint8x8_t &l0, uint8x8_t &l1) {
    constexpr bool kPlanar = !layout_info(L).interleaved;
    prefetch(at.c1 + 32);
    if constexpr (kPlanar) prefetch(at.c2 + 32);
    load_chroma_block<L>(at.c1, at.c2, cb, cr);
    prefetch(at.y0 + 64);
    if constexpr (kRows == 2) l1 = load_luma_block(at.y1);
    l0 = load_luma_block(at.y0);
}

// 8 pixels to out, and out moves past them (GCC on ARMv7 would add to the
// address separately).
template <Order O>
WQ_NEON_INLINE void store_block(uint8_t *&out, const PixelVectors<O> &v) {
    constexpr size_t kBytes = 8 * order_info(O).bpp;
#if defined(__arm__) && !defined(__clang__)
    if constexpr (order_info(O).bpp == 4)
        asm("vst4.8 %h2, [%0]!" : "+r"(out), "=m"(*reinterpret_cast<uint8_t(*)[kBytes]>(out)) : "w"(v));
    else
        asm("vst3.8 %h2, [%0]!" : "+r"(out), "=m"(*reinterpret_cast<uint8_t(*)[kBytes]>(out)) : "w"(v));
#else
    if constexpr (order_info(O).bpp == 4)
        vst4_u8(out, v);
    else
        vst3_u8(out, v);
    out += kBytes;
#endif
}

// Ties v to the stores before it, so that the lower row's pixels are made
// after the upper row's are stored (GCC on ARMv7 otherwise runs out of
// registers making both at once).
WQ_NEON_INLINE void after_store(uint8x8_t &v) {
#if defined(__arm__) && !defined(__clang__)
    asm volatile("" : "+w"(v) : : "memory");
#else
    (void)v;
#endif
}

// One block's luma additions, saturation and interleaving stores.
template <Order O, int kRows>
WQ_NEON_INLINE void store_block(Rows &at, const Consts &k, const Terms &t, uint8x8_t l0, uint8x8_t l1) {
    store_block<O>(at.o0, pixels<O>(l0, t, k.alpha));
    if constexpr (kRows == 2) {
        after_store(l1);
        store_block<O>(at.o1, pixels<O>(l1, t, k.alpha1));
    }
}

// Converts `w` pixels of kRows (1 or 2) luma rows that share one chroma row
// (I420: c1 Cb, c2 Cr; NV12/NV21: c1 interleaved).
template <Layout L, Order O, int kRows>
WQ_NEON_INLINE void convert_rows(size_t w, Rows at, Consts k) {

    // Software pipelined: the chroma and luma loads and the chroma products
    // of block n+1 are issued before block n is added and stored. Only one
    // block's products are live: block n's are narrowed to 16 bits before
    // block n+1's overwrite them. On ARMv7 block n+1's products follow block
    // n's stores: with the 16-bit terms, the luma of two blocks and two
    // output register groups live, they would not fit in the 32 registers.
    Products prod;
    uint8x8_t cb = vdup_n_u8(0), cr = cb, l0 = cb, l1 = cb;
    size_t blocks = w >> 3;
    if (blocks != 0) {
        if constexpr (kRows == 2) prefetch(at.y1 + 64);
        load_block<L, kRows>(at, cb, cr, l0, l1);
        multiply(cb, cr, k, prod);
        while (--blocks != 0) {
            keep_lanes(k.k);
            uint8x8_t n0, n1 = l1;
            load_block<L, kRows>(at, cb, cr, n0, n1);
#if defined(__arm__)
            store_block<O, kRows>(at, k, narrow(prod), l0, l1);
            multiply(cb, cr, k, prod);
#else
            const Terms t = narrow(prod);
            multiply(cb, cr, k, prod);
            store_block<O, kRows>(at, k, t, l0, l1);
#endif
            l0 = n0;
            l1 = n1;
        }
        store_block<O, kRows>(at, k, narrow(prod), l0, l1);
    }
    // The last width % 8 pixels, gathered byte by byte into one pass: 4
    // pixels into lanes 0-3, 2 into lanes 4-5, 1 into lane 6, then stored
    // piece by piece, pixel by pixel. Chroma is read strictly in sequence.
    const size_t r = w & 7;
    if (r == 0) return;
    using Lanes0to3 = std::integer_sequence<int, 0, 1, 2, 3>;
    using Lanes4to5 = std::integer_sequence<int, 4, 5>;
    using Lane6 = std::integer_sequence<int, 6>;
    l0 = l1 = vdup_n_u8(0);
    if (r & 4) {
        load_chroma<L>(at.c1, at.c2, cb, cr, std::integer_sequence<int, 0, 2>{});
        l0 = load_luma(at.y0, l0, Lanes0to3{});
        if constexpr (kRows == 2) l1 = load_luma(at.y1, l1, Lanes0to3{});
    }
    if (r & 2) {
        load_chroma<L>(at.c1, at.c2, cb, cr, std::integer_sequence<int, 4>{});
        l0 = load_luma(at.y0, l0, Lanes4to5{});
        if constexpr (kRows == 2) l1 = load_luma(at.y1, l1, Lanes4to5{});
    }
    if (r & 1) {
        load_chroma_pair<L, 6, false>(at.c1, at.c2, cb, cr);
        l0 = load_luma(at.y0, l0, Lane6{});
        if constexpr (kRows == 2) l1 = load_luma(at.y1, l1, Lane6{});
    }
    multiply(cb, cr, k, prod);
    const Terms t = narrow(prod);
    const PixelVectors<O> v0 = pixels<O>(l0, t, k.alpha);
    PixelVectors<O> v1 = v0;
    if constexpr (kRows == 2) v1 = pixels<O>(l1, t, k.alpha);
    if (r & 4) {
        store_piece<O>(at.o0, v0, Lanes0to3{});
        if constexpr (kRows == 2) store_piece<O>(at.o1, v1, Lanes0to3{});
    }
    if (r & 2) {
        store_piece<O>(at.o0, v0, Lanes4to5{});
        if constexpr (kRows == 2) store_piece<O>(at.o1, v1, Lanes4to5{});
    }
    if (r & 1) {
        store_piece<O>(at.o0, v0, Lane6{});
        if constexpr (kRows == 2) store_piece<O>(at.o1, v1, Lane6{});
    }
}

template <Layout L, Order O>
void pair_kernel(int32_t width, cursor_table cursors, dest_rows dest) {
    const Consts k = load_consts();
    // NV12 and NV21 take nothing from cell 2: their second chroma address
    // is the byte after the first.
    const uint8_t *c2 = layout_info(L).interleaved ? cursors[1][0] + 1 : cursors[2][0];
    convert_rows<L, O, 2>(static_cast<size_t>(width), {cursors[0][0], cursors[3][0], cursors[1][0], c2, dest[0], dest[1]},
                          k);
}

template <Layout L, Order O>
void line_kernel(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count) {
    const Consts k = load_consts();
    uint8_t *const *const luma = cursors[0];
    uint8_t *const *const chroma1 = cursors[1];
    uint8_t *const *const chroma2 = layout_info(L).interleaved ? nullptr : cursors[2];
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *c2 = layout_info(L).interleaved ? chroma1[at] + 1 : chroma2[at];
        convert_rows<L, O, 1>(static_cast<size_t>(width), {luma[at], nullptr, chroma1[at], c2, dest[i], nullptr}, k);
    }
}

struct InverseFamily {
    template <Layout L, Order O>
    static constexpr PairFn pair = &pair_kernel<L, O>;
    template <Layout L, Order O>
    static constexpr LineFn line = &line_kernel<L, O>;
};

}  // namespace

void fill_inverse_kernels(KernelSet &k) { fill_inverse_table<InverseFamily>(k); }

}  // namespace wqcsc::neon
