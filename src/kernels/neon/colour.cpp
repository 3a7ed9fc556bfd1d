// NEON colour kernels: any matrix and range, and averaged chroma, from the
// coefficients of one conversion (kernels/arithmetic.h), loaded once per
// call. 16 pixels per block; one template per kernel kind over the byte
// order (which de-interleaved register is R, G, B) and the chroma layout
// (how the chroma bytes are stored). Both families use these kernels.
//
// Forward: luma from 8 x 8 -> 16-bit products (the byte split below) where
// the weights allow it, which every combination's do. Chroma, and luma
// otherwise: the channels widened to 16-bit lanes, 16 x 16 -> 32-bit
// products by coefficient lanes. The subtracted coefficients are subtracted
// (vmlsl): sums are taken modulo 2^32 and, with the bias added, are the
// exact sums of arithmetic.h, which lie in 0..2^26, so a narrowing add of
// the bias (vaddhn) gives (sum + bias) >> 16 directly. Top-left chroma uses
// the even pixels, the low bytes of the 16-bit view of a channel.
// Averaged chroma: the 2x2 channel sums (pairwise widening adds of both
// rows), the same products, and >> 18 as >> 16 (narrowing add of
// block_bias) then >> 2; a single row is counted twice (block_sum4 of n = 2).
//
// Inverse: each channel as the high half of a 32-bit sum, four times its
// sum (see inverse_consts): per chroma pair a term with the offsets folded
// in, per pixel ys (4 Y), shared by R, G and B; a narrowing add and a
// saturating narrow give the bytes. The even and the odd pixels of a row are
// taken apart (one de-interleaving load), so each pair's terms serve both
// as they are, and the bytes are zipped back. Full range (ys = 2^14) needs
// no products per pixel: the default kernels' saturating byte adds of each
// pair's positive and negative parts.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/colour_kernels.h"
#include "kernels/neon/neon_common.h"
#include "kernels/portable/portable.h"

