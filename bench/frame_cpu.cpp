// SPDX-License-Identifier: BSD-3-Clause
// What threads cost: processor time (all of the process's threads, the
// library's workers included) against wall time, for a conversion with
// threads 1 and with other settings, at 1920x1080 and 3840x2160, through the
// exported library only.
//
// Each run converts --frames frames; the source is one of --ring frames
// taken in turn (a decoder hands over a new buffer each time: with a ring
// larger than the last-level cache the rows come from memory). The settings
// of a size are interleaved within each repetition; the medians of
// --repeats repetitions are printed as a table:
//   fps          frames a second of wall time
//   cpu ms       processor time a frame (CLOCK_PROCESS_CPUTIME_ID)
//   x cpu, x fps the ratios to threads 1
//   wqcsc_frame_cpu [--frames N] [--ring N] [--repeats N] [--threads 1,0,2,...] [--sizes 1920x1080,...]
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "wqcore/frame.h"

namespace {

struct Direction {
    const char *name;
    int32_t from, to;
};
const Direction kDirections[] = {
    {"RGBA -> NV12", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_NV12},
    {"NV12 -> RGBA", WQCSC_FORMAT_NV12, WQCSC_FORMAT_RGBA},
    {"I420 -> RGB24", WQCSC_FORMAT_I420, WQCSC_FORMAT_RGB24},
};

// One frame in one allocation, planes tight.
struct Frame {
    std::vector<uint8_t> bytes;
    wqcsc_frame f{};
    Frame(int32_t format, int w, int h) {
        const size_t cw = size_t(w + 1) / 2, ch = size_t(h + 1) / 2, W = size_t(w), H = size_t(h);
        size_t row[3] = {}, rows[3] = {H, ch, ch};
        int planes = 1;
        switch (format) {
        case WQCSC_FORMAT_RGBA: row[0] = 4 * W; break;
        case WQCSC_FORMAT_RGB24: row[0] = 3 * W; break;
        case WQCSC_FORMAT_NV12: row[0] = W, row[1] = 2 * cw, planes = 2; break;
        default: row[0] = W, row[1] = row[2] = cw, planes = 3; break;
        }
        size_t total = 0;
        for (int i = 0; i < planes; ++i) total += row[i] * rows[i];
        bytes.resize(total);
        uint32_t x = 12345u + uint32_t(format);
        for (uint8_t &b : bytes) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
        f.format = format;
        f.width = w;
        f.height = h;
        size_t at = 0;
        for (int i = 0; i < planes; ++i) {
            f.plane[i] = bytes.data() + at;
            f.stride[i] = ptrdiff_t(row[i]);
            at += row[i] * rows[i];
        }
    }
};

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Sample {
    double wall, cpu;
};

Sample run(std::vector<Frame> &ring, Frame &dst, int32_t threads, int frames) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    for (int i = 0; i < frames; ++i)
        if (wqcsc_convert(&ring[size_t(i) % ring.size()].f, &dst.f, &o) != WQCSC_OK) std::abort();
    const double c1 = cpu_seconds();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), c1 - c0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<int> int_list(const char *s) {
    std::vector<int> out;
    for (const char *p = s; *p;) {
        char *end = nullptr;
        out.push_back(int(std::strtol(p, &end, 10)));
        if (end == p || out.back() < 0) {
            std::fprintf(stderr, "bad list %s\n", s);
            std::exit(2);
        }
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

int positive(const char *s) {
    const int v = std::atoi(s);
    if (v < 1) {
        std::fprintf(stderr, "expected a positive number, got %s\n", s);
        std::exit(2);
    }
    return v;
}

}  // namespace

int main(int argc, char **argv) {
    int frames = 200, ring_frames = 4, repeats = 7;
    std::vector<int> settings = {1, 0};
    std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {3840, 2160}};
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s [--frames N] [--ring N] [--repeats N] [--threads 1,0,...] "
                                 "[--sizes WxH,...]\n", argv[0]);
            return 2;
        }
        const char *v = argv[i + 1];
        if (std::strcmp(argv[i], "--frames") == 0) frames = positive(v);
        else if (std::strcmp(argv[i], "--ring") == 0) ring_frames = positive(v);
        else if (std::strcmp(argv[i], "--repeats") == 0) repeats = positive(v);
        else if (std::strcmp(argv[i], "--threads") == 0) settings = int_list(v);
        else if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const char *p = v; *p;) {
                int w = 0, h = 0, n = 0;
                if (std::sscanf(p, "%dx%d%n", &w, &h, &n) != 2 || w < 1 || h < 1) {
                    std::fprintf(stderr, "bad sizes %s\n", v);
                    return 2;
                }
                sizes.push_back({w, h});
                p += n;
                if (*p == ',') ++p;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (settings.empty() || settings[0] != 1) settings.insert(settings.begin(), 1);  // the reference
    cpu_set_t set;
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    std::printf("Kernel set %s, %d usable processors; %d frames a run from a ring of %d, medians of %d "
                "repetitions.\n\n",
                wqcsc_kernels(), cpus, frames, ring_frames, repeats);
    std::printf("| conversion | size | threads | fps | cpu ms a frame | x cpu | x fps |\n");
    std::printf("| --- | --- | ---: | ---: | ---: | ---: | ---: |\n");
    for (const auto &[w, h] : sizes)
        for (const Direction &d : kDirections) {
            std::vector<Frame> ring;
            for (int i = 0; i < ring_frames; ++i) ring.emplace_back(d.from, w, h);
            Frame dst(d.to, w, h);
            const size_t n = settings.size();
            std::vector<std::vector<double>> wall(n), cpu(n);
            for (size_t k = 0; k < n; ++k) run(ring, dst, settings[k], 4);  // pages, the library's pool
            for (int r = 0; r < repeats; ++r)
                for (size_t k = 0; k < n; ++k) {
                    const Sample s = run(ring, dst, settings[k], frames);
                    wall[k].push_back(s.wall);
                    cpu[k].push_back(s.cpu);
                }
            const double wall1 = median(wall[0]), cpu1 = median(cpu[0]);
            for (size_t k = 0; k < n; ++k) {
                const double wk = median(wall[k]), ck = median(cpu[k]);
                std::printf("| %s | %dx%d | %d | %.0f | %.3f | %.2f | %.2f |\n", d.name, w, h, settings[k],
                            frames / wk, ck / frames * 1e3, ck / cpu1, wall1 / wk);
            }
        }
    return 0;
}
