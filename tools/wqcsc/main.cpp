// SPDX-License-Identifier: BSD-3-Clause
// wqcsc: converts between PNG, raw RGB (four byte orders with alpha, two
// without), NV12, NV21 and I420 files or streams and Y4M streams with the
// library's wqcsc_convert, a frame at a time.
// With no arguments it runs the demo on the built-in test image. See
// usage_text() in args.cpp for the command line.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "args.h"
#include "demo.h"
#include "error.h"
#include "file_io.h"
#include "frame_writer.h"
#include "job.h"

namespace wqcsc_tool {
namespace {

std::string stem(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot != 0) base.erase(dot);
    return base;
}

// Standard input without -f is told by its first bytes when the job runs.
std::optional<Format> input_format(const Options &o, const std::string &in) {
    if (!o.from && in == "-") return std::nullopt;
    const Format f = o.from ? *o.from : format_from_extension(in);
    if (f != Format::png && f != Format::y4m && !o.size)
        throw ToolError((in == "-" ? std::string("standard input") : in) + " is a raw " + format_name(f) +
                        " file: give its size with -s WIDTHxHEIGHT");
    return f;
}

// Every input and output name with its format, settled before any file is
// touched, so a command-line mistake writes nothing.
std::vector<Job> plan(const Options &o) {
    if (o.files.empty()) throw ToolError("no input file given (see wqcsc --help)");
    std::vector<Job> jobs;
    if (o.out_dir.empty()) {
        if (o.files.size() != 2)
            throw ToolError("expected one input and one output file (or -t FMT -d DIR IN... for several inputs)");
        const std::string &in = o.files[0], &out = o.files[1];
        if (out == "-" && !o.to) throw ToolError("standard output has no extension: name its format with -t FMT");
        const Job job{in, out, input_format(o, in), o.to ? *o.to : format_from_extension(out)};
        if (job.to == Format::png && out != "-") is_frame_pattern(out);  // throws for a malformed pattern
        jobs.push_back(job);
        return jobs;
    }
    if (!o.to) throw ToolError("-d needs the output format: add -t FMT");
    const std::string dir = o.out_dir.back() == '/' ? o.out_dir : o.out_dir + "/";
    std::set<std::string> outputs;
    for (const std::string &in : o.files) {
        if (in == "-") throw ToolError("standard input cannot be one of several inputs: convert it on its own");
        const std::string out = dir + stem(in) + "." + format_extension(*o.to);
        if (!outputs.insert(out).second) throw ToolError("two inputs would both be written to " + out);
        jobs.push_back({in, out, input_format(o, in), *o.to});
    }
    return jobs;
}

void print_summary(const Job &job, Format from, const JobResult &r) {
    std::printf("%s (%dx%d %s", job.in == "-" ? "standard input" : job.in.c_str(), r.width, r.height,
                format_name(from));
    if (r.frames > 1) std::printf(", %" PRIu64 " frames", r.frames);
    if (!r.in_colour.empty()) std::printf(", %s", r.in_colour.c_str());
    std::printf(") -> %s (%s", job.out.c_str(), format_name(job.to));
    if (job.to != Format::png) std::printf(", %" PRIu64 " bytes", r.bytes);
    if (!r.out_colour.empty()) std::printf(", %s", r.out_colour.c_str());
    std::printf(")\n");
}

// Converts every job; returns the exit status (0, 1 if any failed, 2 if one
// needed more on the command line).
int run_jobs(const std::vector<Job> &jobs, const Options &o) {
    const bool batch = !o.out_dir.empty();
    if (batch && mkdir(o.out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "wqcsc: cannot create directory %s: %s\n", o.out_dir.c_str(), std::strerror(errno));
        return 1;
    }
    int failed = 0, status = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (batch && !o.quiet)
            std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", i + 1, jobs.size(), jobs[i].in.c_str(), jobs[i].out.c_str());
        try {
            Format from = Format::png;
            const JobResult r = run_job(jobs[i], o, from);
            // Standard output may be carrying the frames themselves.
            if (!o.quiet && !batch && jobs[i].out != "-") print_summary(jobs[i], from, r);
        } catch (const UsageError &e) {
            std::fprintf(stderr, "wqcsc: %s\n", e.what());
            ++failed;
            status = 2;
        } catch (const ToolError &e) {
            std::fprintf(stderr, "wqcsc: %s\n", e.what());
            ++failed;
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "wqcsc: not enough memory to convert %s\n", jobs[i].in.c_str());
            ++failed;
        }
    }
    if (batch && failed != 0 && !o.quiet) std::fprintf(stderr, "wqcsc: %d of %zu files failed\n", failed, jobs.size());
    return status != 0 ? status : failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace wqcsc_tool

int main(int argc, char **argv) {
    using namespace wqcsc_tool;
    if (argc == 1) return run_demo("wqcsc-demo");
    std::vector<Job> jobs;
    Options options;
    try {
        options = parse_args(argc, argv);
        if (options.help) {
            std::fputs(usage_text(), stdout);
            return 0;
        }
        jobs = plan(options);
    } catch (const ToolError &e) {
        std::fprintf(stderr, "wqcsc: %s\n", e.what());
        return 2;
    }
    remove_temporaries_on_signals();
    return run_jobs(jobs, options);
}