namespace wqcsc::neon {
namespace {

// The signs the kernels build on: Y adds every weight; Cb subtracts R and G
// and adds B; Cr adds R and subtracts G and B; every magnitude fits 16
// bits. Inverse: ys and 2 ys, Cr to R and Cb to B fit 16 unsigned bits, the
// G terms are subtracted.
constexpr bool forward_signs_hold() {
    for (const auto &m : kForwardColours)
        for (const ForwardColour &c : m) {
            for (int i = 0; i < 3; ++i)
                if (c.y[i] < 0 || c.y[i] > 65535) return false;
            if (c.cb[0] > 0 || c.cb[1] > 0 || c.cb[2] < 0 || c.cr[0] < 0 || c.cr[1] > 0 || c.cr[2] > 0) return false;
            for (int i = 0; i < 3; ++i)
                if (c.cb[i] < -65535 || c.cb[i] > 65535 || c.cr[i] < -65535 || c.cr[i] > 65535) return false;
        }
    return true;
}
constexpr bool inverse_signs_hold() {
    for (const auto &m : kInverseColours)
        for (const InverseColour &c : m)
            if (c.y_scale <= 0 || 2 * c.y_scale > 65535 || c.cr_r < 0 || c.cr_r > 65535 || c.cb_b < 0 ||
                c.cb_b > 65535 || c.cb_g > 0 || c.cb_g < -65535 || c.cr_g > 0 || c.cr_g < -65535)
                return false;
    return true;
}
static_assert(forward_signs_hold(), "forward colour kernels: coefficient signs or sizes");
static_assert(inverse_signs_hold(), "inverse colour kernels: coefficient signs or sizes");

constexpr size_t kBlock = 16;

WQ_NEON_INLINE uint16x4_t lanes(int32_t a, int32_t b, int32_t c, int32_t d) {
    const uint16_t v[4] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                           static_cast<uint16_t>(d)};
    return vld1_u16(v);
}

// ---- Forward ----------------------------------------------------------------

// Luma from 8 x 8 -> 16-bit products where the weights allow it (a byte
// split like the fast family's, with signed low parts): each weight is
// c = 256 h + l with l in -128..127 and h in 0..255, and with the channels'
// top bits flipped (x' = x - 128, signed bytes)
//   A  = h0 R + h1 G + h2 B                  (unsigned products)
//   B' = l0 R' + l1 G' + l2 B' + k0          (signed products)
// where 128 (l0 + l1 + l2) = 256 k1 + k0, 0 <= k0 < 256, so that
//   Y = (A + k1 + (B' >> 8) + 256 offset + 128) >> 8   (B' >> 8 arithmetic)
// exactly, provided B' fits 16 signed bits (|l0| + |l1| + |l2| <= 256 about:
// the weights decide, checked once per call; else the 32-bit products).
struct LumaSplit {
    uint8_t h[3];
    int8_t l[3];
    int16_t k0;
    uint16_t bias;  // 256 offset + 128 + k1, modulo 2^16
    bool holds;
};

WQ_NEON_INLINE constexpr LumaSplit luma_split(const ForwardColour &c) {
    LumaSplit s{};
    int32_t pos = 0, neg = 0, sum = 0;
    s.holds = (c.y_bias & 0xFFFF) == 32768 && c.y_bias >= 0 && (c.y_bias >> 16) <= 255;
    for (int i = 0; i < 3; ++i) {
        const int32_t l = ((c.y[i] + 128) & 255) - 128, h = (c.y[i] - l) >> 8;
        if (h < 0 || h > 255) s.holds = false;
        s.h[i] = static_cast<uint8_t>(h);
        s.l[i] = static_cast<int8_t>(l);
        (l < 0 ? neg : pos) += l;
        sum += l;
    }
    const int32_t k = 128 * sum, k0 = k & 255, k1 = (k - k0) / 256;
    if (127 * pos - 128 * neg + k0 > 32767 || -128 * pos + 127 * neg < -32768) s.holds = false;
    s.k0 = static_cast<int16_t>(k0);
    s.bias = static_cast<uint16_t>(((c.y_bias >> 16) << 8) + 128 + k1);
    return s;
}

// The sweep of the tests checks every combination either way; this says
// that all of them take the byte products.
static_assert(luma_split(kForwardColours[0][0]).holds && luma_split(kForwardColours[0][1]).holds &&
                  luma_split(kForwardColours[1][0]).holds && luma_split(kForwardColours[1][1]).holds &&
                  luma_split(kForwardColours[2][0]).holds && luma_split(kForwardColours[2][1]).holds,
              "every combination's luma takes the byte products");

#if defined(__aarch64__)
using ByteLanes = uint8x16_t;
using SByteLanes = int8x16_t;
WQ_NEON_INLINE ByteLanes byte_lanes(uint8_t v) { return vdupq_n_u8(v); }
WQ_NEON_INLINE SByteLanes sbyte_lanes(int8_t v) { return vdupq_n_s8(v); }
WQ_NEON_INLINE uint16x8_t umull_lo(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_low_u8(a), vget_low_u8(k)); }
WQ_NEON_INLINE uint16x8_t umull_hi(uint8x16_t a, ByteLanes k) { return vmull_high_u8(a, k); }
WQ_NEON_INLINE uint16x8_t umlal_lo(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_low_u8(a), vget_low_u8(k));
}
WQ_NEON_INLINE uint16x8_t umlal_hi(uint16x8_t s, uint8x16_t a, ByteLanes k) { return vmlal_high_u8(s, a, k); }
WQ_NEON_INLINE int16x8_t smlal_lo(int16x8_t s, int8x16_t a, SByteLanes k) {
    return vmlal_s8(s, vget_low_s8(a), vget_low_s8(k));
}
WQ_NEON_INLINE int16x8_t smlal_hi(int16x8_t s, int8x16_t a, SByteLanes k) { return vmlal_high_s8(s, a, k); }
#else
using ByteLanes = uint8x8_t;
using SByteLanes = int8x8_t;
WQ_NEON_INLINE ByteLanes byte_lanes(uint8_t v) { return vdup_n_u8(v); }
WQ_NEON_INLINE SByteLanes sbyte_lanes(int8_t v) { return vdup_n_s8(v); }
WQ_NEON_INLINE uint16x8_t umull_lo(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_low_u8(a), k); }
WQ_NEON_INLINE uint16x8_t umull_hi(uint8x16_t a, ByteLanes k) { return vmull_u8(vget_high_u8(a), k); }
WQ_NEON_INLINE uint16x8_t umlal_lo(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_low_u8(a), k);
}
WQ_NEON_INLINE uint16x8_t umlal_hi(uint16x8_t s, uint8x16_t a, ByteLanes k) {
    return vmlal_u8(s, vget_high_u8(a), k);
}
WQ_NEON_INLINE int16x8_t smlal_lo(int16x8_t s, int8x16_t a, SByteLanes k) { return vmlal_s8(s, vget_low_s8(a), k); }
WQ_NEON_INLINE int16x8_t smlal_hi(int16x8_t s, int8x16_t a, SByteLanes k) {
    return vmlal_s8(s, vget_high_s8(a), k);
}
#endif

// Lanes of ForwardConsts::c.
enum ChromaLane { kCbB = 0, kCbR, kCbG, kCrR, kCrG, kCrB };

struct ForwardConsts {
    uint16x4_t y;  // R, G, B weights of Y
    uint16x8_t c;  // Cb: B added, R and G subtracted; Cr: R added, G and B subtracted (ChromaLane)
    uint32x4_t y_bias, c_bias, block_bias;
    ByteLanes h_r, h_g, h_b;  // the byte split of the Y weights
    SByteLanes l_r, l_g, l_b;
    int16x8_t k0;
    uint16x8_t split_bias;
    uint8x16_t top;  // 0x80
};

WQ_NEON_INLINE ForwardConsts forward_consts(const ForwardColour &c, const LumaSplit &s) {
    return {lanes(c.y[0], c.y[1], c.y[2], 0),
            vcombine_u16(lanes(c.cb[2], -c.cb[0], -c.cb[1], c.cr[0]), lanes(-c.cr[1], -c.cr[2], 0, 0)),
            vdupq_n_u32(static_cast<uint32_t>(c.y_bias)),
            vdupq_n_u32(static_cast<uint32_t>(c.c_bias)),
            vdupq_n_u32(static_cast<uint32_t>(block_bias(c))),
            byte_lanes(s.h[0]),
            byte_lanes(s.h[1]),
            byte_lanes(s.h[2]),
            sbyte_lanes(s.l[0]),
            sbyte_lanes(s.l[1]),
            sbyte_lanes(s.l[2]),
            vdupq_n_s16(s.k0),
            vdupq_n_u16(s.bias),
            vdupq_n_u8(0x80)};
}

