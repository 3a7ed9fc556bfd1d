#include "drivers/frame_rows.h"

#include <cstring>

#include "kernels/moves.h"

namespace wqcsc {
namespace {

// Cells 0-3 of the kernels' cursor table: upper luma, first and second
// chroma, lower luma.
struct Cursors {
    uint8_t *cells[4][1] = {};
    uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
};

void place_chroma(const PlaneRows *yuv, Layout layout, size_t row, Cursors &at) {
    at.cells[1][0] = yuv[1].row(row / 2);
    at.cells[2][0] = layout_info(layout).interleaved ? nullptr : yuv[2].row(row / 2);
}

// Runs `pair` on the row pairs of [first, end) (first even; the last pair
// may be one row), each given by its upper row, in ascending addresses of
// the source's first plane: from the last pair up when that plane is stored
// bottom-up, so that the reads run forward through memory as the hardware
// prefetchers expect (read downward, a frame from memory takes more than
// twice as long). Every pair writes rows of its own, so the order changes no
// byte.
template <class PairOp>
void for_each_pair(const Conversion &c, size_t first, size_t end, PairOp &&pair) {
    if (first >= end) return;
    if (c.src[0].stride >= 0) {
        for (size_t r = first; r < end; r += 2) pair(r, false);
        return;
    }
    for (size_t r = first + (end - 1 - first) / 2 * 2 + 2; r > first;) {
        r -= 2;
        pair(r, true);
    }
}

// The row kernels of a forward conversion: the default arithmetic's own, or
// the colour kernels bound to this conversion's coefficients.
struct ForwardKernels {
    ForwardRowFn with_chroma = nullptr, luma_row = nullptr;
    ColourRowFn colour_chroma = nullptr, colour_luma = nullptr;
    const ForwardColour *coeffs = nullptr;
    void chroma(int32_t w, row_list src, cursor_table at) const {
        if (coeffs != nullptr) colour_chroma(w, src, at, *coeffs);
        else with_chroma(w, src, at);
    }
    void luma(int32_t w, row_list src, cursor_table at) const {
        if (coeffs != nullptr) colour_luma(w, src, at, *coeffs);
        else luma_row(w, src, at);
    }
};

// Averaged chroma: both rows of each pair in one call.
void average_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const AverageFn average = k.average_for(c.dst_layout, c.src_order);
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *src_rows[2] = {};
    for_each_pair(c, first, end, [&](size_t r, bool) {
        const bool lower = r + 1 < end;
        src_rows[0] = c.src[0].row(r);
        src_rows[1] = lower ? c.src[0].row(r + 1) : nullptr;
        at.cells[0][0] = c.dst[0].row(r);
        at.cells[3][0] = lower ? c.dst[0].row(r + 1) : nullptr;
        place_chroma(c.dst, c.dst_layout, r, at);
        average(w, lower ? 2 : 1, src_rows, at.table, c.forward_colour);
    });
}

void forward_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    if (c.average) return average_rows(k, c, first, end);
    ForwardKernels f;
    if (c.colour)
        f = {nullptr, nullptr, k.colour_forward_for(c.dst_layout, c.src_order), k.colour_luma_for(c.src_order),
             &c.forward_colour};
    else
        f = {k.forward_for(c.dst_layout, c.src_order), k.luma_for(c.src_order), nullptr, nullptr, nullptr};
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *src_row[1] = {};
    auto chroma_row_of = [&](size_t r) {
        src_row[0] = c.src[0].row(r);
        at.cells[0][0] = c.dst[0].row(r);
        place_chroma(c.dst, c.dst_layout, r, at);
        f.chroma(w, src_row, at.table);
    };
    auto luma_row_of = [&](size_t r) {
        src_row[0] = c.src[0].row(r);
        at.cells[0][0] = c.dst[0].row(r);
        f.luma(w, src_row, at.table);
    };
    for_each_pair(c, first, end, [&](size_t r, bool rising) {
        const bool lower = r + 1 < end;
        if (rising && lower) luma_row_of(r + 1);
        chroma_row_of(r);
        if (!rising && lower) luma_row_of(r + 1);
    });
}

