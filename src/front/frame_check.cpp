// SPDX-License-Identifier: BSD-3-Clause
#include "front/frame_check.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wqcsc {
namespace {

// What a format is: packed RGB in some byte order, or YCbCr of some shape.
struct FormatInfo {
    bool known = false;
    bool rgb = false;
    Order order = Order::rgba8888;
    YuvShape yuv;
    int planes = 0;
};

constexpr FormatInfo rgb_format(Order o) { return {true, true, o, {}, 1}; }
constexpr FormatInfo yuv_format(Subsampling s, Layout l) {
    return {true, false, Order::rgba8888, {s, l, false, Packed422::yuyv}, layout_info(l).interleaved ? 2 : 3};
}
constexpr FormatInfo packed422_format(Packed422 p) {
    return {true, false, Order::rgba8888, {Subsampling::s422, Layout::nv12, true, p}, 1};
}

FormatInfo format_info(int32_t format) {
    switch (format) {
    case WQCSC_FORMAT_RGBA: return rgb_format(Order::rgba8888);
    case WQCSC_FORMAT_BGRA: return rgb_format(Order::bgra8888);
    case WQCSC_FORMAT_ARGB: return rgb_format(Order::argb8888);
    case WQCSC_FORMAT_ABGR: return rgb_format(Order::abgr8888);
    case WQCSC_FORMAT_RGB24: return rgb_format(Order::rgb888);
    case WQCSC_FORMAT_BGR24: return rgb_format(Order::bgr888);
    case WQCSC_FORMAT_NV12: return yuv_format(Subsampling::s420, Layout::nv12);
    case WQCSC_FORMAT_NV21: return yuv_format(Subsampling::s420, Layout::nv21);
    case WQCSC_FORMAT_I420: return yuv_format(Subsampling::s420, Layout::yuv420);
    case WQCSC_FORMAT_YUYV: return packed422_format(Packed422::yuyv);
    case WQCSC_FORMAT_UYVY: return packed422_format(Packed422::uyvy);
    case WQCSC_FORMAT_YVYU: return packed422_format(Packed422::yvyu);
    case WQCSC_FORMAT_I422: return yuv_format(Subsampling::s422, Layout::yuv420);
    case WQCSC_FORMAT_NV16: return yuv_format(Subsampling::s422, Layout::nv12);
    case WQCSC_FORMAT_I444: return yuv_format(Subsampling::s444, Layout::yuv420);
    case WQCSC_FORMAT_NV24: return yuv_format(Subsampling::s444, Layout::nv12);
    case WQCSC_FORMAT_GRAY8: {
        FormatInfo f = yuv_format(Subsampling::s400, Layout::yuv420);
        f.planes = 1;
        return f;
    }
    default: return {};
    }
}

// A plane's rows as address ranges, from the lowest row up: row k covers
// [lo + k * step, lo + k * step + row_bytes).
struct Span {
    uintptr_t lo = 0, hi = 0;  // every byte of the plane lies in [lo, hi)
    size_t step = 0, rows = 0, row_bytes = 0;
};

struct Plane {
    uint8_t *top = nullptr;
    ptrdiff_t stride = 0;
    size_t row_bytes = 0, rows = 0;
    Span span;
};

// Row bytes and rows of each plane; false when a row's bytes overflow.
bool plane_shapes(const FormatInfo &f, size_t w, size_t h, Plane *p) {
    size_t unit = 0;
    if (f.rgb) {
        unit = static_cast<size_t>(order_info(f.order).bpp);
    } else if (f.yuv.packed) {
        // Four bytes a pixel pair.
        p[0].rows = h;
        return !__builtin_mul_overflow(chroma_columns(Subsampling::s422, w), size_t{4}, &p[0].row_bytes);
    } else {
        unit = 1;
    }
    p[0].rows = h;
    if (__builtin_mul_overflow(w, unit, &p[0].row_bytes)) return false;
    const size_t cw = chroma_columns(f.yuv.sub, w), ch = chroma_rows(f.yuv.sub, h);
    const bool interleaved = layout_info(f.yuv.layout).interleaved;
    for (int i = 1; i < f.planes; ++i) {
        p[i].rows = ch;
        if (!interleaved) p[i].row_bytes = cw;
        else if (__builtin_mul_overflow(cw, size_t{2}, &p[i].row_bytes)) return false;
    }
    return true;
}

// The highest address (one past the last byte) a plane may reach, and the
// address bits that count towards it. On 64-bit Linux user space ends far
// below 2^63, and AArch64 ignores the top byte (tagged pointers), so a plane
// that would run past 2^63 (2^56 on AArch64) cannot exist, and its far rows
// would be addresses of nothing. A 32-bit process may use all of its
// addresses: there the plane must only not wrap.
#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(__aarch64__)
constexpr uintptr_t kAddressBits = (uintptr_t{1} << 56) - 1;
#else
constexpr uintptr_t kAddressBits = UINTPTR_MAX;
#endif
constexpr uintptr_t kAddressEnd = std::min<uintptr_t>(uintptr_t{1} << 63, kAddressBits);
#else
constexpr uintptr_t kAddressBits = UINTPTR_MAX;
constexpr uintptr_t kAddressEnd = UINTPTR_MAX;
#endif

// The address range of a plane; false when its reach (rows x |stride| + row
// bytes) does not fit ptrdiff_t or runs out of the address space, upward
// from its top row or downward for a negative stride.
bool span_of(Plane &p) {
    const size_t magnitude = p.stride < 0 ? 0 - static_cast<size_t>(p.stride) : static_cast<size_t>(p.stride);
    const size_t step = p.rows < 2 ? p.row_bytes : magnitude;
    size_t reach = 0, extent = 0;
    if (__builtin_mul_overflow(p.rows - 1, magnitude, &reach) || reach > static_cast<size_t>(PTRDIFF_MAX)) return false;
    if (__builtin_add_overflow(reach, p.row_bytes, &extent) || extent > static_cast<size_t>(PTRDIFF_MAX)) return false;
    const auto top = reinterpret_cast<uintptr_t>(p.top);
    uintptr_t lo = top;
    if (p.stride < 0 && __builtin_sub_overflow(top & kAddressBits, reach, &lo)) return false;
    uintptr_t hi = 0;
    if (__builtin_add_overflow(lo & kAddressBits, extent, &hi) || hi > kAddressEnd) return false;
    lo = top - (top & kAddressBits) + (lo & kAddressBits);  // the tag, if any, back on
    p.span = {lo, lo + extent, step, p.rows, p.row_bytes};
    return true;
}

// Whether any byte of a row of a lies in a row of b.
bool overlap(const Span &a, const Span &b) {
    if (a.row_bytes == 0 || b.row_bytes == 0 || a.hi <= b.lo || b.hi <= a.lo) return false;
    const Span &few = a.rows <= b.rows ? a : b;
    const Span &many = a.rows <= b.rows ? b : a;
    for (size_t i = 0; i < few.rows; ++i) {
        const uintptr_t start = few.lo + i * few.step, end = start + few.row_bytes;
        // The first row of `many` that ends after `start`.
        size_t k = 0;
        if (start >= many.lo + many.row_bytes) k = (start - many.lo - many.row_bytes) / many.step + 1;
        if (k < many.rows && many.lo + k * many.step < end) return true;
    }
    return false;
}

// A record of 1.3 and earlier is 32 bytes on 64-bit targets (28 and
// padding): `upsampling` starts past it, so that the size alone tells old
// records from new ones whatever their padding holds.
static_assert(sizeof(void *) != 8 || offsetof(wqcsc_options, upsampling) == 32);
static_assert(sizeof(void *) != 4 || offsetof(wqcsc_options, upsampling) == 28);

// Whether a caller's size ends where a field of the record ends, or covers
// the whole record (a newer caller's may be longer). A size inside a field
// would take part of it: half a pool pointer. Every earlier record's
// sizeof ends at a field's end: 16 and 32 bytes on 64-bit targets (the
// latter `chroma` and padding, the end of `reserved`), 12 and 24 on 32-bit.
bool at_field_end(size_t size) {
    const size_t ends[] = {offsetof(wqcsc_options, threads) + sizeof(int32_t),
                           offsetof(wqcsc_options, pool) + sizeof(movra_threadpool *),
                           offsetof(wqcsc_options, matrix) + sizeof(int32_t),
                           offsetof(wqcsc_options, range) + sizeof(int32_t),
                           offsetof(wqcsc_options, chroma) + sizeof(int32_t),
                           offsetof(wqcsc_options, reserved) + sizeof(int32_t),
                           offsetof(wqcsc_options, upsampling) + sizeof(int32_t)};
    if (size >= sizeof(wqcsc_options)) return true;
    for (size_t e : ends)
        if (size == e) return true;
    return false;
}

}  // namespace

