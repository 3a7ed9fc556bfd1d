#include "convert.h"

#include <cstddef>
#include <string>

#include "error.h"
#include "wqcore/frame.h"

namespace wqcsc_tool {

namespace {

int32_t library_format(Format layout) {
    switch (layout) {
    case Format::rgba: return WQCSC_FORMAT_RGBA;
    case Format::bgra: return WQCSC_FORMAT_BGRA;
    case Format::argb: return WQCSC_FORMAT_ARGB;
    case Format::abgr: return WQCSC_FORMAT_ABGR;
    case Format::rgb24: return WQCSC_FORMAT_RGB24;
    case Format::bgr24: return WQCSC_FORMAT_BGR24;
    case Format::nv12: return WQCSC_FORMAT_NV12;
    case Format::nv21: return WQCSC_FORMAT_NV21;
    case Format::i420: return WQCSC_FORMAT_I420;
    case Format::png:
    case Format::y4m: break;
    }
    return 0;  // the library refuses it
}

// The planes of a tightly packed image, as raw_bytes() lays it out. The
// source's planes are only read, though the record holds non-const pointers.
wqcsc_frame frame_of(const Image &image) {
    const size_t w = size_t(image.width), h = size_t(image.height), cw = (w + 1) / 2, ch = (h + 1) / 2;
    uint8_t *base = const_cast<uint8_t *>(image.bytes.data());
    wqcsc_frame f{};
    f.format = library_format(image.format);
    f.width = image.width;
    f.height = image.height;
    f.plane[0] = base;
    if (!is_yuv420(image.format)) {
        f.stride[0] = ptrdiff_t(packed_pixel_bytes(image.format) * w);
        return f;
    }
    f.stride[0] = ptrdiff_t(w);
    f.plane[1] = base + w * h;
    if (image.format == Format::i420) {
        f.stride[1] = f.stride[2] = ptrdiff_t(cw);
        f.plane[2] = f.plane[1] + cw * ch;
    } else {
        f.stride[1] = ptrdiff_t(2 * cw);
    }
    return f;
}

}  // namespace

std::string colour_text(const Colour &c, bool chroma) {
    std::string text = c.matrix == Matrix::bt709 ? "BT.709" : c.matrix == Matrix::bt2020 ? "BT.2020" : "BT.601";
    text += c.range == Range::limited ? " limited range" : " full range";
    if (chroma) text += c.chroma == Chroma::average ? ", averaged chroma" : ", top-left chroma";
    return text;
}

const Image &convert(const Image &in, Format to, Image &scratch, const Colour &colour) {
    if (in.format == to) return in;
    scratch.format = to;
    scratch.width = in.width;
    scratch.height = in.height;
    scratch.frame_params = is_yuv420(in.format) && is_yuv420(to) ? in.frame_params : std::string();
    scratch.bytes.resize(size_t(raw_bytes(to, in.width, in.height)));
    const wqcsc_frame src = frame_of(in), dst = frame_of(scratch);
    // On the calling thread: reading and writing a frame cost more than
    // converting it, and helper threads only added wake-ups (half the frame
    // rate at 1920x1080 on a busy machine).
    wqcsc_options options{};
    options.size = sizeof options;
    options.threads = 1;
    // Only what the conversion computes with: re-layouts stay copies.
    if (uses_matrix(in.format, to)) {
        options.matrix = colour.matrix == Matrix::bt709    ? WQCSC_MATRIX_BT709
                         : colour.matrix == Matrix::bt2020 ? WQCSC_MATRIX_BT2020
                                                           : WQCSC_MATRIX_BT601;
        options.range = colour.range == Range::limited ? WQCSC_RANGE_LIMITED : WQCSC_RANGE_FULL;
    }
    if (uses_chroma(in.format, to))
        options.chroma = colour.chroma == Chroma::average ? WQCSC_CHROMA_AVERAGE : WQCSC_CHROMA_TOPLEFT;
    const int32_t rc = wqcsc_convert(&src, &dst, &options);
    if (rc != WQCSC_OK)
        throw ToolError("cannot convert a " + std::to_string(in.width) + "x" + std::to_string(in.height) + " " +
                        format_name(in.format) + " frame to " + format_name(to) + ": " + wqcsc_strerror(rc));
    return scratch;
}

}  // namespace wqcsc_tool
