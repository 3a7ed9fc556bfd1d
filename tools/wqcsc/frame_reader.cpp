// SPDX-License-Identifier: BSD-3-Clause
#include "frame_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <string>

#include <sys/stat.h>

#include "error.h"
#include "frame_pattern.h"
#include "png_io.h"

namespace wqcsc_tool {

namespace {

// Delivers frames one at a time from raw files, Y4M streams, single PNGs and numbered PNG
// sequences. Each constructor settles the frame size, the layout and, where it can, the frame
// count; next() then fills an Image and advances index_. The raw and Y4M readers share
// FrameReader::read_frame(), while the PNG readers decode whole images, the first one already in
// the constructor. Frames are consumed in stream order, so a Y4M frame's header line has to be
// read before its pixels.
constexpr size_t kFirstChunk = size_t(1) << 20;
constexpr size_t kMaxLine = 4096;  // longest Y4M header line accepted

// Reads a line up to '\n' (not kept). False at the end of the input before
// any byte; throws when the input ends inside the line or it is too long.
bool read_line(InputFile &in, std::string &line, const std::string &what) {
    line.clear();
    for (;;) {
        const int c = std::getc(in.get());
        if (c == '\n') return true;
        if (c == EOF) {
            if (std::ferror(in.get())) throw ToolError("cannot read " + in.name() + ": " + std::strerror(errno));
            if (line.empty()) return false;
            throw ToolError(in.name() + ": " + what + " is cut off");
        }
        // Tested before the byte is added, so a line of exactly 4096 bytes passes and input
        // without a newline cannot grow the string without end.
        if (line.size() == kMaxLine) throw ToolError(in.name() + ": " + what + " is longer than 4096 bytes");
        line.push_back(char(c));
    }
}

// Bytes outside printable ASCII become '?', since the line may really be pixel data; a line over
// 16 bytes is cut and marked with "...".
std::string excerpt(const std::string &line) {
    std::string shown;
    for (char c : line.substr(0, 16)) shown.push_back(c >= 32 && c < 127 ? c : '?');
    return "'" + shown + (line.size() > 16 ? "...'" : "'");
}

class RawReader : public FrameReader {
public:
    RawReader(InputFile &in, Format format, Size size) : FrameReader(&in, format) {
        stream_.width = size.width;
        stream_.height = size.height;
        frame_bytes_ = raw_bytes(format, size.width, size.height);
        // A stream of unknown length leaves count_ unset; a partial last frame is then noticed by
        // read_frame().
        if (!in.size()) return;
        const uint64_t bytes = *in.size();
        const std::string frame = std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                                  format_name(format) + " frame";
        if (bytes == 0) throw ToolError(in.name() + " is empty");
        // For example, a 4x2 NV12 frame takes 12 bytes, so a 30-byte file is refused as 2 frames
        // and 6 bytes.
        if (bytes % frame_bytes_ != 0)
            throw ToolError(in.name() + " is " + std::to_string(bytes) + " bytes, not a whole number of " + frame +
                            "s of " + std::to_string(frame_bytes_) + " bytes (" + frames_text(bytes / frame_bytes_) +
                            " and " + std::to_string(bytes % frame_bytes_) + " bytes)");
        count_ = bytes / frame_bytes_;
    }

    bool next(Image &image) override { return read_frame(image); }

