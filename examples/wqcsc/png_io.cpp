/*
 * Moves whole images between PNG files and tightly packed RGBA memory, or throws ToolError for
 * each request when built without libpng. Reading takes the size from the header first, allocates,
 * then decodes; writing encodes into an OutputFile and commits last, so a failed encode leaves the
 * target as it was.
 */
#include "png_io.h"

#include "error.h"
#include "file_io.h"

#if WQCSC_HAVE_PNG
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#endif

namespace wqcsc_tool {

#if WQCSC_HAVE_PNG

bool png_supported() { return true; }

Image read_png(const std::string &path) {
    InputFile in(path);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, in.get()))
        throw ToolError("cannot read " + path + " as PNG: " + png.message);
    png.format = PNG_FORMAT_RGBA;
    // The product is taken in 64 bits and cannot wrap: with both sides at 2^31 - 1 it is still
    // just below 2^64. On a 32-bit system the limit is 2^31 - 1 bytes.
    if (4 * uint64_t(png.width) * png.height > uint64_t(PTRDIFF_MAX)) {
        png_image_free(&png);
        throw ToolError("cannot read " + path + ": a " + std::to_string(png.width) + "x" +
                        std::to_string(png.height) + " image does not fit in memory");
    }
    Image image;
    image.format = Format::rgba;
    image.width = int32_t(png.width);  // libpng limits PNG sides to 2^31 - 1
    image.height = int32_t(png.height);
    // png has no destructor, so the state libpng holds must be freed by hand before the exception
    // goes on to the caller.
    try {
        image.bytes.resize(4 * size_t(png.width) * size_t(png.height));
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    // The row stride 0 means rows without padding, which matches the size of bytes. No background
    // colour is needed because the output keeps its alpha.
    if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr))
        throw ToolError("cannot read " + path + " as PNG: " + png.message);  // finish_read has freed png
    return image;
}

void write_png(const std::string &path, const Image &image) {
    OutputFile out(path);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&png, out.get(), 0, image.bytes.data(), 0, nullptr))
        throw ToolError("cannot write " + path + " as PNG: " + png.message);
    out.commit();
}

#else

namespace {
[[noreturn]] void no_png(const std::string &path) {
    throw ToolError("cannot handle " + path + ": this wqcsc was built without PNG support (libpng); use raw files");
}
}  // namespace

bool png_supported() { return false; }
Image read_png(const std::string &path) { no_png(path); }
void write_png(const std::string &path, const Image &) { no_png(path); }

#endif

}  // namespace wqcsc_tool
