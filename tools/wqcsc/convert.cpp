// SPDX-License-Identifier: BSD-3-Clause
#include "convert.h"

#include <cstddef>
#include <string>

#include "error.h"
#include "wqcore/frame.h"

namespace wqcsc_tool {

namespace {

// Converts a frame between raw layouts by describing both byte buffers as library frame records
// and making one wqcsc_convert call over them. The output image is sized first, because the
// records point straight into the bytes and a later resize could leave them dangling. Plane
// offsets and strides come from the layout's chroma sampling. Comparing the two samplings also
// decides which colour options are filled in; the others stay zero.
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
    case Format::yuyv422: return WQCSC_FORMAT_YUYV;
    case Format::uyvy422: return WQCSC_FORMAT_UYVY;
    case Format::yvyu422: return WQCSC_FORMAT_YVYU;
    case Format::yuv422p: return WQCSC_FORMAT_I422;
    case Format::nv16: return WQCSC_FORMAT_NV16;
    case Format::yuv444p: return WQCSC_FORMAT_I444;
    case Format::nv24: return WQCSC_FORMAT_NV24;
    case Format::gray: return WQCSC_FORMAT_GRAY8;
    case Format::png:
    case Format::y4m: break;
    }
    return 0;  // the library refuses it
}

// Chroma samples across and down one frame (0 for RGB and grey).
struct ChromaGrid {
    size_t across, down;
};

// Halved sides round up, so an odd last column or row still has its chroma sample: 5x3 gives 3x2
// in 4:2:0 and 3x3 in 4:2:2.
ChromaGrid chroma_grid(Format layout, size_t w, size_t h) {
    switch (sampling_of(layout)) {
    case Sampling::yuv420: return {(w + 1) / 2, (h + 1) / 2};
    case Sampling::yuv422: return {(w + 1) / 2, h};
    case Sampling::yuv444: return {w, h};
    default: return {0, 0};
    }
}

bool is_packed_422(Format f) { return f == Format::yuyv422 || f == Format::uyvy422 || f == Format::yvyu422; }
bool is_planar(Format f) { return f == Format::i420 || f == Format::yuv422p || f == Format::yuv444p; }

// The planes of a tightly packed image, as raw_bytes() lays it out. The
// source's planes are only read, though the record holds non-const pointers.
wqcsc_frame frame_of(const Image &image) {
    const size_t w = size_t(image.width), h = size_t(image.height);
    const ChromaGrid c = chroma_grid(image.format, w, h);
    uint8_t *base = const_cast<uint8_t *>(image.bytes.data());
    wqcsc_frame f{};
    f.format = library_format(image.format);
    f.width = image.width;
    f.height = image.height;
    f.plane[0] = base;
    if (!is_ycbcr(image.format)) {
        f.stride[0] = ptrdiff_t(packed_pixel_bytes(image.format) * w);
        return f;
    }
    if (is_packed_422(image.format)) {
        // Two pixels share one four-byte group, and an odd width still takes a whole last group: 5
        // pixels make 3 groups, 12 bytes a row.
        f.stride[0] = ptrdiff_t(4 * c.across);
        return f;
    }
    f.stride[0] = ptrdiff_t(w);
    // Grey stops here with its chroma plane pointers and strides still zero from the
    // initialisation.
    if (image.format == Format::gray) return f;
    f.plane[1] = base + w * h;
    if (is_planar(image.format)) {
        // The planes follow each other without padding. For 5x3 I420, luma takes 15 bytes, plane 1
        // starts at 15 and plane 2 at 15 + 3 * 2 = 21.
        f.stride[1] = f.stride[2] = ptrdiff_t(c.across);
        f.plane[2] = f.plane[1] + c.across * c.down;
    } else {
        // Both chroma samples of a position sit side by side in plane 1, so plane 2 stays null.
        // With an odd width this row is longer than the luma row: 6 bytes for 5 pixels.
        f.stride[1] = ptrdiff_t(2 * c.across);
    }
    return f;
}

