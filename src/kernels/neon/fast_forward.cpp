// Fast NEON packed RGB to Y and chroma row kernels, 16 pixels per block, from
// one template over the byte order (which loaded register is R, G, B) and the
// chroma layout (how the chroma words are stored). Same bytes as
// kernels/arithmetic.h, with other arithmetic:
//
// Luma from 8 x 8 -> 16-bit products. Each 16-bit luma coefficient is split
// into its high and low bytes, c = 256 h + l, so that
//   a = 76 R + 150 G + 29 B   (the high bytes; at most 65025)
//   b = 139 R + 70 G + 47 B   (the low bytes;  at most 65280)
// and 19595 R + 38470 G + 7471 B + 32768 = 256 (a + (b >> 8) + 128) + (b & 255).
// The last term is below 256 and cannot carry into bit 16, so
//   Y = (a + (b >> 8) + 128) >> 8,
// one shift-right-accumulate and one rounding narrow (a + (b >> 8) <= 65280).
//
// Chroma from the even pixels only, with u = B - G, v = R - G (words):
// the two subtracted coefficients of Cb sum to 32768, the added one is 32768,
// so with q = floor(2 * 11059 v / 65536) (a doubling high multiply),
//   Cb = 128 + ((u - q) >> 1)     (a halving subtract)
// and likewise Cr = 128 + ((v - q') >> 1), q' = floor(2 * 5329 u / 65536).
// NV12/NV21: the Cb and Cr words of a pair become one 16-bit lane (shift
// left and insert), so one 16-byte store writes 8 pairs in the pair order.
// I420: one unzip takes the low bytes of the Cb and Cr words, 8 of each.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/fast_kernels.h"
#include "kernels/neon/fast_ops.h"
#include "kernels/portable/portable.h"

