/*
 * Turns the command line into an Options value, or throws ToolError with a one-line reason.
 * parse_args walks argv once, sorting words into options and file names, and passes a size to
 * parse_size, which splits it and has parse_side classify each half. Asking for help only sets a
 * flag, so a later bad argument still throws.
 */
#include "args.h"

#include <cstddef>
#include <cstdint>

#include "error.h"

namespace wqcsc_tool {

namespace {

// Reasons are returned rather than thrown so that parse_size can look at both sides before it
// picks one message.
enum class Side { ok, malformed, negative, zero, too_large };

// Writes value only when it returns Side::ok.
Side parse_side(const std::string &s, int32_t &value) {
    // The minus sign is tested before the digits, so "-5" is reported as out of range and not as
    // malformed; so is "-abc".
    if (!s.empty() && s[0] == '-') return Side::negative;
    // Only plain digits pass: a plus sign, a blank or a second separator is malformed. In "1x2x3"
    // the right half is "2x3" and fails here.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return Side::malformed;
    int64_t v = 0;
    for (char c : s) {
        // v is at most 2147483647 before this step, so the result is at most 21474836479 and fits
        // in 64 bits. Leaving at the first excess keeps that true for any number of digits.
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) return Side::too_large;
    }
    // Tested on the value and not the text, so "000" is zero too, while "0640" is accepted as 640.
    if (v == 0) return Side::zero;
    value = int32_t(v);
    return Side::ok;
}

}  // namespace

Size parse_size(const std::string &text) {
    const size_t x = text.find_first_of("xX");
    Size size;
    // Without a separator both halves count as malformed, and substr is not reached with npos.
    // With a trailing one, as in "640x", the right half is empty and fails in parse_side.
    const Side w = x == std::string::npos ? Side::malformed : parse_side(text.substr(0, x), size.width);
    const Side h = x == std::string::npos ? Side::malformed : parse_side(text.substr(x + 1), size.height);
    const std::string bad = "bad size '" + text + "': ";
    // The order of these checks sets which message wins when the sides fail differently:
    // "0x99999999999" is told that sides must be 1 or more, not that one is too large.
    if (w == Side::malformed || h == Side::malformed) throw ToolError(bad + "expected WIDTHxHEIGHT, as in 1920x1080");
    if (w == Side::negative || h == Side::negative || w == Side::zero || h == Side::zero)
        throw ToolError(bad + "width and height must be 1 or more");
    if (w == Side::too_large || h == Side::too_large)
        throw ToolError(bad + "width and height must be at most 2147483647");
    // The RGBA image is the largest buffer of a conversion: 4*w*h < 2^64,
    // but it must also be addressable as one object.
    if (4 * uint64_t(size.width) * uint64_t(size.height) > uint64_t(PTRDIFF_MAX))
        throw ToolError(bad + "an RGBA image of that size does not fit in memory");
    return size;
}

Options parse_args(int argc, char **argv) {
    Options o;
    // Takes the next word as it stands, even if it begins with a dash, and advances the loop's own
    // i so that the word is not parsed again as an option.
    auto value = [&](int &i, const std::string &opt) -> std::string {
        if (i + 1 >= argc) throw ToolError("option " + opt + " needs a value (see wqcsc --help)");
        return argv[++i];
    };
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" and an empty word are file names, not options. Short options cannot be joined
        // and values need their own word, so "-qf" and "--size=4x4" end as unknown options. A
        // repeated option overwrites the earlier value.
        if (only_files || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            only_files = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "-q" || a == "--quiet") {
            o.quiet = true;
        } else if (a == "-f" || a == "--from") {
            o.from = parse_format(value(i, a));
        } else if (a == "-t" || a == "--to") {
            o.to = parse_format(value(i, a));
        } else if (a == "-s" || a == "--size") {
            o.size = parse_size(value(i, a));
        } else if (a == "-d" || a == "--dir") {
            o.out_dir = value(i, a);
            // An empty out_dir is also the state without -d, so an empty name has to be refused
            // here.
            if (o.out_dir.empty()) throw ToolError("option " + a + " needs a directory name");
        } else {
            throw ToolError("unknown option '" + a + "' (see wqcsc --help)");
        }
    }
    return o;
}

// The text is one string literal, so the pointer stays valid for the whole run and must not be
// freed.
const char *usage_text() {
    return "usage: wqcsc                       run the demo on the built-in 1920x1080 test image\n"
           "                                   (writes raw files to wqcsc-demo/)\n"
           "       wqcsc [options] IN OUT      convert one file\n"
           "       wqcsc [options] -t FMT -d DIR IN...\n"
           "                                   convert several files into DIR/<name>.<fmt>\n"
           "options:\n"
           "  -f, --from FMT   format of the input(s)   (default: from the extension)\n"
           "  -t, --to FMT     format of the output(s)  (default: from the extension)\n"
           "  -s, --size WxH   width and height of raw inputs (PNG files carry their own)\n"
           "  -d, --dir DIR    output directory for several inputs (made if missing)\n"
           "  -q, --quiet      print nothing but errors\n"
           "  -h, --help       this text\n"
           "formats (extension = name; .yuv and yuv420p mean i420):\n"
           "  png   any PNG in, 8-bit RGBA PNG out\n"
           "  rgba  raw R,G,B,A bytes, 4*w*h               (ffmpeg -pix_fmt rgba)\n"
           "  nv12  Y plane, then interleaved Cb,Cr rows    (ffmpeg -pix_fmt nv12)\n"
           "  nv21  Y plane, then interleaved Cr,Cb rows    (ffmpeg -pix_fmt nv21)\n"
           "  i420  Y plane, Cb plane, Cr plane             (ffmpeg -pix_fmt yuv420p)\n"
           "  The 4:2:0 files are w*h + 2*ceil(w/2)*ceil(h/2) bytes, full-range BT.601\n"
           "  (ffmpeg: -color_range pc). NV12/NV21 chroma rows are 2*ceil(w/2) bytes\n"
           "  apart, so for odd widths they are w+1 bytes apart; the layouts are FFmpeg's\n"
           "  for even sizes.\n"
           "  Chroma is that of each 2x2 block's upper left pixel; YCbCr to YCbCr goes\n"
           "  through RGBA. Alpha is dropped on the way to YCbCr and is 255 on the way back.\n"
           "Errors print one line and exit with status 1; nothing is left under OUT.\n";
}

}  // namespace wqcsc_tool
