/*
 * Brings an image into another pixel layout. convert returns the input if nothing has to change;
 * otherwise it sizes the scratch image and then either calls a library converter, when one side is
 * RGBA, or moves the samples with relayout.
 */
#include "convert.h"

#include <cstring>

#include "wqcore/csc.h"

namespace wqcsc_tool {

namespace {

// Null means no converter; convert calls the result unchecked, so it must be given only the
// layouts it supports.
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

// Where a 4:2:0 layout keeps its chroma samples: sample (x, y) of Cb is at
// cb + y * stride + x * step, of Cr likewise.
struct Chroma {
    size_t cb, cr, step, stride;
};

// For 5x3, NV12 gives cb 15, cr 16, step 2, stride 6; I420 gives cb 15, cr 21, step 1, stride 3.
Chroma chroma_of(Format layout, size_t w, size_t h) {
    const size_t luma = w * h, cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (layout) {
    case Format::nv12: return {luma, luma + 1, 2, 2 * cw};
    case Format::nv21: return {luma + 1, luma, 2, 2 * cw};
    default: return {luma, luma + cw * ch, 1, cw};
    }
}

// out must already have its format and size, which prepare sets.
void relayout(const Image &in, Image &out) {
    const size_t w = size_t(in.width), h = size_t(in.height), cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::memcpy(out.bytes.data(), in.bytes.data(), w * h);
    const Chroma s = chroma_of(in.format, w, h), d = chroma_of(out.format, w, h);
    const uint8_t *src = in.bytes.data();
    uint8_t *dst = out.bytes.data();
    for (size_t y = 0; y < ch; ++y)
        for (size_t x = 0; x < cw; ++x) {
            dst[d.cb + y * d.stride + x * d.step] = src[s.cb + y * s.stride + x * s.step];
            dst[d.cr + y * d.stride + x * d.step] = src[s.cr + y * s.stride + x * s.step];
        }
}

void prepare(const Image &in, Format to, Image &out) {
    out.format = to;
    out.width = in.width;
    out.height = in.height;
    out.bytes.resize(size_t(raw_bytes(to, in.width, in.height)));
}

}  // namespace

// in and scratch must be different objects, since prepare overwrites scratch before in is read.
// The result refers to one of them and lives no longer.
const Image &convert(const Image &in, Format to, Image &scratch) {
    if (in.format == to) return in;
    prepare(in, to, scratch);
    if (in.format == Format::rgba) {
        from_rgba_fn(to)(in.width, in.height, in.bytes.data(), scratch.bytes.data());
    } else if (to == Format::rgba) {
        to_rgba_fn(in.format)(in.width, in.height, in.bytes.data(), scratch.bytes.data());
    } else {
        relayout(in, scratch);
    }
    return scratch;
}

}  // namespace wqcsc_tool