namespace wqcsc::neon::fast {
namespace {

constexpr auto &kY = rgb_to_yuv_coeffs.c;
constexpr uint8_t high_byte(uint16_t c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t low_byte(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }
static_assert(kLumaRound == 32768, "Y rounds as (a + (b >> 8) + 128) >> 8");
static_assert(255 * (high_byte(kY[kYR]) + high_byte(kY[kYG]) + high_byte(kY[kYB])) +
                      (255 * (low_byte(kY[kYR]) + low_byte(kY[kYG]) + low_byte(kY[kYB])) >> 8) <=
                  65535,
              "a + (b >> 8) fits 16 bits");
static_assert(255 * (low_byte(kY[kYR]) + low_byte(kY[kYG]) + low_byte(kY[kYB])) <= 65535, "b fits 16 bits");
static_assert(kY[kCbR] + kY[kCbG] == 32768 && kY[kCbB_CrR] == 32768 && kY[kCrG] + kY[kCrB] == 32768,
              "the chroma identity needs subtracted pairs summing to the added 32768");
static_assert(kChromaBias == (128u << 16) + 32767u);

// The two chroma multipliers, for the one constant load per call.
alignas(8) constexpr int16_t kChromaQ[4] = {static_cast<int16_t>(kY[kCbR]), static_cast<int16_t>(kY[kCrB]), 0, 0};

struct Consts {
    ByteCoeff a_r, a_g, a_b, b_r, b_g, b_b;   // the coefficients' high and low bytes
    int16x4_t q;                              // lane 0: Cb's R multiplier, lane 1: Cr's B multiplier
    uint8x16_t centre;                        // 128 in every byte
};

WQ_NEON_INLINE Consts load_consts() {
    return {byte_coeff(high_byte(kY[kYR])), byte_coeff(high_byte(kY[kYG])), byte_coeff(high_byte(kY[kYB])),
            byte_coeff(low_byte(kY[kYR])),  byte_coeff(low_byte(kY[kYG])),  byte_coeff(low_byte(kY[kYB])),
            vld1_s16(opaque(kChromaQ)),     vdupq_n_u8(0x80)};
}

// The 16 Y bytes of a loaded block; y moves past them.
template <bool kSplit>
WQ_NEON_INLINE void luma_block(const Rgb &px, uint8_t *&y, const Consts &k) {
    const Channel r = px.r, g = px.g, b = px.b;
    uint16x8_t a0 = mlal_lo(mlal_lo(mull_lo(r, k.a_r), g, k.a_g), b, k.a_b);
    uint16x8_t a1 = mlal_hi(mlal_hi(mull_hi(r, k.a_r), g, k.a_g), b, k.a_b);
    const uint16x8_t b0 = mlal_lo(mlal_lo(mull_lo(r, k.b_r), g, k.b_g), b, k.b_b);
    const uint16x8_t b1 = mlal_hi(mlal_hi(mull_hi(r, k.b_r), g, k.b_g), b, k.b_b);
    a0 = vsraq_n_u16(a0, b0, 8);
    a1 = vsraq_n_u16(a1, b1, 8);
    store_luma<kSplit>(y, a0, a1);
    y += kBlock;
}

// Cb - 128 and Cr - 128 of 8 even pixels, as words, from their R - G and
// B - G words.
struct ChromaWords {
    int16x8_t cb, cr;
};

WQ_NEON_INLINE ChromaWords chroma_words(int16x8_t v, int16x8_t u, const Consts &k) {
    return {vhsubq_s16(u, vqdmulhq_lane_s16(v, k.q, 0)), vhsubq_s16(v, vqdmulhq_lane_s16(u, k.q, 1))};
}

// The low bytes of the words of a, then those of b.
WQ_NEON_INLINE uint8x16_t low_bytes(int16x8_t a, int16x8_t b) {
#if defined(__aarch64__)
    return vuzp1q_u8(vreinterpretq_u8_s16(a), vreinterpretq_u8_s16(b));
#else
    return vuzpq_u8(vreinterpretq_u8_s16(a), vreinterpretq_u8_s16(b)).val[0];
#endif
}

// The chroma row addresses: c1 the pair row (NV12/NV21) or the Cb row,
// c2 the Cr row (I420 only).
struct ChromaRows {
    uint8_t *c1, *c2;
};

// 8 chroma pairs: 16 bytes of pairs, or 8 Cb and 8 Cr bytes; the rows move
// past them.
template <Layout L>
WQ_NEON_INLINE void store_chroma(const ChromaWords &w, ChromaRows &c, const Consts &k) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        // Low byte first in memory: the pair's first sample in the low byte.
        const uint16x8_t first = vreinterpretq_u16_s16(l.cb_offset == 0 ? w.cb : w.cr);
        const uint16x8_t second = vreinterpretq_u16_s16(l.cb_offset == 0 ? w.cr : w.cb);
        vst1q_u8(c.c1, veorq_u8(vreinterpretq_u8_u16(vsliq_n_u16(first, second, 8)), k.centre));
        c.c1 += kBlock;
    } else {
        // One unzip takes the low bytes: 8 Cb then 8 Cr.
        const uint8x16_t v = veorq_u8(low_bytes(w.cb, w.cr), k.centre);
        vst1_u8(c.c1, vget_low_u8(v));
        vst1_u8(c.c2, vget_high_u8(v));
        c.c1 += kBlock / 2, c.c2 += kBlock / 2;
    }
}

// One block: 16 Y bytes and, with kChroma, 8 chroma pairs from the even
// pixels. The addresses move past the block.
template <Order O, Layout L, bool kChroma>
WQ_NEON_INLINE void block(const uint8_t *&s, uint8_t *&y, ChromaRows &c, const Consts &k) {
    const Rgb px = load_rgb<O, kChroma>(s);
    luma_block<kChroma>(px, y, k);
    if constexpr (kChroma) {
        const EvenDifferences d = even_differences(px);
        store_chroma<L>(chroma_words(d.rg, d.bg, k), c, k);
    }
}

#if defined(__aarch64__)
// AArch64 rows with chroma: two blocks at once, so that one unzip per
// channel (uzp1) takes the 16 even pixels' bytes, where one block needs a
// narrow per channel for 8; I420 then takes 16 bytes of each plane with one
// unzip too.
template <Order O, Layout L>
WQ_NEON_INLINE void double_block(const uint8_t *&s, uint8_t *&y, ChromaRows &c, const Consts &k) {
    const Rgb p0 = load_rgb<O, true>(s), p1 = load_rgb<O, true>(s);
    luma_block<true>(p0, y, k);
    luma_block<true>(p1, y, k);
    const uint8x16_t r = vuzp1q_u8(p0.r, p1.r), g = vuzp1q_u8(p0.g, p1.g), b = vuzp1q_u8(p0.b, p1.b);
    const ChromaWords w0 = chroma_words(vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(r), vget_low_u8(g))),
                                        vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(b), vget_low_u8(g))), k);
    const ChromaWords w1 =
        chroma_words(vreinterpretq_s16_u16(vsubl_high_u8(r, g)), vreinterpretq_s16_u16(vsubl_high_u8(b, g)), k);
    if constexpr (layout_info(L).interleaved) {
        store_chroma<L>(w0, c, k);
        store_chroma<L>(w1, c, k);
    } else {
        vst1q_u8(c.c1, veorq_u8(low_bytes(w0.cb, w1.cb), k.centre));
        vst1q_u8(c.c2, veorq_u8(low_bytes(w0.cr, w1.cr), k.centre));
        c.c1 += kBlock, c.c2 += kBlock;
    }
}
#endif

