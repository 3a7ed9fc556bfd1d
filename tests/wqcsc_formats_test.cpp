// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool's raw layouts: names and sizes, the packed RGB byte orders
// through the library's frame interface (against an independent statement
// of each order), what 4:2:0 output gets from each of them, sequences of the
// packed formats, and the alignment of frame buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "error.h"
#include "frame_reader.h"
#include "frame_writer.h"
#include "job.h"
#include "wqcore/frame.h"

using namespace wqcsc_tool;

namespace {

// Where R, G, B and A sit in a pixel, as FFmpeg's pix_fmt of that name
// puts them; -1: no alpha byte.
struct Order {
    Format format;
    // Distance in bytes from one pixel to the next. reorder() multiplies the pixel index by it,
    // and the offsets below must stay under it.
    size_t bytes;
    // Byte offsets inside one pixel, signed so that -1 fits. Test `a` for being negative before
    // using it as an index, as reorder() does.
    int r, g, b, a;
};

// Read a row as "channel to offset", not as the list of channels in memory. For argb {1, 2, 3, 0},
// a pixel with R=10, G=20, B=30, A=40 is stored as 40, 10, 20, 30.
constexpr Order kOrders[] = {
    {Format::rgba, 4, 0, 1, 2, 3},   {Format::bgra, 4, 2, 1, 0, 3},  {Format::argb, 4, 1, 2, 3, 0},
    {Format::abgr, 4, 3, 2, 1, 0},   {Format::rgb24, 3, 0, 1, 2, -1}, {Format::bgr24, 3, 2, 1, 0, -1},
};

// The three layouts hold the same samples in the same total size and differ in where the chroma
// goes, so one NV12 picture can serve as reference for them.
constexpr Format kYuv[] = {Format::nv12, Format::nv21, Format::i420};

// Sizes the buffer with the tool's own raw_bytes() and writes no samples. Both callers below
// overwrite the whole buffer.
Image make(Format f, int32_t w, int32_t h) {
    Image im;
    im.format = f;
    im.width = w;
    im.height = h;
    im.bytes.resize(size_t(raw_bytes(f, w, h)));
    return im;
}

// An RGBA picture whose every channel varies, alpha too.
Image picture(int32_t w, int32_t h) {
    Image im = make(Format::rgba, w, h);
    // The sum is cut to its low 8 bits. Pixel 0 is 11, 40, 69, 98. The i >> 3 term adds 7 more
    // after every two pixels, so byte 8 is 232 + 7 + 11 = 250 and byte 9 wraps from 279 to 23.
    for (size_t i = 0; i < im.bytes.size(); ++i) im.bytes.data()[i] = uint8_t(i * 29 + (i >> 3) * 7 + 11);
    return im;
}

// `rgba` in another order, written byte by byte from the table; an alpha
// the source does not have is 255.
std::vector<uint8_t> reorder(const Image &rgba, const Order &o, bool alpha = true) {
    const size_t pixels = size_t(rgba.width) * size_t(rgba.height);
    std::vector<uint8_t> out(pixels * o.bytes);
    for (size_t p = 0; p < pixels; ++p) {
        const uint8_t *s = rgba.bytes.data() + 4 * p;
        uint8_t *d = out.data() + o.bytes * p;
        // The source is always RGBA, so s[0], s[1], s[2] are R, G, B and the table picks the
        // destination. For bgr24, pixel 1 starts at d = out + 3 and its red goes to d[2], which is
        // out[5].
        d[o.r] = s[0], d[o.g] = s[1], d[o.b] = s[2];
        // The guard keeps 3-byte orders from writing at d[-1]. With `alpha` false the source's
        // fourth byte is ignored, as if the picture had come through an order without alpha.
        if (o.a >= 0) d[o.a] = alpha ? s[3] : 255;
    }
    return out;
}

// Two pointers cannot become uint8_t elements, so the braces pick the vector's iterator-range
// constructor and copy the bytes between them.
std::vector<uint8_t> bytes_of(const Image &im) { return {im.bytes.data(), im.bytes.data() + im.bytes.size()}; }

// Gives the result a buffer of its own, apart from the image convert() wrote into. The new buffer
// is sized from format and dimensions, so im.bytes must not be longer than raw_bytes() says.
Image copy_of(const Image &im) {
    Image out = make(im.format, im.width, im.height);
    std::copy(im.bytes.data(), im.bytes.data() + im.bytes.size(), out.bytes.data());
    return out;
}

}  // namespace

