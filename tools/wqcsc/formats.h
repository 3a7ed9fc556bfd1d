#pragma once

// File formats the tool reads and writes: PNG, raw files laid out exactly as
// FFmpeg's rawvideo lays out the matching pix_fmt (at even sizes), and
// YUV4MPEG2 streams of 4:2:0 frames in the I420 layout.
#include <cstddef>
#include <cstdint>
#include <string>

namespace wqcsc_tool {

enum class Format { png, rgba, bgra, argb, abgr, rgb24, bgr24, nv12, nv21, i420, y4m };

// "png", "rgba", "bgra", "argb", "abgr", "rgb24", "bgr24", "nv12", "nv21",
// "i420", "y4m".
const char *format_name(Format f);
// FFmpeg's pix_fmt for the raw layout: the format's name, "yuv420p" for
// I420; "" for PNG and Y4M.
const char *ffmpeg_pix_fmt(Format f);
// A format name or alias (case-insensitive): the names above, yuv420p and
// yuv (both I420). Throws ToolError for anything else.
Format parse_format(const std::string &name);
// The format told by a file name's extension (a name above, or .yuv);
// throws ToolError when there is none or it is unknown. "-" (standard input
// or output) has none.
Format format_from_extension(const std::string &path);
// The usual extension for writing a format ("png", "nv12", ...).
const char *format_extension(Format f);

// The layout of a format's pixels in memory: PNG images are RGBA, Y4M frames
// are I420; the raw formats are their own layout.
inline Format layout_of(Format f) {
    return f == Format::png ? Format::rgba : f == Format::y4m ? Format::i420 : f;
}
inline bool is_yuv420(Format f) {
    const Format l = layout_of(f);
    return l == Format::nv12 || l == Format::nv21 || l == Format::i420;
}
// Bytes of one pixel of a packed layout (4 or 3); 0 for the 4:2:0 ones.
size_t packed_pixel_bytes(Format f);

// Bytes of one tightly packed image (or Y4M frame) in the format's layout:
// 4*w*h or 3*w*h packed; for NV12/NV21 and I420 w*h + 2*ceil(w/2)*ceil(h/2)
// (chroma rows of 2*ceil(w/2) bytes in NV12/NV21). Computed in 64 bits: each
// side is below 2^31, so it cannot wrap.
uint64_t raw_bytes(Format f, int32_t width, int32_t height);

}  // namespace wqcsc_tool