// One register per byte coefficient: clang would otherwise keep a second
// copy of each for the products of the low halves (see keep_lanes).
WQ_NEON_INLINE void keep_consts(ForwardConsts &k) {
    keep_lanes(k.h_r), keep_lanes(k.h_g), keep_lanes(k.h_b);
    keep_lanes(k.l_r), keep_lanes(k.l_g), keep_lanes(k.l_b);
}

struct Rgb {
    uint8x16_t r, g, b;
};

template <Order O>
WQ_NEON_INLINE Rgb load_rgb(const uint8_t *p) {
    constexpr OrderInfo o = order_info(O);
    if constexpr (o.bpp == 4) {
        const uint8x16x4_t v = vld4q_u8(p);
        return {v.val[o.r], v.val[o.g], v.val[o.b]};
    } else {
        const uint8x16x3_t v = vld3q_u8(p);
        return {v.val[o.r], v.val[o.g], v.val[o.b]};
    }
}

// Words in, (w0 k0 + w1 k1 + w2 k2) mod 2^32 with the signs of `Sub`
// (false: all added; true: the first added, the others subtracted).
template <bool kSub>
WQ_NEON_INLINE uint32x4_t dot(uint16x4_t first, uint16x4_t second, uint16x4_t third, uint16x4_t k) {
    const uint32x4_t a = vmull_lane_u16(first, k, 0);
    if constexpr (kSub)
        return vmlsl_lane_u16(vmlsl_lane_u16(a, second, k, 1), third, k, 2);
    else
        return vmlal_lane_u16(vmlal_lane_u16(a, second, k, 1), third, k, 2);
}

// The same by lanes I, I + 1, I + 2 of one q register of coefficients
// (ARMv7: of its halves), first added, the others subtracted.
template <int I>
WQ_NEON_INLINE uint32x4_t dot_sub(uint16x4_t first, uint16x4_t second, uint16x4_t third, uint16x8_t k) {
#if defined(__aarch64__)
    return vmlsl_laneq_u16(vmlsl_laneq_u16(vmull_laneq_u16(first, k, I), second, k, I + 1), third, k, I + 2);
#else
    const uint16x4_t lo = vget_low_u16(k), hi = vget_high_u16(k);
    const uint32x4_t a = I < 4 ? vmull_lane_u16(first, lo, I % 4) : vmull_lane_u16(first, hi, I % 4);
    const uint32x4_t b = I + 1 < 4 ? vmlsl_lane_u16(a, second, lo, (I + 1) % 4) : vmlsl_lane_u16(a, second, hi, (I + 1) % 4);
    return I + 2 < 4 ? vmlsl_lane_u16(b, third, lo, (I + 2) % 4) : vmlsl_lane_u16(b, third, hi, (I + 2) % 4);
#endif
}

// (sum + bias) >> 16 of 8 lanes, as words.
WQ_NEON_INLINE uint16x8_t high_halves(uint32x4_t lo, uint32x4_t hi, uint32x4_t bias) {
    return vcombine_u16(vaddhn_u32(lo, bias), vaddhn_u32(hi, bias));
}

// The 16 Y bytes of a block: byte products (kSplit) or 32-bit ones.
template <bool kSplit>
WQ_NEON_INLINE uint8x16_t luma16(const Rgb &p, const ForwardConsts &k) {
    if constexpr (kSplit) {
        const uint16x8_t a0 = umlal_lo(umlal_lo(umull_lo(p.r, k.h_r), p.g, k.h_g), p.b, k.h_b);
        const uint16x8_t a1 = umlal_hi(umlal_hi(umull_hi(p.r, k.h_r), p.g, k.h_g), p.b, k.h_b);
        const int8x16_t r = vreinterpretq_s8_u8(veorq_u8(p.r, k.top)), g = vreinterpretq_s8_u8(veorq_u8(p.g, k.top)),
                        b = vreinterpretq_s8_u8(veorq_u8(p.b, k.top));
        const int16x8_t b0 = smlal_lo(smlal_lo(smlal_lo(k.k0, r, k.l_r), g, k.l_g), b, k.l_b);
        const int16x8_t b1 = smlal_hi(smlal_hi(smlal_hi(k.k0, r, k.l_r), g, k.l_g), b, k.l_b);
        // A + (B' >> 8) modulo 2^16; with the bias added the true value.
        const uint16x8_t v0 = vreinterpretq_u16_s16(vsraq_n_s16(vreinterpretq_s16_u16(a0), b0, 8));
        const uint16x8_t v1 = vreinterpretq_u16_s16(vsraq_n_s16(vreinterpretq_s16_u16(a1), b1, 8));
#if defined(__aarch64__)
        return vaddhn_high_u16(vaddhn_u16(v0, k.split_bias), v1, k.split_bias);
#else
        return vcombine_u8(vaddhn_u16(v0, k.split_bias), vaddhn_u16(v1, k.split_bias));
#endif
    } else {
        const uint16x8_t rl = vmovl_u8(vget_low_u8(p.r)), gl = vmovl_u8(vget_low_u8(p.g)),
                         bl = vmovl_u8(vget_low_u8(p.b));
        const uint16x8_t rh = vmovl_u8(vget_high_u8(p.r)), gh = vmovl_u8(vget_high_u8(p.g)),
                         bh = vmovl_u8(vget_high_u8(p.b));
        const uint16x8_t lo = high_halves(dot<false>(vget_low_u16(rl), vget_low_u16(gl), vget_low_u16(bl), k.y),
                                          dot<false>(vget_high_u16(rl), vget_high_u16(gl), vget_high_u16(bl), k.y),
                                          k.y_bias);
        const uint16x8_t hi = high_halves(dot<false>(vget_low_u16(rh), vget_low_u16(gh), vget_low_u16(bh), k.y),
                                          dot<false>(vget_high_u16(rh), vget_high_u16(gh), vget_high_u16(bh), k.y),
                                          k.y_bias);
        return vcombine_u8(vmovn_u16(lo), vmovn_u16(hi));
    }
}

