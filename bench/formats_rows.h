/* SPDX-License-Identifier: BSD-3-Clause */
// The rows of the formats' speed table: each conversion of ours (formats and
// options for wqcsc_convert) with libyuv's call for the same direction where
// it has one. Shared by the x86 benchmark (formats.cpp), the x86 instruction
// counter (formats_count.cpp) and the ARM harness (arm/formats.cpp), so that
// the three measure the same rows on the same frames.
//
// libyuv names byte orders by register order: its ARGB is our BGRA. Its
// YUY2/UYVY/I444 functions without "J" are limited-range BT.601, so those
// rows run ours with both the default (full-range) and limited-range BT.601
// options; its J functions are full range, as our default is. A row without
// a call of its own ("limited", "average" variants) is measured against the
// call of the row named by its first word.
#pragma once

#ifdef WQCSC_BENCH_LIBYUV
#include <libyuv.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wqcore/frame.h"

namespace wqformats {

struct Plane {
    size_t row_bytes, rows;
};

inline int planes_of(int32_t f, size_t w, size_t h, Plane p[3]) {
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (f) {
    case WQCSC_FORMAT_RGB24:
    case WQCSC_FORMAT_BGR24: p[0] = {3 * w, h}; return 1;
    case WQCSC_FORMAT_RGBA:
    case WQCSC_FORMAT_BGRA:
    case WQCSC_FORMAT_ARGB:
    case WQCSC_FORMAT_ABGR: p[0] = {4 * w, h}; return 1;
    case WQCSC_FORMAT_NV12:
    case WQCSC_FORMAT_NV21: p[0] = {w, h}; p[1] = {2 * cw, ch}; return 2;
    case WQCSC_FORMAT_I420: p[0] = {w, h}; p[1] = p[2] = {cw, ch}; return 3;
    case WQCSC_FORMAT_YUYV:
    case WQCSC_FORMAT_UYVY:
    case WQCSC_FORMAT_YVYU: p[0] = {4 * cw, h}; return 1;
    case WQCSC_FORMAT_I422: p[0] = {w, h}; p[1] = p[2] = {cw, h}; return 3;
    case WQCSC_FORMAT_NV16: p[0] = {w, h}; p[1] = {2 * cw, h}; return 2;
    case WQCSC_FORMAT_I444: p[0] = p[1] = p[2] = {w, h}; return 3;
    case WQCSC_FORMAT_NV24: p[0] = {w, h}; p[1] = {2 * w, h}; return 2;
    default: p[0] = {w, h}; return 1;  // GRAY8
    }
}

// A tight frame of format f over 64-byte aligned planes. The bytes are one
// 4 KiB block of pseudo-random bytes repeated: cheap to make under qemu,
// where making the input is counted with the conversion's set-up.
struct Frame {
    std::vector<uint8_t> store;
    wqcsc_frame frame{};
    size_t bytes = 0;
    Frame(int32_t f, int w, int h, uint32_t seed = 1) {
        Plane p[3];
        const int n = planes_of(f, size_t(w), size_t(h), p);
        size_t offsets[3] = {}, total = 0;
        for (int i = 0; i < n; ++i) {
            offsets[i] = total;
            bytes += p[i].row_bytes * p[i].rows;
            total += (p[i].row_bytes * p[i].rows + 63) / 64 * 64;
        }
        store.resize(total + 64);
        uint8_t block[4096];
        uint32_t x = seed;
        for (uint8_t &b : block) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        for (size_t i = 0; i < store.size(); i += sizeof block)
            std::memcpy(&store[i], block, std::min(sizeof block, store.size() - i));
        uint8_t *base = store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64;
        frame.format = f;
        frame.width = w;
        frame.height = h;
        for (int i = 0; i < n; ++i) {
            frame.plane[i] = base + offsets[i];
            frame.stride[i] = static_cast<ptrdiff_t>(p[i].row_bytes);
        }
    }
    uint8_t *p(int i) const { return frame.plane[i]; }
    int s(int i) const { return static_cast<int>(frame.stride[i]); }
    int w() const { return frame.width; }
    int h() const { return frame.height; }
};

inline wqcsc_options options(int32_t matrix, int32_t range, int32_t chroma, int32_t upsampling = 0) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = matrix;
    o.range = range;
    o.chroma = chroma;
    o.upsampling = upsampling;
    return o;
}

using PeerFn = void (*)(const Frame &src, const Frame &dst);

struct Row {
    const char *name;
    int32_t from, to;
    wqcsc_options o;
    const char *peer_name = nullptr;  // libyuv's call, as the table names it
    PeerFn peer = nullptr;            // null without libyuv, or where the row has no call of its own
};

// YCbCr (or grey) on both sides: a move, measured against a memcpy.
inline bool is_move(const Row &r) { return r.from >= WQCSC_FORMAT_NV12 && r.to >= WQCSC_FORMAT_NV12; }