// Chroma samples a pixel has across and down, in halves: 1 for a 4:2:0
// block's side, 2 for a sample of its own; RGB has 2 both ways.
struct Density {
    int across, down;
};

Density density(Format layout) {
    switch (sampling_of(layout)) {
    case Sampling::yuv420: return {1, 1};
    case Sampling::yuv422: return {1, 2};
    // Grey would land here too and pass for full chroma, so both callers return before asking
    // about it.
    default: return {2, 2};
    }
}

int32_t library_chroma(Chroma c) {
    return c == Chroma::center ? WQCSC_CHROMA_CENTER : c == Chroma::left ? WQCSC_CHROMA_LEFT : WQCSC_CHROMA_TOPLEFT;
}

}  // namespace

bool reduces_chroma(Format from, Format to) {
    if (sampling_of(from) == Sampling::mono || sampling_of(to) == Sampling::mono || !is_ycbcr(to)) return false;
    const Density a = density(from), b = density(to);
    // A loss in one direction is enough: 4:2:2 to 4:2:0 goes from {1, 2} to {1, 1}, so only `down`
    // falls.
    return b.across < a.across || b.down < a.down;
}

bool enlarges_chroma(Format from, Format to) {
    if (sampling_of(from) == Sampling::mono || sampling_of(to) == Sampling::mono || !is_ycbcr(from)) return false;
    const Density a = density(from), b = density(to);
    // The mirror of reduces_chroma(): 4:2:0 to RGB goes from {1, 1} to {2, 2}. No pair of layouts
    // satisfies both functions, since neither count falls from 4:2:0 through 4:2:2 to 4:4:4.
    return b.across > a.across || b.down > a.down;
}

std::string colour_text(const Colour &c, bool chroma, bool linear) {
    std::string text = c.matrix == Matrix::bt709 ? "BT.709" : c.matrix == Matrix::bt2020 ? "BT.2020" : "BT.601";
    text += c.range == Range::limited ? " limited range" : " full range";
    if (chroma)
        text += c.chroma == Chroma::center ? ", averaged chroma"
                : c.chroma == Chroma::left ? ", left-sited chroma"
                                           : ", top-left chroma";
    if (linear)
        text += c.chroma == Chroma::center ? ", linear chroma (centre-sited)"
                : c.chroma == Chroma::left ? ", linear chroma (left-sited)"
                                           : ", linear chroma (top-left-sited)";
    return text;
}

const Image &convert(const Image &in, Format to, Image &scratch, const Colour &colour) {
    // The result may be `in` itself with `scratch` untouched, so callers must use the returned
    // reference. `scratch` must be a different image from `in`, as its format is overwritten
    // before the source is described.
    if (in.format == to) return in;
    scratch.format = to;
    scratch.width = in.width;
    scratch.height = in.height;
    const bool same_sampling = is_ycbcr(in.format) && sampling_of(in.format) == sampling_of(to);
    // Assigned in both cases, because a reused scratch still holds the parameters of an earlier
    // frame.
    scratch.frame_params = same_sampling ? in.frame_params : std::string();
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
    // With nearest upsampling, NV12 to RGBA leaves the siting at zero; with linear it is set, as
    // it is for RGBA to NV12 either way.
    if (uses_siting(in.format, to, colour.upsampling)) options.chroma = library_chroma(colour.chroma);
    if (enlarges_chroma(in.format, to) && colour.upsampling == Upsampling::linear)
        options.upsampling = WQCSC_UPSAMPLING_LINEAR;
    const int32_t rc = wqcsc_convert(&src, &dst, &options);
    // By now scratch already has the new format and size, so after a throw its contents are not a
    // usable frame.
    if (rc != WQCSC_OK)
        throw ToolError("cannot convert a " + std::to_string(in.width) + "x" + std::to_string(in.height) + " " +
                        format_name(in.format) + " frame to " + format_name(to) + ": " + wqcsc_strerror(rc));
    return scratch;
}

}  // namespace wqcsc_tool