// Cb and Cr of 8 words per channel (even pixels, or 2x2 sums), before the
// final shift: (sum + bias) >> 16 as words.
struct ChromaWords {
    uint16x8_t cb, cr;
};

WQ_NEON_INLINE ChromaWords chroma8(uint16x8_t r, uint16x8_t g, uint16x8_t b, const ForwardConsts &k,
                                   uint32x4_t bias) {
    const uint16x4_t rl = vget_low_u16(r), gl = vget_low_u16(g), bl = vget_low_u16(b);
    const uint16x4_t rh = vget_high_u16(r), gh = vget_high_u16(g), bh = vget_high_u16(b);
    return {high_halves(dot_sub<kCbB>(bl, rl, gl, k.c), dot_sub<kCbB>(bh, rh, gh, k.c), bias),
            high_halves(dot_sub<kCrR>(rl, gl, bl, k.c), dot_sub<kCrR>(rh, gh, bh, k.c), bias)};
}

// 8 Cb and 8 Cr bytes: 16 bytes of pairs (NV12/NV21) or 8 bytes to each plane.
template <Layout L>
WQ_NEON_INLINE void store_chroma(uint8_t *c1, uint8_t *c2, uint8x8_t cb, uint8x8_t cr) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        uint8x8x2_t v;
        v.val[l.cb_offset] = cb;
        v.val[l.cr_offset] = cr;
        vst2_u8(c1, v);
    } else {
        vst1_u8(c1, cb);
        vst1_u8(c2, cr);
    }
}

template <Layout L>
constexpr size_t chroma_offset(size_t x) {
    return layout_info(L).interleaved ? x : x / 2;
}

struct ForwardRows {
    const uint8_t *s[2];
    uint8_t *y[2];
    uint8_t *c1, *c2;
};

// On ARMv7 a row takes two passes over its blocks, luma then chroma, each
// loading the pixels: one pass holding both sets of sums and constants takes
// more registers than there are (16 q), and the second load costs less than
// the spills would. AArch64 (32 registers) loads each block once.
#if defined(__arm__)
constexpr bool kTwoPasses = true;
#else
constexpr bool kTwoPasses = false;
#endif

template <Order O>
WQ_NEON_INLINE Rgb load_at(const ForwardRows &at, int i, size_t x) {
    return load_rgb<O>(at.s[i] + size_t{order_info(O).bpp} * x);
}

// The Y bytes of the block p at pixel x of row i.
template <bool kSplit>
WQ_NEON_INLINE void luma_block(const Rgb &p, const ForwardRows &at, int i, size_t x, const ForwardConsts &k) {
    vst1q_u8(at.y[i] + x, luma16<kSplit>(p, k));
}

// The top-left chroma of the block p at pixel x (even).
template <Layout L>
WQ_NEON_INLINE void chroma_block(const Rgb &p, const ForwardRows &at, size_t x, const ForwardConsts &k,
                                 uint16x8_t low_byte) {
    // The even pixels: the low byte of each 16-bit lane.
    const ChromaWords w = chroma8(vandq_u16(vreinterpretq_u16_u8(p.r), low_byte),
                                  vandq_u16(vreinterpretq_u16_u8(p.g), low_byte),
                                  vandq_u16(vreinterpretq_u16_u8(p.b), low_byte), k, k.c_bias);
    store_chroma<L>(at.c1 + chroma_offset<L>(x), layout_info(L).interleaved ? nullptr : at.c2 + x / 2,
                    vmovn_u16(w.cb), vmovn_u16(w.cr));
}

// The 2x2 channel sums of a block: the pairwise sums of the upper row's
// block p, then those of the lower row's added (a single row: p's again,
// counted twice as block_sum4 does for n = 2).
struct BlockSums {
    uint16x8_t r, g, b;
};

WQ_NEON_INLINE BlockSums pair_sums(const Rgb &p) { return {vpaddlq_u8(p.r), vpaddlq_u8(p.g), vpaddlq_u8(p.b)}; }

WQ_NEON_INLINE void add_pair_sums(BlockSums &s, const Rgb &q) {
    s.r = vpadalq_u8(s.r, q.r), s.g = vpadalq_u8(s.g, q.g), s.b = vpadalq_u8(s.b, q.b);
}

// The averaged chroma of the block at pixel x (even) from its sums.
template <Layout L>
WQ_NEON_INLINE void average_block(const BlockSums &s, const ForwardRows &at, size_t x, const ForwardConsts &k) {
    const ChromaWords w = chroma8(s.r, s.g, s.b, k, k.block_bias);
    store_chroma<L>(at.c1 + chroma_offset<L>(x), layout_info(L).interleaved ? nullptr : at.c2 + x / 2,
                    vshrn_n_u16(w.cb, 2), vshrn_n_u16(w.cr, 2));
}

// Every block of a row of w >= 16 pixels: whole ones, then one ending at the
// last even column when w is not a multiple of 16.
// kKeep: keep_consts at each block (which of the loops it helps, the counts
// decide).
template <bool kKeep = true, class Block>
WQ_NEON_INLINE void each_block(size_t w, ForwardConsts &k, Block &&block) {
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) {
        if constexpr (kKeep) keep_consts(k);
        block(x, k);
    }
    if (x != w) block((w - kBlock) & ~size_t{1}, k);
}

