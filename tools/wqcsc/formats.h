/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// File formats the tool reads and writes: PNG, raw files laid out exactly as
// FFmpeg's rawvideo lays out the matching pix_fmt (at even sizes), and
// YUV4MPEG2 streams of 4:2:0, 4:2:2, 4:4:4 or mono frames in the planar
// layouts.
#include <cstddef>
#include <cstdint>
#include <string>

namespace wqcsc_tool {

enum class Format {
    png, rgba, bgra, argb, abgr, rgb24, bgr24, nv12, nv21, i420, y4m,
    yuyv422, uyvy422, yvyu422, yuv422p, nv16, yuv444p, nv24, gray
};

// How a layout's samples are spread: RGB pixels, or YCbCr with chroma per
// 2x2 block, per horizontal pair, per pixel, or none at all.
enum class Sampling { rgb, yuv420, yuv422, yuv444, mono };

// The canonical name: FFmpeg's pix_fmt for the raw YCbCr layouts added with
// 4:2:2 ("yuyv422", "yuv444p", "gray", ...), "i420" for I420, "png", "y4m".
const char *format_name(Format f);
// FFmpeg's pix_fmt for the raw layout: the format's name, "yuv420p" for
// I420; "" for PNG and Y4M.
const char *ffmpeg_pix_fmt(Format f);
// A format name or alias (case-insensitive): the names above, yuv420p and
// yuv (both I420), yuyv, yuy2, uyvy, yvyu, i422, i444, gray8 and y800.
// Throws ToolError for anything else.
Format parse_format(const std::string &name);
// The format told by a file name's extension (a name above, or .yuv);
// throws ToolError when there is none or it is unknown. "-" (standard input
// or output) has none.
Format format_from_extension(const std::string &path);
// The usual extension for writing a format ("png", "nv12", ...).
const char *format_extension(Format f);

// The layout of a format's pixels in memory: PNG images are RGBA (or grey:
// see the PNG reader), Y4M frames I420 (or the planar layout of their C
// tag); the raw formats are their own layout.
inline Format layout_of(Format f) {
    return f == Format::png ? Format::rgba : f == Format::y4m ? Format::i420 : f;
}
Sampling sampling_of(Format layout);
inline bool is_yuv420(Format f) { return sampling_of(layout_of(f)) == Sampling::yuv420; }
// Y, Cb and Cr (or Y alone): every layout but the RGB ones.
inline bool is_ycbcr(Format f) { return sampling_of(layout_of(f)) != Sampling::rgb; }
// YCbCr with fewer chroma samples than pixels (4:2:0 and 4:2:2).
inline bool is_subsampled(Format f) {
    const Sampling s = sampling_of(layout_of(f));
    return s == Sampling::yuv420 || s == Sampling::yuv422;
}
// Bytes of one pixel of a packed RGB layout (4 or 3); 0 for the others.
size_t packed_pixel_bytes(Format f);

// Bytes of one tightly packed image (or Y4M frame) in the format's layout:
// 4*w*h or 3*w*h packed RGB; 4*ceil(w/2)*h packed 4:2:2; w*h grey; else the
// Y plane and two chroma planes (or one plane of pairs) of ceil(w/2) (4:2:0
// and 4:2:2) or w (4:4:4) samples a row, ceil(h/2) (4:2:0) or h rows.
// Computed in 64 bits: each side is below 2^31, so it cannot wrap.
uint64_t raw_bytes(Format f, int32_t width, int32_t height);

}  // namespace wqcsc_tool
