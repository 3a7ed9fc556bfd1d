/* SPDX-License-Identifier: BSD-3-Clause */
// Frame-interface workloads: wqcsc_convert on the calling thread beside
// libyuv's full-range (JPEG) functions for the same byte orders. Shared by
// the benchmark and the instruction counter.
//
// libyuv names byte orders by register order: its ARGB is our BGRA, its
// ABGR our RGBA, its RAW our RGB24 and its RGB24 our BGR24. It has no
// full-range RGB to NV12, so those rows run its J420 function into scratch
// Cb and Cr planes and then MergeUVPlane. Its chroma is the 2x2 average;
// ours is the block's top-left pixel.
#pragma once

#include "workloads.h"  // libyuv before wqcore/csc.h
#include "wqcore/frame.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace wqbench {

// 3840x2160 only for the workloads with padded and bottom-up rows.
constexpr Size kFrameSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// How the rows of a frame lie in its buffer.
enum class Rows {
    tight,      // stride = row bytes
    padded,     // stride = row bytes + kPad, every plane
    bottom_up,  // negative stride (packed RGB side only; the 4:2:0 side tight)
};
constexpr size_t kPad = 128;
constexpr size_t kAlign = 64;

inline bool is_packed(int32_t f) { return f >= WQCSC_FORMAT_RGBA && f <= WQCSC_FORMAT_BGR24; }

struct PlaneShape {
    size_t row_bytes = 0, rows = 0;
};

// The planes of a frame of format f (row bytes and rows); returns how many.
inline int plane_shapes(int32_t f, Size s, PlaneShape p[3]) {
    const size_t w = size_t(s.w), h = size_t(s.h), cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (f) {
    case WQCSC_FORMAT_RGB24:
    case WQCSC_FORMAT_BGR24: p[0] = {3 * w, h}; return 1;
    case WQCSC_FORMAT_NV12:
    case WQCSC_FORMAT_NV21: p[0] = {w, h}; p[1] = {2 * cw, ch}; return 2;
    case WQCSC_FORMAT_I420: p[0] = {w, h}; p[1] = p[2] = {cw, ch}; return 3;
    case WQCSC_FORMAT_I444: p[0] = p[1] = p[2] = {w, h}; return 3;
    default: p[0] = {4 * w, h}; return 1;
    }
}

// Bytes of the frame's pixels (no padding): what the traffic floor moves.
inline size_t frame_bytes(int32_t f, Size s) {
    PlaneShape p[3];
    size_t n = 0;
    for (int i = 0, k = plane_shapes(f, s, p); i < k; ++i) n += p[i].row_bytes * p[i].rows;
    return n;
}

// A frame over a buffer of its own.
struct FrameBuffer {
    std::vector<uint8_t> bytes;
    wqcsc_frame frame{};
};

inline FrameBuffer make_frame(int32_t f, Size s, Rows rows, uint32_t seed) {
    PlaneShape p[3];
    const int k = plane_shapes(f, s, p);
    ptrdiff_t stride[3] = {};
    size_t total = 0;
    for (int i = 0; i < k; ++i) {
        stride[i] = ptrdiff_t(p[i].row_bytes + (rows == Rows::padded ? kPad : 0));
        total += size_t(stride[i]) * p[i].rows;
    }
    FrameBuffer b;
    b.bytes.resize(total + kAlign);
    b.frame.format = f;
    b.frame.width = s.w;
    b.frame.height = s.h;
    // Planes from a cache-line boundary, as frame allocators give them; the
    // pixels do not depend on where the buffer landed.
    size_t at = (kAlign - reinterpret_cast<uintptr_t>(b.bytes.data()) % kAlign) % kAlign;
    const std::vector<uint8_t> pixels = make_input(total, seed);
    std::memcpy(b.bytes.data() + at, pixels.data(), total);
    for (int i = 0; i < k; ++i) {
        uint8_t *plane = b.bytes.data() + at;
        if (rows == Rows::bottom_up && is_packed(f)) {
            // The top row is the buffer's last.
            plane += size_t(stride[i]) * (p[i].rows - 1);
            stride[i] = -stride[i];
        }
        b.frame.plane[i] = plane;
        b.frame.stride[i] = stride[i];
        at += size_t(std::abs(stride[i])) * p[i].rows;
    }
    return b;
}