// A cursor table of the rows moved to pixel p (even), for the portable kernels.
struct Moved {
    uint8_t *src[2];
    uint8_t *cells[4][1];
    uint8_t **table[4];
    Moved(const ForwardRows &at, size_t p, size_t bpp, bool interleaved) {
        src[0] = const_cast<uint8_t *>(at.s[0]) + bpp * p;
        src[1] = at.s[1] != nullptr ? const_cast<uint8_t *>(at.s[1]) + bpp * p : nullptr;
        cells[0][0] = at.y[0] + p;
        cells[1][0] = at.c1 != nullptr ? at.c1 + (interleaved ? p : p / 2) : nullptr;
        cells[2][0] = at.c2 != nullptr ? at.c2 + p / 2 : nullptr;
        cells[3][0] = at.y[1] != nullptr ? at.y[1] + p : nullptr;
        for (int i = 0; i < 4; ++i) table[i] = cells[i];
    }
};

template <Order O, Layout L, bool kChroma, bool kSplit>
WQ_NEON_INLINE void forward_blocks(size_t w, const ForwardRows &at, ForwardConsts k, uint16x8_t low_byte) {
    if constexpr (kTwoPasses || !kChroma) {
        each_block(w, k, [&](size_t x, const ForwardConsts &c) { luma_block<kSplit>(load_at<O>(at, 0, x), at, 0, x, c); });
        if constexpr (kChroma)
            each_block(w, k, [&](size_t x, const ForwardConsts &c) {
                chroma_block<L>(load_at<O>(at, 0, x), at, x, c, low_byte);
            });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            chroma_block<L>(p, at, x, k, low_byte);
            luma_block<kSplit>(p, at, 0, x, k);
        });
    }
}

// Whole blocks, then one more block ending at the last even column when the
// width is not a multiple of 16 (it overlaps the previous one and writes the
// same bytes again), then an odd last pixel by the portable kernel. Rows
// shorter than one block go to the portable kernel.
template <Order O, Layout L, bool kChroma>
void colour_row(int32_t width, row_list src, cursor_table cursors, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    constexpr bool kPlanar = !layout_info(L).interleaved;
    const ForwardRows at{{src[0], nullptr},
                         {cursors[0][0], nullptr},
                         kChroma ? cursors[1][0] : nullptr,
                         kChroma && kPlanar ? cursors[2][0] : nullptr};
    const ColourKernels &ref = portable_kernels().colour;
    const ColourRowFn portable =
        kChroma ? ref.forward[static_cast<int>(L)][static_cast<int>(O)] : ref.luma[static_cast<int>(O)];
    if (w < kBlock) {
        Moved m(at, 0, order_info(O).bpp, !kPlanar);
        portable(width, m.src, m.table, c);
        return;
    }
    const LumaSplit split = luma_split(c);
    const ForwardConsts k = forward_consts(c, split);
    const uint16x8_t low_byte = vdupq_n_u16(0xFF);
    if (split.holds)
        forward_blocks<O, L, kChroma, true>(w, at, k, low_byte);
    else
        forward_blocks<O, L, kChroma, false>(w, at, k, low_byte);
    const size_t last = (w - kBlock) & ~size_t{1};
    if (last + kBlock < w) {
        Moved m(at, w - 1, order_info(O).bpp, !kPlanar);
        portable(1, m.src, m.table, c);
    }
}

template <Order O, Layout L, int kRows, bool kSplit>
WQ_NEON_INLINE void average_blocks(size_t w, const ForwardRows &at, ForwardConsts k) {
    if constexpr (kTwoPasses) {
        for (int i = 0; i < kRows; ++i)
            each_block(w, k, [&](size_t x, const ForwardConsts &c) {
                luma_block<kSplit>(load_at<O>(at, i, x), at, i, x, c);
            });
        each_block<false>(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            BlockSums s = pair_sums(p);
            add_pair_sums(s, kRows == 2 ? load_at<O>(at, 1, x) : p);
            average_block<L>(s, at, x, k);
        });
    } else {
        each_block(w, k, [&](size_t x, const ForwardConsts &k) {
            const Rgb p = load_at<O>(at, 0, x);
            luma_block<kSplit>(p, at, 0, x, k);
            BlockSums s = pair_sums(p);
            if constexpr (kRows == 2) {
                const Rgb q = load_at<O>(at, 1, x);
                luma_block<kSplit>(q, at, 1, x, k);
                add_pair_sums(s, q);
            } else {
                add_pair_sums(s, p);
            }
            average_block<L>(s, at, x, k);
        });
    }
}

template <Order O, Layout L, int kRows>
WQ_NEON_INLINE void average_of(size_t w, const ForwardRows &at, const ForwardColour &c) {
    const LumaSplit split = luma_split(c);
    const ForwardConsts k = forward_consts(c, split);
    if (split.holds)
        average_blocks<O, L, kRows, true>(w, at, k);
    else
        average_blocks<O, L, kRows, false>(w, at, k);
    const size_t last = (w - kBlock) & ~size_t{1};
    if (last + kBlock < w) {
        Moved m(at, w - 1, order_info(O).bpp, layout_info(L).interleaved);
        portable_kernels().colour.average[static_cast<int>(L)][static_cast<int>(O)](1, kRows, m.src, m.table, c);
    }
}

