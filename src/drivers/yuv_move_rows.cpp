// SPDX-License-Identifier: BSD-3-Clause
// YCbCr to YCbCr: luma moves unchanged; chroma is read into planar Cb and
// Cr rows at the source's resolution, brought to the destination's (halved
// by the chroma option: the first sample or the mean of what a destination
// sample covers, rounded once; repeated where it gains resolution), and
// written in the destination's layout. Layouts of the same subsampling move
// every sample unchanged, directly, without the planar stage.
#include <algorithm>
#include <cstring>

#include "drivers/chroma_upsample.h"
#include "drivers/row_order.h"
#include "drivers/rows_422_444.h"
#include "kernels/moves.h"
#include "kernels/yuv_moves.h"

namespace wqcsc {
namespace {

// Pixels of a row moved through the stack at a time (even).
constexpr size_t kChunk = 2048;
static_assert(kChunk % 2 == 0 && kChunk <= moves::kNeutralSamples);

struct Samples {
    const uint8_t *cb = nullptr, *cr = nullptr;
};

// Stack rows for a chunk: the source chroma of up to two rows and the
// destination chroma of up to two.
struct Buffers {
    alignas(64) uint8_t src[2][2][kChunk + 2];  // a sample of margin on either side (left siting)
    alignas(64) uint8_t dst[2][2][kChunk];
};

size_t horizontal_step(Subsampling s) { return s == Subsampling::s444 ? 1 : 2; }

// The packed groups of pixels [x0, x0 + n) of a row into Y (skipped when
// null) and planar chroma (skipped when null), never writing Y past the
// row's `luma` bytes: an odd width's last group carries one.
void unpack_groups(const MoveKernels &mv, Packed422 p, const uint8_t *in, size_t luma, size_t x0, size_t n, uint8_t *y, uint8_t *cb,
                   uint8_t *cr) {
    const size_t groups = (n + 1) / 2;
    const bool odd_end = x0 + n == luma && n % 2 != 0;
    const size_t whole = odd_end ? groups - 1 : groups;
    in += 2 * x0;
    if (cb == nullptr) {
        mv.unpack422_luma[static_cast<int>(p)](whole, in, y);
        if (odd_end) {
            uint8_t last[2];
            mv.unpack422_luma[static_cast<int>(p)](1, in + 4 * whole, last);
            y[2 * whole] = last[0];
        }
        return;
    }
    uint8_t spare[kChunk];
    uint8_t *luma_out = y != nullptr ? y : spare;
    mv.unpack422[static_cast<int>(p)](whole, in, luma_out, cb, cr);
    if (odd_end) {
        uint8_t last[2];
        mv.unpack422[static_cast<int>(p)](1, in + 4 * whole, last, cb + whole, cr + whole);
        luma_out[2 * whole] = last[0];
    }
}

// The pixels [x0, x0 + n) of a row as packed groups, from `n` Y bytes.
void pack_groups(const MoveKernels &mv, Packed422 p, const uint8_t *y, const uint8_t *cb, const uint8_t *cr, size_t n, uint8_t *out) {
    const size_t whole = n / 2;
    mv.pack422[static_cast<int>(p)](whole, y, cb, cr, out);
    if (n % 2 != 0) {
        const uint8_t last[2] = {y[n - 1], y[n - 1]};
        mv.pack422[static_cast<int>(p)](1, last, cb + whole, cr + whole, out + 4 * whole);
    }
}

class Mover {
    const MoveKernels &mv;
    const Conversion &c;
    const YuvShape &s = c.src_yuv;
    const YuvShape &d = c.dst_yuv;
    const size_t hs = horizontal_step(s.sub), hd = horizontal_step(d.sub);
    Buffers buf{};
    ChromaUpsampler up;

  public:
    Mover(const KernelSet &k, const Conversion &conv) : mv(k.moves), c(conv), up(k, conv) {}

    // The source chroma of chroma row m for pixels [x0, x0 + n), as planar
    // rows (into buf.src[slot] where it must be copied). A packed source also
    // gives row m's luma to `y` when that is not null.
    Samples read(size_t m, size_t x0, size_t n, int slot, uint8_t *y) {
        if (s.sub == Subsampling::s400) return {moves::neutral_chroma(), moves::neutral_chroma()};
        const size_t at = x0 / hs, count = (x0 + n + hs - 1) / hs - at;
        uint8_t *cb = buf.src[slot][0], *cr = buf.src[slot][1];
        if (s.packed) {
            unpack_groups(mv, s.group, c.src[0].row(m), c.width, x0, n, y, cb, cr);
            return {cb, cr};
        }
        const LayoutInfo l = layout_info(s.layout);
        if (c.left && hs < hd) return read_with_margin(m, at, count, slot);
        if (!l.interleaved) return {c.src[1].row(m) + at, c.src[2].row(m) + at};
        mv.split_pairs(count, c.src[1].row(m) + 2 * at, l.cb_offset == 0 ? cb : cr, l.cb_offset == 0 ? cr : cb);
        return {cb, cr};
    }