// Whether two frames of one format and size hold the same pixels.
inline bool same_pixels(const wqcsc_frame &a, const wqcsc_frame &b) {
    PlaneShape p[3];
    const int k = plane_shapes(a.format, Size{a.width, a.height}, p);
    for (int i = 0; i < k; ++i)
        for (size_t r = 0; r < p[i].rows; ++r)
            if (std::memcmp(a.plane[i] + ptrdiff_t(r) * a.stride[i], b.plane[i] + ptrdiff_t(r) * b.stride[i],
                            p[i].row_bytes) != 0)
                return false;
    return true;
}

inline void convert_frame(const wqcsc_frame &src, const wqcsc_frame &dst) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    if (wqcsc_convert(&src, &dst, &o) != WQCSC_OK) std::abort();
}

using FrameConvert = std::function<void(const wqcsc_frame &src, const wqcsc_frame &dst)>;

struct FrameWorkload {
    std::string name;
    int32_t src_format, dst_format;
    bool rows_variants;   // also padded and bottom-up
    FrameConvert libyuv;  // empty without libyuv
};

#ifdef WQCSC_BENCH_LIBYUV
namespace peer {
inline int st(const wqcsc_frame &f, int i) { return int(f.stride[i]); }

using ToJ420 = int (*)(const uint8_t *, int, uint8_t *, int, uint8_t *, int, uint8_t *, int, int, int);

inline FrameConvert to_i420(ToJ420 fn) {
    return [fn](const wqcsc_frame &a, const wqcsc_frame &b) {
        fn(a.plane[0], st(a, 0), b.plane[0], st(b, 0), b.plane[1], st(b, 1), b.plane[2], st(b, 2), a.width, a.height);
    };
}

// J420 into scratch Cb and Cr planes, then interleaved into the NV12 plane.
inline FrameConvert to_nv12(ToJ420 fn) {
    auto scratch = std::make_shared<std::vector<uint8_t>>();
    return [fn, scratch](const wqcsc_frame &a, const wqcsc_frame &b) {
        const int cw = (a.width + 1) / 2, ch = (a.height + 1) / 2;
        scratch->resize(2 * size_t(cw) * size_t(ch));
        uint8_t *u = scratch->data(), *v = u + size_t(cw) * size_t(ch);
        fn(a.plane[0], st(a, 0), b.plane[0], st(b, 0), u, cw, v, cw, a.width, a.height);
        libyuv::MergeUVPlane(u, cw, v, cw, b.plane[1], st(b, 1), cw, ch);
    };
}

inline void nv12_to_argb(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::NV12ToARGBMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0),
                             &libyuv::kYuvJPEGConstants, a.width, a.height);
}
inline void nv12_to_raw(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::NV12ToRAWMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0),
                            &libyuv::kYuvJPEGConstants, a.width, a.height);
}
inline void nv12_to_rgb24(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::NV12ToRGB24Matrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0),
                              &libyuv::kYuvJPEGConstants, a.width, a.height);
}
inline void nv21_to_raw(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::NV21ToRAWMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0),
                            &libyuv::kYuvJPEGConstants, a.width, a.height);
}
inline void nv21_to_rgb24(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::NV21ToRGB24Matrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0),
                              &libyuv::kYuvJPEGConstants, a.width, a.height);
}
inline void i420_to_argb(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::I420ToARGBMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), a.plane[2], st(a, 2), b.plane[0], st(b, 0),
                             &libyuv::kYuvJPEGConstants, a.width, a.height);
}
// (No I420ToRAWMatrix in this libyuv; J420ToRAW is the same with the JPEG constants.)
// I444 to our RGBA is libyuv's ABGR: its ARGB function with Cb and Cr
// swapped and the mirrored (Yvu) constants, as libyuv's own ABGR functions do.
inline FrameConvert i444_to_argb(const libyuv::YuvConstants *k) {
    return [k](const wqcsc_frame &a, const wqcsc_frame &b) {
        libyuv::I444ToARGBMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), a.plane[2], st(a, 2), b.plane[0],
                                 st(b, 0), k, a.width, a.height);
    };
}
inline FrameConvert i444_to_abgr(const libyuv::YuvConstants *k) {
    return [k](const wqcsc_frame &a, const wqcsc_frame &b) {
        libyuv::I444ToARGBMatrix(a.plane[0], st(a, 0), a.plane[2], st(a, 2), a.plane[1], st(a, 1), b.plane[0],
                                 st(b, 0), k, a.width, a.height);
    };
}
inline void i420_to_raw(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::J420ToRAW(a.plane[0], st(a, 0), a.plane[1], st(a, 1), a.plane[2], st(a, 2), b.plane[0], st(b, 0), a.width,
                      a.height);
}
inline void i420_to_rgb24(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::J420ToRGB24(a.plane[0], st(a, 0), a.plane[1], st(a, 1), a.plane[2], st(a, 2), b.plane[0], st(b, 0), a.width,
                        a.height);
}
}  // namespace peer
#define WQBENCH_PEER(...) __VA_ARGS__
#else
#define WQBENCH_PEER(...) FrameConvert{}
#endif

