// SPDX-License-Identifier: BSD-3-Clause
// RGB to and from 4:2:2, 4:4:4 and grey, on the kernels of the 4:2:0 paths
// wherever a row's chroma is the same: a 4:2:2 row is a 4:2:0 block row
// whose chroma row is its own (top-left from the even pixels, or the mean of
// each pair: the averaged kernels over a single row), grey is Y alone.
// Packed 4:2:2 goes through a small buffer on the stack, a chunk of a row at
// a time, between those kernels and the four-byte groups, except to RGB
// with the default arithmetic where the set reads the groups directly.
// 4:4:4 and grey to RGB have kernels of their own.
#include <algorithm>

#include "drivers/row_order.h"
#include "drivers/rows_422_444.h"
#include "kernels/yuv_moves.h"

namespace wqcsc {
namespace {

// Pixels of a packed 4:2:2 row converted through the stack at a time (even).
constexpr size_t kChunk = 2048;
static_assert(kChunk % 2 == 0 && kChunk <= moves::kNeutralSamples);

// A chunk and, before it, the pixel pair that left-sited chroma reads.
struct ChunkBuffers {
    alignas(64) uint8_t y[kChunk + 2];
    alignas(64) uint8_t cb[kChunk / 2 + 1];
    alignas(64) uint8_t cr[kChunk / 2 + 1];
};

// The single-row kernel of 4:2:2 chroma from more than one pixel: pairs'
// means (centre) or weights 1 2 1 (left); null: the even pixel's (top-left).
AverageFn two_pixel_kernel(const KernelSet &k, const Conversion &c, Layout l) {
    if (c.average) return k.average_for(l, c.src_order);
    if (c.left) return k.left_for(l, c.src_order);
    return nullptr;
}

// One row's chroma at 4:2:2: top-left (the even pixels), averaged pairs or
// left-sited.
void forward_422_row(const ForwardKernels &f, AverageFn average, const Conversion &c, int32_t w,
                     const uint8_t *src, uint8_t *y, uint8_t *c1, uint8_t *c2) {
    uint8_t *src_row[1] = {const_cast<uint8_t *>(src)};
    Cursors at;
    at.cells[0][0] = y;
    at.cells[1][0] = c1;
    at.cells[2][0] = c2;
    if (average != nullptr) average(w, 1, src_row, at.table, c.forward_colour);
    else f.chroma(w, src_row, at.table);
}

void forward_rows_packed(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const ForwardKernels f = forward_kernels(k, c, Layout::yuv420);
    const AverageFn average = two_pixel_kernel(k, c, Layout::yuv420);
    const auto bpp = static_cast<size_t>(order_info(c.src_order).bpp);
    ChunkBuffers buf;
    for_each_row(c, first, end, [&](size_t r) {
        const uint8_t *src = c.src[0].row(r);
        uint8_t *out = c.dst[0].row(r);
        for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
            const size_t n = std::min(kChunk, c.width - x0);
            // Left-sited chroma reads the pixel before the chunk: the chunk
            // converts with the pair before it, whose bytes are dropped.
            const size_t back = c.left && x0 != 0 ? 2 : 0;
            forward_422_row(f, average, c, static_cast<int32_t>(n + back), src + bpp * (x0 - back), buf.y, buf.cb,
                            buf.cr);
            uint8_t *y = buf.y + back;
            if (n % 2 != 0) y[n] = y[n - 1];  // an odd width's last group repeats its Y
            k.moves.pack422[static_cast<int>(c.dst_yuv.group)]((n + 1) / 2, y, buf.cb + back / 2, buf.cr + back / 2,
                                                               out + 2 * x0);
        }
    });
}

void forward_rows_planar(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const Layout l = c.dst_yuv.layout;
    const bool planar = !layout_info(l).interleaved;
    const auto w = static_cast<int32_t>(c.width);
    const ForwardKernels f = forward_kernels(k, c, l);
    if (c.dst_yuv.sub == Subsampling::s422) {
        const AverageFn average = two_pixel_kernel(k, c, l);
        for_each_row(c, first, end, [&](size_t r) {
            forward_422_row(f, average, c, w, c.src[0].row(r), c.dst[0].row(r), c.dst[1].row(r),
                            planar ? c.dst[2].row(r) : nullptr);
        });
        return;
    }
    if (c.dst_yuv.sub == Subsampling::s400) {
        for_each_row(c, first, end, [&](size_t r) {
            uint8_t *src_row[1] = {c.src[0].row(r)};
            Cursors at;
            at.cells[0][0] = c.dst[0].row(r);
            f.luma(w, src_row, at.table);
        });
        return;
    }
    // 4:4:4: the chroma option changes nothing, a sample per pixel.
    const Forward444Fn plain = c.colour ? nullptr : k.forward444_for(l, c.src_order);
    const Colour444Fn coloured = c.colour ? k.colour_forward444_for(l, c.src_order) : nullptr;
    for_each_row(c, first, end, [&](size_t r) {
        const uint8_t *src = c.src[0].row(r);
        uint8_t *y = c.dst[0].row(r), *c1 = c.dst[1].row(r), *c2 = planar ? c.dst[2].row(r) : nullptr;
        if (coloured != nullptr) coloured(w, src, y, c1, c2, c.forward_colour);
        else plain(w, src, y, c1, c2);
    });
}

// A single row of YCbCr at 4:2:2 (cells 0-2 as the 4:2:0 line kernels take
// them) into a packed RGB row.
struct LineKernels {
    LineFn plain = nullptr;
    ColourLineFn coloured = nullptr;
    void run(const Conversion &c, int32_t w, const uint8_t *y, const uint8_t *c1, const uint8_t *c2,
             uint8_t *out) const {
        Cursors at;
        at.cells[0][0] = const_cast<uint8_t *>(y);
        at.cells[1][0] = const_cast<uint8_t *>(c1);
        at.cells[2][0] = const_cast<uint8_t *>(c2);
        uint8_t *dest[1] = {out};
        if (coloured != nullptr) coloured(w, at.table, 0, dest, 1, c.inverse_colour);
        else plain(w, at.table, 0, dest, 1);
    }
};

LineKernels line_kernels(const KernelSet &k, const Conversion &c, Layout l) {
    if (c.colour) return {nullptr, k.colour_line_for(l, c.dst_order)};
    return {k.line_for(l, c.dst_order), nullptr};
}

}  // namespace