    // Samples [at, at + count) of a 4:4:4 chroma row with the sample before
    // and after them (the row's edge samples standing in at its ends), for
    // left-sited halving.
    Samples read_with_margin(size_t m, size_t at, size_t count, int slot) {
        const LayoutInfo l = layout_info(s.layout);
        const size_t lo = at == 0 ? 0 : at - 1, hi = std::min(at + count + 1, c.width), k = hi - lo;
        uint8_t *cb = buf.src[slot][0] + (at == 0 ? 1 : 0), *cr = buf.src[slot][1] + (at == 0 ? 1 : 0);
        if (!l.interleaved) {
            std::memcpy(cb, c.src[1].row(m) + lo, k);
            std::memcpy(cr, c.src[2].row(m) + lo, k);
        } else {
            mv.split_pairs(k, c.src[1].row(m) + 2 * lo, l.cb_offset == 0 ? cb : cr, l.cb_offset == 0 ? cr : cb);
        }
        for (uint8_t *e : {buf.src[slot][0], buf.src[slot][1]}) {
            if (at == 0) e[0] = e[1];
            if (hi == at + count) e[count + 1] = e[count];
        }
        return {buf.src[slot][0] + 1, buf.src[slot][1] + 1};
    }

    // Destination chroma for pixels [x0, x0 + n) from one source row (b
    // null) or the mean of two, into buf.dst[slot] unless it is unchanged.
    Samples resample(Samples a, Samples b, size_t x0, size_t n, int slot) {
        if (s.sub == Subsampling::s400) return a;  // 128 stays 128 at any resolution
        const size_t n_in = (x0 + n + hs - 1) / hs - x0 / hs;
        const size_t n_out = (x0 + n + hd - 1) / hd - x0 / hd;
        uint8_t *cb = buf.dst[slot][0], *cr = buf.dst[slot][1];
        const bool two = b.cb != nullptr;
        if (hs == hd) {
            if (!two) return a;
            mv.mean_rows(n_in, a.cb, b.cb, cb);
            mv.mean_rows(n_in, a.cr, b.cr, cr);
        } else if (hs < hd) {
            if (c.left) {
                if (two) {
                    mv.halve_left2(n_in, a.cb, b.cb, cb);
                    mv.halve_left2(n_in, a.cr, b.cr, cr);
                } else {
                    mv.halve_left(n_in, a.cb, cb);
                    mv.halve_left(n_in, a.cr, cr);
                }
            } else if (two) {
                mv.halve_mean2(n_in, a.cb, b.cb, cb);
                mv.halve_mean2(n_in, a.cr, b.cr, cr);
            } else if (c.average) {
                mv.halve_mean(n_in, a.cb, cb);
                mv.halve_mean(n_in, a.cr, cr);
            } else {
                mv.halve_first(n_in, a.cb, cb);
                mv.halve_first(n_in, a.cr, cr);
            }
        } else {
            mv.repeat_samples(n_out, a.cb, cb);
            mv.repeat_samples(n_out, a.cr, cr);
        }
        return {cb, cr};
    }

    // Destination chroma row m for pixels [x0, x0 + n); a packed destination
    // takes row m's luma from `y` with it.
    void write(size_t m, size_t x0, size_t n, Samples v, const uint8_t *y) {
        const size_t at = x0 / hd, count = (x0 + n + hd - 1) / hd - at;
        if (d.packed) return pack_groups(mv, d.group, y, v.cb, v.cr, n, c.dst[0].row(m) + 2 * x0);
        const LayoutInfo l = layout_info(d.layout);
        if (!l.interleaved) {
            std::memcpy(c.dst[1].row(m) + at, v.cb, count);
            std::memcpy(c.dst[2].row(m) + at, v.cr, count);
            return;
        }
        mv.merge_pairs(count, l.cb_offset == 0 ? v.cb : v.cr, l.cb_offset == 0 ? v.cr : v.cb,
                           c.dst[1].row(m) + 2 * at);
    }

    // Image rows r and, when `lower`, r + 1 (r even), with chroma gaining
    // resolution by interpolation: each destination row's own.
    void linear_pair(size_t r, bool lower) {
        const int rows = lower ? 2 : 1;
        if (!s.packed && !d.packed)
            for (int i = 0; i < rows; ++i) std::memcpy(c.dst[0].row(r + i), c.src[0].row(r + i), c.width);
        const bool full = d.sub == Subsampling::s444;
        for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
            const size_t n = std::min(kChunk, c.width - x0);
            for (int i = 0; i < rows; ++i) {
                const size_t row = r + static_cast<size_t>(i);
                if (s.packed)
                    unpack_groups(mv, s.group, c.src[0].row(row), c.width, x0, n, c.dst[0].row(row) + x0, nullptr,
                                  nullptr);
                uint8_t *cb = buf.dst[0][0], *cr = buf.dst[0][1];
                up.row(row, x0, n, full, cb, cr, nullptr);
                write(row, x0, n, {cb, cr}, c.src[0].row(row) + x0);
            }
        }
    }