template <Order O, Layout L>
void average_rows(int32_t width, int32_t rows, row_list src, cursor_table cursors, const ForwardColour &c) {
    const size_t w = static_cast<size_t>(width);
    const ForwardRows at{{src[0], rows == 2 ? src[1] : nullptr},
                         {cursors[0][0], rows == 2 ? cursors[3][0] : nullptr},
                         cursors[1][0],
                         layout_info(L).interleaved ? nullptr : cursors[2][0]};
    if (w < kBlock) {
        Moved m(at, 0, order_info(O).bpp, layout_info(L).interleaved);
        portable_kernels().colour.average[static_cast<int>(L)][static_cast<int>(O)](width, rows, m.src, m.table, c);
        return;
    }
    if (rows == 2)
        average_of<O, L, 2>(w, at, c);
    else
        average_of<O, L, 1>(w, at, c);
}

// ---- Inverse ----------------------------------------------------------------

// The multipliers of the products below, each within 16 unsigned bits.
constexpr bool inverse_products_fit() {
    for (const auto &m : kInverseColours)
        for (const InverseColour &c : m)
            if (c.y_scale > 65535 || 2 * c.cr_r > 65535 || c.cb_b > 65535 || -c.cb_g > 65535 || -c.cr_g > 65535)
                return false;
    return true;
}
static_assert(inverse_products_fit(), "inverse colour kernels: multiplier sizes");

struct InverseConsts {
    uint16x4_t k;  // ys, 2 cr_r, cb_b, unused
    uint16x4_t g;  // Cb to G and Cr to G, negated
    alignas(16) uint32_t bias[12];  // R, G, B, 4 lanes each (see reload)
};

// Four times each channel's sum (twice G's, whose sum has 15 fraction bits),
// so that every channel is the high half of a 32-bit sum:
//   4 (L + TR) = 4 L + (2 cr_r) (2 Cr) + bias_r,
//   2 (2 L + TG) = 4 L - |cb_g| (2 Cb) - |cr_g| (2 Cr) + bias_g,
//   4 (L + TB) = 4 L + cb_b (4 Cb) + bias_b,
// with 4 L = ys (4 Y) and the offsets of Y (y_offset) and of chroma (128) in
// the biases. The sums are taken modulo 2^32; the true ones lie well within
// int32 and their high halves (the channel before saturation) within int16,
// so a narrowing add (vaddhn) and a saturating narrow to bytes give sat().
WQ_NEON_INLINE InverseConsts inverse_consts(const InverseColour &c) {
    const int32_t l0 = 4 * ((1 << 13) - c.y_scale * c.y_offset);
    const int32_t br = l0 - 512 * c.cr_r;
    const int32_t bg = l0 - 256 * c.cb_g - 256 * c.cr_g;
    const int32_t bb = l0 - 512 * c.cb_b;
    InverseConsts k{lanes(c.y_scale, 2 * c.cr_r, c.cb_b, 0), lanes(-c.cb_g, -c.cr_g, 0, 0), {}};
    for (int i = 0; i < 4; ++i) {
        k.bias[i] = static_cast<uint32_t>(br);
        k.bias[4 + i] = static_cast<uint32_t>(bg);
        k.bias[8 + i] = static_cast<uint32_t>(bb);
    }
    return k;
}

// ARMv7 (16 q registers) loads the biases afresh for each block: the sums
// accumulate into their registers, and a load costs what the copy of a held
// register would, without holding three q registers. AArch64 holds them.
WQ_NEON_INLINE const uint32_t *reload(const uint32_t *p) {
#if defined(__arm__)
    asm volatile("" : "+r"(p));
#endif
    return p;
}

// The chroma terms of the 8 pairs of a block, pairs 0-3 and 4-7; the even
// and the odd pixels of a row each take them as they are.
struct PairTerms {
    uint32x4_t r[2], g[2], b[2];
};

template <Layout L>
WQ_NEON_INLINE void pair_terms(PairTerms &t, const uint8_t *c1, const uint8_t *c2, const InverseConsts &k) {
    constexpr LayoutInfo l = layout_info(L);
    uint8x8_t cb8, cr8;
    if constexpr (l.interleaved) {
        const uint8x8x2_t v = vld2_u8(c1);
        cb8 = v.val[l.cb_offset];
        cr8 = v.val[l.cr_offset];
    } else {
        cb8 = vld1_u8(c1);
        cr8 = vld1_u8(c2);
    }
    const uint16x8_t cb2 = vshll_n_u8(cb8, 1), cb4 = vshll_n_u8(cb8, 2), cr2 = vshll_n_u8(cr8, 1);
    const uint32_t *bias = reload(k.bias);
    const uint32x4_t br = vld1q_u32(bias), bg = vld1q_u32(bias + 4), bb = vld1q_u32(bias + 8);
    t.r[0] = vmlal_lane_u16(br, vget_low_u16(cr2), k.k, 1);
    t.r[1] = vmlal_lane_u16(br, vget_high_u16(cr2), k.k, 1);
    t.g[0] = vmlsl_lane_u16(vmlsl_lane_u16(bg, vget_low_u16(cb2), k.g, 0), vget_low_u16(cr2), k.g, 1);
    t.g[1] = vmlsl_lane_u16(vmlsl_lane_u16(bg, vget_high_u16(cb2), k.g, 0), vget_high_u16(cr2), k.g, 1);
    t.b[0] = vmlal_lane_u16(bb, vget_low_u16(cb4), k.k, 2);
    t.b[1] = vmlal_lane_u16(bb, vget_high_u16(cb4), k.k, 2);
}

