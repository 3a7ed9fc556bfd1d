// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool's PNG reader (libpng's simplified interface) on any bytes,
// as a file (size known, even sizes) or as a stream read chunk by chunk up
// to its IEND (odd sizes). Every libpng error must come back as a
// ToolError: no crash, no abort, no longjmp past the reader, no
// out-of-bounds write into the image buffer. A PNG it accepts gives exactly
// w*h bytes of grey (a grey PNG without transparency) or 4*w*h of RGBA, and
// written back by the tool's encoder (grey as grey; RGBA as RGBA and as RGB)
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

// The encoder at level 1, read back: grey as grey; RGBA as RGBA and as RGB
// (alpha dropped).
void check_round_trip(const Image &image) {
    if (size_t(image.width) * size_t(image.height) > (size_t(1) << 16)) return;  // keeps runs fast
    const bool grey = image.format == Format::gray;
    const size_t pixels = size_t(image.width) * size_t(image.height), in_bpp = grey ? 1 : 4;
    for (const Format as : grey ? std::vector<Format>{Format::gray} : std::vector<Format>{Format::rgba, Format::rgb24}) {
        const size_t bpp = as == Format::rgb24 ? 3 : in_bpp;
        Image in;
        in.format = as;
        in.width = image.width;
        in.height = image.height;
        in.bytes.resize(bpp * pixels);
        for (size_t i = 0; i < pixels; ++i) std::memcpy(in.bytes.data() + bpp * i, image.bytes.data() + in_bpp * i, bpp);
        std::vector<uint8_t> png;
        std::string error;
        if (!encode_png(in, 1, png, error)) fail("the encoder refused a decoded image");
        const Image back = decode(png, false);
        if (back.width != image.width || back.height != image.height || back.format != image.format)
            fail("a written PNG reads back another size or format");
        for (size_t i = 0; i < pixels; ++i)
            if (std::memcmp(back.bytes.data() + in_bpp * i, image.bytes.data() + in_bpp * i, bpp) != 0 ||
                (as == Format::rgb24 && back.bytes.data()[4 * i + 3] != 255))
                fail("a written PNG reads back other pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    try {
        const Image image = decode(bytes, size % 2 == 1);
        const size_t bpp = image.format == Format::gray ? 1 : 4;
        if ((image.format != Format::rgba && image.format != Format::gray) || image.width < 1 || image.height < 1 ||
            image.bytes.size() != bpp * size_t(image.width) * size_t(image.height))
            fail("a decoded image of the wrong shape");
        check_round_trip(image);
    } catch (const ToolError &) {
        // Refused with a message.
    }
    return 0;
}