void inverse_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const PairFn pair = c.colour ? nullptr : k.pair_for(c.src_layout, c.dst_order);
    const LineFn line = c.colour ? nullptr : k.line_for(c.src_layout, c.dst_order);
    const ColourPairFn colour_pair = c.colour ? k.colour_pair_for(c.src_layout, c.dst_order) : nullptr;
    const ColourLineFn colour_line = c.colour ? k.colour_line_for(c.src_layout, c.dst_order) : nullptr;
    const auto w = static_cast<int32_t>(c.width);
    Cursors at;
    uint8_t *out[2] = {};
    for_each_pair(c, first, end, [&](size_t r, bool) {
        at.cells[0][0] = c.src[0].row(r);
        place_chroma(c.src, c.src_layout, r, at);
        out[0] = c.dst[0].row(r);
        if (r + 1 < end) {
            at.cells[3][0] = c.src[0].row(r + 1);
            out[1] = c.dst[0].row(r + 1);
            if (c.colour) colour_pair(w, at.table, out, c.inverse_colour);
            else pair(w, at.table, out);
        } else {
            at.cells[3][0] = nullptr;
            if (c.colour) colour_line(w, at.table, 0, out, 1, c.inverse_colour);
            else line(w, at.table, 0, out, 1);
        }
    });
}

void chroma_move_rows(const Conversion &c, size_t first, size_t end) {
    const ChromaRowFn move = chroma_row(c.src_layout, c.dst_layout);
    const size_t pairs = (c.width + 1) / 2;
    const bool src_planar = !layout_info(c.src_layout).interleaved;
    const bool dst_planar = !layout_info(c.dst_layout).interleaved;
    for_each_pair(c, first, end, [&](size_t r, bool) {
        for (size_t i = r; i < r + 2 && i < end; ++i) std::memcpy(c.dst[0].row(i), c.src[0].row(i), c.width);
        const size_t m = r / 2;
        move(pairs, c.src[1].row(m), src_planar ? c.src[2].row(m) : nullptr, c.dst[1].row(m),
             dst_planar ? c.dst[2].row(m) : nullptr);
    });
}

void repack_rows(const Conversion &c, size_t first, size_t end) {
    const RepackRowFn repack = repack_row(c.src_order, c.dst_order);
    for_each_pair(c, first, end, [&](size_t r, bool rising) {
        const bool lower = r + 1 < end;
        if (rising && lower) repack(c.width, c.src[0].row(r + 1), c.dst[0].row(r + 1));
        repack(c.width, c.src[0].row(r), c.dst[0].row(r));
        if (!rising && lower) repack(c.width, c.src[0].row(r + 1), c.dst[0].row(r + 1));
    });
}

size_t plane_bytes(size_t row_bytes, size_t rows) { return row_bytes * rows; }

}  // namespace

void convert_rows(const KernelSet &k, const Conversion &c, size_t first, size_t count) {
    const size_t end = first + count;
    switch (c.kind) {
    case PairKind::forward: forward_rows(k, c, first, end); break;
    case PairKind::inverse: inverse_rows(k, c, first, end); break;
    case PairKind::chroma_move: chroma_move_rows(c, first, end); break;
    case PairKind::repack: repack_rows(c, first, end); break;
    }
}

size_t conversion_bytes(const Conversion &c) {
    // Validation has bounded every plane's bytes, so these cannot overflow.
    const size_t luma = plane_bytes(c.width, c.height);
    const size_t yuv = luma + 2 * plane_bytes((c.width + 1) / 2, (c.height + 1) / 2);
    auto packed = [&](Order o) { return plane_bytes(static_cast<size_t>(order_info(o).bpp) * c.width, c.height); };
    switch (c.kind) {
    case PairKind::forward: return packed(c.src_order) + yuv;
    case PairKind::inverse: return yuv + packed(c.dst_order);
    case PairKind::chroma_move: return 2 * yuv;
    case PairKind::repack: return packed(c.src_order) + packed(c.dst_order);
    }
    return 0;
}

}  // namespace wqcsc
