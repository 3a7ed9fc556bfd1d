/*
 * Copies raw images between files and memory unchanged. The caller supplies format and size, and
 * the file length is the only check on them.
 */
#include "raw_io.h"

#include <cerrno>
#include <cstring>

#include "error.h"
#include "file_io.h"

namespace wqcsc_tool {

Image read_raw(const std::string &path, Format format, Size size) {
    InputFile in(path);
    const uint64_t expected = raw_bytes(format, size.width, size.height);
    // Checked before the allocation, so a wrong size on the command line is reported with both
    // byte counts instead of giving a shifted picture.
    if (in.size() != expected)
        throw ToolError(path + " is " + std::to_string(in.size()) + " bytes, but a " + std::to_string(size.width) +
                        "x" + std::to_string(size.height) + " " + format_name(format) + " image is " +
                        std::to_string(expected) + " bytes");
    Image image;
    image.format = format;
    image.width = size.width;
    image.height = size.height;
    image.bytes.resize(size_t(expected));
    // A short read without a stream error means the file lost bytes after its size was taken.
    if (std::fread(image.bytes.data(), 1, image.bytes.size(), in.get()) != image.bytes.size())
        throw ToolError("cannot read " + path + ": " + (std::ferror(in.get()) ? std::strerror(errno) : "file shrank"));
    return image;
}

void write_raw(const std::string &path, const Image &image) {
    OutputFile out(path);
    out.write(image.bytes.data(), image.bytes.size());
    out.commit();
}

}  // namespace wqcsc_tool
