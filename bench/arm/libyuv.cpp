// SPDX-License-Identifier: BSD-3-Clause
// libyuv's full-range (JPEG) conversions. libyuv names packed formats by
// the order of a little-endian 32-bit word, so its "ABGR" is the byte order
// R,G,B,A, its "ARGB" B,G,R,A, and its "RAW" R,G,B (its "RGB24" is B,G,R).
// Packed RGB to NV12/NV21 has no full-range call: ABGRToJ420, ARGBToJ420 or
// RAWToJ420 writes the planes and MergeUVPlane interleaves them (V first for
// NV21).
#include <libyuv.h>

#include <vector>

#include "contender.h"

namespace armbench {
namespace {

// The colour workloads: libyuv's limited-range calls (BT.601 with averaged
// chroma for RGB to I420; BT.601, BT.709 (H) and BT.2020 (U) from I420, to
// RGB24 BT.601 and BT.709; BT.601 and BT.709 from NV12 through the matrix
// calls). Its forward chroma is always averaged, so only the averaged
// combination is its match.
bool convert_colour(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    const int w = im.w, h = im.h, cw = int(im.cw());
    const uint8_t *sy = src, *su = src + im.luma(), *sv = su + im.cw() * im.ch();
    uint8_t *du = dst + im.luma(), *dv = du + im.cw() * im.ch();
    if (colour.linear) {
        // Bilinear chroma: full range (JPEG) or limited BT.709 (H709); NV12
        // has no filter call, so its nearest one.
        const libyuv::YuvConstants *k = colour.range == 0 ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvH709Constants;
        if (wl == Workload::i420_to_bgra)
            libyuv::I420ToARGBMatrixFilter(sy, w, su, cw, sv, cw, dst, 4 * w, k, w, h, libyuv::kFilterBilinear);
        else if (wl == Workload::nv12_to_bgra)
            libyuv::NV12ToARGBMatrix(sy, w, su, 2 * cw, dst, 4 * w, k, w, h);
        else
            return false;
        return true;
    }
    if (colour.range != 1) return false;
    const int m = colour.matrix;
    switch (wl) {
    case Workload::bgra_to_i444:
        if (m != 0 || colour.chroma != 0) return false;
        libyuv::ARGBToI444(src, 4 * w, dst, w, dst + im.luma(), w, dst + 2 * im.luma(), w, w, h);
        return true;
    case Workload::i444_to_bgra:
        if (colour.chroma != 0 || m == 2) return false;
        libyuv::I444ToARGBMatrix(src, w, src + im.luma(), w, src + 2 * im.luma(), w, dst, 4 * w,
                                 m == 0 ? &libyuv::kYuvI601Constants : &libyuv::kYuvH709Constants, w, h);
        return true;
    case Workload::rgba_to_i420:
        if (m != 0 || colour.chroma != 1) return false;
        libyuv::ABGRToI420(src, 4 * w, dst, w, du, cw, dv, cw, w, h);
        return true;
    case Workload::bgra_to_i420:
        if (m != 0 || colour.chroma != 1) return false;
        libyuv::ARGBToI420(src, 4 * w, dst, w, du, cw, dv, cw, w, h);
        return true;
    case Workload::i420_to_rgba:
        if (colour.chroma != 0) return false;
        if (m == 0) libyuv::I420ToABGR(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        if (m == 1) libyuv::H420ToABGR(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        if (m == 2) libyuv::U420ToABGR(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        return true;
    case Workload::i420_to_bgra:
        if (colour.chroma != 0) return false;
        if (m == 0) libyuv::I420ToARGB(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        if (m == 1) libyuv::H420ToARGB(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        if (m == 2) libyuv::U420ToARGB(sy, w, su, cw, sv, cw, dst, 4 * w, w, h);
        return true;
    case Workload::i420_to_rgb24:  // RGB24 (R first) is libyuv's RAW
        if (colour.chroma != 0 || m == 2) return false;
        if (m == 0) libyuv::I420ToRAW(sy, w, su, cw, sv, cw, dst, 3 * w, w, h);
        if (m == 1) libyuv::H420ToRAW(sy, w, su, cw, sv, cw, dst, 3 * w, w, h);
        return true;
    case Workload::nv12_to_rgba:
    case Workload::nv12_to_bgra: {
        if (colour.chroma != 0 || m == 2) return false;
        // NV12ToABGRMatrix is a macro that pastes a suffix onto the constants' name.
        if (wl == Workload::nv12_to_rgba && m == 0)
            libyuv::NV12ToABGRMatrix(sy, w, su, 2 * cw, dst, 4 * w, &libyuv::kYuvI601Constants, w, h);
        else if (wl == Workload::nv12_to_rgba)
            libyuv::NV12ToABGRMatrix(sy, w, su, 2 * cw, dst, 4 * w, &libyuv::kYuvH709Constants, w, h);
        else
            libyuv::NV12ToARGBMatrix(sy, w, su, 2 * cw, dst, 4 * w,
                                     m == 0 ? &libyuv::kYuvI601Constants : &libyuv::kYuvH709Constants, w, h);
        return true;
    }
    default: return false;
    }
}

bool convert(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    // NEON on: under qemu libyuv cannot read the features from /proc/cpuinfo.
    static const bool neon = (libyuv::SetCpuFlags(libyuv::kCpuInitialized | libyuv::kCpuHasARM | libyuv::kCpuHasNEON), true);
    (void)neon;
    if (colour.named) return convert_colour(wl, im, src, dst);
    static std::vector<uint8_t> u, v;  // scratch planes for the forward calls
    const int w = im.w, h = im.h, cw = int(im.cw()), ch = int(im.ch());
    const uint8_t *sy = src, *suv = src + im.luma();
    uint8_t *dy = dst, *duv = dst + im.luma();
    switch (wl) {
    case Workload::rgba_to_nv12:
    case Workload::rgba_to_nv21:
    case Workload::bgra_to_nv12:
    case Workload::rgb24_to_nv12: {
        u.resize(im.cw() * im.ch());
        v.resize(u.size());
        if (wl == Workload::bgra_to_nv12)
            libyuv::ARGBToJ420(src, 4 * w, dy, w, u.data(), cw, v.data(), cw, w, h);
        else if (wl == Workload::rgb24_to_nv12)
            libyuv::RAWToJ420(src, 3 * w, dy, w, u.data(), cw, v.data(), cw, w, h);
        else
            libyuv::ABGRToJ420(src, 4 * w, dy, w, u.data(), cw, v.data(), cw, w, h);
        const bool nv12 = wl != Workload::rgba_to_nv21;
        libyuv::MergeUVPlane(nv12 ? u.data() : v.data(), cw, nv12 ? v.data() : u.data(), cw, duv, 2 * cw, cw, ch);
        return true;
    }
    case Workload::i420_to_rgba:
        libyuv::J420ToABGR(sy, w, suv, cw, suv + im.cw() * im.ch(), cw, dst, 4 * w, w, h);
        return true;
    case Workload::nv12_to_rgba:
        libyuv::NV12ToABGRMatrix(sy, w, suv, 2 * cw, dst, 4 * w, &libyuv::kYuvJPEGConstants, w, h);
        return true;
    case Workload::nv21_to_rgba:
        libyuv::NV21ToABGRMatrix(sy, w, suv, 2 * cw, dst, 4 * w, &libyuv::kYuvJPEGConstants, w, h);
        return true;
    case Workload::nv12_to_bgra:
        libyuv::NV12ToARGBMatrix(sy, w, suv, 2 * cw, dst, 4 * w, &libyuv::kYuvJPEGConstants, w, h);
        return true;
    case Workload::i420_to_rgb24:
        libyuv::J420ToRAW(sy, w, suv, cw, suv + im.cw() * im.ch(), cw, dst, 3 * w, w, h);
        return true;
    // 4:4:4: libyuv has no full-range RGB to I444; ARGBToI444 is its only
    // one (BT.601 limited range), the nearest in work.
    case Workload::bgra_to_i444:
        libyuv::ARGBToI444(src, 4 * w, dy, w, dy + im.luma(), w, dy + 2 * im.luma(), w, w, h);
        return true;
    case Workload::i444_to_bgra:
        libyuv::I444ToARGBMatrix(sy, w, sy + im.luma(), w, sy + 2 * im.luma(), w, dst, 4 * w,
                                 &libyuv::kYuvJPEGConstants, w, h);
        return true;
    case Workload::rgba_to_i420:
    case Workload::bgra_to_i420:
    case Workload::i420_to_bgra: break;
    }
    return false;
}

Chroma written(Workload wl) {
    if (wl == Workload::bgra_to_i444) return Chroma::i444;
    if (wl == Workload::rgba_to_i420 || wl == Workload::bgra_to_i420) return Chroma::i420;
    return wl == Workload::rgba_to_nv21 ? Chroma::nv21 : Chroma::nv12;
}

}  // namespace

const Contender &libyuv() {
    static const Contender c{"libyuv", convert, written};
    return c;
}

}  // namespace armbench
