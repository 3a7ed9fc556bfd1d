// SPDX-License-Identifier: BSD-3-Clause
// libjpeg-turbo's TurboJPEG YUV calls: tjEncodeYUV3 to planar 4:2:0 (it has
// no interleaved chroma; its chroma is the average of 2x2 pixels) and
// tjDecodeYUV with fast (replicating) upsampling, which is this library's
// inverse arithmetic. No NV12/NV21 input. JSIMD_FORCENEON=1 in the
// environment turns its NEON code on under qemu.
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>

#include "contender.h"

namespace armbench {
namespace {

void check(int rc) {
    if (rc == 0) return;
    std::fprintf(stderr, "libjpeg-turbo: %s\n", tjGetErrorStr());
    std::exit(1);
}

bool convert(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    static tjhandle enc = tjInitCompress(), dec = tjInitDecompress();
    // The const_casts: TurboJPEG 2.1 takes its sources as non-const pointers.
    if (colour.named) return false;  // not among the colour workloads' contenders
    switch (wl) {
    case Workload::rgba_to_nv12:
    case Workload::rgba_to_nv21:
    case Workload::bgra_to_nv12:
    case Workload::rgb24_to_nv12: {
        const int pf = wl == Workload::bgra_to_nv12 ? TJPF_BGRA : wl == Workload::rgb24_to_nv12 ? TJPF_RGB : TJPF_RGBA;
        const int pitch = (wl == Workload::rgb24_to_nv12 ? 3 : 4) * im.w;
        check(tjEncodeYUV3(enc, const_cast<uint8_t *>(src), im.w, pitch, im.h, pf, dst, 1, TJSAMP_420, 0));
        return true;
    }
    case Workload::i420_to_rgba:
    case Workload::i420_to_rgb24: {
        const bool rgb = wl == Workload::i420_to_rgb24;
        check(tjDecodeYUV(dec, const_cast<uint8_t *>(src), 1, TJSAMP_420, dst, im.w, (rgb ? 3 : 4) * im.w, im.h,
                          rgb ? TJPF_RGB : TJPF_RGBA, TJFLAG_FASTUPSAMPLE));
        return true;
    }
    case Workload::nv12_to_rgba:
    case Workload::nv21_to_rgba:
    case Workload::nv12_to_bgra:
    case Workload::rgba_to_i420:
    case Workload::bgra_to_i420:
    case Workload::i420_to_bgra:
    case Workload::bgra_to_i444:
    case Workload::i444_to_bgra: break;
    }
    return false;
}

Chroma written(Workload) { return Chroma::i420; }

}  // namespace

const Contender &libjpeg_turbo() {
    static const Contender c{"libjpeg-turbo", convert, written};
    return c;
}

}  // namespace armbench