void forward_rows_422_444(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    if (c.dst_yuv.packed) forward_rows_packed(k, c, first, end);
    else forward_rows_planar(k, c, first, end);
}

void inverse_rows_422_444(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const auto bpp = static_cast<size_t>(order_info(c.dst_order).bpp);
    const auto w = static_cast<int32_t>(c.width);
    const YuvShape &s = c.src_yuv;
    const bool planar = !layout_info(s.layout).interleaved;
    if (s.packed) {
        const Packed422RgbFn direct =
            c.colour ? nullptr : k.packed422_rgb[static_cast<int>(s.group)][static_cast<int>(c.dst_order)];
        if (direct != nullptr) {
            for_each_row(c, first, end, [&](size_t r) { direct(w, c.src[0].row(r), c.dst[0].row(r)); });
            return;
        }
        const LineKernels line = line_kernels(k, c, Layout::yuv420);
        ChunkBuffers buf;
        for_each_row(c, first, end, [&](size_t r) {
            const uint8_t *in = c.src[0].row(r);
            uint8_t *out = c.dst[0].row(r);
            for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
                const size_t n = std::min(kChunk, c.width - x0);
                k.moves.unpack422[static_cast<int>(s.group)]((n + 1) / 2, in + 2 * x0, buf.y, buf.cb, buf.cr);
                line.run(c, static_cast<int32_t>(n), buf.y, buf.cb, buf.cr, out + bpp * x0);
            }
        });
        return;
    }
    if (s.sub == Subsampling::s422) {
        const LineKernels line = line_kernels(k, c, s.layout);
        for_each_row(c, first, end, [&](size_t r) {
            line.run(c, w, c.src[0].row(r), c.src[1].row(r), planar ? c.src[2].row(r) : nullptr, c.dst[0].row(r));
        });
        return;
    }
    if (s.sub == Subsampling::s400) {
        // As if every chroma sample were 128: R = G = B, a byte expansion
        // (or a scale of Y in limited range).
        const GreyFn grey = k.grey_for(c.dst_order);
        const InverseColour &colour = c.colour ? c.inverse_colour : kInverseColours[0][0];
        for_each_row(c, first, end, [&](size_t r) { grey(w, c.src[0].row(r), c.dst[0].row(r), colour); });
        return;
    }
    const Inverse444Fn plain = c.colour ? nullptr : k.inverse444_for(s.layout, c.dst_order);
    const ColourInverse444Fn coloured = c.colour ? k.colour_inverse444_for(s.layout, c.dst_order) : nullptr;
    for_each_row(c, first, end, [&](size_t r) {
        const uint8_t *y = c.src[0].row(r), *c1 = c.src[1].row(r), *c2 = planar ? c.src[2].row(r) : nullptr;
        if (coloured != nullptr) coloured(w, y, c1, c2, c.dst[0].row(r), c.inverse_colour);
        else plain(w, y, c1, c2, c.dst[0].row(r));
    });
}

}  // namespace wqcsc
