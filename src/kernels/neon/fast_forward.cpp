// Fast NEON RGBA to Y / interleaved chroma row kernels, 16 pixels per block,
// from one template over the chroma pair order. Same bytes as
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
// The Cb and Cr words of a pair become one 16-bit lane (shift left and
// insert), so one 16-byte store writes 8 pairs in the kernel's byte order.
#include "kernels/arithmetic.h"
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

// 8 chroma pairs (16 bytes) from the R - G and B - G words of 8 even
// pixels, Cb at byte kCbAt of each pair; c moves past them.
template <int kCbAt>
WQ_NEON_INLINE void chroma_pairs(int16x8_t v, int16x8_t u, uint8_t *&c, const Consts &k) {
    const int16x8_t cb = vhsubq_s16(u, vqdmulhq_lane_s16(v, k.q, 0));
    const int16x8_t cr = vhsubq_s16(v, vqdmulhq_lane_s16(u, k.q, 1));
    // Low byte first in memory: the pair's first sample in the low byte.
    const uint16x8_t first = vreinterpretq_u16_s16(kCbAt == 0 ? cb : cr);
    const uint16x8_t second = vreinterpretq_u16_s16(kCbAt == 0 ? cr : cb);
    vst1q_u8(c, veorq_u8(vreinterpretq_u8_u16(vsliq_n_u16(first, second, 8)), k.centre));
    c += kBlock;
}

// One block: 16 Y bytes and, for kCbAt >= 0, 8 chroma pairs from the even
// pixels. The three addresses move past the block.
template <int kCbAt>
WQ_NEON_INLINE void block(const uint8_t *&s, uint8_t *&y, uint8_t *&c, const Consts &k) {
    const Rgb px = load_rgb<(kCbAt >= 0)>(s);
    luma_block<(kCbAt >= 0)>(px, y, k);
    if constexpr (kCbAt >= 0) {
        const EvenDifferences d = even_differences(px);
        chroma_pairs<kCbAt>(d.rg, d.bg, c, k);
    }
}

#if defined(__aarch64__)
// AArch64 rows with chroma: two blocks at once, so that one unzip per
// channel (uzp1) takes the 16 even pixels' bytes, where one block needs a
// narrow per channel for 8.
template <int kCbAt>
WQ_NEON_INLINE void double_block(const uint8_t *&s, uint8_t *&y, uint8_t *&c, const Consts &k) {
    const Rgb p0 = load_rgb<true>(s), p1 = load_rgb<true>(s);
    luma_block<true>(p0, y, k);
    luma_block<true>(p1, y, k);
    const uint8x16_t r = vuzp1q_u8(p0.r, p1.r), g = vuzp1q_u8(p0.g, p1.g), b = vuzp1q_u8(p0.b, p1.b);
    chroma_pairs<kCbAt>(vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(r), vget_low_u8(g))),
                        vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(b), vget_low_u8(g))), c, k);
    chroma_pairs<kCbAt>(vreinterpretq_s16_u16(vsubl_high_u8(r, g)), vreinterpretq_s16_u16(vsubl_high_u8(b, g)), c, k);
}
#endif

// Pixels p.. p + n - 1 of the row by the portable kernel (p even when it
// carries chroma), with the row addresses moved there.
template <int kCbAt>
void portable_part(const uint8_t *s, uint8_t *y, uint8_t *c, size_t p, size_t n) {
    uint8_t *const src_row[1] = {const_cast<uint8_t *>(s) + 4 * p};
    uint8_t *cells[2][1] = {{y + p}, {kCbAt >= 0 ? c + p : nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[1], cells[1]};
    portable::forward_row<kCbAt>()(static_cast<int32_t>(n), src_row, table);
}

// Whole blocks, then one more block ending at the last even column when the
// width is not a multiple of 16 (it overlaps the previous block and writes
// the same bytes again), then an odd last pixel by the portable kernel.
// Rows shorter than one block go to the portable kernel.
template <int kCbAt>
void forward_row(int32_t width, row_list src, cursor_table cursors) {
    const size_t w = static_cast<size_t>(width);
    const uint8_t *const s = src[0];
    uint8_t *const y = cursors[0][0];
    uint8_t *const c = kCbAt >= 0 ? cursors[1][0] : y;  // y: a valid address that is never written
    if (w < kBlock) {
        portable_part<kCbAt>(s, y, c, 0, w);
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
    uint8_t *py = y, *pc = c;
    size_t n = w / kBlock;
#if defined(__aarch64__)
    if constexpr (kCbAt >= 0) {
        for (; n >= 2; n -= 2) {
            keep_lanes(k.q);
            double_block<kCbAt>(ps, py, pc, k);
        }
    }
#endif
    for (; n != 0; --n) {
        if constexpr (kCbAt >= 0) keep_lanes(k.q);
        block<kCbAt>(ps, py, pc, k);
    }
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    ps = s + 4 * last, py = y + last, pc = c + last;
    block<kCbAt>(ps, py, pc, k);
    if (last + kBlock < w) portable_part<kCbAt>(s, y, c, w - 1, 1);
}

}  // namespace

void fill_forward_kernels(KernelSet &k) {
    k.forward[static_cast<int>(Layout::nv12)][static_cast<int>(Order::rgba8888)] = forward_row<0>;
    k.forward[static_cast<int>(Layout::nv21)][static_cast<int>(Order::rgba8888)] = forward_row<1>;
    k.luma[static_cast<int>(Order::rgba8888)] = forward_row<-1>;
}

}  // namespace wqcsc::neon::fast
