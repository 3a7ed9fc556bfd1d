/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// YUV4MPEG2 stream headers: "YUV4MPEG2" and space-separated parameters, each
// a letter and a value: W width, H height, F rate (n:d), I interlacing,
// A pixel aspect (n:d), C chroma, X extensions. 8-bit 4:2:0, 4:2:2, 4:4:4
// and mono streams are read.
#include <cstdint>
#include <string>

#include "formats.h"

namespace wqcsc_tool {

enum class Range { unknown, full, limited };
// Where chroma samples sit: on the block's top-left pixel (C420paldv),
// at its centre (C420jpeg) or between its two left pixels (C420mpeg2).
enum class Chroma { topleft, center, left };

struct Y4mHeader {
    int32_t width = 0, height = 0;    // 1 to 65535 each
    uint32_t rate_num = 25, rate_den = 1;
    char interlace = 'p';             // p, t, b, m or ?
    uint32_t aspect_num = 1, aspect_den = 1;  // 0:0 when unknown
    Range range = Range::unknown;     // XCOLORRANGE=FULL / LIMITED
    std::string range_given;          // the value of any other XCOLORRANGE=
    std::string chroma;               // the C parameter as given (C420jpeg, C422, ...); "" when absent
};

// The largest width and height a Y4M header may give.
constexpr int32_t kY4mMaxSide = 65535;

// Parses a header line (without its '\n'). Missing F, I, A and C take the
// defaults above (a missing C means 4:2:0); W and H are required; unknown
// parameters and X extensions other than XCOLORRANGE are ignored (an
// XCOLORRANGE of another value leaves the range unknown, kept in range_given). Throws
// ToolError naming the parameter for a missing or malformed size, a size of
// 0 or beyond kY4mMaxSide, a malformed F or A, an interlacing letter other
// than p, t, b, m, ?, or a chroma other than C420jpeg, C420mpeg2, C420paldv,
// C420 (4:2:0), C422, C444 and Cmono.
Y4mHeader parse_y4m_header(const std::string &line);

// The layout of a stream's frames for its C parameter: I420 (none or a
// C420 tag), yuv422p (C422), yuv444p (C444) or gray (Cmono).
Format y4m_layout(const std::string &chroma);
// Whether the C parameter names a 4:2:0 siting (C420jpeg, C420mpeg2,
// C420paldv), and that siting; an untagged 4:2:0 stream is centre-sited,
// as C420jpeg, the format's own default.
bool y4m_names_siting(const std::string &chroma);
Chroma y4m_siting(const std::string &chroma);
// The C parameter for frames of `layout` (I420, yuv422p, yuv444p or gray)
// whose chroma sits at `siting` (4:2:0 only).
std::string y4m_chroma_tag(Format layout, Chroma siting);

// The header line (with its '\n') for a stream: the chroma tag (none when
// `chroma` is empty) with its XYSCSS twin, and XCOLORRANGE=FULL or LIMITED
// (none for an unknown range).
std::string y4m_header_line(const Y4mHeader &header);

// Whether a frame header line (without its '\n') is "FRAME", alone or
// followed by parameters (which carry nothing the frame's bytes need).
bool is_y4m_frame_line(const std::string &line);

}  // namespace wqcsc_tool