    // Image rows r and, when `lower`, r + 1 (r even).
    void pair(size_t r, bool lower) {
        if (c.linear) return linear_pair(r, lower);
        const bool dst_420 = d.sub == Subsampling::s420, src_420 = s.sub == Subsampling::s420;
        const bool chroma = d.sub != Subsampling::s400;
        // Luma of planar sources moves as whole rows; a packed source gives
        // it while its chroma is read, a packed destination takes it while
        // its chroma is written.
        const bool y_planar_in = !s.packed, y_planar_out = !d.packed;
        if (y_planar_in && y_planar_out)
            for (size_t i = r; i < r + (lower ? 2 : 1); ++i) std::memcpy(c.dst[0].row(i), c.src[0].row(i), c.width);
        for (size_t x0 = 0; x0 < c.width; x0 += kChunk) {
            const size_t n = std::min(kChunk, c.width - x0);
            uint8_t *y_out[2] = {nullptr, nullptr};
            if (s.packed) {
                y_out[0] = c.dst[0].row(r) + x0;
                if (lower) y_out[1] = c.dst[0].row(r + 1) + x0;
            }
            if (!chroma) {
                for (int i = 0; i < (lower ? 2 : 1); ++i)
                    if (y_out[i] != nullptr) unpack_groups(mv, s.group, c.src[0].row(r + i), c.width, x0, n, y_out[i],
                                                           nullptr, nullptr);
                continue;
            }
            const uint8_t *y_in[2] = {c.src[0].row(r) + x0, lower ? c.src[0].row(r + 1) + x0 : nullptr};
            if (dst_420) {
                // One destination row from source row r (and r + 1 when
                // averaging); a packed source's lower luma is read alone.
                const Samples top = read(src_420 ? r / 2 : r, x0, n, 0, y_out[0]);
                Samples bottom{};
                if (!src_420 && lower && (c.average || c.left)) bottom = read(r + 1, x0, n, 1, y_out[1]);
                else if (lower && y_out[1] != nullptr)
                    unpack_groups(mv, s.group, c.src[0].row(r + 1), c.width, x0, n, y_out[1], nullptr, nullptr);
                write(r / 2, x0, n, resample(top, bottom, x0, n, 0), nullptr);
                continue;
            }
            Samples upper{};
            for (int i = 0; i < (lower ? 2 : 1); ++i) {
                const size_t row = r + static_cast<size_t>(i);
                // A 4:2:0 source's chroma row serves both rows.
                const Samples v = src_420 && i == 1
                                      ? upper
                                      : resample(read(src_420 ? row / 2 : row, x0, n, i, y_out[i]), {}, x0, n, i);
                if (i == 0) upper = v;
                write(row, x0, n, v, y_in[i]);
            }
        }
    }
};

// Same subsampling, neither packed: luma rows copied, chroma rows moved.
void move_same_subsampling(const Conversion &c, size_t first, size_t end) {
    const Subsampling sub = c.src_yuv.sub;
    const ChromaRowFn move = chroma_row(c.src_yuv.layout, c.dst_yuv.layout);
    const size_t samples = chroma_columns(sub, c.width);
    const bool src_planar = !layout_info(c.src_yuv.layout).interleaved;
    const bool dst_planar = !layout_info(c.dst_yuv.layout).interleaved;
    for_each_pair(c, first, end, [&](size_t r, bool) {
        const size_t last = std::min(r + 2, end);
        for (size_t i = r; i < last; ++i) std::memcpy(c.dst[0].row(i), c.src[0].row(i), c.width);
        if (sub == Subsampling::s400) return;
        const size_t m0 = chroma_row_of(sub, r), m1 = chroma_row_of(sub, last - 1);
        for (size_t m = m0; m <= m1; ++m)
            move(samples, c.src[1].row(m), src_planar ? c.src[2].row(m) : nullptr, c.dst[1].row(m),
                 dst_planar ? c.dst[2].row(m) : nullptr);
    });
}

}  // namespace

void yuv_move_rows(const KernelSet &k, const Conversion &c, size_t first, size_t end) {
    const YuvShape &s = c.src_yuv, &d = c.dst_yuv;
    if (s.packed && d.packed) {
        const size_t groups = (c.width + 1) / 2;
        const Packed422Info g = packed422_info(d.group);
        for_each_row(c, first, end, [&](size_t r) {
            uint8_t *out = c.dst[0].row(r);
            if (s.group == d.group) std::memcpy(out, c.src[0].row(r), 4 * groups);
            else k.moves.repack422[static_cast<int>(s.group)][static_cast<int>(d.group)](groups, c.src[0].row(r), out);
            // The second Y of an odd width's last group is not read: written
            // as a copy of the first.
            if (c.width % 2 != 0) out[4 * (groups - 1) + g.y1] = out[4 * (groups - 1) + g.y0];
        });
        return;
    }
    if (s.sub == d.sub && !s.packed && !d.packed) return move_same_subsampling(c, first, end);
    Mover m(k, c);
    for_each_pair(c, first, end, [&](size_t r, bool) { m.pair(r, r + 1 < end); });
}

}  // namespace wqcsc
