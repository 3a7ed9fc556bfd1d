// SPDX-License-Identifier: BSD-3-Clause
#include "png_io.h"

#include <string>

#include "error.h"

#if WQCSC_HAVE_PNG
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#endif

namespace wqcsc_tool {

#if WQCSC_HAVE_PNG

namespace {

// Deflate expands a byte into at most 1032 (a 258-byte match in two bits).
constexpr uint64_t kMaxInflation = 1032;
constexpr uint64_t kMaxChunk = 0x7fffffff;

uint64_t be32(const std::string &b, size_t at) {
    return (uint64_t(uint8_t(b[at])) << 24) | (uint64_t(uint8_t(b[at + 1])) << 16) |
           (uint64_t(uint8_t(b[at + 2])) << 8) | uint64_t(uint8_t(b[at + 3]));
}

// Appends `bytes` bytes of `in` to `to`, growing it with what arrives;
// false if the input ends first.
bool read_more(InputFile &in, std::string &to, uint64_t bytes) {
    while (bytes != 0) {
        const size_t piece = size_t(std::min<uint64_t>(bytes, size_t(1) << 20));
        const size_t at = to.size();
        to.resize(at + piece);
        const size_t got = in.read(&to[at], piece);
        to.resize(at + got);
        if (got < piece) return false;
        bytes -= piece;
    }
    return true;
}

// A PNG on a stream, read chunk by chunk up to its IEND (not to the end of
// the stream, which may stay open), with the bytes of its image data. What
// is malformed is left for libpng to report.
std::string read_png_stream(InputFile &in, uint64_t &image_data) {
    std::string png;
    image_data = 0;
    if (!read_more(in, png, 8)) return png;
    for (;;) {
        const size_t at = png.size();
        if (!read_more(in, png, 8)) return png;
        const uint64_t length = be32(png, at);
        if (length > kMaxChunk) return png;
        if (!read_more(in, png, length + 4)) return png;
        const std::string type = png.substr(at + 4, 4);
        if (type == "IDAT") image_data += length;
        if (type == "IEND") return png;
    }
}

// The fewest bytes of image data (before compression) a WxH image of the
// IHDR at the start of `head` holds; 0 when there is no IHDR to read.
uint64_t least_image_bytes(const std::string &head) {
    if (head.size() < 33 || head.compare(12, 4, "IHDR") != 0) return 0;
    const uint64_t w = be32(head, 16), h = be32(head, 20), depth = uint8_t(head[24]);
    const int type = uint8_t(head[25]);
    const uint64_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    return h * ((w * channels * depth + 7) / 8);
}

struct WriteState {
    std::vector<uint8_t> *out;
    bool out_of_memory = false;
    char message[128] = "";
};

void on_write(png_structp png, png_bytep data, png_size_t bytes) {
    WriteState &s = *static_cast<WriteState *>(png_get_io_ptr(png));
    try {
        s.out->insert(s.out->end(), data, data + bytes);
    } catch (const std::bad_alloc &) {
        s.out_of_memory = true;
        png_error(png, "not enough memory");
    }
}

void on_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
    WriteState &s = *static_cast<WriteState *>(png_get_error_ptr(png));
    std::snprintf(s.message, sizeof s.message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The libpng calls, apart from any C++ object with a destructor, since an
// error longjmps out of them.
bool encode_rows(png_structp png, png_infop info, const Image &image, int level, WriteState &state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &state, on_write, on_flush);
    const bool rgb = image.format == Format::rgb24, grey = image.format == Format::gray;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 grey  ? PNG_COLOR_TYPE_GRAY
                 : rgb ? PNG_COLOR_TYPE_RGB
                       : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // At the fast levels one cheap filter keeps most of the gain of trying
    // all five on every row, for a fraction of the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, level <= 3 ? PNG_FILTER_UP : PNG_ALL_FILTERS);
    png_write_info(png, info);
    const size_t stride = (grey ? 1 : rgb ? 3 : 4) * size_t(image.width);
    const uint8_t *row = image.bytes.data();
    for (int32_t y = 0; y < image.height; ++y, row += stride) png_write_row(png, row);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool png_supported() { return true; }

Image read_png(InputFile &in, uint64_t max_pixels) {
    const std::string &name = in.name();
    const std::string head = in.peek(33);
    std::string stream;
    uint64_t compressed = 0;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (in.size()) {
        compressed = *in.size();
        if (!png_image_begin_read_from_stdio(&png, in.get()))
            throw ToolError("cannot read " + name + " as PNG: " + png.message);
    } else {
        stream = read_png_stream(in, compressed);
        if (!png_image_begin_read_from_memory(&png, stream.data(), stream.size()))
            throw ToolError("cannot read " + name + " as PNG: " + png.message);
    }
    // A grey image without transparency stays one channel, Y samples.
    const bool grey = (png.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)) == 0;
    png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    const uint64_t pixels = uint64_t(png.width) * png.height;
    const std::string size = std::to_string(png.width) + "x" + std::to_string(png.height);
    std::string refused;
    if (4 * pixels > uint64_t(PTRDIFF_MAX)) {
        refused = "cannot read " + name + ": a " + size + " image is too large";
    } else if (max_pixels != 0 && pixels > max_pixels) {
        refused = "cannot read " + name + ": a " + size + " image is too large (more than " +
                  std::to_string(max_pixels) + " pixels; raise the limit with --max-pixels N)";
    } else if (least_image_bytes(head) > kMaxInflation * (compressed + 64)) {
        refused = "cannot read " + name + " as PNG: its header gives " + size + " pixels, more than its " +
                  std::to_string(compressed) + " bytes can hold";
    }
    if (!refused.empty()) {
        png_image_free(&png);
        throw ToolError(refused);
    }
    Image image;
    image.format = grey ? Format::gray : Format::rgba;
    image.width = int32_t(png.width);  // libpng limits PNG sides to 2^31 - 1
    image.height = int32_t(png.height);
    try {
        // Left uninitialised: only the rows decoded are ever touched.
        image.bytes.resize(size_t((grey ? 1 : 4) * pixels));
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr))
        throw ToolError("cannot read " + name + " as PNG: " + png.message);  // finish_read has freed png
    return image;
}

bool encode_png(const Image &image, int level, std::vector<uint8_t> &out, std::string &error) {
    out.clear();
    WriteState state;
    state.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool ok = info != nullptr && encode_rows(png, info, image, level, state);
    png_destroy_write_struct(&png, &info);
    if (!ok) error = state.message[0] != '\0' ? state.message : "not enough memory";
    return ok;
}

void write_png(OutputFile &out, const Image &image, int level) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!encode_png(image, level, bytes, error)) throw ToolError("cannot write " + out.name() + " as PNG: " + error);
    out.write(bytes.data(), bytes.size());
}

#else

namespace {
[[noreturn]] void no_png(const std::string &name) {
    throw ToolError("cannot handle " + name + ": this wqcsc was built without PNG support (libpng); use raw files");
}
}  // namespace

bool png_supported() { return false; }
Image read_png(InputFile &in, uint64_t) { no_png(in.name()); }
bool encode_png(const Image &, int, std::vector<uint8_t> &, std::string &error) {
    error = "this wqcsc was built without PNG support (libpng)";
    return false;
}
void write_png(OutputFile &out, const Image &, int) { no_png(out.name()); }

#endif

}  // namespace wqcsc_tool
