/* SPDX-License-Identifier: BSD-3-Clause */
// One contender of the ARM benchmark: a library converting the benchmark's
// workloads, each image packed in one buffer the way this library lays it
// out (RGBA bytes R,G,B,A, BGRA B,G,R,A, RGB24 R,G,B; Y plane then
// interleaved or planar chroma).
#pragma once

#include <cstddef>
#include <cstdint>

namespace armbench {

struct Image {
    int w, h;
    size_t cw() const { return (size_t(w) + 1) / 2; }
    size_t ch() const { return (size_t(h) + 1) / 2; }
    size_t luma() const { return size_t(w) * size_t(h); }
    size_t rgba_bytes() const { return 4 * luma(); }
    size_t packed_bytes(int bpp) const { return size_t(bpp) * luma(); }
    size_t yuv_bytes() const { return luma() + 2 * cw() * ch(); }
    size_t yuv444_bytes() const { return 3 * luma(); }
};

enum class Workload {
    rgba_to_nv12,
    rgba_to_nv21,
    i420_to_rgba,
    nv12_to_rgba,
    nv21_to_rgba,
    bgra_to_nv12,
    rgb24_to_nv12,
    nv12_to_bgra,
    i420_to_rgb24,
    // the colour workloads' own (see Colour)
    rgba_to_i420,
    bgra_to_i420,
    i420_to_bgra,
    // 4:4:4 (I444: Y, Cb and Cr planes of w x h), in libyuv's "ARGB" order
    bgra_to_i444,
    i444_to_bgra
};

inline bool full_chroma(Workload w) { return w == Workload::bgra_to_i444 || w == Workload::i444_to_bgra; }

// The bytes of a workload's YCbCr image.
inline size_t yuv_bytes(Workload w, const Image &im) { return full_chroma(w) ? im.yuv444_bytes() : im.yuv_bytes(); }

// Packed RGB in, YCbCr out.
inline bool from_packed(Workload w) {
    return w == Workload::rgba_to_nv12 || w == Workload::rgba_to_nv21 || w == Workload::bgra_to_nv12 ||
           w == Workload::rgb24_to_nv12 || w == Workload::rgba_to_i420 || w == Workload::bgra_to_i420 ||
           w == Workload::bgra_to_i444;
}

// The packed side's byte order: where R, G, B (and A, -1: none) are.
struct PackedOrder {
    int bpp, r, g, b, a;
};

inline PackedOrder packed_order(Workload w) {
    switch (w) {
    case Workload::bgra_to_nv12:
    case Workload::nv12_to_bgra:
    case Workload::bgra_to_i420:
    case Workload::i420_to_bgra:
    case Workload::bgra_to_i444:
    case Workload::i444_to_bgra: return {4, 2, 1, 0, 3};
    case Workload::rgb24_to_nv12:
    case Workload::i420_to_rgb24: return {3, 0, 1, 2, -1};
    default: return {4, 0, 1, 2, 3};
    }
}

// Chroma layout of the YUV side of a workload's output as the contender
// writes it (some peers only write planar chroma).
enum class Chroma { nv12, nv21, i420, i444 };

// The colour options of a workload named "<workload>@<combination>" (the
// harness sets it before the first conversion): matrix (0 BT.601, 1 BT.709,
// 2 BT.2020), range (0 full, 1 limited), chroma (0 top-left, 1 averaged or
// centre, 2 left), as in wqcsc_options; `named` when the workload name gave
// a combination ("@default" too); `linear`: YCbCr to RGB with linear chroma
// (libyuv: its bilinear filter call, or its nearest one where it has none).
// Plain workload names: all zero, not named.
struct Colour {
    int matrix, range, chroma;
    bool named;
    bool linear = false;
};
extern Colour colour;

struct Contender {
    const char *name;
    // Converts src to dst, or returns false if the contender has no such
    // conversion. Set-up that a caller would do once (handles, scratch)
    // happens on the first call.
    bool (*convert)(Workload, Image, const uint8_t *src, uint8_t *dst);
    // The chroma layout the contender writes for a forward workload.
    Chroma (*written)(Workload);
};

const Contender &ours();
const Contender &libyuv();
const Contender &libjpeg_turbo();

}  // namespace armbench
