/* SPDX-License-Identifier: BSD-3-Clause */
// The benchmark workloads: this library's conversions and the closest
// libyuv functions, shared by the benchmark and the instruction counter.
#pragma once

// libyuv first: wqcore/csc.h defines FOURCC_* macros that libyuv uses as
// enumerator names.
#ifdef WQCSC_BENCH_LIBYUV
#include <libyuv.h>
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drivers/single_pass.h"
#include "kernels/kernel_set.h"
#include "wqcore/csc.h"

namespace wqbench {

using wqcsc::Layout;

// The dimensions stay int, so code that multiplies them into byte counts has to widen to size_t
// first.
struct Size {
    int w, h;
};
// The list reaches both sides of the 1200-row point where the RGBA to NV12 entry point turns to
// threaded bands: 1080 rows stay on the calling thread, 1200 and 2160 do not. All sides are even,
// so the rounding for odd sizes is not measured here.
constexpr Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {1920, 1200}, {3840, 2160}};

inline size_t rgba_bytes(Size s) { return size_t(s.w) * size_t(s.h) * 4; }
// NV12/NV21 and I420 hold the same number of chroma bytes.
inline size_t yuv_bytes(Size s) {
    // Chroma is halved in both directions and rounded up, so an odd last column or row still gets
    // a sample. A 5x3 image has cw = 3 and ch = 2, hence 15 + 2 * 6 = 27 bytes.
    const size_t cw = (size_t(s.w) + 1) / 2, ch = (size_t(s.h) + 1) / 2;
    return size_t(s.w) * size_t(s.h) + 2 * cw * ch;
}

// Deterministic, non-trivial pixels (smooth gradients plus noise).
inline std::vector<uint8_t> make_input(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on; the same seed
        // gives the same bytes on each run.
        x = x * 1664525u + 1013904223u;
        // The gradient climbs 7 per 64 bytes and wraps at 256 through the cast. The noise takes
        // the top three bits of x, a value from 0 to 7, because the low bits of such a generator
        // repeat after short periods.
        v[i] = static_cast<uint8_t>((i * 7 / 64) + (x >> 29));
    }
    return v;
}

using Convert = std::function<void(Size, const uint8_t *, uint8_t *)>;

// Entries are filled by position, so the field order is part of the interface. An empty Convert
// means there is no such variant, and calling one throws std::bad_function_call; test it first.
// src_rgba tells which of rgba_bytes and yuv_bytes sizes the source, the other being for the
// destination.
struct Workload {
    std::string name;
    bool src_rgba;     // else YUV source
    bool interleaved;  // the YUV side is NV12/NV21
    Convert ours, entry, libyuv;
    Convert banded;  // the banded driver at any height (where there is one)
};

