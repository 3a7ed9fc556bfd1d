// SPDX-License-Identifier: BSD-3-Clause
// This library: the RGBA workloads through its exported entry points, as a
// caller links it; the other byte orders through the rows of the active
// kernel set, walked as the library's single-pass driver walks them (row
// pairs: chroma row and luma-only row, or one pair kernel; a lone last row
// on its own). The harness links the library's internal static archive, so
// both reach the same build.
#include "wqcore/csc.h"
#include "wqcore/frame.h"

#include "contender.h"
#include "kernels/kernel_set.h"

namespace armbench {
namespace {

using wqcsc::Layout;
using wqcsc::Order;

// Walks the image two source rows at a time: the chroma kernel takes the even row together with
// that pair's chroma row, then the luma kernel takes the odd row. With h = 5 the chroma kernel
// runs for rows 0, 2 and 4 and the luma kernel for rows 1 and 3.
void forward(Layout l, Order o, Image im, const uint8_t *src, uint8_t *dst) {
    const wqcsc::KernelSet &k = wqcsc::active_kernels();
    const wqcsc::ForwardRowFn chroma = k.forward_for(l, o), luma = k.luma_for(o);
    const size_t w = size_t(im.w), h = size_t(im.h), stride = size_t(wqcsc::order_info(o).bpp) * w;
    const bool planar = !wqcsc::layout_info(l).interleaved;
    // Bytes from one chroma row to the next. For w = 5, cw() rounds up to 3, so a planar row has 3
    // bytes and an interleaved one 6.
    const size_t c_stride = planar ? im.cw() : 2 * im.cw();
    // Only with planar chroma is cr the start of a plane; interleaved Cb and Cr both lie in the
    // plane that starts at cb.
    uint8_t *cb = dst + im.luma(), *cr = cb + im.cw() * im.ch();
    for (size_t y = 0; y < h; y += 2) {
        uint8_t *src_row[1] = {const_cast<uint8_t *>(src) + y * stride};
        uint8_t *cells[3][1] = {{dst + y * w}, {cb + (y / 2) * c_stride}, {cr + (y / 2) * c_stride}};
        // The table holds pointers to the cells, not to the pixels. Its last entry repeats the Y
        // cell, since each call here handles a single luma row.
        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[0]};
        chroma(im.w, src_row, table);
        // An odd height leaves the last even row without a partner. Going on would read a source
        // row past the image and write luma over the start of the chroma.
        if (y + 1 == h) break;
        // Moving the cells in place is enough for the second call, because the table already
        // refers to them.
        src_row[0] += stride;
        cells[0][0] += w;
        luma(im.w, src_row, table);
    }
}

// Two luma rows share one chroma row, so the pair kernel produces both output rows in one call.
// With h = 5 it runs at y = 0 and 2, and the line kernel finishes row 4.
void inverse(Layout l, Order o, Image im, const uint8_t *src, uint8_t *dst) {
    const wqcsc::KernelSet &k = wqcsc::active_kernels();
    const wqcsc::PairFn pair = k.pair_for(l, o);
    const wqcsc::LineFn line = k.line_for(l, o);
    const size_t w = size_t(im.w), h = size_t(im.h), stride = size_t(wqcsc::order_info(o).bpp) * w;
    const bool planar = !wqcsc::layout_info(l).interleaved;
    const size_t c_stride = planar ? im.cw() : 2 * im.cw();
    uint8_t *y_plane = const_cast<uint8_t *>(src), *cb = y_plane + im.luma(), *cr = cb + im.cw() * im.ch();
    for (size_t y = 0; y < h; y += 2) {
        // For a lone last row the fourth cell no longer points at luma: with h = 5 and y = 4 it is
        // y_plane + 5 * w, the first chroma byte. The second output row is then past the image
        // too, hence the separate line call below.
        uint8_t *cells[4][1] = {
            {y_plane + y * w}, {cb + (y / 2) * c_stride}, {cr + (y / 2) * c_stride}, {y_plane + (y + 1) * w}};
        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
        uint8_t *rows[2] = {dst + y * stride, dst + (y + 1) * stride};
        if (y + 1 == h)
            line(im.w, table, 0, rows, 1);
        else
            pair(im.w, table, rows);
    }
}

// A packed or YCbCr frame of the image in one buffer (Y plane, then the
// interleaved chroma or the Cb and Cr planes).
wqcsc_frame frame_of(int32_t format, Image im, uint8_t *p) {
    // Zeroed first, so planes that a format lacks keep a null pointer and a zero stride.
    wqcsc_frame f{};
    f.format = format, f.width = im.w, f.height = im.h;
    const ptrdiff_t w = im.w, cw = ptrdiff_t(im.cw());
    switch (format) {
    case WQCSC_FORMAT_RGBA:
    case WQCSC_FORMAT_BGRA: f.plane[0] = p, f.stride[0] = 4 * w; break;
    case WQCSC_FORMAT_RGB24: f.plane[0] = p, f.stride[0] = 3 * w; break;
    case WQCSC_FORMAT_NV12:
    case WQCSC_FORMAT_NV21:
        f.plane[0] = p, f.stride[0] = w;
        f.plane[1] = p + im.luma(), f.stride[1] = 2 * cw;
        break;
    case WQCSC_FORMAT_I444:
        for (int i = 0; i < 3; ++i) f.plane[i] = p + size_t(i) * im.luma(), f.stride[i] = w;
        break;
    default:
        // I420 lands here. A 5x3 image has 15 luma bytes and 3x2 chroma planes, so Cb starts at
        // 15, Cr at 21, and the frame ends at 27, which equals yuv_bytes().
        f.plane[0] = p, f.stride[0] = w;
        f.plane[1] = p + im.luma(), f.stride[1] = cw;
        f.plane[2] = p + im.luma() + im.cw() * im.ch(), f.stride[2] = cw;
        break;
    }
    return f;
}

// The colour workloads: through wqcsc_convert with the combination's
// options, on the calling thread.
bool convert_frames(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    // The switch has no default and names each enumerator, so a new Workload needs its own case
    // here or both formats stay 0.
    int32_t from = 0, to = 0;
    switch (wl) {
    case Workload::rgba_to_nv12: from = WQCSC_FORMAT_RGBA, to = WQCSC_FORMAT_NV12; break;
    case Workload::rgba_to_nv21: from = WQCSC_FORMAT_RGBA, to = WQCSC_FORMAT_NV21; break;
    case Workload::rgba_to_i420: from = WQCSC_FORMAT_RGBA, to = WQCSC_FORMAT_I420; break;
    case Workload::bgra_to_nv12: from = WQCSC_FORMAT_BGRA, to = WQCSC_FORMAT_NV12; break;
    case Workload::bgra_to_i420: from = WQCSC_FORMAT_BGRA, to = WQCSC_FORMAT_I420; break;
    case Workload::rgb24_to_nv12: from = WQCSC_FORMAT_RGB24, to = WQCSC_FORMAT_NV12; break;
    case Workload::i420_to_rgba: from = WQCSC_FORMAT_I420, to = WQCSC_FORMAT_RGBA; break;
    case Workload::i420_to_bgra: from = WQCSC_FORMAT_I420, to = WQCSC_FORMAT_BGRA; break;
    case Workload::i420_to_rgb24: from = WQCSC_FORMAT_I420, to = WQCSC_FORMAT_RGB24; break;
    case Workload::nv12_to_rgba: from = WQCSC_FORMAT_NV12, to = WQCSC_FORMAT_RGBA; break;
    case Workload::nv12_to_bgra: from = WQCSC_FORMAT_NV12, to = WQCSC_FORMAT_BGRA; break;
    case Workload::nv21_to_rgba: from = WQCSC_FORMAT_NV21, to = WQCSC_FORMAT_RGBA; break;
    case Workload::bgra_to_i444: from = WQCSC_FORMAT_BGRA, to = WQCSC_FORMAT_I444; break;
    case Workload::i444_to_bgra: from = WQCSC_FORMAT_I444, to = WQCSC_FORMAT_BGRA; break;
    }
    // Averaged chroma is a forward option only, linear chroma an inverse one.
    if (colour.linear ? from_packed(wl) : colour.chroma != 0 && !from_packed(wl)) return false;
    const wqcsc_frame s = frame_of(from, im, const_cast<uint8_t *>(src)), d = frame_of(to, im, dst);
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    // The numbers pass through unchanged, so Colour must keep the numbering of wqcsc_options.
    // Linear combinations carry a chroma value as well: "linear709l" gives matrix 1, range 1,
    // chroma 2.
    o.matrix = colour.matrix, o.range = colour.range, o.chroma = colour.chroma;
    o.upsampling = colour.linear ? WQCSC_UPSAMPLING_LINEAR : WQCSC_UPSAMPLING_NEAREST;
    // Any other status becomes false, which the harness reports as a missing conversion with exit
    // code 3.
    return wqcsc_convert(&s, &d, &o) == WQCSC_OK;
}

// The named check comes first, so "rgba_to_nv12@default" is measured through wqcsc_convert,
// whereas plain "rgba_to_nv12" calls the direct entry point.
bool convert(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    if (colour.named) return convert_frames(wl, im, src, dst);
    switch (wl) {
    case Workload::rgba_to_nv12: rgba8888_to_nv12(im.w, im.h, src, dst); return true;
    case Workload::rgba_to_nv21: rgba8888_to_nv21(im.w, im.h, src, dst); return true;
    case Workload::i420_to_rgba: yuv420_to_rgba8888(im.w, im.h, src, dst); return true;
    case Workload::nv12_to_rgba: nv12_to_rgba8888(im.w, im.h, src, dst); return true;
    case Workload::nv21_to_rgba: nv21_to_rgba8888(im.w, im.h, src, dst); return true;
    case Workload::bgra_to_nv12: forward(Layout::nv12, Order::bgra8888, im, src, dst); return true;
    case Workload::rgb24_to_nv12: forward(Layout::nv12, Order::rgb888, im, src, dst); return true;
    case Workload::nv12_to_bgra: inverse(Layout::nv12, Order::bgra8888, im, src, dst); return true;
    case Workload::i420_to_rgb24: inverse(Layout::yuv420, Order::rgb888, im, src, dst); return true;
    // These have no direct path here. Under a plain name colour is all zero, so they run as
    // full-range BT.601 with top-left chroma and nearest upsampling.
    case Workload::rgba_to_i420:
    case Workload::bgra_to_i420:
    case Workload::i420_to_bgra:
    case Workload::bgra_to_i444:
    case Workload::i444_to_bgra: return convert_frames(wl, im, src, dst);
    }
    return false;
}

// The harness's probe uses this to find the first Cb and Cr in the output, so it must agree with
// what convert writes. It asks only for forward workloads; inverse ones fall through to nv12.
Chroma written(Workload wl) {
    if (wl == Workload::bgra_to_i444) return Chroma::i444;
    if (wl == Workload::rgba_to_i420 || wl == Workload::bgra_to_i420) return Chroma::i420;
    return wl == Workload::rgba_to_nv21 ? Chroma::nv21 : Chroma::nv12;
}

}  // namespace

const Contender &ours() {
    static const Contender c{"ours", convert, written};
    return c;
}

}  // namespace armbench
