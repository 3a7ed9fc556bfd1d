// SPDX-License-Identifier: BSD-3-Clause
// The Y4M header parser of the wqcsc tool: headers as FFmpeg and other
// writers give them, and the malformed or unsupported ones it must refuse
// with a message naming the parameter.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "error.h"
#include "y4m.h"

using wqcsc_tool::parse_y4m_header;
using wqcsc_tool::Range;
using wqcsc_tool::ToolError;
using wqcsc_tool::Y4mHeader;

namespace {

struct Valid {
    const char *line;
    Y4mHeader expected;  // width, height, rate, interlacing, aspect, range, other range value, chroma
};

const Valid kValid[] = {
    // FFmpeg 5.1's yuv4mpegpipe for yuv420p, full and limited range.
    {"YUV4MPEG2 W320 H240 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL", {320, 240, 25, 1, 'p', 1, 1, Range::full, "", "C420jpeg"}},
    {"YUV4MPEG2 W1920 H1080 F30000:1001 It A0:0 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED",
     {1920, 1080, 30000, 1001, 't', 0, 0, Range::limited, "", "C420mpeg2"}},
    // Only W and H are required; C missing means 4:2:0.
    {"YUV4MPEG2 W2 H2", {2, 2, 25, 1, 'p', 1, 1, Range::unknown, "", ""}},
    {"YUV4MPEG2 H3 W5 C420paldv I?", {5, 3, 25, 1, '?', 1, 1, Range::unknown, "", "C420paldv"}},
    {"YUV4MPEG2 W65535 H1 C420 Ib", {65535, 1, 25, 1, 'b', 1, 1, Range::unknown, "", "C420"}},
    // Unknown parameters and extensions, doubled spaces, leading zeros.
    {"YUV4MPEG2  W007 H1 Zwhatever XFOO=1 Im  F50:2", {7, 1, 50, 2, 'm', 1, 1, Range::unknown, "", ""}},
    // Another range value is kept for the warning, and the range is unknown.
    {"YUV4MPEG2 W2 H2 XCOLORRANGE=foo", {2, 2, 25, 1, 'p', 1, 1, Range::unknown, "foo", ""}},
};

std::tuple<int32_t, int32_t, uint32_t, uint32_t, char, uint32_t, uint32_t, int, std::string, std::string> fields(
    const Y4mHeader &h) {
    return {h.width, h.height, h.rate_num, h.rate_den, h.interlace, h.aspect_num, h.aspect_den, int(h.range),
            h.range_given, h.chroma};
}

struct Invalid {
    const char *line;
    const char *message;  // the ToolError text must contain this
};

const Invalid kInvalid[] = {
    {"", "not a Y4M stream"},
    {"YUV4MPEG W2 H2", "not a Y4M stream"},
    {"YUV4MPEG2W2 H2", "not a Y4M stream"},
    {"RIFF....WAVEfmt ", "not a Y4M stream"},
    {"YUV4MPEG2 H2", "no width (W)"},
    {"YUV4MPEG2 W2", "no height (H)"},
    {"YUV4MPEG2", "no width (W)"},
    {"YUV4MPEG2 W0 H2", "W0: the width must be 1 to 65535"},
    {"YUV4MPEG2 W2 H0", "H0: the height must be 1 to 65535"},
    {"YUV4MPEG2 W-640 H480", "W-640: the width must be 1 to 65535"},
    {"YUV4MPEG2 W65536 H2", "W65536: the width must be 1 to 65535"},
    {"YUV4MPEG2 W2 H4294967297", "H4294967297: the height must be 1 to 65535"},
    {"YUV4MPEG2 W2 H99999999999999999999999", "the height must be 1 to 65535"},
    {"YUV4MPEG2 W H2", "W: expected W and a number"},
    {"YUV4MPEG2 W12x H2", "W12x: expected W and a number"},
    {"YUV4MPEG2 W2 H2 C411", "chroma C411 is not supported"},
    {"YUV4MPEG2 W2 H2 C444alpha", "chroma C444alpha is not supported"},
    {"YUV4MPEG2 W2 H2 C422p10", "chroma C422p10 is not supported"},
    {"YUV4MPEG2 W2 H2 Cmono16", "chroma Cmono16 is not supported"},
    {"YUV4MPEG2 W2 H2 C420p10 XYSCSS=420P10", "chroma C420p10 is not supported"},
    {"YUV4MPEG2 W2 H2 F30:0", "F30:0: expected Fn:d with n and d at least 1"},
    {"YUV4MPEG2 W2 H2 F25", "F25: expected Fn:d"},
    {"YUV4MPEG2 W2 H2 F4294967296:1", "F4294967296:1: expected Fn:d"},
    {"YUV4MPEG2 W2 H2 A1", "A1: expected An:d"},
    {"YUV4MPEG2 W2 H2 Ix", "Ix: expected Ip, It, Ib, Im or I?"},
};

}  // namespace

TEST(Y4mHeader, ReadsValidHeaders) {
    for (const Valid &v : kValid) {
        SCOPED_TRACE(v.line);
        const Y4mHeader h = parse_y4m_header(v.line);
        EXPECT_EQ(fields(h), fields(v.expected));

        // What we write for the same stream reads back the same (an unknown
        // range value is not written).
        std::string line = wqcsc_tool::y4m_header_line(h);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        Y4mHeader written = h;
        written.range_given.clear();
        EXPECT_EQ(fields(parse_y4m_header(line)), fields(written));
    }
}

// The tags written for each range and chroma siting.
TEST(Y4mHeader, WritesRangeAndSiting) {
    const struct {
        Range range;
        const char *chroma, *tags;
    } cases[] = {
        {Range::full, "C420paldv", " A1:1 C420paldv XYSCSS=420PALDV XCOLORRANGE=FULL\n"},
        {Range::limited, "C420jpeg", " A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n"},
        {Range::limited, "C420mpeg2", " A1:1 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED\n"},
        {Range::full, "C420", " A1:1 C420 XCOLORRANGE=FULL\n"},
        {Range::unknown, "", " A1:1\n"},
    };
    for (const auto &c : cases) {
        Y4mHeader h;
        h.width = 4, h.height = 2, h.range = c.range, h.chroma = c.chroma;
        const std::string line = wqcsc_tool::y4m_header_line(h);
        EXPECT_EQ(line, std::string("YUV4MPEG2 W4 H2 F25:1 Ip") + c.tags);
    }
}

TEST(Y4mHeader, RefusesInvalidHeaders) {
    for (const Invalid &v : kInvalid) {
        SCOPED_TRACE(v.line);
        try {
            parse_y4m_header(v.line);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &e) {
            EXPECT_NE(std::string(e.what()).find(v.message), std::string::npos) << e.what();
        }
    }
}

TEST(Y4mHeader, FrameLines) {
    EXPECT_TRUE(wqcsc_tool::is_y4m_frame_line("FRAME"));
    EXPECT_TRUE(wqcsc_tool::is_y4m_frame_line("FRAME Ip XFOO=1"));
    EXPECT_FALSE(wqcsc_tool::is_y4m_frame_line("FRAMES"));
    EXPECT_FALSE(wqcsc_tool::is_y4m_frame_line("frame"));
    EXPECT_FALSE(wqcsc_tool::is_y4m_frame_line(""));
}