// k: the kernel set of the single-pass ("ours") conversions; the drivers
// switch to its streaming form for frames beyond the last-level cache.
inline std::vector<Workload> workloads(const wqcsc::KernelSet &k = wqcsc::active_kernels()) {
    // The lambdas that capture k hold a reference, so the kernel set must outlive the returned
    // vector. The push order is fixed as well: the libyuv block below addresses the entries by
    // index.
    std::vector<Workload> w;
    w.push_back({"rgba_to_nv12", true, true,
                 [&k](Size s, const uint8_t *a, uint8_t *b) { wqcsc::rgba_to_nv_single_pass(k, Layout::nv12, s.w, s.h, a, b); },
                 [](Size s, const uint8_t *a, uint8_t *b) { rgba8888_to_nv12(s.w, s.h, a, b); }, nullptr,
                 [](Size s, const uint8_t *a, uint8_t *b) { _rgba8888_to_nv12_tps(s.w, s.h, a, b); }});
    w.push_back({"rgba_to_nv21", true, true,
                 [&k](Size s, const uint8_t *a, uint8_t *b) { wqcsc::rgba_to_nv_single_pass(k, Layout::nv21, s.w, s.h, a, b); },
                 [](Size s, const uint8_t *a, uint8_t *b) { rgba8888_to_nv21(s.w, s.h, a, b); }, nullptr,
                 [](Size s, const uint8_t *a, uint8_t *b) { _rgba8888_to_nv21_tps(s.w, s.h, a, b); }});
    w.push_back({"i420_to_rgba", false, false,
                 [&k](Size s, const uint8_t *a, uint8_t *b) { wqcsc::yuv_to_rgba_single_pass(k, Layout::yuv420, s.w, s.h, a, b); },
                 [](Size s, const uint8_t *a, uint8_t *b) { yuv420_to_rgba8888(s.w, s.h, a, b); }, nullptr,
                 [](Size s, const uint8_t *a, uint8_t *b) { _yuv420_to_rgba8888_tps(s.w, s.h, a, b); }});
    w.push_back({"nv12_to_rgba", false, true,
                 [&k](Size s, const uint8_t *a, uint8_t *b) { wqcsc::yuv_to_rgba_single_pass(k, Layout::nv12, s.w, s.h, a, b); },
                 nullptr, nullptr, nullptr});
    w.push_back({"nv21_to_rgba", false, true,
                 [&k](Size s, const uint8_t *a, uint8_t *b) { wqcsc::yuv_to_rgba_single_pass(k, Layout::nv21, s.w, s.h, a, b); },
                 nullptr, nullptr, nullptr});
    // This conversion calls the library function directly and ignores k, so a different kernel set
    // passed in does not reach it through this lambda.
    w.push_back({"rgba_to_yuv420", true, false,
                 [](Size s, const uint8_t *a, uint8_t *b) { rgba8888_to_yuv420(s.w, s.h, a, b); }, nullptr, nullptr, nullptr});
#ifdef WQCSC_BENCH_LIBYUV
    // Returns the start of the chroma behind a tightly packed luma plane and sets cw as a side
    // effect, so cw may be read only after the call.
    auto planes = [](Size s, const uint8_t *base, size_t &cw) {
        cw = (size_t(s.w) + 1) / 2;
        return base + size_t(s.w) * size_t(s.h);
    };
    // libyuv names formats by little-endian word, so its ABGR is R, G, B, A in memory. The chroma
    // stride rounds up to whole pairs: width 5 gives 6 bytes.
    w[0].libyuv = [](Size s, const uint8_t *a, uint8_t *b) {
        libyuv::ABGRToNV12(a, 4 * s.w, b, s.w, b + size_t(s.w) * s.h, 2 * ((s.w + 1) / 2), s.w, s.h);
    };
    w[1].libyuv = [](Size s, const uint8_t *a, uint8_t *b) {
        libyuv::ABGRToNV21(a, 4 * s.w, b, s.w, b + size_t(s.w) * s.h, 2 * ((s.w + 1) / 2), s.w, s.h);
    };
    w[2].libyuv = [planes](Size s, const uint8_t *a, uint8_t *b) {
        size_t cw;
        const uint8_t *u = planes(s, a, cw);
        const uint8_t *v = u + cw * ((size_t(s.h) + 1) / 2);
        libyuv::J420ToABGR(a, s.w, u, int(cw), v, int(cw), b, 4 * s.w, s.w, s.h);
    };
    w[3].libyuv = [](Size s, const uint8_t *a, uint8_t *b) {
        // The matrix variant is used to pass the full-range JPEG constants.
        libyuv::NV12ToABGRMatrix(a, s.w, a + size_t(s.w) * s.h, 2 * ((s.w + 1) / 2), b, 4 * s.w,
                                 &libyuv::kYuvJPEGConstants, s.w, s.h);
    };
    w[4].libyuv = [](Size s, const uint8_t *a, uint8_t *b) {
        libyuv::NV21ToABGRMatrix(a, s.w, a + size_t(s.w) * s.h, 2 * ((s.w + 1) / 2), b, 4 * s.w,
                                 &libyuv::kYuvJPEGConstants, s.w, s.h);
    };
    w[5].libyuv = [planes](Size s, const uint8_t *a, uint8_t *b) {
        size_t cw;
        // planes returns a const pointer, but b is the writable destination, so the cast only
        // takes off the const added by that call.
        uint8_t *u = const_cast<uint8_t *>(planes(s, b, cw));
        uint8_t *v = u + cw * ((size_t(s.h) + 1) / 2);
        libyuv::ABGRToJ420(a, 4 * s.w, b, s.w, u, int(cw), v, int(cw), s.w, s.h);
    };
#endif
    return w;
}

}  // namespace wqbench
