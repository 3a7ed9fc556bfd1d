// SPDX-License-Identifier: BSD-3-Clause
#include "args.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "error.h"

namespace wqcsc_tool {

namespace {

// Turns the command line into an Options value and throws ToolError, with the offending text
// quoted, at the first argument it cannot accept. parse_args walks argv once from left to right
// and hands each option's value to the parser for its type, so a repeated option keeps its last
// value while file names pile up in order. Numbers go through two digit-only readers: count
// returns nothing on bad text and leaves the message to its caller, while parse_side returns a
// Side code, which lets parse_size look at width and height together before it picks an error.
enum class Side { ok, malformed, negative, zero, too_large };

// Writes value only when it returns ok, so the caller must check the code before reading it. A
// leading minus is tested first, so "-5" and even "-abc" come back as negative, not malformed.
Side parse_side(const std::string &s, int32_t &value) {
    if (!s.empty() && s[0] == '-') return Side::negative;
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return Side::malformed;
    int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        // Checking after each digit keeps v in range however long the text is: v is at most
        // 2147483647 before the next step, so v * 10 + 9 fits easily in 64 bits. Leading zeros do
        // no harm, and "007" gives 7.
        if (v > INT32_MAX) return Side::too_large;
    }
    if (v == 0) return Side::zero;
    value = int32_t(v);
    return Side::ok;
}

// A decimal count below 2^63, or nothing.
std::optional<uint64_t> count(const std::string &s) {
    // Eighteen digits reach at most 10^18 - 1, so stoull cannot throw out_of_range here. The digit
    // test matters as well, because stoull would skip leading spaces, accept a sign and stop
    // quietly at the first letter. The limit is on characters, so leading zeros count towards it.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(s);
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a byte above 127 becomes where char is signed.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Matches without regard to case, so "BT709" works, while the error quotes the text as it was
// typed. The parsers for range, chroma and upsampling follow the same pattern, and their names
// must be written here in lower case to match.
Matrix parse_matrix(const std::string &text) {
    const std::string v = lower(text);
    if (v == "bt601") return Matrix::bt601;
    if (v == "bt709") return Matrix::bt709;
    if (v == "bt2020") return Matrix::bt2020;
    throw ToolError("bad matrix '" + text + "': expected bt601, bt709 or bt2020");
}

Range parse_range(const std::string &text) {
    const std::string v = lower(text);
    if (v == "full" || v == "pc") return Range::full;
    if (v == "limited" || v == "tv") return Range::limited;
    throw ToolError("bad range '" + text + "': expected full (or pc) or limited (or tv)");
}

Chroma parse_chroma(const std::string &text) {
    const std::string v = lower(text);
    if (v == "topleft") return Chroma::topleft;
    if (v == "center" || v == "average") return Chroma::center;
    if (v == "left") return Chroma::left;
    throw ToolError("bad chroma '" + text + "': expected topleft, center (or average) or left");
}

Upsampling parse_upsampling(const std::string &text) {
    const std::string v = lower(text);
    if (v == "nearest") return Upsampling::nearest;
    if (v == "linear") return Upsampling::linear;
    throw ToolError("bad upsampling '" + text + "': expected nearest or linear");
}

FrameRange parse_frame_range(const std::string &text) {
    // Splits at the first colon; a second one ends up in the right half, where count refuses it,
    // so "1:2:3" is an error.
    const size_t colon = text.find(':');
    const std::string bad = "bad frame range '" + text + "': ";
    if (colon == std::string::npos) throw ToolError(bad + "expected A:B (frames A to B-1, from 0), A: or :B");
    const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
    FrameRange range;
    // count gives nothing for an empty half as well as for a bad one, so the test below also asks
    // whether the half was empty. That lets "5:" and ":10" through but stops "5:x" and a lone ":".
    const std::optional<uint64_t> first = count(a), end = count(b);
    if ((!a.empty() && !first) || (!b.empty() && !end) || (a.empty() && b.empty()))
        throw ToolError(bad + "expected A:B (frames A to B-1, from 0), A: or :B");
    // An open start means frame 0, and an open end stays unset: ":10" gives 0 and 10, "5:" gives 5
    // and no end.
    range.first = first.value_or(0);
    range.end = end;
    // The end is exclusive, so "2:5" is frames 2, 3 and 4, while "5:5" and ":0" hold none and are
    // refused.
    if (end && *end <= range.first) throw ToolError(bad + "selects no frame (B must be more than A)");
    return range;
}

Rate parse_rate(const std::string &text) {
    const size_t sep = text.find_first_of(":/");
    const std::optional<uint64_t> num = count(text.substr(0, sep));
    // Without a separator the denominator is 1, so "25" is 25/1. "25/" has a separator but nothing
    // after it, and count turns that into an error.
    const std::optional<uint64_t> den = sep == std::string::npos ? std::optional<uint64_t>(1) : count(text.substr(sep + 1));
    if (!num || !den || *num == 0 || *den == 0 || *num > UINT32_MAX || *den > UINT32_MAX)
        throw ToolError("bad frame rate '" + text + "': expected N or N/D, as in 25 or 30000/1001");
    // Both casts rely on the UINT32_MAX test above, as count can return far larger numbers. The
    // fraction is not reduced: "50/2" stays 50 over 2.
    return Rate{uint32_t(*num), uint32_t(*den)};
}

Size parse_size(const std::string &text) {
    const size_t x = text.find_first_of("xX");
    // The fields are filled by parse_side only on success. The three checks below rule out each
    // code but ok, so both are set by the time they are multiplied.
    Size size;
    const Side w = x == std::string::npos ? Side::malformed : parse_side(text.substr(0, x), size.width);
    const Side h = x == std::string::npos ? Side::malformed : parse_side(text.substr(x + 1), size.height);
    const std::string bad = "bad size '" + text + "': ";
    // Order decides which message wins when the sides fail differently: shape first, then sign or
    // zero, then magnitude. "0xabc" therefore gets the WIDTHxHEIGHT hint.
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
    // Takes the next argument as the option's value and moves the caller's i past it, so the loop
    // does not read it again as an option or file. The value is taken as it stands, even with a
    // leading dash: "--size -5x3" reaches parse_size, which reports the negative width.
    auto value = [&](int &i, const std::string &opt) -> std::string {
        if (i + 1 >= argc) throw ToolError("option " + opt + " needs a value (see wqcsc --help)");
        return argv[++i];
    };
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An empty argument and a single "-" count as files, as does everything after the first
        // "--", including a second "--".
        if (only_files || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            only_files = true;
        } else if (a == "-h" || a == "--help") {
            // Parsing goes on after this flag, so a bad argument later in the line still throws.
            o.help = true;
        } else if (a == "-q" || a == "--quiet") {
            o.quiet = true;
        } else if (a == "-f" || a == "--from") {
            o.from = parse_format(value(i, a));
        } else if (a == "-t" || a == "--to") {
            o.to = parse_format(value(i, a));
        } else if (a == "-s" || a == "--size") {
            o.size = parse_size(value(i, a));
        } else if (a == "--frames") {
            o.frames = parse_frame_range(value(i, a));
        } else if (a == "--frame") {
            const std::string k = value(i, a);
            const std::optional<uint64_t> n = count(k);
            if (!n) throw ToolError("bad frame number '" + k + "': expected a number from 0");
            // The sum cannot wrap, since count stops at 18 digits. "--frame 7" becomes 7 and 8,
            // the same as "--frames 7:8", and whichever of the two options comes last wins.
            o.frames = FrameRange{*n, *n + 1};
        } else if (a == "--start-number") {
            const std::string n = value(i, a);
            const std::optional<uint64_t> v = count(n);
            if (!v) throw ToolError("bad start number '" + n + "': expected a number from 0");
            o.start_number = *v;
        } else if (a == "--max-pixels") {
            const std::string n = value(i, a);
            const std::optional<uint64_t> v = count(n);
            if (!v) throw ToolError("bad pixel limit '" + n + "': expected a number of pixels (0: no limit)");
            o.max_pixels = *v;
        } else if (a == "--png-level") {
            const std::string n = value(i, a);
            // One character is the whole range check, so "10", "-1" and "09" all fail here.
            if (n.size() != 1 || n[0] < '0' || n[0] > '9')
                throw ToolError("bad PNG level '" + n + "': expected 0 (no compression) to 9 (smallest)");
            o.png_level = n[0] - '0';
        } else if (a == "-r" || a == "--rate") {
            o.rate = parse_rate(value(i, a));
        } else if (a == "--matrix") {
            o.matrix = parse_matrix(value(i, a));
        } else if (a == "--range") {
            o.range = parse_range(value(i, a));
        } else if (a == "--chroma") {
            o.chroma = parse_chroma(value(i, a));
        } else if (a == "--upsample") {
            o.upsampling = parse_upsampling(value(i, a));
        } else if (a == "-d" || a == "--dir") {
            o.out_dir = value(i, a);
            if (o.out_dir.empty()) throw ToolError("option " + a + " needs a directory name");
        } else {
            // Option names must match in full, so joined forms such as "--size=4x4" or "-qh" end
            // here.
            throw ToolError("unknown option '" + a + "' (see wqcsc --help)");
        }
    }
    return o;
}

// The result is one string literal with static lifetime, so it must not be freed. It contains
// "%04d", so print it as plain data and not as a printf format. The option names, accepted words
// and defaults are typed by hand, and a change to the parsers above needs the same change here.
const char *usage_text() {
    return "usage: wqcsc                       run the demo on the built-in 1920x1080 test image\n"
           "                                   (writes raw files to wqcsc-demo/)\n"
           "       wqcsc [options] IN OUT      convert one file or stream ('-' is stdin or stdout)\n"
           "       wqcsc [options] -t FMT -d DIR IN...\n"
           "                                   convert several files into DIR/<name>.<fmt>\n"
           "options:\n"
           "  -f, --from FMT   format of the input(s)   (default: from the extension)\n"
           "  -t, --to FMT     format of the output(s)  (default: from the extension)\n"
           "  -s, --size WxH   width and height of raw inputs (PNG and Y4M carry their own)\n"
           "  --frames A:B     convert frames A to B-1 only (counted from 0; A: and :B too)\n"
           "  --frame K        convert frame K only\n"
           "  -r, --rate N[/D] frame rate of Y4M output (default: a Y4M input's, else 25)\n"
           "  --start-number N number of frame 0 in a PNG name pattern (default 1, as\n"
           "                   FFmpeg numbers image sequences: frame K is file K+N); an\n"
           "                   input pattern starts at file N (default: the first of 0-4)\n"
           "  --png-level N    zlib level of PNG output, 0 to 9 (default 1, the fastest)\n"
           "  --max-pixels N   refuse PNG input of more than N pixels (default 268435456,\n"
           "                   16384x16384; 0: no limit)\n"
           "  --matrix M       YCbCr matrix: bt601, bt709 (HD video), bt2020; default\n"
           "                   bt601, but bt709 for Y4M and raw YCbCr input with chroma\n"
           "                   of 720 rows or more (as players read untagged HD video)\n"
           "  --range R        YCbCr range: full (or pc) or limited (or tv, most video);\n"
           "                   default: a Y4M input's XCOLORRANGE, limited for a Y4M input\n"
           "                   without one (as FFmpeg and x264 read it), else full\n"
           "  --chroma C       where chroma samples sit: topleft (default; each block's\n"
           "                   top-left pixel), center or average (the block's mean),\n"
           "                   left (MPEG-2, H.264: [1 2 1] across the left column); a\n"
           "                   4:2:0 Y4M input's C tag otherwise (C420jpeg center,\n"
           "                   C420mpeg2 left, C420paldv topleft, none center)\n"
           "  --upsample U     YCbCr with fewer chroma samples to RGB (or to more):\n"
           "                   nearest (default, each block's sample) or linear\n"
"  -d, --dir DIR    output directory for several inputs (made if missing)\n"
           "  -q, --quiet      print nothing but errors\n"
           "  -h, --help       this text\n"
           "formats (extension = name; .yuv and yuv420p mean i420):\n"
           "  png   any PNG in (grey ones as gray), 8-bit RGBA PNG out (RGB from input\n"
           "        without alpha, grey from gray input); several frames go to a\n"
           "        name pattern such as out-%04d.png (the input's frame\n"
           "        number + --start-number), and an input pattern reads a sequence\n"
           "  rgba  raw R,G,B,A bytes, 4*w*h                (ffmpeg -pix_fmt rgba)\n"
           "  bgra  raw B,G,R,A bytes, 4*w*h                (ffmpeg -pix_fmt bgra)\n"
           "  argb  raw A,R,G,B bytes, 4*w*h                (ffmpeg -pix_fmt argb)\n"
           "  abgr  raw A,B,G,R bytes, 4*w*h                (ffmpeg -pix_fmt abgr)\n"
           "  rgb24 raw R,G,B bytes, 3*w*h                  (ffmpeg -pix_fmt rgb24)\n"
           "  bgr24 raw B,G,R bytes, 3*w*h                  (ffmpeg -pix_fmt bgr24)\n"
           "  nv12  Y plane, then interleaved Cb,Cr rows    (ffmpeg -pix_fmt nv12)\n"
           "  nv21  Y plane, then interleaved Cr,Cb rows    (ffmpeg -pix_fmt nv21)\n"
           "  i420  Y plane, Cb plane, Cr plane             (ffmpeg -pix_fmt yuv420p)\n"
           "  yuyv422, uyvy422, yvyu422  packed 4:2:2, 4*ceil(w/2)*h (Y0 Cb Y1 Cr, ...)\n"
           "  yuv422p, nv16    planar and semi-planar 4:2:2 (also i422)\n"
           "  yuv444p, nv24    planar and semi-planar 4:4:4 (also i444)\n"
           "  gray  Y plane alone, w*h (also gray8)         (ffmpeg -pix_fmt gray)\n"
           "  y4m   YUV4MPEG2 stream: 4:2:0 (C420*), 4:2:2 (C422), 4:4:4 (C444) or mono\n"
           "        (Cmono), planar; output keeps a YCbCr input's sampling, 4:2:0 from RGB\n"
           "  A raw file or stream holds frames back to back; its size must be a whole\n"
           "  number of frames. The 4:2:0 frames are w*h + 2*ceil(w/2)*ceil(h/2) bytes.\n"
           "  Raw YCbCr files say nothing of their colour: they are full range unless\n"
           "  --range says otherwise. NV12/NV21 chroma rows are 2*ceil(w/2) bytes apart,\n"
           "  so for odd widths they are w+1 bytes apart; the layouts are FFmpeg's for\n"
           "  even sizes. Y4M output says its range (XCOLORRANGE=FULL or LIMITED) and\n"
           "  chroma siting (C420paldv top-left, C420jpeg center, C420mpeg2 left).\n"
           "  Every layout of one sampling gets the same samples. Between two layouts\n"
           "  of one sampling the samples are copied unchanged (a Y4M input's siting\n"
           "  and FRAME parameters go with them into Y4M output), between samplings\n"
           "  chroma is reduced by --chroma or repeated (--upsample linear: filled),\n"
           "  and between two RGB formats the channels are moved. Alpha is dropped on\n"
           "  the way to YCbCr or RGB24/BGR24 and is 255 where the input has none.\n"
           "Standard input without -f is read as Y4M or PNG when it starts like one.\n"
           "Errors print one line and exit with status 1 (2 for a bad command line);\n"
           "nothing is left under OUT, also when stopped by SIGINT, SIGTERM or SIGHUP\n"
           "(status 128 + the signal), and no kill leaves a temporary file where the\n"
           "file system has O_TMPFILE; the files of a PNG pattern appear one by one,\n"
           "and those done stay. Progress and warnings go to stderr.\n";
}

}  // namespace wqcsc_tool
