// SPDX-License-Identifier: BSD-3-Clause
// Conversion speed against libyuv and against a memory-traffic floor, in
// one binary and one run, so that the ratios compare like with like.
//
// Every workload runs at 640x480, 1280x720, 1920x1080, 1920x1200 (the
// first banded height) and 3840x2160 as
//   <workload>/floor/<size>   read the source bytes once with vector loads, write the
//                             destination bytes once with plain vector stores
//   <workload>/floor_nt/<size> the same with non-temporal (streaming) stores
//   <workload>/libyuv/<size>  the closest libyuv function (when built with libyuv)
//   <workload>/ours/<size>    the single-pass driver with the active kernel set, one thread
//   <workload>/entry/<size>   the exported entry point (banded on worker threads from 1200 rows)
//   <workload>/banded/<size>  the banded driver (_*_tps) at every height, where there is one
// and the "ours", "entry" and "banded" rows carry the counters x_floor (time
// / the faster floor's time) and x_libyuv (time / libyuv time); "entry" and
// "banded" also carry x_single (time / single-pass time). With --benchmark_repetitions the ratios are
// formed between the matching aggregates (median with median).
//
// The frame interface (wqcsc_convert with threads = 1) runs at 640x480 and
// 1920x1080 (those with row layouts at 3840x2160 too, beyond the last-level
// cache) as frame_<from>_to_<to>/<kind>/<size> with the kinds floor,
// floor_nt, libyuv (its full-range functions, see frame_workloads.h) and
//   ours            tight rows
//   ours_pad128     every plane's stride 128 bytes longer than its row
//   ours_bottomup   the packed RGB frame bottom-up (negative stride)
// (the last two for RGBA to NV12, BGRA to I420 and NV12 to BGRA only, with
// libyuv_pad128 and libyuv_bottomup beside them, and floor_rows and
// floor_rows_bottomup: the floor a row at a time, the packed side's rows
// top-down and bottom-up); the "ours" kinds carry
// x_floor and x_libyuv, and the padded and bottom-up kinds x_tight (time /
// the same side's tight time). --check_frames (alone) only checks that the
// two sides of each frame workload give the same luma or packed bytes.
//
// For figures to compare: pin the single-thread rows to one core and let
// the entry rows use the worker threads, with repetitions interleaved, e.g.
//   taskset -c 5 wqcsc_bench --benchmark_filter='/(floor|floor_nt|libyuv|ours)/'
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//   (one command line)
//   wqcsc_bench --benchmark_filter='3840x2160' --benchmark_repetitions=9
// Instruction counts per pixel (callgrind): bench/count_instructions.sh.
//
// The colour options (matrix, range, averaged chroma) run at 1920x1080 as
// colour_<from>_to_<to>_<variant>/{ours,libyuv}/1920x1080: see colour.cpp.
//
// libyuv names byte orders by register order: its "ABGR" is R, G, B, A in
// memory, which is this library's RGBA. Its full-range BT.601 ("J", JPEG)
// functions are used where they exist; for RGBA to NV12/NV21 it has none, so
// ABGRToNV12/ABGRToNV21 (limited-range BT.601, 2x2 averaged chroma) stand in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "frame_workloads.h"
#include "traffic_floor.h"
#include "workloads.h"

