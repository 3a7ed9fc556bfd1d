// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool's frame sequences: raw and Y4M inputs, files (size known
// up front) and streams, read and written one frame at a time, with frame
// ranges, re-laid 4:2:0 planes, and the errors of inputs that are not whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "error.h"
#include "frame_reader.h"
#include "frame_writer.h"
#include "job.h"
#include "png_io.h"

using namespace wqcsc_tool;

namespace {

using Bytes = std::string;

// Frame i: every byte distinct within the frame and from other frames'.
Bytes frame_bytes(int i, size_t n) {
    Bytes b(n, '\0');
    for (size_t j = 0; j < n; ++j) b[j] = char(i * 37 + j);
    return b;
}

// The (Y, Cb, Cr) planes of a 4:2:0 frame in `layout`, and back: an
// independent statement of the three layouts.
struct Planes {
    Bytes y, cb, cr;
};

Planes split(const Bytes &f, Format layout, int w, int h) {
    const size_t luma = size_t(w) * h, cw = (w + 1) / 2, ch = (h + 1) / 2;
    Planes p{f.substr(0, luma), "", ""};
    for (size_t k = 0; k < cw * ch; ++k) {
        if (layout == Format::i420) {
            p.cb += f[luma + k];
            p.cr += f[luma + cw * ch + k];
        } else {
            p.cb += f[luma + 2 * k + (layout == Format::nv21)];
            p.cr += f[luma + 2 * k + (layout == Format::nv12)];
        }
    }
    return p;
}

Bytes join(const Planes &p, Format layout) {
    if (layout == Format::i420) return p.y + p.cb + p.cr;
    Bytes out = p.y;
    for (size_t k = 0; k < p.cb.size(); ++k) {
        out += layout == Format::nv12 ? p.cb[k] : p.cr[k];
        out += layout == Format::nv12 ? p.cr[k] : p.cb[k];
    }
    return out;
}

struct Case {
    const char *name;
    Format from;      // nv12 (raw) or y4m
    int width, height;
    int frames;       // whole frames in the input
    size_t extra;     // bytes of one more, short frame
    bool sized;       // a file (size known) rather than a stream
    FrameRange range;
    Format to;        // nv12, nv21, i420 or y4m
    std::vector<int> written;  // frames expected in the output
    const char *error;         // the start of the expected error, or null
};

const Case kCases[] = {
    {"whole_file", Format::nv12, 4, 2, 3, 0, true, {}, Format::nv12, {0, 1, 2}, nullptr},
    {"whole_stream", Format::nv12, 4, 2, 3, 0, false, {}, Format::nv12, {0, 1, 2}, nullptr},
    {"relaid_i420", Format::nv12, 4, 2, 2, 0, false, {}, Format::i420, {0, 1}, nullptr},
    {"odd_nv12_to_y4m", Format::nv12, 5, 3, 2, 0, true, {}, Format::y4m, {0, 1}, nullptr},
    {"odd_y4m_to_nv21", Format::y4m, 5, 3, 3, 0, false, {}, Format::nv21, {0, 1, 2}, nullptr},
    {"y4m_file_to_y4m", Format::y4m, 4, 2, 3, 0, true, {}, Format::y4m, {0, 1, 2}, nullptr},
    {"short_last_stream", Format::nv12, 4, 2, 2, 5, false, {}, Format::nv12, {},
     "in: frame 2 is short: 5 of 12 bytes"},
    {"short_last_file", Format::nv12, 4, 2, 2, 5, true, {}, Format::nv12, {},
     "in is 29 bytes, not a whole number of 4x2 nv12 frames of 12 bytes (2 frames and 5 bytes)"},
    {"short_last_y4m", Format::y4m, 4, 2, 2, 7, false, {}, Format::nv12, {}, "in: frame 2 is short: 7 of 12 bytes"},
    {"empty_stream", Format::nv12, 4, 2, 0, 0, false, {}, Format::nv12, {}, "in holds no frames"},
    {"empty_file", Format::nv12, 4, 2, 0, 0, true, {}, Format::nv12, {}, "in is empty"},
    {"range_middle_file", Format::nv12, 4, 2, 5, 0, true, {1, 3}, Format::nv12, {1, 2}, nullptr},
    {"range_middle_stream", Format::nv12, 4, 2, 5, 0, false, {1, 3}, Format::y4m, {1, 2}, nullptr},
    {"range_to_end", Format::nv12, 4, 2, 4, 0, true, {2, {}}, Format::nv12, {2, 3}, nullptr},
    {"range_from_start", Format::y4m, 4, 2, 4, 0, false, {0, 1}, Format::i420, {0}, nullptr},
    {"range_past_end_stream", Format::nv12, 4, 2, 3, 0, false, {1, 10}, Format::nv12, {1, 2}, nullptr},
    {"range_stops_before_short", Format::nv12, 4, 2, 2, 5, false, {0, 2}, Format::nv12, {0, 1}, nullptr},
    {"range_beyond_file", Format::nv12, 4, 2, 4, 0, true, {5, 6}, Format::nv12, {},
     "in has 4 frames, none of them selected"},
    {"range_beyond_stream", Format::y4m, 4, 2, 4, 0, false, {4, {}}, Format::nv12, {},
     "in has 4 frames, none of them selected"},
};

Bytes y4m_stream(const Case &c) {
    Y4mHeader h;
    h.width = c.width;
    h.height = c.height;
    const size_t n = size_t(raw_bytes(Format::i420, c.width, c.height));
    Bytes s = y4m_header_line(h);
    for (int i = 0; i < c.frames; ++i) s += (i % 2 ? "FRAME Ixyz\n" : "FRAME\n") + frame_bytes(i, n);
    if (c.extra != 0) s += "FRAME\n" + frame_bytes(c.frames, c.extra);
    return s;
}

Bytes raw_stream(const Case &c) {
    const size_t n = size_t(raw_bytes(c.from, c.width, c.height));
    Bytes s;
    for (int i = 0; i < c.frames; ++i) s += frame_bytes(i, n);
    return s + frame_bytes(c.frames, c.extra);
}

Bytes expected_output(const Case &c) {
    const Format in_layout = layout_of(c.from), out_layout = layout_of(c.to);
    const size_t n = size_t(raw_bytes(in_layout, c.width, c.height));
    Bytes out;
    if (c.to == Format::y4m) {
        Y4mHeader h;
        h.width = c.width;
        h.height = c.height;
        out = y4m_header_line(h);
    }
    for (int i : c.written) {
        // A Y4M input's FRAME parameters go with its samples.
        if (c.to == Format::y4m) out += c.from == Format::y4m && i % 2 ? "FRAME Ixyz\n" : "FRAME\n";
        out += join(split(frame_bytes(i, n), in_layout, c.width, c.height), out_layout);
    }
    return out;
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(FrameSequence, ReadsSelectsAndWritesFrames) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes input = c.from == Format::y4m ? y4m_stream(c) : raw_stream(c);
        // fmemopen needs a buffer of at least one byte.
        Bytes storage = input.empty() ? Bytes(1, '\0') : input;
        FILE *f = fmemopen(&storage[0], input.size() == 0 ? 1 : input.size(), "rb");
        ASSERT_NE(f, nullptr);
        if (input.empty()) std::fgetc(f);  // at the end already
        const std::string out = std::string("frames_") + c.name + ".out";
        std::remove(out.c_str());
        std::string error;
        try {
            InputFile in(f, "in", c.sized ? std::optional<uint64_t>(input.size()) : std::nullopt);
            const auto reader = c.from == Format::y4m ? open_y4m_reader(in)
                                                      : open_raw_reader(in, c.from, Size{c.width, c.height});
            const auto writer = open_writer(out, c.to, reader->stream());
            const uint64_t done = convert_frames(*reader, *writer, c.range, layout_of(c.to), nullptr, in.name());
            EXPECT_EQ(done, c.written.size());
            writer->finish();
        } catch (const ToolError &e) {
            error = e.what();
        }
        std::fclose(f);
        if (c.error != nullptr) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << "error: '" << error << "'";
            EXPECT_FALSE(exists(out)) << "a failed conversion left " << out;
            continue;
        }
        ASSERT_EQ(error, "");
        std::ifstream written(out, std::ios::binary);
        const Bytes got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, expected_output(c));
        std::remove(out.c_str());
    }
}

