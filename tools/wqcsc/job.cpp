// SPDX-License-Identifier: BSD-3-Clause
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
    if (from == Format::png) return open_png_reader(in, o.max_pixels);
    if (from == Format::y4m) return open_y4m_reader(in);
    if (!o.size)
        throw ToolError(in.name() + " is a raw " + format_name(from) + " file: give its size with -s WIDTHxHEIGHT");
    return open_raw_reader(in, from, *o.size);
}

const char *range_name(Range r) { return r == Range::limited ? "limited" : "full"; }
const char *siting_name(Chroma c) { return c == Chroma::center ? "center" : c == Chroma::left ? "left" : "topleft"; }

// The layout the frames are converted to: PNG output keeps grey grey and
// alpha (RGB without it); Y4M output keeps a YCbCr input's sampling (4:2:2
// as yuv422p, 4:4:4 as yuv444p, grey as mono), and is 4:2:0 from RGB.
Format output_layout(Format in_layout, Format to) {
    if (to == Format::png)
        return in_layout == Format::gray ? Format::gray : packed_pixel_bytes(in_layout) == 4 ? Format::rgba
                                                                                             : Format::rgb24;
    if (to != Format::y4m) return to;
    switch (sampling_of(in_layout)) {
    case Sampling::yuv422: return Format::yuv422p;
    case Sampling::yuv444: return Format::yuv444p;
    case Sampling::mono: return Format::gray;
    default: return Format::i420;
    }
}

// Y4M and raw YCbCr frames never say their matrix: from 720 rows up they
// are read as BT.709, as players and GStreamer read untagged HD video. Grey
// has no chroma for a matrix to act on.
bool guesses_hd_matrix(const FrameReader &reader, Format out, const Options &o) {
    const Format in = reader.layout();
    return !o.matrix && is_ycbcr(in) && sampling_of(in) != Sampling::mono && uses_matrix(in, out) &&
           reader.stream().height >= 720;
}

// A Y4M input's 4:2:0 siting (its C tag; C420jpeg when it has none).
std::optional<Chroma> tagged_siting(const FrameReader &reader, Format from) {
    if (from != Format::y4m || reader.layout() != Format::i420) return std::nullopt;
    return y4m_siting(reader.stream().chroma);
}

// The colour of the conversion: the options, else what the input says, else
// BT.601 (BT.709 for YCbCr input with chroma of 720 rows or more), full
// range (limited for Y4M, which FFmpeg and x264 read as limited when it
// does not say), top-left chroma (a 4:2:0 Y4M input's siting), nearest
// upsampling.
Colour colour_of(const FrameReader &reader, Format from, Format out, const Options &o) {
    Colour c;
    c.matrix = o.matrix.value_or(guesses_hd_matrix(reader, out, o) ? Matrix::bt709 : Matrix::bt601);
    c.chroma = o.chroma ? *o.chroma : tagged_siting(reader, from).value_or(Chroma::topleft);
    c.upsampling = o.upsampling.value_or(Upsampling::nearest);
    const Range tagged = reader.stream().range;
    c.range = o.range ? *o.range : from == Format::y4m && tagged != Range::full ? Range::limited : Range::full;
    return c;
}

// The tags of Y4M output: its sampling and, for 4:2:0, the siting of its
// chroma: the one the conversion computed with, or the input's for samples
// copied (a Y4M input's tag, top-left for raw 4:2:0, which this tool writes
// top-left unless told otherwise).
Y4mHeader output_stream(const FrameReader &reader, Format out, const Colour &c, const Options &o) {
    Y4mHeader stream = reader.stream();
    if (o.rate) stream.rate_num = o.rate->num, stream.rate_den = o.rate->den;
    stream.range = c.range;
    stream.range_given.clear();
    stream.chroma = y4m_chroma_tag(out, c.chroma);
    return stream;
}