    bool skip() override {
        // A regular file is passed over without reading it.
        if (!count_ || index_ >= *count_ || fseeko(in_->get(), off_t(frame_bytes_), SEEK_CUR) != 0)
            return FrameReader::skip();
        ++index_;
        return true;
    }
};

class Y4mReader : public FrameReader {
public:
    // I420 only fills the base class's layout until the header's chroma tag is known; layout_ is
    // set again below.
    explicit Y4mReader(InputFile &in) : FrameReader(&in, Format::i420) {
        std::string line;
        if (!read_line(in, line, "the Y4M header")) throw ToolError(in.name() + " is empty");
        try {
            stream_ = parse_y4m_header(line);
        } catch (const ToolError &e) {
            // The parser is given only the line, so the input's name is put in front of its
            // message here.
            throw ToolError(in.name() + ": " + e.what());
        }
        // A planar frame takes at most three bytes a pixel, so this bound also ensures that
        // frame_bytes_ fits the size_t that read_frame() converts it to.
        if (4 * uint64_t(stream_.width) * uint64_t(stream_.height) > uint64_t(PTRDIFF_MAX))
            throw ToolError(in.name() + ": a " + std::to_string(stream_.width) + "x" + std::to_string(stream_.height) +
                            " frame does not fit in memory");
        layout_ = y4m_layout(stream_.chroma);
        frame_bytes_ = raw_bytes(layout_, stream_.width, stream_.height);
        // The count is known when every frame header is a bare "FRAME".
        const uint64_t framed = frame_bytes_ + 6;
        // The header line and its newline come off first, and each frame costs 6 bytes for "FRAME"
        // and a newline. With 12-byte frames and a 30-character header, 67 bytes hold (67 - 31) /
        // 18 = 2 frames. A remainder is no error, since frame lines may carry parameters; the
        // count just stays unknown.
        if (in.size() && *in.size() >= line.size() + 1 && (*in.size() - line.size() - 1) % framed == 0)
            count_ = (*in.size() - line.size() - 1) / framed;
    }

    bool next(Image &image) override {
        const std::string what = "the header of frame " + std::to_string(index_);
        if (at_trailing_whitespace()) return false;
        if (!read_line(*in_, line_, what)) return false;
        if (!is_y4m_frame_line(line_))
            throw ToolError(in_->name() + ": frame " + std::to_string(index_) + " starts with " + excerpt(line_) +
                            " instead of FRAME");
        // For a raw file no bytes at all means a normal end, but here a FRAME line has already
        // promised pixels, so it is an error.
        if (!read_frame(image))
            throw ToolError(in_->name() + ": frame " + std::to_string(index_) + " is short: 0 of " +
                            std::to_string(frame_bytes_) + " bytes");
        // Set after read_frame(), which clears frame_params. The text after "FRAME" is kept with
        // its leading space.
        image.frame_params = line_.substr(5);
        return true;
    }

private:
    // Whitespace alone after the last frame (a stray newline from an editor
    // or an echo) ends the stream with a warning; anything else there is
    // left to be reported as a bad frame header.
    bool at_trailing_whitespace() {
        FILE *f = in_->get();
        int c = std::getc(f);
        uint64_t spaces = 0;
        while (c != EOF && std::isspace(c)) {
            c = std::getc(f);
            ++spaces;
        }
        if (c == EOF && std::ferror(f)) throw ToolError("cannot read " + in_->name() + ": " + std::strerror(errno));
        // An end with no whitespace before it falls through to return false, and read_line() in
        // next() then reports the end of the stream.
        if (c == EOF && spaces != 0) {
            warnings_.push_back(in_->name() + " ends with " + std::to_string(spaces) + " byte" +
                                (spaces == 1 ? "" : "s") + " of whitespace after its " +
                                (index_ == 0 ? "header" : "last frame") + ", ignored");
            return true;
        }
        // Puts back the byte just examined, so that read_line() sees the header from its first
        // letter. The standard guarantees only one byte of pushback, so skipped whitespace could
        // not be restored.
        if (c != EOF) std::ungetc(c, f);
        if (spaces != 0)
            throw ToolError(in_->name() + ": frame " + std::to_string(index_) +
                            " starts with whitespace instead of FRAME");
        return false;
    }
    std::string line_;
};

// Whether the PNG's chunks before its image data hold an acTL, which makes
// it an animation (APNG); libpng reads its first frame only. Peeks one chunk
// header at a time, so a small PNG on a pipe that stays open is not waited
// on, and gives up past 1 MiB of chunks (an acTL comes right after IHDR).
bool is_animated_png(InputFile &in) {
    size_t at = 8;  // past the signature
    while (at <= (size_t(1) << 20)) {
        // peek() counts from the start of the input, so each round asks for everything up to the
        // end of the next chunk's length and type.
        const std::string head = in.peek(at + 8);
        if (head.size() < at + 8) return false;
        // PNG lengths are big-endian; the uint8_t casts keep bytes above 127 from being
        // sign-extended.
        const uint64_t length = (uint64_t(uint8_t(head[at])) << 24) | (uint64_t(uint8_t(head[at + 1])) << 16) |
                                (uint64_t(uint8_t(head[at + 2])) << 8) | uint64_t(uint8_t(head[at + 3]));
        const std::string type = head.substr(at + 4, 4);
        if (type == "acTL") return true;
        if (type == "IDAT") return false;
        // The 12 bytes are length, type and CRC: an IHDR of 13 bytes at offset 8 puts the next
        // chunk at 33. Capping the length keeps the sum from wrapping where size_t is 32 bits, and
        // a capped chunk still ends the loop.
        at += 12 + size_t(std::min<uint64_t>(length, uint64_t(1) << 21));
    }
    return false;
}

class PngReader : public FrameReader {
public:
    PngReader(InputFile &in, uint64_t max_pixels)
        : FrameReader(&in, Format::rgba), animated_(is_animated_png(in)), image_(read_png(in, max_pixels)) {
        if (animated_)
            warnings_.push_back(in.name() + " is an animated PNG: only its first frame (the default image) was "
                                "read");
        layout_ = image_.format;  // RGBA, or grey for a grey PNG
        stream_.width = image_.width;
        stream_.height = image_.height;
        count_ = 1;
    }