// 4 L of 8 pixels (even or odd ones), as two vectors of 4.
struct Luma4 {
    uint32x4_t lo, hi;
};

WQ_NEON_INLINE Luma4 luma4(uint8x8_t y, const InverseConsts &k) {
    const uint16x8_t y4 = vshll_n_u8(y, 2);
    return {vmull_lane_u16(vget_low_u16(y4), k.k, 0), vmull_lane_u16(vget_high_u16(y4), k.k, 0)};
}

// sat() of the 8 pixels of l with the terms t, as bytes.
WQ_NEON_INLINE uint8x8_t channel8(const Luma4 &l, const uint32x4_t (&t)[2]) {
#if defined(__aarch64__)
    const uint16x8_t s = vaddhn_high_u32(vaddhn_u32(l.lo, t[0]), l.hi, t[1]);
#else
    const uint16x8_t s = vcombine_u16(vaddhn_u32(l.lo, t[0]), vaddhn_u32(l.hi, t[1]));
#endif
    return vqmovun_s16(vreinterpretq_s16_u16(s));
}

// The even and the odd pixels' bytes back in pixel order.
WQ_NEON_INLINE uint8x16_t interleave(uint8x8_t even, uint8x8_t odd) {
#if defined(__aarch64__)
    // One zip of the low halves; written out, as compilers split it into
    // two 8-byte zips and a move.
    uint8x16_t r;
    asm("zip1 %0.16b, %1.16b, %2.16b" : "=w"(r) : "w"(even), "w"(odd));
    return r;
#else
    const uint8x8x2_t z = vzip_u8(even, odd);
    return vcombine_u8(z.val[0], z.val[1]);
#endif
}

template <Order O>
WQ_NEON_INLINE void store_row(const uint8_t *luma, uint8_t *out, const PairTerms &t, const InverseConsts &k) {
    constexpr OrderInfo o = order_info(O);
    const uint8x8x2_t y = vld2_u8(luma);
    const Luma4 e = luma4(y.val[0], k);
    const uint8x8_t re = channel8(e, t.r), ge = channel8(e, t.g), be = channel8(e, t.b);
    const Luma4 d = luma4(y.val[1], k);
    const uint8x8_t ro = channel8(d, t.r), go = channel8(d, t.g), bo = channel8(d, t.b);
    if constexpr (o.bpp == 4) {
        uint8x16x4_t v;
        v.val[o.r] = interleave(re, ro);
        v.val[o.g] = interleave(ge, go);
        v.val[o.b] = interleave(be, bo);
        v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        uint8x16x3_t v;
        v.val[o.r] = interleave(re, ro);
        v.val[o.g] = interleave(ge, go);
        v.val[o.b] = interleave(be, bo);
        vst3q_u8(out, v);
    }
}

struct InverseRows {
    const uint8_t *luma[2];
    const uint8_t *c1, *c2;
    uint8_t *out[2];
};

// Full range (ys = 2^14, no offset of Y): 4 L = 2^16 Y, so each channel is
// sat(Y + d) with d the high half of the pair's term, and the pixels take
// the default kernels' two saturating byte operations: the positive and the
// negative part of d, each pair's in the lanes of both of its pixels.
struct ByteTerms {
    uint8x16_t rp, rn, gp, gn, bp, bn;
};

WQ_NEON_INLINE void byte_parts(const uint32x4_t (&t)[2], uint8x16_t &plus, uint8x16_t &minus) {
    const int16x8_t d = vreinterpretq_s16_u16(vcombine_u16(vshrn_n_u32(t[0], 16), vshrn_n_u32(t[1], 16)));
    const uint8x8_t p = vqmovun_s16(d), n = vqmovun_s16(vnegq_s16(d));
    plus = interleave(p, p);
    minus = interleave(n, n);
}

WQ_NEON_INLINE ByteTerms byte_terms(const PairTerms &t) {
    ByteTerms b;
    byte_parts(t.r, b.rp, b.rn);
    byte_parts(t.g, b.gp, b.gn);
    byte_parts(t.b, b.bp, b.bn);
    return b;
}

WQ_NEON_INLINE uint8x16_t apply(uint8x16_t y, uint8x16_t plus, uint8x16_t minus) {
    return vqsubq_u8(vqaddq_u8(y, plus), minus);
}

template <Order O>
WQ_NEON_INLINE void store_full_row(const uint8_t *luma, uint8_t *out, const ByteTerms &t) {
    constexpr OrderInfo o = order_info(O);
    const uint8x16_t y = vld1q_u8(luma);
    if constexpr (o.bpp == 4) {
        uint8x16x4_t v;
        v.val[o.r] = apply(y, t.rp, t.rn);
        v.val[o.g] = apply(y, t.gp, t.gn);
        v.val[o.b] = apply(y, t.bp, t.bn);
        v.val[o.a] = vdupq_n_u8(0xFF);
        vst4q_u8(out, v);
    } else {
        uint8x16x3_t v;
        v.val[o.r] = apply(y, t.rp, t.rn);
        v.val[o.g] = apply(y, t.gp, t.gn);
        v.val[o.b] = apply(y, t.bp, t.bn);
        vst3q_u8(out, v);
    }
}