TEST(RawFormats, NamesExtensionsAndSizes) {
    const struct {
        // The two names differ for i420, which FFmpeg calls yuv420p, and for y4m, whose pix_fmt is
        // expected to be an empty string.
        const char *name, *pix_fmt;
        Format format;
        // The odd size exposes the rounding up of chroma. 4:2:0 is 15 luma bytes plus two 3x2
        // planes, 27. Packed 4:2:2 is 3 rows of 3 four-byte groups, 36, while planar 4:2:2 is 15 +
        // 2 * 9 = 33. The y4m figure leaves out the stream header and FRAME lines.
        uint64_t bytes_5x3;  // one 5x3 frame
    } cases[] = {
        {"rgba", "rgba", Format::rgba, 60},    {"bgra", "bgra", Format::bgra, 60},
        {"argb", "argb", Format::argb, 60},    {"abgr", "abgr", Format::abgr, 60},
        {"rgb24", "rgb24", Format::rgb24, 45}, {"bgr24", "bgr24", Format::bgr24, 45},
        {"nv12", "nv12", Format::nv12, 27},    {"nv21", "nv21", Format::nv21, 27},
        {"i420", "yuv420p", Format::i420, 27}, {"y4m", "", Format::y4m, 27},
        {"yuyv422", "yuyv422", Format::yuyv422, 36}, {"uyvy422", "uyvy422", Format::uyvy422, 36},
        {"yvyu422", "yvyu422", Format::yvyu422, 36}, {"yuv422p", "yuv422p", Format::yuv422p, 33},
        {"nv16", "nv16", Format::nv16, 33},          {"yuv444p", "yuv444p", Format::yuv444p, 45},
        {"nv24", "nv24", Format::nv24, 45},          {"gray", "gray", Format::gray, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_format(c.name), c.format);
        std::string upper = c.name;
        // toupper() is undefined for negative values other than EOF, and plain char may be signed,
        // hence the cast first.
        for (char &ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(parse_format(upper), c.format);
        // The directory has a dot too, so a lookup that stopped at the first dot would see
        // "x/clip." and the name.
        EXPECT_EQ(format_from_extension(std::string("dir.x/clip.") + c.name), c.format);
        EXPECT_STREQ(format_name(c.format), c.name);
        EXPECT_STREQ(format_extension(c.format), c.name);
        EXPECT_STREQ(ffmpeg_pix_fmt(c.format), c.pix_fmt);
        EXPECT_EQ(raw_bytes(c.format, 5, 3), c.bytes_5x3);
    }
    // Aliases are checked in the parsing direction alone: format_name() gives the main name from
    // the table above, so "yuy2" comes back as "yuyv422".
    for (const auto &alias : {std::make_pair("yuy2", Format::yuyv422), std::make_pair("i422", Format::yuv422p),
                              std::make_pair("i444", Format::yuv444p), std::make_pair("gray8", Format::gray)})
        EXPECT_EQ(parse_format(alias.first), alias.second) << alias.first;
    // Near misses are refused, naming the formats there are.
    for (const char *bad : {"rgb", "bgr", "rgb32", "bgr0", "rgba24", "xrgb"}) {
        SCOPED_TRACE(bad);
        try {
            parse_format(bad);
            // Reached when parse_format() returns instead of throwing. ADD_FAILURE records the
            // failure without leaving the loop, so the remaining names are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &e) {
            EXPECT_NE(std::string(e.what()).find("rgb24, bgr24"), std::string::npos) << e.what();
        }
        EXPECT_THROW(format_from_extension(std::string("clip.") + bad), ToolError);
    }
}

// Every packed order into every other, at an odd size: the channels land
// where the table says, alpha is carried between the 4-byte orders and is
// 255 out of a 3-byte one.
TEST(RawFormats, PackedOrdersIntoEachOther) {
    const Image rgba = picture(5, 3);
    for (const Order &from : kOrders) {
        Image scratch;
        // The input is itself made by convert(), so it is checked against the table before it is
        // used as the source of the inner loop.
        const Image in = copy_of(convert(rgba, from.format, scratch));
        ASSERT_EQ(bytes_of(in), reorder(rgba, from)) << format_name(from.format);
        for (const Order &to : kOrders) {
            SCOPED_TRACE(std::string(format_name(from.format)) + " -> " + format_name(to.format));
            Image out;
            // The last argument says whether `from` could carry alpha. For bgra -> argb the
            // picture's alpha is expected in byte 0; for bgr24 -> argb that byte is 255.
            EXPECT_EQ(bytes_of(convert(in, to.format, out)), reorder(rgba, to, from.a >= 0));
        }
    }
}

// 4:2:0 output does not depend on the byte order it came from (alpha is
// dropped), I420 holds NV12's samples, and the way back gives every packed
// order the same pixels with alpha 255.
TEST(RawFormats, PackedAndYuv420) {
    // One even and one odd width; the height of 3 also makes the last chroma row cover a single
    // luma row.
    for (const int32_t w : {4, 5}) {
        const Image rgba = picture(w, 3);
        Image nv12;
        convert(rgba, Format::nv12, nv12);
        // `chroma` counts the samples of one component. At width 5, luma is 15 and chroma is 3 * 2
        // = 6, so a frame is 15 + 2 * 6 = 27 bytes; at width 4 it is 12 + 2 * 4 = 20.
        const size_t luma = size_t(w) * 3, chroma = size_t(w + 1) / 2 * 2;  // ceil(w/2) * ceil(3/2)
        for (const Order &from : kOrders) {
            Image scratch;
            const Image in = copy_of(convert(rgba, from.format, scratch));
            for (const Format yuv : kYuv) {
                SCOPED_TRACE(std::to_string(w) + "x3 " + format_name(from.format) + " -> " + format_name(yuv));
                Image out;
                const std::vector<uint8_t> got = bytes_of(convert(in, yuv, out));
                // Must stop the test on a mismatch, since the offsets computed below index `got`
                // without a bounds check.
                ASSERT_EQ(got.size(), nv12.bytes.size());
                EXPECT_TRUE(std::equal(got.begin(), got.begin() + ptrdiff_t(luma), nv12.bytes.data()));
                for (size_t k = 0; k < chroma; ++k) {
                    const uint8_t cb = nv12.bytes.data()[luma + 2 * k], cr = nv12.bytes.data()[luma + 2 * k + 1];
                    // The comparison adds 0 or 1 to choose the byte within a chroma pair. At width
                    // 5 and k = 2, NV12 has Cb at 19 and Cr at 20, NV21 has them at 20 and 19, and
                    // I420 has them at 17 and 23.
                    const size_t at_cb = yuv == Format::i420 ? luma + k : luma + 2 * k + (yuv == Format::nv21);
                    const size_t at_cr = yuv == Format::i420 ? luma + chroma + k : luma + 2 * k + (yuv == Format::nv12);
                    EXPECT_EQ(got[at_cb], cb) << "Cb " << k;
                    EXPECT_EQ(got[at_cr], cr) << "Cr " << k;
                }
                // Back from this 4:2:0 layout into the packed order.
                Image decoded, back;
                // `out` still holds the 4:2:0 frame from the conversion above, so this decode and
                // the one into `from.format` start from the same samples.
                convert(out, Format::rgba, decoded);
                const Image opaque = copy_of(decoded);
                EXPECT_EQ(bytes_of(convert(out, from.format, back)), reorder(opaque, from));
                // `luma` is also the number of pixels. The comparison above carries alpha over
                // from `opaque`, so it would accept a wrong but consistent alpha; this pins it to
                // 255.
                for (size_t p = 0; p < luma; ++p) EXPECT_EQ(opaque.bytes.data()[4 * p + 3], 255);
            }
        }
    }
}

// Sequences of packed frames, files and streams, into other layouts, and a
// file that is not a whole number of frames of a 3-byte order.
TEST(RawFormats, PackedSequences) {
    const struct {
        const char *name;
        Format from, to;
        // Whether the reader is told the input's length. With it, the 7 stray bytes are reported
        // from the total, 2 * 45 + 7 = 97; without it, they show up when frame 2 comes up short.
        bool sized;
        size_t extra;  // bytes of a short last frame
        const char *error;
    } cases[] = {
        {"bgr24_file_to_abgr", Format::bgr24, Format::abgr, true, 0, nullptr},
        {"argb_stream_to_rgb24", Format::argb, Format::rgb24, false, 0, nullptr},
        {"rgb24_stream_to_bgra", Format::rgb24, Format::bgra, false, 0, nullptr},
        {"bgra_file_to_y4m", Format::bgra, Format::y4m, true, 0, nullptr},
        {"abgr_stream_to_i420", Format::abgr, Format::i420, false, 0, nullptr},
        {"rgb24_short_file", Format::rgb24, Format::nv12, true, 7,
         "in is 97 bytes, not a whole number of 5x3 rgb24 frames of 45 bytes (2 frames and 7 bytes)"},
        {"bgra_short_stream", Format::bgra, Format::rgba, false, 7, "in: frame 2 is short: 7 of 60 bytes"},
    };
    constexpr int kFrames = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Image> frames;  // in RGBA
        std::string input, expected;
        if (c.to == Format::y4m) {
            Y4mHeader h;
            h.width = 5, h.height = 3;
            expected = y4m_header_line(h);
        }
        for (int i = 0; i < kFrames; ++i) {
            Image rgba = picture(5, 3);
            // Frame 0 is left as it is and frame 1 has every byte XORed with 85, so a repeated or
            // swapped frame cannot match the expected output.
            for (size_t k = 0; k < rgba.bytes.size(); ++k) rgba.bytes.data()[k] ^= uint8_t(i * 85);
            Image s1, s2;
            const Image &in = convert(rgba, c.from, s1);
            input.append(reinterpret_cast<const char *>(in.bytes.data()), in.bytes.size());
            // `in` may refer to s1, so this step has its own buffer. The expected bytes come from
            // convert() too: this test is about framing and order, while the tests above check the
            // samples.
            const Image &out = convert(in, layout_of(c.to), s2);
            if (c.to == Format::y4m) expected += "FRAME\n";
            expected.append(reinterpret_cast<const char *>(out.bytes.data()), out.bytes.size());
        }
        input.append(c.extra, 'x');
        const std::string out = std::string("formats_") + c.name + ".out";
        // A file left by an earlier run would make the check that a failed conversion leaves
        // nothing behind fail wrongly.
        std::remove(out.c_str());
        // The stream reads straight from the string's storage, so `input` must not be changed or
        // destroyed until fclose().
        FILE *f = fmemopen(&input[0], input.size(), "rb");
        ASSERT_NE(f, nullptr);
        std::string error;
        try {
            InputFile in(f, "in", c.sized ? std::optional<uint64_t>(input.size()) : std::nullopt);
            const auto reader = open_raw_reader(in, c.from, Size{5, 3});
            // Opened after the reader because it takes the stream description from it.
            const auto writer = open_writer(out, c.to, reader->stream());
            EXPECT_EQ(convert_frames(*reader, *writer, FrameRange{}, layout_of(c.to), nullptr, in.name()),
                      uint64_t(kFrames));
            // Skipped when something above throws. The writer is then destroyed unfinished, and
            // the check below expects no output file from that.
            writer->finish();
        } catch (const ToolError &e) {
            error = e.what();
        }
        std::fclose(f);
        std::ifstream written(out, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
            EXPECT_FALSE(written.is_open()) << "a failed conversion left " << out;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(got, expected);
        }
        std::remove(out.c_str());
    }
}

