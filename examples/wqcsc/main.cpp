// wqcsc: converts between PNG and raw RGBA, NV12, NV21 and I420 files with
// the library's converters. With no arguments it runs the demo on the
// built-in test image. See usage_text() in args.cpp for the command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "args.h"
#include "convert.h"
#include "demo.h"
#include "error.h"
#include "png_io.h"
#include "raw_io.h"

namespace wqcsc_tool {
namespace {

// One conversion with both formats already settled. The formats have no default value, so plan()
// fills all four fields at once.
struct Job {
    std::string in, out;
    Format from, to;
};

// Drops the directory and the last extension: "a/b.tar.gz" gives "b.tar". A dot in first place is
// kept, so ".png" stays ".png" and the name never becomes empty because of it.
std::string stem(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot != 0) base.erase(dot);
    return base;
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
        // A format given as an option wins; the extension is looked at only without one, so a file
        // with an unusual name still works when its format is given.
        jobs.push_back({in, out, o.from ? *o.from : format_from_extension(in),
                        o.to ? *o.to : format_from_extension(out)});
        return jobs;
    }
    if (!o.to) throw ToolError("-d needs the output format: add -t FMT");
    // out_dir is not empty here, so back() is defined. "out" and "out/" both become "out/".
    const std::string dir = o.out_dir.back() == '/' ? o.out_dir : o.out_dir + "/";
    std::set<std::string> outputs;
    for (const std::string &in : o.files) {
        const std::string out = dir + stem(in) + "." + format_extension(*o.to);
        // Stems lose their directory and extension, so a/x.png and b/x.nv12 would both become x.*
        // in the output directory. The second insert of a name fails, and the run stops before the
        // first result could be overwritten.
        if (!outputs.insert(out).second) throw ToolError("two inputs would both be written to " + out);
        jobs.push_back({in, out, o.from ? *o.from : format_from_extension(in), *o.to});
    }
    return jobs;
}

Image read_input(const Job &job, const Options &o) {
    if (job.from == Format::png) return read_png(job.in);
    // A raw file has no header to take the size from, and the one size given applies to every raw
    // input of the run.
    if (!o.size)
        throw ToolError(job.in + " is a raw " + format_name(job.from) + " file: give its size with -s WIDTHxHEIGHT");
    return read_raw(job.in, job.from, *o.size);
}

void run_job(const Job &job, const Options &o, bool batch) {
    // The input is read and converted in memory before the output is opened, so a failure in
    // either step throws without touching job.out.
    const Image in = read_input(job, o);
    const Image out = convert(in, job.to);
    if (job.to == Format::png)
        write_png(job.out, out);
    else
        write_raw(job.out, out);
    if (!o.quiet && !batch) {
        std::printf("%s (%dx%d %s) -> %s (%s", job.in.c_str(), in.width, in.height, format_name(job.from),
                    job.out.c_str(), format_name(job.to));
        if (is_raw(job.to)) std::printf(", %zu bytes", out.bytes.size());
        std::printf(")\n");
    }
}

// Converts every job; returns the exit status (0, or 1 if any failed).
int run_jobs(const std::vector<Job> &jobs, const Options &o) {
    const bool batch = !o.out_dir.empty();
    // mkdir creates only the last component of the path. EEXIST is accepted so that a directory
    // from an earlier run can be reused.
    if (batch && mkdir(o.out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "wqcsc: cannot create directory %s: %s\n", o.out_dir.c_str(), std::strerror(errno));
        return 1;
    }
    int failed = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (batch && !o.quiet) {
            std::printf("[%zu/%zu] %s -> %s\n", i + 1, jobs.size(), jobs[i].in.c_str(), jobs[i].out.c_str());
            // Without the flush, buffered progress lines could appear after the error messages
            // they belong to when stdout is not a terminal.
            std::fflush(stdout);
        }
        // Errors are caught per job, so one bad file or one image too large for memory does not
        // stop the rest. Other exceptions are not caught here.
        try {
            run_job(jobs[i], o, batch);
        } catch (const ToolError &e) {
            std::fprintf(stderr, "wqcsc: %s\n", e.what());
            ++failed;
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "wqcsc: not enough memory to convert %s\n", jobs[i].in.c_str());
            ++failed;
        }
    }
    if (batch && failed != 0 && !o.quiet) std::printf("%d of %zu files failed\n", failed, jobs.size());
    return failed == 0 ? 0 : 1;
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
        // Help comes before plan(), which would reject a command line without files.
        if (options.help) {
            std::fputs(usage_text(), stdout);
            return 0;
        }
        jobs = plan(options);
    } catch (const ToolError &e) {
        std::fprintf(stderr, "wqcsc: %s\n", e.what());
        // Status 2 means the command line was rejected before any conversion; run_jobs() returns 1
        // when a conversion failed.
        return 2;
    }
    return run_jobs(jobs, options);
}
