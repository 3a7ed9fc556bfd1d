// SPDX-License-Identifier: BSD-3-Clause
#include "frame_writer.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "error.h"
#include "file_io.h"
#include "png_io.h"
#include "png_queue.h"

namespace wqcsc_tool {

namespace {

class StreamWriter : public FrameWriter {
public:
    StreamWriter(const std::string &path, bool y4m, const Y4mHeader &stream)
        : out_(path), y4m_(y4m), stream_(stream) {}

    void write(const Image &frame, uint64_t) override {
        if (y4m_) {
            if (bytes_ == 0) {
                Y4mHeader h = stream_;
                h.width = frame.width;
                h.height = frame.height;
                put(y4m_header_line(h));
            }
            put("FRAME" + frame.frame_params + "\n");
        }
        out_.write(frame.bytes.data(), frame.bytes.size());
        bytes_ += frame.bytes.size();
        // A reader at the other end gets each frame whole, and keeps it if
        // the run is then stopped by a signal.
        if (out_.is_stream()) out_.flush();
    }

    void finish() override { out_.commit(); }

private:
    void put(const std::string &text) {
        out_.write(text.data(), text.size());
        bytes_ += text.size();
    }
    OutputFile out_;
    bool y4m_;
    Y4mHeader stream_;
};

// One file: written when the frame comes, named by finish(). A pattern: one
// file per frame, each complete and in place once the frames before it are,
// compressed in parallel.
class PngWriter : public FrameWriter {
public:
    PngWriter(const std::string &path, uint64_t start_number, int level)
        : path_(path), pattern_(is_frame_pattern(path)), start_(start_number), level_(level), queue_(level) {}

    void write(const Image &frame, uint64_t index) override {
        if (pattern_) {
            queue_.add(frame, frame_file_name(path_, index + start_));
            return;
        }
        if (file_)
            throw ToolError("the input has more than one frame, and " + path_ +
                            " is one PNG file: name the outputs with a pattern such as out-%04d.png, or pick a "
                            "frame with --frame K");
        file_ = std::make_unique<OutputFile>(path_);
        write_png(*file_, frame, level_);
        file_->close();
    }

    void take(Image &frame, uint64_t index) override {
        if (!pattern_) return write(frame, index);
        queue_.take(frame, frame_file_name(path_, index + start_));
    }

    void finish() override {
        queue_.finish();
        if (file_) file_->commit();
    }

private:
    std::string path_;
    bool pattern_;
    uint64_t start_;
    int level_;
    PngQueue queue_;
    std::unique_ptr<OutputFile> file_;
};

}  // namespace

std::unique_ptr<FrameWriter> open_writer(const std::string &path, Format format, const Y4mHeader &stream,
                                         uint64_t start_number, int png_level) {
    if (format == Format::png) return std::make_unique<PngWriter>(path, start_number, png_level);
    return std::make_unique<StreamWriter>(path, format == Format::y4m, stream);
}

}  // namespace wqcsc_tool
