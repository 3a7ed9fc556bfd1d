/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 packed 4:2:2 to RGB kernels with the default arithmetic, read
// directly from the four-byte groups: the 2N bytes of a block of N pixels
// are two vectors, one in-lane shuffle each gathers a lane's Y bytes into
// its low half and its chroma pairs into its high half, two 64-bit unpacks
// join the halves (AVX2: and one dword permutation each puts them in the
// order of I::luma_block and I::interleaved_chroma_block), and the 4:2:0
// line kernels' block (inv::terms_of, inv::store_luma) does the rest. The
// group order only picks the shuffle and whether the pairs are Cb Cr (the
// NV12 constants) or Cr Cb (NV21's). Whole blocks, one overlapping block
// ending at the last even pixel, an odd last pixel and rows shorter than a
// block to the portable kernel. Plain stores in both forms of a set.
//
// Include after kernels.h, once per instruction set.
#pragma once

#include "kernels/portable/direct_rows.h"
#include "kernels/x86/kernels.h"

namespace wqcsc::x86 {
namespace {
namespace packed {

template <Packed422 P>
struct Group {
    static constexpr Packed422Info g = packed422_info(P);
    static_assert(g.y0 % 2 == g.y1 % 2 && g.cb % 2 == g.cr % 2 && g.y0 % 2 != g.cb % 2);
    // The pairs' first byte is Cb: the NV12 constants; else NV21's.
    static constexpr Layout kLayout = g.cb < g.cr ? Layout::nv12 : Layout::nv21;
    // Per lane: its 8 Y bytes, then its 4 chroma pairs.
    static constexpr Bytes64 split() {
        Lane l{};
        for (int i = 0; i < 8; ++i) {
            l.b[i] = static_cast<uint8_t>(2 * i + g.y0 % 2);
            l.b[8 + i] = static_cast<uint8_t>(2 * i + g.cb % 2);
        }
        return lanes(l);
    }
    static constexpr Bytes64 kSplit = split();
};

template <class I, Packed422 P, Order O>
WQCSC_INLINE void block(const uint8_t *in, uint8_t *out, typename I::V split, const inv::Consts<I, Group<P>::kLayout> &k) {
    using V = typename I::V;
    constexpr size_t kVector = 16 * I::kLanes;
    const V a = I::shuffle8(I::load(in), split), b = I::shuffle8(I::load(in + kVector), split);
    V y, c;
    if constexpr (I::kLanes == 1) {
        y = _mm_unpacklo_epi64(a, b);
        c = _mm_unpackhi_epi64(a, b);
    } else {
        // Qwords (lane 0 of a, lane 0 of b | lane 1 of a, lane 1 of b) hold
        // dwords 0 1 4 5 | 2 3 6 7 of the row's bytes: to 0 2 4 6 | 1 3 5 7.
        const V order = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
        y = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(a, b), order);
        c = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(a, b), order);
    }
    constexpr Layout L = Group<P>::kLayout;
    inv::store_luma<I, L, O>(y, out, inv::terms_of<I, L>(c, k), k);
}

template <class I, Packed422 P, Order O>
void packed_kernel(int32_t width, const uint8_t *in, uint8_t *dst) {
    constexpr size_t bpp = order_info(O).bpp, kBlock = 16 * I::kLanes;
    const auto w = static_cast<size_t>(width);
    const Packed422RgbFn portable = portable_kernels().packed422_rgb[static_cast<int>(P)][static_cast<int>(O)];
    if (w < kBlock) {
        portable(width, in, dst);
        return;
    }
    const inv::Consts<I, Group<P>::kLayout> k;
    const typename I::V split = I::load(Group<P>::kSplit.b);
    size_t x = 0;
    for (; x + kBlock <= w; x += kBlock) block<I, P, O>(in + 2 * x, dst + bpp * x, split, k);
    if (x == w) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    block<I, P, O>(in + 2 * last, dst + bpp * last, split, k);
    if (last + kBlock < w) portable(1, in + 2 * (w - 1), dst + bpp * (w - 1));
}

template <class I>
struct Family {
    template <Packed422 P>
    struct Of {
        template <Order O>
        static constexpr Packed422RgbFn kernel = packed_kernel<I, P, O>;
    };
};

}  // namespace packed

template <class I>
constexpr void fill_packed422_table(KernelSet &k) {
    fill_groups<packed::Family<I>::template Of>(k.packed422_rgb);
}

}  // namespace
}  // namespace wqcsc::x86
