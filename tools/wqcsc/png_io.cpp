#include "png_io.h"

#include <string>

#include "error.h"

#if WQCSC_HAVE_PNG
#include <png.h>

#include <cstddef>
#include <cstring>
#endif

namespace wqcsc_tool {

#if WQCSC_HAVE_PNG

bool png_supported() { return true; }

Image read_png(InputFile &in, uint64_t max_pixels) {
    const std::string &name = in.name();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, in.get()))
        throw ToolError("cannot read " + name + " as PNG: " + png.message);
    png.format = PNG_FORMAT_RGBA;
    const uint64_t pixels = uint64_t(png.width) * png.height;
    const std::string size = std::to_string(png.width) + "x" + std::to_string(png.height);
    if (4 * pixels > uint64_t(PTRDIFF_MAX) || (max_pixels != 0 && pixels > max_pixels)) {
        png_image_free(&png);
        throw ToolError("cannot read " + name + ": a " + size + " image is too large");
    }
    Image image;
    image.format = Format::rgba;
    image.width = int32_t(png.width);  // libpng limits PNG sides to 2^31 - 1
    image.height = int32_t(png.height);
    try {
        // Left uninitialised: a header that lies about the size costs only
        // the rows that are actually decoded.
        image.bytes.resize(size_t(4 * pixels));
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr))
        throw ToolError("cannot read " + name + " as PNG: " + png.message);  // finish_read has freed png
    return image;
}

void write_png(OutputFile &out, const Image &image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&png, out.get(), 0, image.bytes.data(), 0, nullptr))
        throw ToolError("cannot write " + out.name() + " as PNG: " + png.message);
}

#else

namespace {
[[noreturn]] void no_png(const std::string &name) {
    throw ToolError("cannot handle " + name + ": this wqcsc was built without PNG support (libpng); use raw files");
}
}  // namespace

bool png_supported() { return false; }
Image read_png(InputFile &in, uint64_t) { no_png(in.name()); }
void write_png(OutputFile &out, const Image &) { no_png(out.name()); }

#endif

}  // namespace wqcsc_tool