template <Layout L, Order O, int kRows, bool kFull>
WQ_NEON_INLINE void inverse_block(const InverseRows &at, size_t x, const InverseConsts &k) {
    constexpr size_t bpp = order_info(O).bpp;
    const uint8_t *c1 = at.c1 + chroma_offset<L>(x);
    const uint8_t *c2 = layout_info(L).interleaved ? nullptr : at.c2 + x / 2;
    PairTerms t;
    pair_terms<L>(t, c1, c2, k);
    if constexpr (kFull) {
        const ByteTerms b = byte_terms(t);
        store_full_row<O>(at.luma[0] + x, at.out[0] + bpp * x, b);
        if constexpr (kRows == 2) store_full_row<O>(at.luma[1] + x, at.out[1] + bpp * x, b);
    } else {
        store_row<O>(at.luma[0] + x, at.out[0] + bpp * x, t, k);
        if constexpr (kRows == 2) store_row<O>(at.luma[1] + x, at.out[1] + bpp * x, t, k);
    }
}

// Pixels p.. p + n - 1 (p even) by the portable kernel.
template <Layout L, Order O, int kRows>
void inverse_portable(const InverseRows &at, size_t p, size_t n, const InverseColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    const bool planar = !layout_info(L).interleaved;
    uint8_t *cells[4][1] = {{const_cast<uint8_t *>(at.luma[0]) + p},
                            {const_cast<uint8_t *>(at.c1) + chroma_offset<L>(p)},
                            {planar ? const_cast<uint8_t *>(at.c2) + p / 2 : nullptr},
                            {kRows == 2 ? const_cast<uint8_t *>(at.luma[1]) + p : nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *moved[2] = {at.out[0] + bpp * p, kRows == 2 ? at.out[1] + bpp * p : nullptr};
    const ColourKernels &ref = portable_kernels().colour;
    if constexpr (kRows == 2)
        ref.pair[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, moved, c);
    else
        ref.line[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, 0, moved, 1, c);
}

template <Layout L, Order O, int kRows, bool kFull>
WQ_NEON_INLINE void inverse_blocks(size_t w, const InverseRows &at, const InverseConsts &k, const InverseColour &c) {
    constexpr size_t bpp = order_info(O).bpp;
    // One d register per set of coefficients, used by lane (see keep_lanes).
    InverseConsts held = k;
    // The rows' addresses advance with the blocks (post-incremented loads
    // and stores) rather than being recomputed from x for each.
    InverseRows p = at;
    for (size_t n = w / kBlock; n != 0; --n) {
#if defined(__arm__)
        keep_lanes(held.k), keep_lanes(held.g);
#endif
        inverse_block<L, O, kRows, kFull>(p, 0, held);
        p.luma[0] += kBlock;
        p.out[0] += bpp * kBlock;
        if constexpr (kRows == 2) {
            p.luma[1] += kBlock;
            p.out[1] += bpp * kBlock;
        }
        p.c1 += chroma_offset<L>(kBlock);
        if constexpr (!layout_info(L).interleaved) p.c2 += kBlock / 2;
    }
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    inverse_block<L, O, kRows, kFull>(at, last, k);
    if (last + kBlock < w) inverse_portable<L, O, kRows>(at, w - 1, 1, c);
}

template <Layout L, Order O, int kRows>
WQ_NEON_INLINE void inverse_rows(size_t w, const InverseRows &at, const InverseConsts &k, const InverseColour &c) {
    if (w < kBlock) {
        if (w != 0) inverse_portable<L, O, kRows>(at, 0, w, c);
        return;
    }
    if (c.y_scale == 1 << 14 && c.y_offset == 0)
        inverse_blocks<L, O, kRows, true>(w, at, k, c);
    else
        inverse_blocks<L, O, kRows, false>(w, at, k, c);
}

template <Layout L, Order O>
void colour_pair(int32_t width, cursor_table cursors, dest_rows dest, const InverseColour &c) {
    const InverseConsts k = inverse_consts(c);
    const uint8_t *c2 = layout_info(L).interleaved ? nullptr : cursors[2][0];
    const InverseRows at{{cursors[0][0], cursors[3][0]}, cursors[1][0], c2, {dest[0], dest[1]}};
    inverse_rows<L, O, 2>(static_cast<size_t>(width), at, k, c);
}

template <Layout L, Order O>
void colour_line(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count,
                 const InverseColour &c) {
    const InverseConsts k = inverse_consts(c);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *c2 = layout_info(L).interleaved ? nullptr : cursors[2][at];
        const InverseRows rows{{cursors[0][at], nullptr}, cursors[1][at], c2, {dest[i], nullptr}};
        inverse_rows<L, O, 1>(static_cast<size_t>(width), rows, k, c);
    }
}

struct ForwardFamily {
    template <Order O, Layout L>
    static constexpr ColourRowFn row = &colour_row<O, L, true>;
    template <Order O>
    static constexpr ColourRowFn luma = &colour_row<O, Layout::nv12, false>;
    template <Order O, Layout L>
    static constexpr AverageFn average = &average_rows<O, L>;
};

struct InverseFamily {
    template <Layout L, Order O>
    static constexpr ColourPairFn pair = &colour_pair<L, O>;
    template <Layout L, Order O>
    static constexpr ColourLineFn line = &colour_line<L, O>;
};

}  // namespace

void fill_colour_kernels(KernelSet &k) {
    fill_colour_forward_table<ForwardFamily>(k);
    fill_colour_inverse_table<InverseFamily>(k);
}

}  // namespace wqcsc::neon