// The chroma rows moved to pixel p (even).
template <Layout L>
WQ_NEON_INLINE ChromaRows chroma_at(const ChromaRows &c, size_t p) {
    if constexpr (layout_info(L).interleaved)
        return {c.c1 + p, c.c2};
    else
        return {c.c1 + p / 2, c.c2 + p / 2};
}

// Hides from the compiler that the addresses move in step: clang would
// otherwise compute them as offsets from each row's start, an add per load
// or store. The statement emits nothing.
WQ_NEON_INLINE void own_addresses(const uint8_t *&s, uint8_t *&y, ChromaRows &c) {
#if defined(__clang__)
    asm("" : "+r"(s), "+r"(y), "+r"(c.c1), "+r"(c.c2));
#else
    (void)s, (void)y, (void)c;
#endif
}

// Pixels p.. p + n - 1 of the row by the portable kernel (p even when it
// carries chroma), with the row addresses moved there.
template <Order O, Layout L, bool kChroma>
void portable_part(const uint8_t *s, uint8_t *y, const ChromaRows &c, size_t p, size_t n) {
    const ChromaRows at = kChroma ? chroma_at<L>(c, p) : ChromaRows{nullptr, nullptr};
    uint8_t *const src_row[1] = {const_cast<uint8_t *>(s) + size_t{order_info(O).bpp} * p};
    uint8_t *cells[3][1] = {{y + p}, {at.c1}, {at.c2}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[1]};
    portable::forward_row(O, L, kChroma)(static_cast<int32_t>(n), src_row, table);
}

// Whole blocks, then one more block ending at the last even column when the
// width is not a multiple of 16 (it overlaps the previous block and writes
// the same bytes again), then an odd last pixel by the portable kernel.
// Rows shorter than one block go to the portable kernel.
template <Order O, Layout L, bool kChroma>
void forward_row(int32_t width, row_list src, cursor_table cursors) {
    constexpr size_t kBpp = order_info(O).bpp;
    const size_t w = static_cast<size_t>(width);
    const uint8_t *const s = src[0];
    uint8_t *const y = cursors[0][0];
    // y: a valid address that is never written, for the rows a kernel has not.
    const ChromaRows c = {kChroma ? cursors[1][0] : y,
                          kChroma && !layout_info(L).interleaved ? cursors[2][0] : y};
    if (w < kBlock) {
        portable_part<O, L, kChroma>(s, y, c, 0, w);
        return;
    }
    Consts k = load_consts();
#if defined(__aarch64__)
    // One register per coefficient: clang would otherwise make a second copy
    // of each for the products of the low halves.
    keep_lanes(k.a_r), keep_lanes(k.a_g), keep_lanes(k.a_b);
    keep_lanes(k.b_r), keep_lanes(k.b_g), keep_lanes(k.b_b);
#endif
    const uint8_t *ps = s;
    uint8_t *py = y;
    ChromaRows pc = c;
    // Two blocks per iteration, one loop count and branch for both, where
    // the addresses stay post-incremented: with clang, and for AArch64 rows
    // with chroma (double_block). GCC's two-block loop on ARMv7 computes the
    // addresses anew instead, so it runs one block per iteration.
#if defined(__clang__)
    constexpr bool kPairs = true;
#elif defined(__aarch64__)
    constexpr bool kPairs = kChroma;
#else
    constexpr bool kPairs = false;
#endif
    size_t n = w / kBlock;
    if constexpr (kPairs) {
        for (size_t m = n / 2; m != 0; --m) {
            if constexpr (kChroma) keep_lanes(k.q);
#if defined(__aarch64__)
            if constexpr (kChroma) {
                double_block<O, L>(ps, py, pc, k);
                continue;
            }
#endif
            block<O, L, kChroma>(ps, py, pc, k);
            own_addresses(ps, py, pc);
            block<O, L, kChroma>(ps, py, pc, k);
            own_addresses(ps, py, pc);
        }
        n %= 2;
    }
    for (; n != 0; --n) {
        if constexpr (kChroma) keep_lanes(k.q);
        block<O, L, kChroma>(ps, py, pc, k);
        own_addresses(ps, py, pc);
    }
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    ps = s + kBpp * last, py = y + last, pc = chroma_at<L>(c, last);
    block<O, L, kChroma>(ps, py, pc, k);
    if (last + kBlock < w) portable_part<O, L, kChroma>(s, y, c, w - 1, 1);
}

struct Family {
    template <Order O, Layout L>
    static constexpr ForwardRowFn row = &forward_row<O, L, true>;
    template <Order O>
    static constexpr ForwardRowFn luma = &forward_row<O, Layout::nv12, false>;
};

}  // namespace

void fill_forward_kernels(KernelSet &k) { fill_forward_table<Family>(k); }

}  // namespace wqcsc::neon::fast