// The 4:2:2, 4:4:4 and grey layouts, stated plane by plane as the library's
// geometry gives them, in separate buffers: every one the tool writes holds
// the bytes wqcsc_convert writes into those planes, for every siting, and
// is read back into the bytes wqcsc_convert reads from them, nearest and
// linear.
struct Plane {
    // Bytes, not samples, with no padding: library_frame() uses row_bytes as the stride too.
    size_t row_bytes, rows;
};

std::vector<Plane> planes_of(Format f, size_t w, size_t h) {
    // Chroma columns round up: width 5 gives 3 and width 7 gives 4. A packed 4:2:2 row is
    // therefore 12 bytes at width 5, its last four-byte group being whole though it covers one
    // pixel. Rows are not halved in these layouts.
    const size_t cw = (w + 1) / 2;
    switch (f) {
    case Format::yuyv422:
    case Format::uyvy422:
    case Format::yvyu422: return {{4 * cw, h}};
    case Format::yuv422p: return {{w, h}, {cw, h}, {cw, h}};
    case Format::nv16: return {{w, h}, {2 * cw, h}};
    case Format::yuv444p: return {{w, h}, {w, h}, {w, h}};
    case Format::nv24: return {{w, h}, {2 * w, h}};
    default: return {{w, h}};  // gray
    }
}