int32_t check_options(const wqcsc_options *opts, ThreadChoice &threads, ColourChoice &colour) {
    threads = {};
    colour = {};
    if (opts == nullptr) return WQCSC_OK;
    // Fields past the caller's size take their defaults (zero).
    wqcsc_options o{};
    if (opts->size < offsetof(wqcsc_options, threads) + sizeof(o.threads)) return WQCSC_E_OPTIONS;
    if (!at_field_end(opts->size)) return WQCSC_E_OPTIONS;
    std::memcpy(&o, opts, opts->size < sizeof(o) ? opts->size : sizeof(o));
    if (o.threads < 0) return WQCSC_E_OPTIONS;
    const bool matrix = o.matrix == WQCSC_MATRIX_BT601 || o.matrix == WQCSC_MATRIX_BT709 ||
                        o.matrix == WQCSC_MATRIX_BT2020;
    const bool range = o.range == WQCSC_RANGE_FULL || o.range == WQCSC_RANGE_LIMITED;
    const bool chroma = o.chroma == WQCSC_CHROMA_TOPLEFT || o.chroma == WQCSC_CHROMA_CENTER ||
                        o.chroma == WQCSC_CHROMA_LEFT;
    const bool upsampling = o.upsampling == WQCSC_UPSAMPLING_NEAREST || o.upsampling == WQCSC_UPSAMPLING_LINEAR;
    if (!matrix || !range || !chroma || !upsampling) return WQCSC_E_OPTIONS;
    threads.threads = o.threads;
    threads.pool = o.pool;
    colour = {o.matrix, o.range, o.chroma, o.upsampling};
    return WQCSC_OK;
}