namespace {

using namespace wqbench;

enum class Kind { convert, floor_plain, floor_streaming, floor_rows, floor_rows_bottomup };

void run(benchmark::State &state, Size size, size_t src_n, size_t dst_n, const Convert &fn, Kind kind) {
    const std::vector<uint8_t> src = make_input(src_n, 12345u);
    std::vector<uint8_t> dst(dst_n);
    for (auto _ : state) {
        if (kind != Kind::convert) {
            const FloorStores stores = kind == Kind::floor_plain ? FloorStores::plain : FloorStores::streaming;
            benchmark::DoNotOptimize(traffic_floor(stores, src.data(), src_n, dst.data(), dst_n));
        } else {
            fn(size, src.data(), dst.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(size.w) * size.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["MB"] = double(src_n + dst_n) / 1e6;
}

void run_frame(benchmark::State &state, const FrameWorkload &wl, Size size, Rows rows, const FrameConvert &fn,
               Kind kind) {
    const FrameBuffer src = make_frame(wl.src_format, size, rows, 12345u);
    FrameBuffer dst = make_frame(wl.dst_format, size, rows, 1u);
    const size_t src_n = frame_bytes(wl.src_format, size), dst_n = frame_bytes(wl.dst_format, size);
    if (kind == Kind::convert) fn(src.frame, dst.frame);  // scratch and first-use set-up outside the timing
    // The floor a row at a time, the packed side's rows top-down or bottom-up.
    const size_t h = size_t(size.h), src_row = src_n / h, dst_row = dst_n / h;
    const bool flip_src = is_packed(wl.src_format);
    auto floor_rows = [&](bool bottom_up) {
        uint64_t acc = 0;
        for (size_t i = 0; i < h; ++i) {
            const size_t rs = bottom_up && flip_src ? h - 1 - i : i, rd = bottom_up && !flip_src ? h - 1 - i : i;
            acc += traffic_floor(FloorStores::plain, src.bytes.data() + rs * src_row, src_row,
                                 dst.bytes.data() + rd * dst_row, dst_row);
        }
        return acc;
    };
    for (auto _ : state) {
        if (kind == Kind::floor_rows || kind == Kind::floor_rows_bottomup) {
            benchmark::DoNotOptimize(floor_rows(kind == Kind::floor_rows_bottomup));
        } else if (kind != Kind::convert) {
            const FloorStores stores = kind == Kind::floor_plain ? FloorStores::plain : FloorStores::streaming;
            benchmark::DoNotOptimize(traffic_floor(stores, src.bytes.data(), src_n, dst.bytes.data(), dst_n));
        } else {
            fn(src.frame, dst.frame);
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(size.w) * size.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["MB"] = double(src_n + dst_n) / 1e6;
}

// Buffers every run, then adds the ratio counters before handing the runs
// to the console (and file) reporters.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(benchmark::BenchmarkReporter *inner) : inner_(inner) {}
    bool ReportContext(const Context &context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) runs_.push_back(r);
    }
    void Finalize() override {
        // key: workload | size | aggregate-or-repetition -> time per kind
        std::map<std::string, double> time;
        for (const Run &r : runs_) time[key(r, kind(r))] = r.GetAdjustedRealTime();
        for (Run &r : runs_) {
            const std::string k = kind(r);
            // ours_pad128, libyuv_bottomup, ...: against the same side's tight rows.
            const bool ours_rows = k.rfind("ours_", 0) == 0, peer_rows = k.rfind("libyuv_", 0) == 0;
            if (r.aggregate_name != "stddev" && r.aggregate_name != "cv") {
                if (peer_rows) add_ratio(r, "x_tight", r.GetAdjustedRealTime(), time, key(r, "libyuv"));
                if (k == "floor_rows_bottomup") add_ratio(r, "x_tight", r.GetAdjustedRealTime(), time, key(r, "floor_rows"));
            }
            if (k != "ours" && k != "entry" && k != "banded" && !ours_rows) continue;
            if (r.aggregate_name == "stddev" || r.aggregate_name == "cv") continue;
            const double t = r.GetAdjustedRealTime();
            add_floor_ratio(r, t, time);
            add_ratio(r, "x_libyuv", t, time, key(r, "libyuv"));
            if (k == "entry" || k == "banded") add_ratio(r, "x_single", t, time, key(r, "ours"));
            if (ours_rows) add_ratio(r, "x_tight", t, time, key(r, "ours"));
        }
        inner_->ReportRuns(runs_);
        inner_->Finalize();
    }

private:
    static std::vector<std::string> parts(const Run &r) {
        std::vector<std::string> p;
        std::string s = r.run_name.function_name, cur;
        for (char c : s) {
            if (c == '/') {
                p.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        p.push_back(cur);
        return p;
    }
    static std::string kind(const Run &r) {
        const auto p = parts(r);
        return p.size() == 3 ? p[1] : "";
    }
    static std::string key(const Run &r, const std::string &k) {
        const auto p = parts(r);
        if (p.size() != 3) return "";
        const std::string which = r.run_type == Run::RT_Aggregate ? r.aggregate_name : std::to_string(r.repetition_index);
        return p[0] + "|" + k + "|" + p[2] + "|" + which;
    }
    // Against the faster of the two floors of the same size and aggregate.
    static void add_floor_ratio(Run &r, double t, const std::map<std::string, double> &time) {
        double best = 0;
        for (const char *f : {"floor", "floor_nt"}) {
            const auto it = time.find(key(r, f));
            if (it != time.end() && it->second > 0 && (best == 0 || it->second < best)) best = it->second;
        }
        if (best > 0) r.counters["x_floor"] = benchmark::Counter(t / best);
    }
    static void add_ratio(Run &r, const char *name, double t, const std::map<std::string, double> &time,
                          const std::string &other) {
        const auto it = time.find(other);
        if (it != time.end() && it->second > 0) r.counters[name] = benchmark::Counter(t / it->second);
    }

    benchmark::BenchmarkReporter *inner_;
    std::vector<Run> runs_;
};

}  // namespace

namespace wqbench {
void register_colour_benchmarks();  // colour.cpp
}

// --check_frames: the frame workloads' two sides agree (luma, or every
// packed byte, within 1; the chroma arithmetic differs), so that each row
// compares the same byte orders. Runs at 640x480 and exits.
int check_frames() {
    int failed = 0, compared = 0;
    for (const FrameWorkload &wl : frame_workloads()) {
        if (!wl.libyuv) continue;
        ++compared;
        const Size s = kFrameSizes[0];
        for (Rows rows : {Rows::tight, Rows::padded, Rows::bottom_up}) {
            const FrameBuffer src = make_frame(wl.src_format, s, Rows::tight, 12345u);
            FrameBuffer ours = make_frame(wl.dst_format, s, rows, 1u), peer = make_frame(wl.dst_format, s, rows, 2u);
            convert_frame(src.frame, ours.frame);
            wl.libyuv(src.frame, peer.frame);
            // Plane 0 row by row: the packed frame, or the luma plane.
            PlaneShape p[3];
            plane_shapes(wl.dst_format, s, p);
            int worst = 0;
            for (size_t r = 0; r < p[0].rows; ++r) {
                const uint8_t *a = ours.frame.plane[0] + ptrdiff_t(r) * ours.frame.stride[0];
                const uint8_t *b = peer.frame.plane[0] + ptrdiff_t(r) * peer.frame.stride[0];
                for (size_t i = 0; i < p[0].row_bytes; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            }
            if (worst > 1) {
                std::printf("%s: ours and libyuv differ by %d\n", wl.name.c_str(), worst);
                failed = 1;
            }
        }
    }
    std::printf("frame check: %d workloads, %s\n", compared, failed ? "FAILED" : "ours and libyuv agree");
    return failed;
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--check_frames") == 0) return check_frames();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("kernel set: %s\n", wqcsc::active_kernels().name);
    static const std::vector<Workload> all = workloads();
    for (const Workload &wl : all) {
        for (Size s : kSizes) {
            const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
            const size_t rgba = rgba_bytes(s), yuv = yuv_bytes(s);
            const size_t src_n = wl.src_rgba ? rgba : yuv, dst_n = wl.src_rgba ? yuv : rgba;
            auto add = [&](const char *name, const Convert *fn, Kind kind) {
                benchmark::RegisterBenchmark((wl.name + "/" + name + "/" + size).c_str(),
                                             [=](benchmark::State &st) { run(st, s, src_n, dst_n, fn ? *fn : Convert{}, kind); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            };
            add("floor", nullptr, Kind::floor_plain);
            add("floor_nt", nullptr, Kind::floor_streaming);
            if (wl.libyuv) add("libyuv", &wl.libyuv, Kind::convert);
            add("ours", &wl.ours, Kind::convert);
            if (wl.entry) add("entry", &wl.entry, Kind::convert);
            if (wl.banded) add("banded", &wl.banded, Kind::convert);
        }
    }
    static const std::vector<FrameWorkload> frames = frame_workloads();
    for (const FrameWorkload &wl : frames) {
        for (Size s : kFrameSizes) {
            if (s.w * s.h > 1920 * 1080 && !wl.rows_variants) continue;
            const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
            auto add = [&](const char *name, FrameConvert fn, Kind kind, Rows rows) {
                benchmark::RegisterBenchmark((wl.name + "/" + name + "/" + size).c_str(),
                                             [=, &wl](benchmark::State &st) { run_frame(st, wl, s, rows, fn, kind); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            };
            add("floor", nullptr, Kind::floor_plain, Rows::tight);
            add("floor_nt", nullptr, Kind::floor_streaming, Rows::tight);
            if (wl.libyuv) add("libyuv", wl.libyuv, Kind::convert, Rows::tight);
            add("ours", convert_frame, Kind::convert, Rows::tight);
            if (wl.rows_variants) {
                add("floor_rows", nullptr, Kind::floor_rows, Rows::tight);
                add("floor_rows_bottomup", nullptr, Kind::floor_rows_bottomup, Rows::tight);
                add("ours_pad128", convert_frame, Kind::convert, Rows::padded);
                add("ours_bottomup", convert_frame, Kind::convert, Rows::bottom_up);
                // libyuv's cost of the same rows, to tell the memory system's share from ours.
                if (wl.libyuv) {
                    add("libyuv_pad128", wl.libyuv, Kind::convert, Rows::padded);
                    add("libyuv_bottomup", wl.libyuv, Kind::convert, Rows::bottom_up);
                }
            }
        }
    }
    register_colour_benchmarks();
    benchmark::ConsoleReporter console;
    RatioReporter reporter(&console);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
