// SPDX-License-Identifier: BSD-3-Clause
// Portable YCbCr to packed RGB kernels, one template over (chroma layout,
// byte order) for the row-pair and the single-row families.
#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/portable/chroma_cells.h"
#include "kernels/portable/portable.h"

namespace wqcsc::portable {
namespace {

// The terms are signed, so a sum can leave the byte range and is clamped only after the addition:
// luma 10 with t.b = -30 gives -20, stored as 0.
template <Order O>
inline void store_pixel(uint8_t *p, int32_t luma, ChromaTerms t) {
    constexpr OrderInfo o = order_info(O);
    p[o.r] = saturate_u8(luma + t.r);
    p[o.g] = saturate_u8(luma + t.g);
    p[o.b] = saturate_u8(luma + t.b);
    if constexpr (o.a >= 0) p[o.a] = 255;
}

// j counts chroma pairs, not pixels: columns 6 and 7 both use j = 3.
template <Layout L>
inline ChromaTerms terms_of_pair(const uint8_t *chroma1, const uint8_t *chroma2, size_t j) {
    return chroma_terms(cb_at<L>(chroma1, j), cr_at<L>(chroma1, chroma2, j));
}

// Converts `width` pixels of up to two luma rows that share one chroma row.
template <Layout L, Order O, int kRows>
inline void convert_rows(size_t width, const uint8_t *const luma[2], const uint8_t *chroma1,
                         const uint8_t *chroma2, uint8_t *const out[2]) {
    constexpr size_t bpp = order_info(O).bpp;
    ChromaTerms t{};
    for (size_t x = 0; x < width; ++x) {
        // Column 0 is even, so t is set before its first use, and each odd column reuses its left
        // neighbour's terms. Width 5 loads pairs 0, 1 and 2, so the chroma row must hold (width +
        // 1) / 2 pairs.
        if ((x & 1) == 0) t = terms_of_pair<L>(chroma1, chroma2, x >> 1);
        // With kRows 1 the second entries of luma and out are not read, which lets line_kernel
        // pass null there.
        for (int r = 0; r < kRows; ++r) store_pixel<O>(out[r] + bpp * x, luma[r][x], t);
    }
}

// The second luma row comes from cursors[3], after the chroma entries, and must exist along with
// dest[1].
template <Layout L, Order O>
void pair_kernel(int32_t width, cursor_table cursors, dest_rows dest) {
    const uint8_t *const luma[2] = {cursors[0][0], cursors[3][0]};
    convert_rows<L, O, 2>(static_cast<size_t>(width), luma, cursors[1][0], cr_cell<L>(cursors, 0), dest);
}

// Source rows are indexed from start but dest from 0: start 4 and count 2 read rows 4 and 5 into
// dest[0] and dest[1]. Chroma cursors use the same row index as luma, so rows that share chroma
// need its pointer repeated.
template <Layout L, Order O>
void line_kernel(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *const luma[2] = {cursors[0][at], nullptr};
        uint8_t *const out[2] = {dest[i], nullptr};
        convert_rows<L, O, 1>(static_cast<size_t>(width), luma, cursors[1][at], cr_cell<L>(cursors, at), out);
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

}  // namespace wqcsc::portable
