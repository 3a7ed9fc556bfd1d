// SPDX-License-Identifier: BSD-3-Clause
#include "formats.h"

#include <cctype>

#include "error.h"

namespace wqcsc_tool {

namespace {

// Translates format names and file extensions to Format values and back, and works out how many
// bytes an image of each layout takes. One table serves both directions and is searched from the
// top, so its order decides which of several aliases is printed, and an alias accepted as a name
// is accepted as an extension too. raw_bytes() rests on the two classifiers, packed_pixel_bytes()
// for RGB and sampling_of() for YCbCr. Nothing here is mutable, so calls may come in any order.
struct FormatName {
    const char *name;
    Format format;
};

// First entry per format is its canonical name.
constexpr FormatName kNames[] = {
    {"png", Format::png},     {"rgba", Format::rgba},   {"bgra", Format::bgra},   {"argb", Format::argb},
    {"abgr", Format::abgr},   {"rgb24", Format::rgb24}, {"bgr24", Format::bgr24}, {"nv12", Format::nv12},
    {"nv21", Format::nv21},   {"i420", Format::i420},   {"y4m", Format::y4m},     {"yuv420p", Format::i420},
    {"yuv", Format::i420},    {"yuyv422", Format::yuyv422}, {"uyvy422", Format::uyvy422},
    {"yvyu422", Format::yvyu422}, {"yuv422p", Format::yuv422p}, {"nv16", Format::nv16},
    {"yuv444p", Format::yuv444p}, {"nv24", Format::nv24},       {"gray", Format::gray},
    {"yuyv", Format::yuyv422},    {"yuy2", Format::yuyv422},    {"uyvy", Format::uyvy422},
    {"yvyu", Format::yvyu422},    {"i422", Format::yuv422p},    {"i444", Format::yuv444p},
    {"gray8", Format::gray},      {"y800", Format::gray},
};

// Used only in error messages and kept by hand: a format added to kNames has to be added here and
// to kKnownExtensions as well.
constexpr char kKnown[] = "png, rgba, bgra, argb, abgr, rgb24, bgr24, nv12, nv21, i420 or yuv420p, yuyv422, "
                          "uyvy422, yvyu422, yuv422p, nv16, yuv444p, nv24, gray, y4m";
constexpr char kKnownExtensions[] = ".png .rgba .bgra .argb .abgr .rgb24 .bgr24 .nv12 .nv21 .i420 .yuv .yuyv422 "
                                    ".uyvy422 .yvyu422 .yuv422p .nv16 .yuv444p .nv24 .gray .y4m";

// std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
// for bytes above 127.
std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

const char *format_name(Format f) {
    for (const FormatName &n : kNames)
        if (n.format == f) return n.name;
    return "?";
}

const char *ffmpeg_pix_fmt(Format f) {
    switch (f) {
    // The one raw layout whose canonical name differs from FFmpeg's; others reach the default and
    // pass their name through.
    case Format::i420: return "yuv420p";
    case Format::y4m:
    case Format::png: return "";
    default: return format_name(f);
    }
}

const char *format_extension(Format f) { return format_name(f); }

Format parse_format(const std::string &name) {
    const std::string key = lower(name);
    for (const FormatName &n : kNames)
        if (key == n.name) return n.format;
    throw ToolError("unknown format '" + name + "' (known: " + kKnown + ")");
}

Format format_from_extension(const std::string &path) {
    if (path == "-") throw ToolError("standard input and output have no extension: name the format with -f or -t");
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // Refuses a name with no dot, a dot that belongs to a directory ("dir.d/frame") and a dot at
    // the very end ("frame.").
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        throw ToolError("cannot tell the format of '" + path + "' without an extension: name it with -f or -t");
    const std::string ext = path.substr(dot + 1);
    for (const FormatName &n : kNames)
        if (lower(ext) == n.name) return n.format;
    throw ToolError("unknown format '." + ext + "' of '" + path +
                    "' (known: " + kKnownExtensions + "): name it with -f or -t");
}

Sampling sampling_of(Format layout) {
    switch (layout) {
    case Format::nv12:
    case Format::nv21:
    case Format::i420:
    case Format::y4m: return Sampling::yuv420;
    case Format::yuyv422:
    case Format::uyvy422:
    case Format::yvyu422:
    case Format::yuv422p:
    case Format::nv16: return Sampling::yuv422;
    case Format::yuv444p:
    case Format::nv24: return Sampling::yuv444;
    case Format::gray: return Sampling::mono;
    default: return Sampling::rgb;
    }
}

size_t packed_pixel_bytes(Format f) {
    switch (f) {
    case Format::rgba:
    case Format::bgra:
    case Format::argb:
    case Format::abgr: return 4;
    case Format::rgb24:
    case Format::bgr24: return 3;
    default: return 0;
    }
}

uint64_t raw_bytes(Format f, int32_t width, int32_t height) {
    const uint64_t w = width > 0 ? uint64_t(width) : 0, h = height > 0 ? uint64_t(height) : 0;
    // Chroma sides round up, so an odd edge keeps its sample: 5x3 I420 has cw 3 and ch 2, giving
    // 15 + 2*3*2 = 27 bytes.
    const uint64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (f == Format::png) return 0;
    // Has to precede the sampling switch, whose default would count four-byte pixels as three.
    if (packed_pixel_bytes(f) != 0) return packed_pixel_bytes(f) * w * h;
    switch (f) {
    case Format::yuyv422:
    case Format::uyvy422:
    // Two pixels share four bytes, and an odd width is padded to a full pair: 5 pixels take 12
    // bytes a row.
    case Format::yvyu422: return 4 * cw * h;
    case Format::gray: return w * h;
    default: break;
    }
    switch (sampling_of(f)) {
    case Sampling::yuv420: return w * h + 2 * cw * ch;
    case Sampling::yuv422: return w * h + 2 * cw * h;
    default: return 3 * w * h;  // 4:4:4
    }
}

}  // namespace wqcsc_tool
