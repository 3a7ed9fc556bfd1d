// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool's PNG reader (libpng's simplified interface) on any bytes,
// as a file (size known, even sizes) or as a stream read chunk by chunk up
// to its IEND (odd sizes). Every libpng error must come back as a
// ToolError: no crash, no abort, no longjmp past the reader, no
// out-of-bounds write into the image buffer. A PNG it accepts gives exactly
// 4*w*h bytes of RGBA, and written back by the tool's encoder (RGBA and RGB)
// reads back the same. Images beyond 2^20 pixels are refused by the reader's
// limit, and a header claiming more rows than the bytes can hold by its
// bound, so a huge claim costs nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "file_io.h"
#include "png_io.h"

using namespace wqcsc_tool;

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "png_fuzz: %s\n", what);
    std::abort();
}

Image decode(std::vector<uint8_t> &bytes, bool stream) {
    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (f == nullptr) throw ToolError("fmemopen");
    try {
        InputFile in(f, "fuzz", stream ? std::nullopt : std::optional<uint64_t>(bytes.size()));
        Image image = read_png(in, uint64_t(1) << 20);
        std::fclose(f);
        return image;
    } catch (...) {
        std::fclose(f);
        throw;
    }
}

// The encoder at level 1, as RGBA and as RGB (alpha dropped), read back.
void check_round_trip(const Image &image) {
    if (size_t(image.width) * size_t(image.height) > (size_t(1) << 16)) return;  // keeps runs fast
    for (const bool rgb : {false, true}) {
        Image in;
        in.format = rgb ? Format::rgb24 : Format::rgba;
        in.width = image.width;
        in.height = image.height;
        const size_t pixels = size_t(image.width) * size_t(image.height);
        in.bytes.resize((rgb ? 3 : 4) * pixels);
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(in.bytes.data() + (rgb ? 3 : 4) * i, image.bytes.data() + 4 * i, rgb ? 3 : 4);
        std::vector<uint8_t> png;
        std::string error;
        if (!encode_png(in, 1, png, error)) fail("the encoder refused a decoded image");
        const Image back = decode(png, false);
        if (back.width != image.width || back.height != image.height) fail("a written PNG reads back another size");
        for (size_t i = 0; i < pixels; ++i)
            if (std::memcmp(back.bytes.data() + 4 * i, image.bytes.data() + 4 * i, rgb ? 3 : 4) != 0 ||
                (rgb && back.bytes.data()[4 * i + 3] != 255))
                fail("a written PNG reads back other pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    try {
        const Image image = decode(bytes, size % 2 == 1);
        if (image.format != Format::rgba || image.width < 1 || image.height < 1 ||
            image.bytes.size() != 4 * size_t(image.width) * size_t(image.height))
            fail("a decoded image of the wrong shape");
        check_round_trip(image);
    } catch (const ToolError &) {
        // Refused with a message.
    }
    return 0;
}