inline std::vector<FrameWorkload> frame_workloads() {
    return {
        {"frame_rgba_to_nv12", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12, true, WQBENCH_PEER(peer::to_nv12(libyuv::ABGRToJ420))},
        {"frame_bgra_to_nv12", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_NV12, false, WQBENCH_PEER(peer::to_nv12(libyuv::ARGBToJ420))},
        {"frame_bgra_to_i420", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I420, true, WQBENCH_PEER(peer::to_i420(libyuv::ARGBToJ420))},
        {"frame_rgb24_to_nv12", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_NV12, false, WQBENCH_PEER(peer::to_nv12(libyuv::RAWToJ420))},
        {"frame_rgb24_to_i420", WQCSC_FORMAT_RGB24, WQCSC_FORMAT_I420, false, WQBENCH_PEER(peer::to_i420(libyuv::RAWToJ420))},
        {"frame_bgr24_to_nv12", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_NV12, false, WQBENCH_PEER(peer::to_nv12(libyuv::RGB24ToJ420))},
        {"frame_bgr24_to_i420", WQCSC_FORMAT_BGR24, WQCSC_FORMAT_I420, false, WQBENCH_PEER(peer::to_i420(libyuv::RGB24ToJ420))},
        {"frame_nv12_to_bgra", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, true, WQBENCH_PEER(peer::nv12_to_argb)},
        {"frame_nv12_to_rgb24", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGB24, false, WQBENCH_PEER(peer::nv12_to_raw)},
        {"frame_nv12_to_bgr24", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGR24, false, WQBENCH_PEER(peer::nv12_to_rgb24)},
        {"frame_nv21_to_rgb24", WQCSC_FORMAT_NV21, WQCSC_FORMAT_RGB24, false, WQBENCH_PEER(peer::nv21_to_raw)},
        {"frame_nv21_to_bgr24", WQCSC_FORMAT_NV21, WQCSC_FORMAT_BGR24, false, WQBENCH_PEER(peer::nv21_to_rgb24)},
        {"frame_i420_to_bgra", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, false, WQBENCH_PEER(peer::i420_to_argb)},
        {"frame_i420_to_rgb24", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24, false, WQBENCH_PEER(peer::i420_to_raw)},
        {"frame_i420_to_bgr24", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGR24, false, WQBENCH_PEER(peer::i420_to_rgb24)},
        // 4:4:4. libyuv has no full-range RGB to I444 (its ARGBToI444 is
        // limited range: a colour row, colour_bgra_to_i444_bt601l).
        {"frame_bgra_to_i444", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, false, FrameConvert{}},
        {"frame_rgba_to_i444", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I444, false, FrameConvert{}},
        {"frame_i444_to_bgra", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, false,
         WQBENCH_PEER(peer::i444_to_argb(&libyuv::kYuvJPEGConstants))},
        {"frame_i444_to_rgba", WQCSC_FORMAT_I444, WQCSC_FORMAT_RGBA, false,
         WQBENCH_PEER(peer::i444_to_abgr(&libyuv::kYvuJPEGConstants))},
    };
}

#undef WQBENCH_PEER

}  // namespace wqbench
