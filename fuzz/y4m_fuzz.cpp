// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool's Y4M reader on any bytes, as a file (size known) or a
// stream (first input byte odd). Whatever the input, it either reads whole
// frames of exactly the size of the header's layout (4:2:0, 4:2:2, 4:4:4 or
// grey, from its C tag) or reports a ToolError: no
// crash, no out-of-bounds access, and no allocation beyond what the input
// holds (a header may claim 65535x65535). A header it accepts, written back
// the way the tool writes Y4M, reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "file_io.h"
#include "frame_reader.h"
#include "y4m.h"

using namespace wqcsc_tool;

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "y4m_fuzz: %s\n", what);
    std::abort();
}

void check_round_trip(const Y4mHeader &h) {
    std::string line = y4m_header_line(h);
    line.pop_back();
    const Y4mHeader back = parse_y4m_header(line);
    if (back.width != h.width || back.height != h.height || back.rate_num != h.rate_num ||
        back.rate_den != h.rate_den || back.interlace != h.interlace || back.aspect_num != h.aspect_num ||
        back.aspect_den != h.aspect_den || back.range != h.range || back.chroma != h.chroma)
        fail("a written header does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const bool stream = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (f == nullptr) return 0;
    {
        InputFile in(f, "fuzz", stream ? std::nullopt : std::optional<uint64_t>(bytes.size()));
        try {
            const auto reader = open_y4m_reader(in);
            const Y4mHeader &h = reader->stream();
            if (h.width < 1 || h.width > kY4mMaxSide || h.height < 1 || h.height > kY4mMaxSide)
                fail("a header with a size out of range was accepted");
            check_round_trip(h);
            const Format layout = y4m_layout(h.chroma);
            const uint64_t frame_bytes = raw_bytes(layout, h.width, h.height);
            Image frame;
            uint64_t frames = 0;
            while (reader->next(frame)) {
                if (frame.bytes.size() != frame_bytes || frame.format != layout) fail("a frame of the wrong size");
                volatile uint8_t last = frame.bytes.data()[frame.bytes.size() - 1];  // the whole frame is there
                (void)last;
                ++frames;
            }
            if (reader->frame_count() && frames > *reader->frame_count()) fail("more frames than the count given");
            if (frames * (frame_bytes + 6) > bytes.size()) fail("more frame bytes than the input holds");
        } catch (const ToolError &) {
            // Refused with a message: the expected outcome for most inputs.
        }
    }
    std::fclose(f);
    return 0;
}
