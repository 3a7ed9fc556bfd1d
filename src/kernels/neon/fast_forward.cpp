// SPDX-License-Identifier: BSD-3-Clause
// Fast NEON packed RGB to Y and chroma row kernels, 16 pixels per block, from
// one template over the byte order (which loaded register is R, G, B) and the
// chroma layout (how the chroma words are stored). Same bytes as
// kernels/arithmetic.h, with the arithmetic of fast_forward_ops.h (byte
// products for luma, chroma from the even pixels' differences).
//
// NV12/NV21: the Cb and Cr words of a pair become one 16-bit lane (shift
// left and insert), so one 16-byte store writes 8 pairs in the pair order.
// I420: one unzip takes the low bytes of the Cb and Cr words, 8 of each.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/fast_kernels.h"
#include "kernels/neon/fast_forward_ops.h"
#include "kernels/neon/fast_ops.h"
#include "kernels/portable/portable.h"

namespace wqcsc::neon::fast {
namespace {

// The chroma row addresses: c1 the pair row (NV12/NV21) or the Cb row,
// c2 the Cr row (I420 only).
struct ChromaRows {
    uint8_t *c1, *c2;
};

// 8 chroma pairs: 16 bytes of pairs, or 8 Cb and 8 Cr bytes; the rows move
// past them.
template <Layout L>
WQ_NEON_INLINE void store_chroma(const ChromaWords &w, ChromaRows &c, const ForwardConsts &k) {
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
WQ_NEON_INLINE void block(const uint8_t *&s, uint8_t *&y, ChromaRows &c, const ForwardConsts &k) {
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
WQ_NEON_INLINE void double_block(const uint8_t *&s, uint8_t *&y, ChromaRows &c, const ForwardConsts &k) {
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
    ForwardConsts k = load_forward_consts();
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