// What the user should hear of once the conversion has succeeded (a
// failure reports its own one line instead): what the input left unsaid or
// the tool passed over, and options that had nothing to act on.
std::vector<std::string> warnings(const FrameReader &reader, const std::string &name, Format from,
                                  const Job &job, Format out_layout, const Colour &c, const Options &o) {
    std::vector<std::string> w;
    const Y4mHeader &h = reader.stream();
    const Format in_layout = reader.layout();
    if (o.size && (from == Format::y4m || from == Format::png))
        w.push_back("-s " + std::to_string(o.size->width) + "x" + std::to_string(o.size->height) +
                    " was ignored: " + name + " gives its own size (" + std::to_string(h.width) + "x" +
                    std::to_string(h.height) + ")");
    if (o.rate && job.to != Format::y4m)
        w.push_back(std::string("-r was ignored: only Y4M output carries a frame rate, not ") + format_name(job.to));
    const std::string conversion = std::string("(") + format_name(from) + " to " + format_name(job.to) + ")";
    if (o.matrix && !uses_matrix(in_layout, out_layout))
        w.push_back("--matrix was ignored: only conversions between RGB and YCbCr use a matrix " + conversion);
    const bool siting_used = uses_siting(in_layout, out_layout, c.upsampling) ||
                             (job.to == Format::y4m && out_layout == Format::i420);
    if (o.chroma && !siting_used)
        w.push_back("--chroma was ignored: only conversions that reduce chroma (RGB to 4:2:0 or 4:2:2, 4:4:4 to "
                    "4:2:2, ...), linear upsampling and 4:2:0 Y4M output use the siting " + conversion);
    if (o.upsampling && !enlarges_chroma(in_layout, out_layout))
        w.push_back("--upsample was ignored: only conversions from 4:2:0 or 4:2:2 to RGB or to more chroma "
                    "samples fill pixels between chroma samples " + conversion);
    const bool range_used = uses_matrix(in_layout, out_layout) || job.to == Format::y4m;
    if (o.range && !range_used)
        w.push_back("--range was ignored: the samples are copied unchanged and " + std::string(format_name(job.to)) +
                    " does not carry a range " + conversion);
    if (from == Format::y4m && (h.interlace == 't' || h.interlace == 'b' || h.interlace == 'm'))
        w.push_back(name + " is interlaced (I" + h.interlace +
                    "), and its frames were converted as progressive pictures: each 2x2 block's chroma mixes the "
                    "two fields");
    if (from == Format::y4m && o.range && range_used && h.range != Range::unknown && h.range != *o.range)
        w.push_back(std::string("--range ") + range_name(*o.range) + " overrides " + name + "'s XCOLORRANGE=" +
                    (h.range == Range::limited ? "LIMITED" : "FULL") + ": its samples were read as " +
                    range_name(*o.range) + " range");
    if (from == Format::y4m && !o.range && range_used && h.range == Range::unknown && !h.range_given.empty())
        w.push_back(name + " gives an unknown colour range (XCOLORRANGE=" + h.range_given +
                    "), so it was read as limited range, as video without a range is; name it with --range");
    if (o.chroma && siting_used && tagged_siting(reader, from) && y4m_names_siting(h.chroma) &&
        *tagged_siting(reader, from) != *o.chroma)
        w.push_back(std::string("--chroma ") + siting_name(*o.chroma) + " overrides " + name + "'s " + h.chroma +
                    ": its chroma was read as sited " + siting_name(*o.chroma));
    w.insert(w.end(), reader.warnings().begin(), reader.warnings().end());
    return w;
}

}  // namespace

uint64_t convert_frames(FrameReader &reader, FrameWriter &writer, const FrameRange &range, Format layout,
                        Progress *progress, const std::string &name, const Colour &colour) {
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
        const Image &converted = convert(frame, layout, scratch, colour);
        writer.take(&converted == &frame ? frame : scratch, index);  // both refilled by the next frame
        ++index;
        ++done;
        if (progress != nullptr) progress->frame_done(done);
    }
    if (done == 0) throw none(index);
    return done;
}

JobResult run_job(const Job &job, const Options &o, Format &from) {
    std::unique_ptr<InputFile> in;
    std::unique_ptr<FrameReader> reader;
    std::string name = job.in;
    if (job.from == Format::png && is_input_pattern(job.in)) {
        from = Format::png;
        reader = open_png_sequence_reader(job.in, o.start_number, o.max_pixels);
    } else {
        in = std::make_unique<InputFile>(job.in);
        name = in->name();
        from = job.from ? *job.from : detect_format(*in);
        reader = open_reader(*in, from, o);
    }
    const Format layout = output_layout(reader->layout(), job.to);
    const Colour colour = colour_of(*reader, from, layout, o);

    const FrameRange &range = o.frames;
    std::optional<uint64_t> selected;
    if (reader->frame_count() && range.first < *reader->frame_count())
        selected = std::min(*reader->frame_count(), range.end.value_or(UINT64_MAX)) - range.first;
    if (job.to == Format::png && selected && *selected > 1 && !is_frame_pattern(job.out))
        throw ToolError(name + " has " + frames_text(*selected) + " to convert, and " + job.out +
                        " is one PNG file: name the outputs with a pattern such as out-%04d.png, or pick a frame with "
                        "--frame K");

    const std::unique_ptr<FrameWriter> writer = open_writer(
        job.out, job.to, output_stream(*reader, layout, colour, o), o.start_number.value_or(1), o.png_level);
    Progress progress(!o.quiet, selected);
    const uint64_t done = convert_frames(*reader, *writer, range, layout, &progress, name, colour);
    writer->finish();
    progress.finish(done);
    static bool matrix_said = false;  // once per run, not once per input of a batch
    if (!o.quiet && !matrix_said && guesses_hd_matrix(*reader, layout, o)) {
        matrix_said = true;
        std::fprintf(stderr,
                     "wqcsc: note: %s does not say its YCbCr matrix, so its %d-row frames were read as BT.709, as HD "
                     "video is (BT.601 below 720 rows); name another with --matrix\n",
                     name.c_str(), reader->stream().height);
    }
    if (!o.quiet)
        for (const std::string &w : warnings(*reader, name, from, job, layout, colour, o))
            std::fprintf(stderr, "wqcsc: warning: %s\n", w.c_str());
    JobResult r{reader->stream().width, reader->stream().height, done, writer->bytes(), "", ""};
    const Format in_layout = reader->layout();
    const bool linear = colour.upsampling == Upsampling::linear && enlarges_chroma(in_layout, layout);
    if (uses_matrix(in_layout, layout) && !is_ycbcr(in_layout)) r.out_colour = colour_text(colour, uses_chroma(in_layout, layout));
    else if (uses_matrix(in_layout, layout)) r.in_colour = colour_text(colour, false, linear);
    else if (is_ycbcr(in_layout) && job.to == Format::y4m)
        r.out_colour = std::string(range_name(colour.range)) + " range";
    return r;
}

}  // namespace wqcsc_tool