int32_t check_frames(const wqcsc_frame *src, const wqcsc_frame *dst, Conversion &conv, const ColourChoice &colour) {
    conv = {};
    if (src == nullptr || dst == nullptr) return WQCSC_E_ARGUMENT;
    const FormatInfo from = format_info(src->format), to = format_info(dst->format);
    if (!from.known || !to.known) return WQCSC_E_FORMAT;
    if (src->width < 0 || src->height < 0 || src->width != dst->width || src->height != dst->height)
        return WQCSC_E_SIZE;
    if (src->width == 0 || src->height == 0) return WQCSC_OK;

    const wqcsc_frame *frames[2] = {src, dst};
    const FormatInfo infos[2] = {from, to};
    Plane planes[2][3];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < infos[s].planes; ++i)
            if (frames[s]->plane[i] == nullptr) return WQCSC_E_ARGUMENT;
    const auto w = static_cast<size_t>(src->width), h = static_cast<size_t>(src->height);
    for (int s = 0; s < 2; ++s) {
        if (!plane_shapes(infos[s], w, h, planes[s])) return WQCSC_E_SIZE;
        for (int i = 0; i < infos[s].planes; ++i) {
            planes[s][i].top = frames[s]->plane[i];
            planes[s][i].stride = frames[s]->stride[i];
        }
    }
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < infos[s].planes; ++i)
            if (!span_of(planes[s][i])) return WQCSC_E_SIZE;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < infos[s].planes; ++i) {
            const Plane &p = planes[s][i];
            if (p.rows >= 2 && p.span.step < p.row_bytes) return WQCSC_E_STRIDE;
        }
    for (int i = 0; i < to.planes; ++i) {
        for (int j = 0; j < from.planes; ++j)
            if (overlap(planes[1][i].span, planes[0][j].span)) return WQCSC_E_OVERLAP;
        for (int j = 0; j < i; ++j)
            if (overlap(planes[1][i].span, planes[1][j].span)) return WQCSC_E_OVERLAP;
    }

    conv.kind = from.rgb ? (to.rgb ? PairKind::repack : PairKind::forward)
                         : (to.rgb ? PairKind::inverse : PairKind::yuv_move);
    conv.src_order = from.order;
    conv.dst_order = to.order;
    conv.src_yuv = from.yuv;
    conv.dst_yuv = to.yuv;
    conv.width = w;
    conv.height = h;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < infos[s].planes; ++i) {
            const size_t bytes = planes[s][i].row_bytes * planes[s][i].rows;  // bounded by span_of
            if (__builtin_add_overflow(conv.bytes, bytes, &conv.bytes)) conv.bytes = SIZE_MAX;
        }
    for (int i = 0; i < 3; ++i) {
        conv.src[i] = {planes[0][i].top, planes[0][i].stride};
        conv.dst[i] = {planes[1][i].top, planes[1][i].stride};
    }
    // Matrix and range only matter where YCbCr is computed or decoded; the
    // siting where chroma loses resolution, and with linear upsampling where
    // it gains resolution.
    const bool arithmetic = conv.kind == PairKind::forward || conv.kind == PairKind::inverse;
    const bool to_subsampled = to.yuv.sub == Subsampling::s420 || to.yuv.sub == Subsampling::s422;
    const bool from_subsampled = from.yuv.sub == Subsampling::s420 || from.yuv.sub == Subsampling::s422;
    const bool reduces = conv.kind == PairKind::forward || conv.kind == PairKind::yuv_move;
    conv.siting = colour.chroma == WQCSC_CHROMA_LEFT     ? Siting::left
                  : colour.chroma == WQCSC_CHROMA_CENTER ? Siting::center
                                                         : Siting::topleft;
    conv.average = reduces && to_subsampled && conv.siting == Siting::center;
    conv.left = reduces && to_subsampled && conv.siting == Siting::left;
    // A move gains resolution where the destination's chroma is finer in
    // either direction (4:2:0 to 4:2:2 or 4:4:4, 4:2:2 to 4:4:4).
    const bool gains = conv.kind == PairKind::inverse ||
                       (conv.kind == PairKind::yuv_move && to.yuv.sub != Subsampling::s400 &&
                        (to.yuv.sub == Subsampling::s444 || (from.yuv.sub == Subsampling::s420 &&
                                                             to.yuv.sub == Subsampling::s422)));
    conv.linear = colour.upsampling == WQCSC_UPSAMPLING_LINEAR && from_subsampled && gains;
    conv.colour = arithmetic && (conv.average || conv.left || colour.matrix != WQCSC_MATRIX_BT601 ||
                                 colour.range != WQCSC_RANGE_FULL);
    conv.forward_colour = kForwardColours[colour.matrix][colour.range];
    conv.inverse_colour = kInverseColours[colour.matrix][colour.range];
    return WQCSC_OK;
}

}  // namespace wqcsc
