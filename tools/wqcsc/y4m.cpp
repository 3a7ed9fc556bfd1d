// SPDX-License-Identifier: BSD-3-Clause
#include "y4m.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "error.h"

namespace wqcsc_tool {

namespace {

// Converts between the text of a Y4M stream header and Y4mHeader, and maps chroma tags to frame
// layouts and sample positions. parse_y4m_header() splits the line at spaces and hands sizes to
// side() and ratios to ratio(), which report malformed values through bad() as a ToolError.
// y4m_header_line() builds the line in the other direction without checking its fields. The
// remaining functions are stateless lookups on the chroma tag or the frame line.
constexpr char kMagic[] = "YUV4MPEG2";

[[noreturn]] void bad(const std::string &what) { throw ToolError("bad Y4M header: " + what); }

// A decimal number of at most 10 digits (so below 2^34), or -1.
int64_t number(const std::string &s) {
    // The checks come first because std::stoll throws its own exceptions on text without digits or
    // out of range; -1 lets ratio() name the parameter instead.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(s);
}

// Tells text that is no number ("W12a") from a number out of range ("W-5", "W0", "W70000"), so
// each gets its own message.
int32_t side(const std::string &param) {
    const std::string what = std::string(param[0] == 'W' ? "the width" : "the height") + " must be 1 to 65535";
    std::string digits = param.substr(1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        bad(param + ": expected " + param[0] + " and a number");
    // Leading zeros must not count towards the length test below: "W0000720" becomes 720. For
    // "W000" the search finds nothing, everything is erased and the value is 0.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // More than 5 digits is beyond 65535 already, so such a number is never converted and cannot
    // overflow.
    const int64_t v = digits.size() > 5 ? INT64_MAX : digits.empty() ? 0 : std::stoll(digits);
    if (negative || v == 0 || v > kY4mMaxSide) bad(param + ": " + what);
    return int32_t(v);
}

// "n:d" with both at most 2^32 - 1; `zero_ok` allows a 0 (unknown).
void ratio(const std::string &param, bool zero_ok, uint32_t &num, uint32_t &den) {
    const std::string value = param.substr(1);
    const size_t colon = value.find(':');
    const int64_t n = colon == std::string::npos ? -1 : number(value.substr(0, colon));
    const int64_t d = colon == std::string::npos ? -1 : number(value.substr(colon + 1));
    // A missing colon arrives here as -1. "A0:0" passes with `zero_ok`, while "F0:1" is refused.
    if (n < 0 || d < 0 || n > UINT32_MAX || d > UINT32_MAX || (!zero_ok && (n == 0 || d == 0)))
        bad(param + ": expected " + param[0] + "n:d" + (zero_ok ? "" : " with n and d at least 1"));
    num = uint32_t(n);
    den = uint32_t(d);
}

}  // namespace

Y4mHeader parse_y4m_header(const std::string &line) {
    if (line.compare(0, std::strlen(kMagic), kMagic) != 0 ||
        (line.size() > std::strlen(kMagic) && line[std::strlen(kMagic)] != ' '))
        throw ToolError("not a Y4M stream: it does not start with YUV4MPEG2");
    Y4mHeader h;
    bool have_w = false, have_h = false;
    size_t at = std::strlen(kMagic);
    while (at < line.size()) {
        // `at` stands on the space before a parameter, so the search starts one further. In
        // "YUV4MPEG2 W720 H576" `at` is 9 and `end` 14, giving "W720", and the next round starts
        // from the space at 14.
        const size_t end = std::min(line.find(' ', at + 1), line.size());
        const std::string param = line.substr(at + 1, end - at - 1);
        at = end;
        if (param.empty()) continue;  // a doubled space
        switch (param[0]) {
        case 'W': h.width = side(param), have_w = true; break;
        case 'H': h.height = side(param), have_h = true; break;
        case 'F': ratio(param, false, h.rate_num, h.rate_den); break;
        case 'A': ratio(param, true, h.aspect_num, h.aspect_den); break;
        case 'I':
            if (param.size() != 2 || std::strchr("ptbm?", param[1]) == nullptr)
                bad(param + ": expected Ip, It, Ib, Im or I?");
            h.interlace = param[1];
            break;
        case 'C':
            // Compared whole, not by prefix, so a tag with a further suffix such as "C420p10" is
            // refused rather than read as 8-bit.
            if (param != "C420jpeg" && param != "C420mpeg2" && param != "C420paldv" && param != "C420" &&
                param != "C422" && param != "C444" && param != "Cmono")
                bad("chroma " + param +
                    " is not supported (only 8-bit C420jpeg, C420mpeg2, C420paldv, C420, C422, C444, Cmono)");
            h.chroma = param;
            break;
        case 'X':
            if (param == "XCOLORRANGE=FULL") h.range = Range::full;
            if (param == "XCOLORRANGE=LIMITED") h.range = Range::limited;
            if (param.compare(0, 12, "XCOLORRANGE=") == 0 && h.range == Range::unknown) h.range_given = param.substr(12);
            break;  // other extensions carry nothing the frames need
        default: break;  // unknown letters are ignored, as other readers do
        }
    }
    if (!have_w || !have_h) bad(std::string("no ") + (have_w ? "height (H)" : "width (W)"));
    return h;
}

// A default header of 720x576 gives "YUV4MPEG2 W720 H576 F25:1 Ip A1:1" and a newline.
std::string y4m_header_line(const Y4mHeader &h) {
    std::string line = std::string(kMagic) + " W" + std::to_string(h.width) + " H" + std::to_string(h.height) +
                       " F" + std::to_string(h.rate_num) + ":" + std::to_string(h.rate_den) + " I" + h.interlace +
                       " A" + std::to_string(h.aspect_num) + ":" + std::to_string(h.aspect_den);
    if (!h.chroma.empty()) line += " " + h.chroma;
    // The siting again in the extension some readers look for instead.
    if (h.chroma == "C420jpeg") line += " XYSCSS=420JPEG";
    // A plain "C420" gets no such extension, as it names no siting.
    if (h.chroma == "C420mpeg2") line += " XYSCSS=420MPEG2";
    if (h.chroma == "C420paldv") line += " XYSCSS=420PALDV";
    if (h.chroma == "C422") line += " XYSCSS=422";
    if (h.chroma == "C444") line += " XYSCSS=444";
    if (h.range == Range::full) line += " XCOLORRANGE=FULL";
    if (h.range == Range::limited) line += " XCOLORRANGE=LIMITED";
    return line + "\n";
}

// An empty tag and each C420 variant end at I420; they differ in siting, not in layout.
Format y4m_layout(const std::string &chroma) {
    if (chroma == "C422") return Format::yuv422p;
    if (chroma == "C444") return Format::yuv444p;
    if (chroma == "Cmono") return Format::gray;
    return Format::i420;
}

// False for "C420" and an empty tag, where y4m_siting() still answers center; this tells a stated
// siting from an assumed one.
bool y4m_names_siting(const std::string &chroma) {
    return chroma == "C420jpeg" || chroma == "C420mpeg2" || chroma == "C420paldv";
}

Chroma y4m_siting(const std::string &chroma) {
    return chroma == "C420mpeg2" ? Chroma::left : chroma == "C420paldv" ? Chroma::topleft : Chroma::center;
}

// For 4:2:0 this is the inverse of y4m_siting(): left gives "C420mpeg2", which reads back as left.
// The other layouts return before `siting` is looked at.
std::string y4m_chroma_tag(Format layout, Chroma siting) {
    switch (layout) {
    case Format::yuv422p: return "C422";
    case Format::yuv444p: return "C444";
    case Format::gray: return "Cmono";
    default: break;
    }
    return siting == Chroma::left ? "C420mpeg2" : siting == Chroma::topleft ? "C420paldv" : "C420jpeg";
}

// The sixth character is checked so that "FRAME Ip" passes and "FRAMES" does not.
bool is_y4m_frame_line(const std::string &line) { return line.compare(0, 5, "FRAME") == 0 && (line.size() == 5 || line[5] == ' '); }

}  // namespace wqcsc_tool
