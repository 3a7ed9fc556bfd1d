/* SPDX-License-Identifier: BSD-3-Clause */
// Colour-option workloads: wqcsc_convert on the calling thread with a
// matrix, range and chroma choice, beside libyuv's limited-range functions
// for the same byte orders and arithmetic. Shared by the benchmark
// (colour_<pair>_<variant>/{ours,libyuv}/<size>) and the instruction
// counter (colour_count.cpp).
//
// libyuv's ARGB is our BGRA, its ABGR our RGBA and its RAW our RGB24. Its
// RGB to YUV functions are limited-range BT.601 with each 2x2 block's chroma
// averaged, so only the bt601l_avg variants have a libyuv row; its YUV to RGB
// functions cover limited BT.601 (I420), BT.709 (H420) and BT.2020 (U420;
// four-byte orders only). At 4:4:4 (a chroma sample per pixel, so no
// averaging) ARGBToI444 is limited BT.601 and I444ToARGBMatrix takes any of
// its constants.
#pragma once

#include "frame_workloads.h"  // libyuv before wqcore/csc.h

#include <cstdlib>
#include <string>
#include <vector>

namespace wqbench {

constexpr Size kColourSize{1920, 1080};

// One choice of the colour options; "default" is the all-zero record.
struct ColourVariant {
    const char *name;
    int32_t matrix, range, chroma;
};

// RGB to YCbCr: the default, each combination asked about, and averaged
// chroma at both ranges of BT.601 (bt601l_avg is libyuv's arithmetic).
constexpr ColourVariant kForwardVariants[] = {
    {"default", WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, WQCSC_CHROMA_TOPLEFT},
    {"avg", WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, WQCSC_CHROMA_AVERAGE},
    {"bt601l", WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
    {"bt601l_avg", WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_AVERAGE},
    {"bt709f", WQCSC_MATRIX_BT709, WQCSC_RANGE_FULL, WQCSC_CHROMA_TOPLEFT},
    {"bt709l", WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
    {"bt2020l", WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
};
// YCbCr to RGB (chroma does not apply).
constexpr ColourVariant kInverseVariants[] = {
    {"default", WQCSC_MATRIX_BT601, WQCSC_RANGE_FULL, WQCSC_CHROMA_TOPLEFT},
    {"bt601l", WQCSC_MATRIX_BT601, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
    {"bt709f", WQCSC_MATRIX_BT709, WQCSC_RANGE_FULL, WQCSC_CHROMA_TOPLEFT},
    {"bt709l", WQCSC_MATRIX_BT709, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
    {"bt2020l", WQCSC_MATRIX_BT2020, WQCSC_RANGE_LIMITED, WQCSC_CHROMA_TOPLEFT},
};

inline wqcsc_options colour_options(const ColourVariant &v) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = v.matrix;
    o.range = v.range;
    o.chroma = v.chroma;
    return o;
}

struct ColourWorkload {
    std::string name;  // colour_<from>_to_<to>_<variant>
    std::string pair;  // colour_<from>_to_<to>
    ColourVariant variant;
    int32_t src_format, dst_format;
    FrameConvert ours;
    FrameConvert libyuv;          // empty where libyuv has no function for this arithmetic
    std::string libyuv_function;  // its name, for the tables
};

#ifdef WQCSC_BENCH_LIBYUV
namespace colour_peer {
inline int st(const wqcsc_frame &f, int i) { return int(f.stride[i]); }

using ToI420 = int (*)(const uint8_t *, int, uint8_t *, int, uint8_t *, int, uint8_t *, int, int, int);
inline FrameConvert to_i420(ToI420 fn) {
    return [fn](const wqcsc_frame &a, const wqcsc_frame &b) {
        fn(a.plane[0], st(a, 0), b.plane[0], st(b, 0), b.plane[1], st(b, 1), b.plane[2], st(b, 2), a.width, a.height);
    };
}
inline void bgra_to_nv12(const wqcsc_frame &a, const wqcsc_frame &b) {
    libyuv::ARGBToNV12(a.plane[0], st(a, 0), b.plane[0], st(b, 0), b.plane[1], st(b, 1), a.width, a.height);
}
using FromI420 = int (*)(const uint8_t *, int, const uint8_t *, int, const uint8_t *, int, uint8_t *, int, int, int);
inline FrameConvert from_i420(FromI420 fn) {
    return [fn](const wqcsc_frame &a, const wqcsc_frame &b) {
        fn(a.plane[0], st(a, 0), a.plane[1], st(a, 1), a.plane[2], st(a, 2), b.plane[0], st(b, 0), a.width, a.height);
    };
}
inline FrameConvert nv12_to_bgra(const libyuv::YuvConstants *k) {
    return [k](const wqcsc_frame &a, const wqcsc_frame &b) {
        libyuv::NV12ToARGBMatrix(a.plane[0], st(a, 0), a.plane[1], st(a, 1), b.plane[0], st(b, 0), k, a.width,
                                 a.height);
    };
}
}  // namespace colour_peer
#endif

inline std::vector<ColourWorkload> colour_workloads() {
    struct Pair {
        const char *name;
        int32_t src, dst;
    };
    static const Pair kForward[] = {{"colour_rgba_to_i420", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420},
                                    {"colour_bgra_to_i420", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I420},
                                    {"colour_bgra_to_nv12", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_NV12}};
    static const Pair kInverse[] = {{"colour_i420_to_rgba", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGBA},
                                    {"colour_i420_to_bgra", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA},
                                    {"colour_nv12_to_bgra", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA},
                                    {"colour_i420_to_rgb24", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24}};
    std::vector<ColourWorkload> w;
    auto add = [&w](const Pair &p, const ColourVariant &v) {
        const wqcsc_options o = colour_options(v);
        FrameConvert ours = [o](const wqcsc_frame &a, const wqcsc_frame &b) {
            if (wqcsc_convert(&a, &b, &o) != WQCSC_OK) std::abort();
        };
        w.push_back({std::string(p.name) + "_" + v.name, p.name, v, p.src, p.dst, ours, FrameConvert{}, ""});
    };
    for (const Pair &p : kForward)
        for (const ColourVariant &v : kForwardVariants) add(p, v);
    for (const Pair &p : kInverse)
        for (const ColourVariant &v : kInverseVariants) add(p, v);
    // 4:4:4 (the defaults are frame rows): the limited-range rows libyuv has.
    static const Pair kForward444[] = {{"colour_rgba_to_i444", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I444},
                                       {"colour_bgra_to_i444", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444}};
    static const Pair kInverse444[] = {{"colour_i444_to_rgba", WQCSC_FORMAT_I444, WQCSC_FORMAT_RGBA},
                                       {"colour_i444_to_bgra", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA}};
    auto limited = [](const ColourVariant &v) {
        return std::string(v.name) == "bt601l" || std::string(v.name) == "bt709l";
    };
    for (const Pair &p : kForward444)
        for (const ColourVariant &v : kForwardVariants)
            if (limited(v)) add(p, v);
    for (const Pair &p : kInverse444)
        for (const ColourVariant &v : kInverseVariants)
            if (limited(v)) add(p, v);
#ifdef WQCSC_BENCH_LIBYUV
    using namespace colour_peer;
    struct Peer {
        const char *workload, *function;
        FrameConvert fn;
    };
    const Peer peers[] = {
        {"colour_rgba_to_i420_bt601l_avg", "ABGRToI420", to_i420(libyuv::ABGRToI420)},
        {"colour_bgra_to_i420_bt601l_avg", "ARGBToI420", to_i420(libyuv::ARGBToI420)},
        {"colour_bgra_to_nv12_bt601l_avg", "ARGBToNV12", bgra_to_nv12},
        {"colour_i420_to_rgba_bt601l", "I420ToABGR", from_i420(libyuv::I420ToABGR)},
        {"colour_i420_to_rgba_bt709l", "H420ToABGR", from_i420(libyuv::H420ToABGR)},
        {"colour_i420_to_bgra_bt601l", "I420ToARGB", from_i420(libyuv::I420ToARGB)},
        {"colour_i420_to_bgra_bt709l", "H420ToARGB", from_i420(libyuv::H420ToARGB)},
        {"colour_i420_to_bgra_bt2020l", "U420ToARGB", from_i420(libyuv::U420ToARGB)},
        {"colour_i420_to_rgb24_bt601l", "I420ToRAW", from_i420(libyuv::I420ToRAW)},
        {"colour_i420_to_rgb24_bt709l", "H420ToRAW", from_i420(libyuv::H420ToRAW)},
        {"colour_nv12_to_bgra_bt601l", "NV12ToARGBMatrix(kYuvI601Constants)", nv12_to_bgra(&libyuv::kYuvI601Constants)},
        {"colour_nv12_to_bgra_bt709l", "NV12ToARGBMatrix(kYuvH709Constants)", nv12_to_bgra(&libyuv::kYuvH709Constants)},
        {"colour_bgra_to_i444_bt601l", "ARGBToI444", to_i420(libyuv::ARGBToI444)},
        {"colour_i444_to_bgra_bt601l", "I444ToARGB", from_i420(libyuv::I444ToARGB)},
        {"colour_i444_to_rgba_bt601l", "I444ToABGR", from_i420(libyuv::I444ToABGR)},
        {"colour_i444_to_bgra_bt709l", "I444ToARGBMatrix(kYuvH709Constants)",
         peer::i444_to_argb(&libyuv::kYuvH709Constants)},
        {"colour_i444_to_rgba_bt709l", "I444ToARGBMatrix(kYvuH709Constants), Cb and Cr swapped",
         peer::i444_to_abgr(&libyuv::kYvuH709Constants)},
    };
    for (const Peer &p : peers)
        for (ColourWorkload &c : w)
            if (c.name == p.workload) {
                c.libyuv = p.fn;
                c.libyuv_function = p.function;
            }
#endif
    return w;
}

}  // namespace wqbench
