#include "job.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "convert.h"
#include "error.h"
#include "file_io.h"
#include "frame_reader.h"
#include "frame_writer.h"
#include "progress.h"

namespace wqcsc_tool {

namespace {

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

// A stream that does not say is taken as full range, with a warning once it
// is converted (a failure reports its own one line instead).
void warn_unknown_range(const FrameReader &reader, const InputFile &in, const Options &o) {
    if (reader.stream().range == Range::unknown && !o.quiet)
        std::fprintf(stderr,
                     "wqcsc: warning: %s does not give its colour range (no XCOLORRANGE), so it was read as full "
                     "range: its colours are wrong if it is limited-range video, as most video is\n",
                     in.name().c_str());
}

}  // namespace

uint64_t convert_frames(FrameReader &reader, FrameWriter &writer, const FrameRange &range, Format layout,
                        Progress *progress, const std::string &name) {
    const auto none = [&](uint64_t count) {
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
    if (done == 0) throw range.first == 0 ? ToolError(name + " holds no frames") : none(index);
    return done;
}

JobResult run_job(const Job &job, const Options &o) {
    InputFile in(job.in);
    const std::unique_ptr<FrameReader> reader = open_reader(in, job.from, o);
    if (job.from == Format::y4m) check_range(*reader, in);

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
    const std::unique_ptr<FrameWriter> writer = open_writer(job.out, job.to, stream);
    Progress progress(!o.quiet, selected);
    const uint64_t done = convert_frames(*reader, *writer, range, layout_of(job.to), &progress, in.name());
    writer->finish();
    progress.finish(done);
    if (job.from == Format::y4m) warn_unknown_range(*reader, in, o);
    return JobResult{reader->stream().width, reader->stream().height, done, writer->bytes()};
}

}  // namespace wqcsc_tool
