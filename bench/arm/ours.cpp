// This library through its exported entry points, as a caller links it.
#include "wqcore/csc.h"

#include "contender.h"

namespace armbench {
namespace {

bool convert(Workload wl, Image im, const uint8_t *src, uint8_t *dst) {
    switch (wl) {
    case Workload::rgba_to_nv12: rgba8888_to_nv12(im.w, im.h, src, dst); return true;
    case Workload::rgba_to_nv21: rgba8888_to_nv21(im.w, im.h, src, dst); return true;
    case Workload::i420_to_rgba: yuv420_to_rgba8888(im.w, im.h, src, dst); return true;
    case Workload::nv12_to_rgba: nv12_to_rgba8888(im.w, im.h, src, dst); return true;
    case Workload::nv21_to_rgba: nv21_to_rgba8888(im.w, im.h, src, dst); return true;
    }
    return false;
}

Chroma written(Workload wl) { return wl == Workload::rgba_to_nv21 ? Chroma::nv21 : Chroma::nv12; }

}  // namespace

const Contender &ours() {
    static const Contender c{"ours", convert, written};
    return c;
}

}  // namespace armbench
