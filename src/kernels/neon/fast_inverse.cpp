// SPDX-License-Identifier: BSD-3-Clause
// Fast NEON YCbCr to packed RGB kernels: the row-pair and single-row
// families from one template over (chroma layout, byte order, rows per
// call), 16 pixels per block. Same bytes as kernels/arithmetic.h, with the
// chroma terms of fast_inverse_ops.h:
//
// A channel is then sat(Y + d) = (Y +sat max(d, 0)) -sat max(-d, 0), two
// byte operations per 16 pixels: the chroma of 8 pairs becomes six byte
// vectors (positive and negative parts of dR, dG, dB), each pair's value
// doubled into the lanes of its two pixels by a zip, and serves both rows.
#include <type_traits>

#include "kernels/arithmetic.h"
#include "kernels/family_table.h"
#include "kernels/neon/fast_inverse_block.h"
#include "kernels/neon/fast_kernels.h"
#include "kernels/neon/fast_ops.h"
#include "kernels/portable/portable.h"

namespace wqcsc::neon::fast {
namespace {

// The rows of one call: kRows luma and output rows sharing one chroma row
// (I420: c1 Cb, c2 Cr; NV12/NV21: c1 interleaved).
struct Rows {
    const uint8_t *luma[2];
    const uint8_t *c1, *c2;
    uint8_t *out[2];
};

template <Layout L>
constexpr size_t chroma_bytes(size_t pixels) {
    return layout_info(L).interleaved ? pixels : pixels / 2;
}

// The block of kRows rows at pixel x (even).
template <Layout L, Order O, int kRows>
WQ_NEON_INLINE void block_at(const Rows &at, size_t x, const Consts &k) {
    constexpr size_t bpp = order_info(O).bpp;
    const Terms t = terms<L>(at.c1 + chroma_bytes<L>(x), layout_info(L).interleaved ? nullptr : at.c2 + x / 2, k);
    store_row<O>(at.luma[0] + x, at.out[0] + bpp * x, t, k);
    if constexpr (kRows == 2) store_row<O>(at.luma[1] + x, at.out[1] + bpp * x, t, k);
}

// Pixels p.. p + n - 1 (p even) by the portable kernel, with the row
// addresses moved there.
template <Layout L, Order O, int kRows>
void portable_part(const Rows &at, size_t p, size_t n) {
    constexpr size_t bpp = order_info(O).bpp;
    const bool planar = !layout_info(L).interleaved;
    uint8_t *cells[4][1] = {{const_cast<uint8_t *>(at.luma[0]) + p},
                            {const_cast<uint8_t *>(at.c1) + chroma_bytes<L>(p)},
                            {planar ? const_cast<uint8_t *>(at.c2) + p / 2 : nullptr},
                            {kRows == 2 ? const_cast<uint8_t *>(at.luma[1]) + p : nullptr}};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
    uint8_t *moved[2] = {at.out[0] + bpp * p, kRows == 2 ? at.out[1] + bpp * p : nullptr};
    const KernelSet &ref = portable_kernels();
    if constexpr (kRows == 2)
        ref.pair_for(L, O)(static_cast<int32_t>(n), table, moved);
    else
        ref.line_for(L, O)(static_cast<int32_t>(n), table, 0, moved, 1);
}

// Whole blocks, then one more block ending at the last even column when the
// width is not a multiple of 16 (it overlaps the previous block and writes
// the same bytes again), then an odd last pixel by the portable kernel.
// Rows shorter than one block go to the portable kernel.
template <Layout L, Order O, int kRows>
WQ_NEON_INLINE void convert_rows(size_t w, const Rows &at, Consts k) {
    constexpr size_t bpp = order_info(O).bpp;
    if (w < kBlock) {
        if (w != 0) portable_part<L, O, kRows>(at, 0, w);
        return;
    }
    Rows p = at;
    for (size_t n = w / kBlock; n != 0; --n) {
        keep_lanes(k.rb);
        keep_lanes(k.g);
        block_at<L, O, kRows>(p, 0, k);
        p.luma[0] += kBlock;
        p.out[0] += bpp * kBlock;
        if constexpr (kRows == 2) {
            p.luma[1] += kBlock;
            p.out[1] += bpp * kBlock;
        }
        p.c1 += chroma_bytes<L>(kBlock);
        if constexpr (!layout_info(L).interleaved) p.c2 += kBlock / 2;
    }
    if (w % kBlock == 0) return;
    const size_t last = (w - kBlock) & ~size_t{1};
    block_at<L, O, kRows>(at, last, k);
    if (last + kBlock < w) portable_part<L, O, kRows>(at, w - 1, 1);
}

template <Layout L, Order O>
void pair_kernel(int32_t width, cursor_table cursors, dest_rows dest) {
    const Consts k = load_consts();
    // NV12 and NV21 take nothing from cell 2.
    const uint8_t *c2 = layout_info(L).interleaved ? nullptr : cursors[2][0];
    const Rows at{{cursors[0][0], cursors[3][0]}, cursors[1][0], c2, {dest[0], dest[1]}};
    convert_rows<L, O, 2>(static_cast<size_t>(width), at, k);
}

template <Layout L, Order O>
void line_kernel(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count) {
    const Consts k = load_consts();
    uint8_t *const *const luma = cursors[0];
    uint8_t *const *const chroma1 = cursors[1];
    uint8_t *const *const chroma2 = layout_info(L).interleaved ? nullptr : cursors[2];
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *c2 = layout_info(L).interleaved ? nullptr : chroma2[at];
        const Rows rows{{luma[at], nullptr}, chroma1[at], c2, {dest[i], nullptr}};
        convert_rows<L, O, 1>(static_cast<size_t>(width), rows, k);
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

}  // namespace wqcsc::neon::fast