// The bytes a move's memcpy copies: the larger frame's.
inline size_t move_bytes(const Row &r, int w, int h) {
    size_t n[2] = {0, 0};
    const int32_t f[2] = {r.from, r.to};
    for (int k = 0; k < 2; ++k) {
        Plane p[3];
        for (int i = 0, m = planes_of(f[k], size_t(w), size_t(h), p); i < m; ++i) n[k] += p[i].row_bytes * p[i].rows;
    }
    return std::max(n[0], n[1]);
}

// The row's name as one word: "YUYV->BGRA limited" is yuyv_to_bgra_limited.
inline std::string slug(const char *name) {
    std::string s;
    for (const char *c = name; *c; ++c) {
        if (c[0] == '-' && c[1] == '>') {
            s += "_to_";
            ++c;
        } else if (*c == ' ') {
            s += '_';
        } else {
            s += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        }
    }
    return s;
}

#ifdef WQCSC_BENCH_LIBYUV
#define WQFORMATS_PEER(name, ...) name, [](const Frame &s, const Frame &d) { __VA_ARGS__; }
#else
#define WQFORMATS_PEER(name, ...) name, nullptr
#endif

inline const std::vector<Row> &rows() {
    static const std::vector<Row> all = [] {
        const wqcsc_options def = options(0, 0, 0), limited601 = options(0, 1, 0), hd = options(1, 1, 0);
        const wqcsc_options average = options(0, 0, 1);
        using namespace std;
        // clang-format off
        return vector<Row>{
            {"YUYV->BGRA", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("YUY2ToARGB", libyuv::YUY2ToARGB(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"YUYV->BGRA limited", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_BGRA, limited601},
            {"UYVY->BGRA", WQCSC_FORMAT_UYVY, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("UYVYToARGB", libyuv::UYVYToARGB(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"UYVY->BGRA limited", WQCSC_FORMAT_UYVY, WQCSC_FORMAT_BGRA, limited601},
            {"I422->BGRA", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("I422ToARGBMatrix(kYuvJPEGConstants)",
                            libyuv::I422ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvJPEGConstants, s.w(), s.h()))},
            {"I422->BGRA bt709 limited", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, hd,
             WQFORMATS_PEER("I422ToARGBMatrix(kYuvH709Constants)",
                            libyuv::I422ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvH709Constants, s.w(), s.h()))},
            {"I444->BGRA", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("I444ToARGBMatrix(kYuvJPEGConstants)",
                            libyuv::I444ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvJPEGConstants, s.w(), s.h()))},
            {"I444->BGRA bt709 limited", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, hd,
             WQFORMATS_PEER("I444ToARGBMatrix(kYuvH709Constants)",
                            libyuv::I444ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvH709Constants, s.w(), s.h()))},
            {"BGRA->YUYV", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV, def,
             WQFORMATS_PEER("ARGBToYUY2", libyuv::ARGBToYUY2(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"BGRA->YUYV limited average", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV, options(0, 1, 1)},
            {"BGRA->UYVY", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_UYVY, def,
             WQFORMATS_PEER("ARGBToUYVY", libyuv::ARGBToUYVY(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"BGRA->I422", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I422, def,
             WQFORMATS_PEER("ARGBToJ422", libyuv::ARGBToJ422(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2),
                                                             d.s(2), s.w(), s.h()))},
            {"BGRA->I422 average", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I422, average},
            {"BGRA->I444", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, def,
             WQFORMATS_PEER("ARGBToI444", libyuv::ARGBToI444(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2),
                                                             d.s(2), s.w(), s.h()))},
            {"BGRA->I444 limited", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, limited601},
            {"BGRA->GRAY8", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_GRAY8, def,
             WQFORMATS_PEER("ARGBToJ400", libyuv::ARGBToJ400(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"GRAY8->BGRA", WQCSC_FORMAT_GRAY8, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("J400ToARGB", libyuv::J400ToARGB(s.p(0), s.s(0), d.p(0), d.s(0), s.w(), s.h()))},
            {"YUYV->I420", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I420, def,
             WQFORMATS_PEER("YUY2ToI420", libyuv::YUY2ToI420(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2),
                                                             d.s(2), s.w(), s.h()))},
            {"YUYV->I420 average", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I420, average},
            {"YUYV->NV12", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_NV12, def,
             WQFORMATS_PEER("YUY2ToNV12", libyuv::YUY2ToNV12(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), s.w(),
                                                             s.h()))},
            {"NV12->NV24", WQCSC_FORMAT_NV12, WQCSC_FORMAT_NV24, def,
             WQFORMATS_PEER("NV12ToNV24", libyuv::NV12ToNV24(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0), d.p(1),
                                                             d.s(1), s.w(), s.h()))},
            // libyuv has no I422ToNV12: its I422ToNV21 with the chroma planes swapped.
            {"I422->NV12", WQCSC_FORMAT_I422, WQCSC_FORMAT_NV12, def,
             WQFORMATS_PEER("I422ToNV21 (Cb, Cr swapped)",
                            libyuv::I422ToNV21(s.p(0), s.s(0), s.p(2), s.s(2), s.p(1), s.s(1), d.p(0), d.s(0), d.p(1),
                                               d.s(1), s.w(), s.h()))},
            {"YUYV->I422", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I422, def,
             WQFORMATS_PEER("YUY2ToI422", libyuv::YUY2ToI422(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2),
                                                             d.s(2), s.w(), s.h()))},
            {"I422->YUYV", WQCSC_FORMAT_I422, WQCSC_FORMAT_YUYV, def,
             WQFORMATS_PEER("I422ToYUY2", libyuv::I422ToYUY2(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0),
                                                             d.s(0), s.w(), s.h()))},
            {"YUYV->UYVY", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_UYVY, def},
            {"NV16->I422", WQCSC_FORMAT_NV16, WQCSC_FORMAT_I422, def},
            {"I444->NV24", WQCSC_FORMAT_I444, WQCSC_FORMAT_NV24, def},
            {"I444->I420 average", WQCSC_FORMAT_I444, WQCSC_FORMAT_I420, average},
            // Linear chroma beside the nearest conversions and libyuv's bilinear filters.
            {"I420->BGRA", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("I420ToARGBMatrix(kYuvJPEGConstants)",
                            libyuv::I420ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvJPEGConstants, s.w(), s.h()))},
            {"I420->BGRA linear", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1),
             WQFORMATS_PEER("I420ToARGBMatrixFilter(kYuvJPEGConstants, kFilterBilinear)",
                            libyuv::I420ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0),
                                                           d.s(0), &libyuv::kYuvJPEGConstants, s.w(), s.h(),
                                                           libyuv::kFilterBilinear))},
            {"I420->BGRA bt709 limited", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, hd,
             WQFORMATS_PEER("I420ToARGBMatrix(kYuvH709Constants)",
                            libyuv::I420ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                                     &libyuv::kYuvH709Constants, s.w(), s.h()))},
            {"I420->BGRA bt709 limited linear left", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1),
             WQFORMATS_PEER("I420ToARGBMatrixFilter(kYuvH709Constants, kFilterBilinear)",
                            libyuv::I420ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0),
                                                           d.s(0), &libyuv::kYuvH709Constants, s.w(), s.h(),
                                                           libyuv::kFilterBilinear))},
            {"I422->BGRA bt709 limited linear left", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1),
             WQFORMATS_PEER("I422ToARGBMatrixFilter(kYuvH709Constants, kFilterBilinear)",
                            libyuv::I422ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0),
                                                           d.s(0), &libyuv::kYuvH709Constants, s.w(), s.h(),
                                                           libyuv::kFilterBilinear))},
            {"I422->BGRA linear", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1),
             WQFORMATS_PEER("I422ToARGBMatrixFilter(kYuvJPEGConstants, kFilterBilinear)",
                            libyuv::I422ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0),
                                                           d.s(0), &libyuv::kYuvJPEGConstants, s.w(), s.h(),
                                                           libyuv::kFilterBilinear))},
            {"NV12->BGRA", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, def,
             WQFORMATS_PEER("NV12ToARGBMatrix(kYuvJPEGConstants)",
                            libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0),
                                                     &libyuv::kYuvJPEGConstants, s.w(), s.h()))},
            {"NV12->BGRA bt709 limited", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, hd,
             WQFORMATS_PEER("NV12ToARGBMatrix(kYuvH709Constants)",
                            libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0),
                                                     &libyuv::kYuvH709Constants, s.w(), s.h()))},
            // libyuv has no NV12 filter: its nearest conversion.
            {"NV12->BGRA linear", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1),
             WQFORMATS_PEER("NV12ToARGBMatrix(kYuvJPEGConstants), nearest",
                            libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0),
                                                     &libyuv::kYuvJPEGConstants, s.w(), s.h()))},
            // libyuv has no NV12 filter: its nearest conversion.
            {"NV12->BGRA bt709 limited linear left", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1),
             WQFORMATS_PEER("NV12ToARGBMatrix(kYuvH709Constants), nearest",
                            libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0),
                                                     &libyuv::kYuvH709Constants, s.w(), s.h()))},
            {"BGRA->NV12 bt709 limited left", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_NV12, options(1, 1, 2)},
        };
        // clang-format on
    }();
    return all;
}

#undef WQFORMATS_PEER

// The row whose libyuv call a row is measured against: its own, else that of
// the row named by its first word ("YUYV->BGRA limited": "YUYV->BGRA");
// null if neither has one.
inline const Row *peer_row(const Row &r) {
    if (r.peer_name) return &r;
    const std::string base = std::string(r.name).substr(0, std::string(r.name).find(' '));
    for (const Row &b : rows())
        if (base == b.name && b.peer_name) return &b;
    return nullptr;
}

inline const Row *find_row(const std::string &slug_name) {
    for (const Row &r : rows())
        if (slug(r.name) == slug_name) return &r;
    return nullptr;
}

// How the speed goals apply: a move against memcpy; the default options
// against libyuv (0.8 of its time, at most its ARM instructions); limited
// range against libyuv (1.1 of its time); other options none.
inline const char *goal_class(const Row &r) {
    if (is_move(r)) return "move";
    if (r.o.matrix == 0 && r.o.range == 0 && r.o.chroma == 0 && r.o.upsampling == 0) return "default";
    if (r.o.range == WQCSC_RANGE_LIMITED) return "limited";
    return "none";
}

}  // namespace wqformats