int32_t library_format_of(Format f) {
    switch (f) {
    case Format::yuyv422: return WQCSC_FORMAT_YUYV;
    case Format::uyvy422: return WQCSC_FORMAT_UYVY;
    case Format::yvyu422: return WQCSC_FORMAT_YVYU;
    case Format::yuv422p: return WQCSC_FORMAT_I422;
    case Format::nv16: return WQCSC_FORMAT_NV16;
    case Format::yuv444p: return WQCSC_FORMAT_I444;
    case Format::nv24: return WQCSC_FORMAT_NV24;
    case Format::gray: return WQCSC_FORMAT_GRAY8;
    case Format::rgb24: return WQCSC_FORMAT_RGB24;
    // A format without a case falls through to RGBA, so a new one needs its own case here, and one
    // in planes_of() as well.
    default: return WQCSC_FORMAT_RGBA;
    }
}

struct Planes {
    std::vector<std::vector<uint8_t>> bytes;
    // Its plane pointers point into `bytes`. Moving a Planes keeps them valid because the vectors
    // keep their storage; a copy's frame would still point at the original's planes.
    wqcsc_frame frame{};
    std::vector<uint8_t> joined() const {
        std::vector<uint8_t> all;
        for (const auto &p : bytes) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

Planes library_frame(Format f, int32_t w, int32_t h) {
    Planes p;
    p.frame.format = library_format_of(f);
    p.frame.width = w, p.frame.height = h;
    // planes_of() does not know the RGB formats and would give them one byte per pixel through its
    // default, so their single plane is stated here.
    const std::vector<Plane> layout = f == Format::rgb24   ? std::vector<Plane>{{3 * size_t(w), size_t(h)}}
                                      : f == Format::rgba ? std::vector<Plane>{{4 * size_t(w), size_t(h)}}
                                                          : planes_of(f, size_t(w), size_t(h));
    p.bytes.resize(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        p.bytes[i].assign(layout[i].row_bytes * layout[i].rows, 0);
        // Taken after assign(), which allocates the storage. Entries of planes the format does not
        // have stay null from the frame's initialisation.
        p.frame.plane[i] = p.bytes[i].data();
        p.frame.stride[i] = ptrdiff_t(layout[i].row_bytes);
    }
    return p;
}

TEST(RawFormats, YuvLayoutsAreTheLibrarysFrames) {
    constexpr Format kNew[] = {Format::yuyv422, Format::uyvy422, Format::yvyu422, Format::yuv422p,
                               Format::nv16,    Format::yuv444p, Format::nv24,    Format::gray};
    const std::pair<Chroma, int32_t> sitings[] = {
        {Chroma::topleft, WQCSC_CHROMA_TOPLEFT}, {Chroma::center, WQCSC_CHROMA_CENTER}, {Chroma::left, WQCSC_CHROMA_LEFT}};
    for (const int32_t w : {4, 5, 7}) {
        const Image rgba = picture(w, 3);
        Planes source = library_frame(Format::rgba, w, 3);
        std::copy(rgba.bytes.data(), rgba.bytes.data() + rgba.bytes.size(), source.bytes[0].begin());
        for (const Format f : kNew)
            for (const auto &siting : sitings)
                for (const bool linear : {false, true}) {
                    SCOPED_TRACE(std::to_string(w) + "x3 " + format_name(f) + " siting " +
                                 std::to_string(siting.second) + (linear ? " linear" : " nearest"));
                    // Colour for the tool and wqcsc_options for the library must describe the same
                    // conversion. A setting changed in one alone would make the comparisons below
                    // meaningless.
                    Colour colour;
                    colour.range = Range::limited;
                    colour.matrix = Matrix::bt709;
                    colour.chroma = siting.first;
                    colour.upsampling = linear ? Upsampling::linear : Upsampling::nearest;
                    wqcsc_options options{};
                    options.size = sizeof options;
                    options.threads = 1;
                    options.matrix = WQCSC_MATRIX_BT709;
                    options.range = WQCSC_RANGE_LIMITED;
                    options.chroma = siting.second;
                    options.upsampling = linear ? WQCSC_UPSAMPLING_LINEAR : WQCSC_UPSAMPLING_NEAREST;
                    Planes yuv = library_frame(f, w, 3);
                    ASSERT_EQ(wqcsc_convert(&source.frame, &yuv.frame, &options), WQCSC_OK);
                    Image scratch;
                    const Image tool_yuv = copy_of(convert(rgba, f, scratch, colour));
                    // Once this holds, the tool and the library start the next two conversions
                    // from identical bytes, so a difference there belongs to those conversions.
                    ASSERT_EQ(bytes_of(tool_yuv), yuv.joined());
                    Planes rgb = library_frame(Format::rgb24, w, 3);
                    ASSERT_EQ(wqcsc_convert(&yuv.frame, &rgb.frame, &options), WQCSC_OK);
                    Image back;
                    EXPECT_EQ(bytes_of(convert(tool_yuv, Format::rgb24, back, colour)), rgb.joined());
                    // And into I420, which moves or reduces the chroma.
                    Planes i420 = library_frame(Format::rgba, w, 3);
                    // library_frame() has no I420 case, so the RGBA frame supplies width and
                    // height, and its format, buffers, pointers and strides are replaced.
                    i420.frame.format = WQCSC_FORMAT_I420;
                    const size_t cw = size_t(w + 1) / 2;
                    // Replacing the vectors frees the RGBA buffer that plane[0] pointed to, so the
                    // loop below must set the pointers again. Three rows need two chroma rows: at
                    // width 5 the planes are 15, 6 and 6 bytes.
                    i420.bytes = {std::vector<uint8_t>(size_t(w) * 3), std::vector<uint8_t>(cw * 2),
                                  std::vector<uint8_t>(cw * 2)};
                    for (int k = 0; k < 3; ++k) {
                        i420.frame.plane[k] = i420.bytes[size_t(k)].data();
                        i420.frame.stride[k] = ptrdiff_t(k == 0 ? size_t(w) : cw);
                    }
                    ASSERT_EQ(wqcsc_convert(&yuv.frame, &i420.frame, &options), WQCSC_OK);
                    Image moved;
                    EXPECT_EQ(bytes_of(convert(tool_yuv, Format::i420, moved, colour)), i420.joined());
                }
    }
}

// A frame buffer starts on a cache line whatever it has grown from, and
// keeps its bytes as it grows.
TEST(RawFormats, BufferAlignment) {
    Buffer b;
    size_t kept = 0;
    // One buffer goes through all the sizes, so each resize starts from the previous one. The last
    // step shrinks from 3 MiB to 100 bytes.
    for (const size_t n : {size_t(1), size_t(17), size_t(4096), size_t(1) << 20, size_t(3) << 20, size_t(100)}) {
        b.resize(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % Buffer::kAlignment, 0u) << n;
        // Checks the bytes both sizes share: none on the first pass, 1 when going from 1 to 17,
        // and 100 on the final shrink.
        for (size_t i = 0; i < std::min(kept, n); ++i)
            if (b.data()[i] != uint8_t(i * 7)) {
                ADD_FAILURE() << "byte " << i << " lost growing to " << n;
                // One report per size is enough; without this a lost buffer could log millions of
                // failures.
                break;
            }
        // Rewrites the full new length, so the bytes just gained have known values for the next
        // pass to check.
        for (size_t i = 0; i < n; ++i) b.data()[i] = uint8_t(i * 7);
        kept = n;
    }
    // The test above divides by the constant itself and would pass with a smaller one, so its
    // value is fixed here at compile time.
    static_assert(Buffer::kAlignment == 64, "a cache line");
}