    bool next(Image &image) override {
        // The only image is moved out by the first call, so later calls must stop here.
        if (index_ != 0) return false;
        ++index_;
        image = std::move(image_);
        return true;
    }

private:
    // Must stay declared before image_: members are initialised in declaration order, and the peek
    // has to happen before read_png() consumes the input.
    bool animated_;
    Image image_;
};

// Any stat failure counts as absent, including a directory that may not be searched.
bool file_exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class PngSequenceReader : public FrameReader {
public:
    PngSequenceReader(const std::string &pattern, std::optional<uint64_t> start, uint64_t max_pixels)
        : FrameReader(nullptr, Format::rgba), pattern_(pattern), max_pixels_(max_pixels) {
        if (start) {
            first_ = *start;
        } else {
            // Without a start number the sequence may begin at 0 to 4, and the lowest number that
            // exists wins.
            first_ = 0;
            while (first_ < 5 && !file_exists(frame_file_name(pattern, first_))) ++first_;
            if (first_ == 5)
                throw ToolError("cannot read " + pattern + ": none of " + frame_file_name(pattern, 0) + " to " +
                                frame_file_name(pattern, 4) + " exists (name the first file's number with "
                                "--start-number N)");
        }
        // Counting stops at the first gap: with files 1, 2 and 4 the sequence starts at 1 and has
        // 2 frames.
        uint64_t n = 0;
        while (file_exists(frame_file_name(pattern, first_ + n))) ++n;
        count_ = n;
        if (n == 0) {
            const InputFile missing(frame_file_name(pattern, first_));  // throws "cannot read ...: No such file"
        }
        // Decoded now because the size and layout must be known before the first next(), and kept
        // so that the file is not decoded twice.
        first_image_ = read(0);
        layout_ = first_image_.format;
        stream_.width = first_image_.width;
        stream_.height = first_image_.height;
        have_first_ = true;
    }

    bool next(Image &image) override {
        if (index_ == 0 && have_first_) {
            image = std::move(first_image_);
            have_first_ = false;
            ++index_;
            return true;
        }
        // The count was fixed in the constructor, so files that appear later are not picked up.
        if (index_ >= *count_) return false;
        image = read(index_);
        ++index_;
        return true;
    }

    bool skip() override {
        // Passes over the file without opening it, so a damaged or differently sized image is
        // noticed only if it is read.
        if (index_ >= *count_) return false;
        have_first_ = false;
        ++index_;
        return true;
    }

private:
    Image read(uint64_t index) {
        const std::string path = frame_file_name(pattern_, first_ + index);
        InputFile in(path);
        Image image = read_png(in, max_pixels_);
        // Index 0 is exempt because the constructor takes stream_ from that very image. Only the
        // sizes are compared; the pixel format travels with each image.
        if (index != 0 && (image.width != stream_.width || image.height != stream_.height))
            throw ToolError(path + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                            ", not " + std::to_string(stream_.width) + "x" + std::to_string(stream_.height) +
                            " as the first file of " + pattern_);
        return image;
    }
    std::string pattern_;
    uint64_t max_pixels_, first_ = 0;
    Image first_image_;
    bool have_first_ = false;
};

}  // namespace

bool is_input_pattern(const std::string &name) {
    // An existing file wins over the pattern reading, so a file really named "a%d.png" is opened
    // as itself.
    if (name == "-" || file_exists(name)) return false;
    try {
        return is_frame_pattern(name);
    } catch (const ToolError &) {
        return false;  // a name with a '%' of its own, reported as missing
    }
}

// The fallback for readers that cannot jump ahead: it reads a whole frame and drops it, so errors
// in that frame still surface.
bool FrameReader::skip() {
    Image scratch;
    return next(scratch);
}

// Returns false only when the input ends before the first byte of a frame; the image's fields have
// been overwritten by then, so the caller must not use it.
bool FrameReader::read_frame(Image &image) {
    image.format = layout_;
    image.width = stream_.width;
    image.height = stream_.height;
    image.frame_params.clear();
    // Grows the buffer as bytes arrive: at most twice what has been read.
    size_t got = 0;
    const size_t bytes = size_t(frame_bytes_);
    while (got < bytes) {
        // A 5 MiB frame is read up to 1, 2, 4 and then 5 MiB, so a header that claims a huge size
        // on a short input does not cause a huge allocation. The last round ends at exactly
        // `bytes`, which leaves the buffer at the frame's size.
        const size_t want = std::min(bytes, std::max(kFirstChunk, 2 * got));
        image.bytes.resize(want);
        const size_t n = in_->read(image.bytes.data() + got, want - got);
        got += n;
        // InputFile::read() throws on errors, so a short count can only mean the end of the input.
        if (got < want) break;
    }
    if (got == 0) return false;
    if (got < bytes)
        throw ToolError(in_->name() + ": frame " + std::to_string(index_) + " is short: " + std::to_string(got) +
                        " of " + std::to_string(bytes) + " bytes");
    // Advanced only after a complete frame, so the messages above name the frame that failed.
    ++index_;
    return true;
}

// The reader keeps a pointer to `in` and reads from it on each call, so `in` must outlive the
// reader.
std::unique_ptr<FrameReader> open_raw_reader(InputFile &in, Format format, Size size) {
    return std::make_unique<RawReader>(in, format, size);
}

std::unique_ptr<FrameReader> open_y4m_reader(InputFile &in) { return std::make_unique<Y4mReader>(in); }

std::unique_ptr<FrameReader> open_png_reader(InputFile &in, uint64_t max_pixels) {
    return std::make_unique<PngReader>(in, max_pixels);
}

// Takes no InputFile: the reader opens each numbered file itself and closes it once decoded.
std::unique_ptr<FrameReader> open_png_sequence_reader(const std::string &pattern, std::optional<uint64_t> start,
                                                      uint64_t max_pixels) {
    return std::make_unique<PngSequenceReader>(pattern, start, max_pixels);
}

}  // namespace wqcsc_tool
