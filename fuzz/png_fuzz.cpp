// The wqcsc tool's PNG reader (libpng's simplified interface) on any bytes.
// Every libpng error must come back as a ToolError: no crash, no abort, no
// longjmp past the reader, no out-of-bounds write into the image buffer. A
// PNG it accepts gives exactly 4*w*h bytes of RGBA. Images beyond 2^20
// pixels are refused by the reader's limit, so a header claiming a huge
// size costs nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "error.h"
#include "file_io.h"
#include "png_io.h"

using namespace wqcsc_tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (f == nullptr) return 0;
    {
        InputFile in(f, "fuzz", std::optional<uint64_t>(size));
        try {
            const Image image = read_png(in, uint64_t(1) << 20);
            if (image.format != Format::rgba || image.width < 1 || image.height < 1 ||
                image.bytes.size() != 4 * size_t(image.width) * size_t(image.height)) {
                std::fprintf(stderr, "png_fuzz: a decoded image of the wrong shape\n");
                std::abort();
            }
        } catch (const ToolError &) {
            // Refused with a message.
        }
    }
    std::fclose(f);
    return 0;
}
