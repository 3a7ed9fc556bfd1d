#pragma once

// YUV4MPEG2 stream headers: "YUV4MPEG2" and space-separated parameters, each
// a letter and a value: W width, H height, F rate (n:d), I interlacing,
// A pixel aspect (n:d), C chroma, X extensions. Only 4:2:0 streams are read.
#include <cstdint>
#include <string>

namespace wqcsc_tool {

enum class Range { unknown, full, limited };

struct Y4mHeader {
    int32_t width = 0, height = 0;    // 1 to 65535 each
    uint32_t rate_num = 25, rate_den = 1;
    char interlace = 'p';             // p, t, b, m or ?
    uint32_t aspect_num = 1, aspect_den = 1;  // 0:0 when unknown
    Range range = Range::unknown;     // XCOLORRANGE=FULL / LIMITED
    std::string range_given;          // the value of any other XCOLORRANGE=
    std::string chroma;               // the C parameter as given (C420jpeg, ...); "" when absent
};

// The largest width and height a Y4M header may give.
constexpr int32_t kY4mMaxSide = 65535;

// Parses a header line (without its '\n'). Missing F, I, A and C take the
// defaults above (a missing C means 4:2:0); W and H are required; unknown
// parameters and X extensions other than XCOLORRANGE are ignored (an
// XCOLORRANGE of another value leaves the range unknown, kept in range_given). Throws
// ToolError naming the parameter for a missing or malformed size, a size of
// 0 or beyond kY4mMaxSide, a malformed F or A, an interlacing letter other
// than p, t, b, m, ?, or a chroma other than 4:2:0 (C420jpeg, C420mpeg2,
// C420paldv, C420).
Y4mHeader parse_y4m_header(const std::string &line);

// The header line (with its '\n') for a stream: the chroma tag (none when
// `chroma` is empty) with its XYSCSS twin, and XCOLORRANGE=FULL or LIMITED
// (none for an unknown range).
std::string y4m_header_line(const Y4mHeader &header);

// Whether a frame header line (without its '\n') is "FRAME", alone or
// followed by parameters (which carry nothing the frame's bytes need).
bool is_y4m_frame_line(const std::string &line);

}  // namespace wqcsc_tool
