#include "job.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "error.h"
#include "file_io.h"
#include "frame_reader.h"
#include "frame_writer.h"
#include "progress.h"

namespace wqcsc_tool {

namespace {

// Y4M and PNG announce themselves in their first bytes; raw frames do not.
Format detect_format(InputFile &in) {
    const std::string head = in.peek(10);
    if (head.compare(0, 10, "YUV4MPEG2 ") == 0) return Format::y4m;
    if (head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return Format::png;
    if (head.empty()) throw ToolError("standard input is empty");
    throw UsageError("standard input is neither Y4M nor PNG (raw frames do not say what they are): name its format "
                     "with -f FMT and its size with -s WIDTHxHEIGHT");
}

std::unique_ptr<FrameReader> open_reader(InputFile &in, Format from, const Options &o) {
    if (from == Format::png) return open_png_reader(in);
    if (from == Format::y4m) return open_y4m_reader(in);
    if (!o.size)
        throw ToolError(in.name() + " is a raw " + format_name(from) + " file: give its size with -s WIDTHxHEIGHT");
    return open_raw_reader(in, from, *o.size);
}

// Limited range would need other arithmetic: refused rather than converted
// into wrong colours.
void check_range(const FrameReader &reader, const InputFile &in) {
    if (reader.stream().range == Range::limited)
        throw ToolError(in.name() + " is limited-range video (XCOLORRANGE=LIMITED), and wqcsc converts full range "
                        "only: have FFmpeg write full range (-vf scale=out_range=full -color_range pc)");
}

// What the user should hear of once the conversion has succeeded (a
// failure reports its own one line instead): what the input left unsaid or
// the tool passed over, and options that had nothing to act on.
std::vector<std::string> warnings(const FrameReader &reader, const InputFile &in, Format from, const Job &job,
                                  const Options &o) {
    std::vector<std::string> w;
    const Y4mHeader &h = reader.stream();
    if (o.size && (from == Format::y4m || from == Format::png))
        w.push_back("-s " + std::to_string(o.size->width) + "x" + std::to_string(o.size->height) +
                    " was ignored: " + in.name() + " gives its own size (" + std::to_string(h.width) + "x" +
                    std::to_string(h.height) + ")");
    if (o.rate && job.to != Format::y4m)
        w.push_back(std::string("-r was ignored: only Y4M output carries a frame rate, not ") + format_name(job.to));
    if (from == Format::y4m && (h.interlace == 't' || h.interlace == 'b' || h.interlace == 'm'))
        w.push_back(in.name() + " is interlaced (I" + h.interlace +
                    "), and its frames were converted as progressive pictures: each 2x2 block's chroma mixes the "
                    "two fields");
    if (from == Format::y4m && h.range == Range::unknown) {
        const std::string why = h.range_given.empty() ? "does not give its colour range (no XCOLORRANGE)"
                                                      : "gives an unknown colour range (XCOLORRANGE=" +
                                                            h.range_given + ")";
        w.push_back(in.name() + " " + why +
                    ", so it was read as full range: its colours are wrong if it is limited-range video, as most "
                    "video is");
    }
    w.insert(w.end(), reader.warnings().begin(), reader.warnings().end());
    return w;
}

}  // namespace

uint64_t convert_frames(FrameReader &reader, FrameWriter &writer, const FrameRange &range, Format layout,
                        Progress *progress, const std::string &name) {
    const auto none = [&](uint64_t count) {
        if (count == 0) return ToolError(name + " holds no frames");
        return ToolError(name + " has " + frames_text(count) + ", none of them selected (frames are counted from 0)");
    };
    if (reader.frame_count() && range.first >= *reader.frame_count()) throw none(*reader.frame_count());
    uint64_t index = 0, done = 0;
    while (index < range.first && reader.skip()) ++index;
    if (index < range.first) throw none(index);
    Image frame, scratch;
    while ((!range.end || index < *range.end) && reader.next(frame)) {
        writer.write(convert(frame, layout, scratch), index);
        ++index;
        ++done;
        if (progress != nullptr) progress->frame_done(done);
    }
    if (done == 0) throw none(index);
    return done;
}

JobResult run_job(const Job &job, const Options &o, Format &from) {
    InputFile in(job.in);
    from = job.from ? *job.from : detect_format(in);
    const std::unique_ptr<FrameReader> reader = open_reader(in, from, o);
    if (from == Format::y4m) check_range(*reader, in);

    const FrameRange &range = o.frames;
    std::optional<uint64_t> selected;
    if (reader->frame_count() && range.first < *reader->frame_count())
        selected = std::min(*reader->frame_count(), range.end.value_or(UINT64_MAX)) - range.first;
    if (job.to == Format::png && selected && *selected > 1 && !is_frame_pattern(job.out))
        throw ToolError(in.name() + " has " + frames_text(*selected) + " to convert, and " + job.out +
                        " is one PNG file: name the outputs with a pattern such as out-%04d.png, or pick a frame with "
                        "--frame K");

    Y4mHeader stream = reader->stream();
    if (o.rate) stream.rate_num = o.rate->num, stream.rate_den = o.rate->den;
    const std::unique_ptr<FrameWriter> writer = open_writer(job.out, job.to, stream, o.start_number);
    Progress progress(!o.quiet, selected);
    const uint64_t done = convert_frames(*reader, *writer, range, layout_of(job.to), &progress, in.name());
    writer->finish();
    progress.finish(done);
    if (!o.quiet)
        for (const std::string &w : warnings(*reader, in, from, job, o))
            std::fprintf(stderr, "wqcsc: warning: %s\n", w.c_str());
    return JobResult{reader->stream().width, reader->stream().height, done, writer->bytes()};
}

}  // namespace wqcsc_tool