// Faults inside a Y4M stream, each reported with the frame it is in. A
// header may promise far more than arrives: the frame's buffer grows only
// with the bytes read (not to the 6 GB of a 65535x65535 frame).
TEST(FrameSequence, Y4mStreamErrors) {
    const struct {
        const char *stream;
        const char *error;  // the start of the message
    } cases[] = {
        {"YUV4MPEG2 W2 H2\nFRAME\n012345GARBAGE\n012345", "in: frame 1 starts with 'GARBAGE' instead of FRAME"},
        {"YUV4MPEG2 W2 H2\nFRAME\n012345FRAM", "in: the header of frame 1 is cut off"},
        {"YUV4MPEG2 W2 H2\nFRAME\n012345FRAME\n", "in: frame 1 is short: 0 of 6 bytes"},
        // A 4:4:4 frame is three full planes, not the 4:2:0 size.
        {"YUV4MPEG2 W2 H2 C444\nFRAME\n012345", "in: frame 0 is short: 6 of 12 bytes"},
        {"YUV4MPEG2 W2 H2 C411\nFRAME\n012345", "in: bad Y4M header: chroma C411 is not supported"},
        {"YUV4MPEG2 W2 H2", "in: the Y4M header is cut off"},
        {"YUV4MPEG2 W65535 H65535 XCOLORRANGE=FULL\nFRAME\nabc",
         sizeof(size_t) == 8 ? "in: frame 0 is short: 3 of 6442319873 bytes"
                             : "in: a 65535x65535 frame does not fit in memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        Bytes s = c.stream;
        FILE *f = fmemopen(&s[0], s.size(), "rb");
        ASSERT_NE(f, nullptr);
        InputFile in(f, "in", std::nullopt);
        Image frame;
        try {
            const auto reader = open_y4m_reader(in);
            while (reader->next(frame)) {
            }
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        EXPECT_LE(frame.bytes.size(), size_t(1) << 20);
        std::fclose(f);
    }
}

TEST(FrameSequence, FilePatterns) {
    EXPECT_TRUE(is_frame_pattern("out-%04d.png"));
    EXPECT_TRUE(is_frame_pattern("%d.png"));
    EXPECT_FALSE(is_frame_pattern("out.png"));
    EXPECT_FALSE(is_frame_pattern("100%%.png"));
    EXPECT_EQ(frame_file_name("out-%04d.png", 7), "out-0007.png");
    EXPECT_EQ(frame_file_name("f%d-%%.png", 12345), "f12345-%.png");
    EXPECT_THROW(is_frame_pattern("out-%s.png"), ToolError);
    EXPECT_THROW(is_frame_pattern("%d-%d.png"), ToolError);
    EXPECT_THROW(is_frame_pattern("out%"), ToolError);
}

// A PNG sequence of frames large enough to go to the compression threads,
// handed over by copy (write) and by exchange (take), as RGBA and RGB:
// every file reads back as its frame, in its place, and a frame exchanged
// leaves its caller a buffer to refill. Under ThreadSanitizer this is the
// pool's hand-over of frames and the in-order writing.
TEST(FrameSequence, ParallelPngSequence) {
    if (!png_supported()) GTEST_SKIP() << "built without libpng";
    const int32_t w = 160, h = 120;  // 76,800 bytes of RGBA: past the threshold for the threads
    const struct {
        Format layout;
        bool take;
    } cases[] = {{Format::rgba, false}, {Format::rgba, true}, {Format::rgb24, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(format_name(c.layout)) + (c.take ? " take" : " write"));
        const size_t pixel = c.layout == Format::rgba ? 4 : 3;
        const int frames = 24;
        const auto writer = open_writer("parallel-%02d.png", Format::png, Y4mHeader{}, 0);
        for (int i = 0; i < frames; ++i) {
            Image frame;
            frame.format = c.layout;
            frame.width = w;
            frame.height = h;
            const Bytes bytes = frame_bytes(i, pixel * w * h);
            frame.bytes.resize(bytes.size());
            std::copy(bytes.begin(), bytes.end(), frame.bytes.data());
            if (c.take) writer->take(frame, uint64_t(i));
            else writer->write(frame, uint64_t(i));
        }
        writer->finish();
        for (int i = 0; i < frames; ++i) {
            const std::string name = frame_file_name("parallel-%02d.png", uint64_t(i));
            InputFile in(name);
            const Image back = read_png(in);
            ASSERT_EQ(back.width, w);
            const Bytes want = frame_bytes(i, pixel * w * h);
            bool same = true;
            for (size_t p = 0; p < size_t(w) * h && same; ++p)
                same = std::memcmp(want.data() + pixel * p, back.bytes.data() + 4 * p, pixel) == 0 &&
                       (pixel == 4 || back.bytes.data()[4 * p + 3] == 255);
            EXPECT_TRUE(same) << name;
            std::remove(name.c_str());
        }
    }
}
