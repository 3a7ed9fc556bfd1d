#include "convert.h"

#include "wqcore/csc.h"

namespace wqcsc_tool {

namespace {

csc_convert_fn to_rgba_fn(Format from) {
    switch (from) {
    case Format::nv12: return nv12_to_rgba8888;
    case Format::nv21: return nv21_to_rgba8888;
    case Format::i420: return yuv420_to_rgba8888;
    default: return nullptr;
    }
}

csc_convert_fn from_rgba_fn(Format to) {
    switch (to) {
    case Format::nv12: return rgba8888_to_nv12;
    case Format::nv21: return rgba8888_to_nv21;
    case Format::i420: return rgba8888_to_yuv420;
    default: return nullptr;
    }
}

Image run(csc_convert_fn fn, const Image &in, Format to) {
    Image out;
    out.format = to;
    out.width = in.width;
    out.height = in.height;
    out.bytes.resize(size_t(raw_bytes(to, in.width, in.height)));
    fn(in.width, in.height, in.bytes.data(), out.bytes.data());
    return out;
}

}  // namespace

Image convert(const Image &in, Format to) {
    if (to == Format::png) to = Format::rgba;
    if (in.format == to) return in;
    if (in.format == Format::rgba) return run(from_rgba_fn(to), in, to);
    const Image rgba = run(to_rgba_fn(in.format), in, Format::rgba);
    return to == Format::rgba ? rgba : run(from_rgba_fn(to), rgba, to);
}

}  // namespace wqcsc_tool
