// Conversion speed against libyuv and against a memory-traffic floor, in
// one binary and one run, so that the ratios compare like with like.
//
// Every workload runs at 640x480, 1280x720, 1920x1080, 1920x1200 (the
// first banded height) and 3840x2160 as
//   <workload>/floor/<size>   read the source bytes once, write the destination bytes once
//   <workload>/libyuv/<size>  the closest libyuv function (when built with libyuv)
//   <workload>/ours/<size>    the single-pass driver with the active kernel set, one thread
//   <workload>/entry/<size>   the exported entry point (banded on worker threads from 1200 rows)
// and the "ours" and "entry" rows carry the counters x_floor (time / floor
// time) and x_libyuv (time / libyuv time); "entry" also carries x_single
// (time / single-pass time). With --benchmark_repetitions the ratios are
// formed between the matching aggregates (median with median).
//
// For figures to compare: pin the single-thread rows to one core and let
// the entry rows use the worker threads, with repetitions interleaved, e.g.
//   taskset -c 5 wqcsc_bench --benchmark_filter='/(floor|libyuv|ours)/'
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//   (one command line)
//   wqcsc_bench --benchmark_filter='3840x2160' --benchmark_repetitions=9
// Instruction counts per pixel (callgrind): bench/count_instructions.sh.
//
// libyuv names byte orders by register order: its "ABGR" is R, G, B, A in
// memory, which is this library's RGBA. Its full-range BT.601 ("J", JPEG)
// functions are used where they exist; for RGBA to NV12/NV21 it has none, so
// ABGRToNV12/ABGRToNV21 (limited-range BT.601, 2x2 averaged chroma) stand in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "workloads.h"

namespace {

using namespace wqbench;

// Reads every source byte once (the sum keeps the reads alive) and writes
// every destination byte once.
uint64_t traffic_floor(const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    const size_t copied = src_n < dst_n ? src_n : dst_n;
    std::memcpy(dst, src, copied);
    if (dst_n > copied) std::memset(dst + copied, 0x5A, dst_n - copied);
    uint64_t acc = 0;
    for (size_t i = copied; i + 8 <= src_n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        acc += v;
    }
    return acc;
}

void run(benchmark::State &state, Size size, size_t src_n, size_t dst_n, const Convert &fn, bool floor) {
    const std::vector<uint8_t> src = make_input(src_n, 12345u);
    std::vector<uint8_t> dst(dst_n);
    for (auto _ : state) {
        if (floor) {
            benchmark::DoNotOptimize(traffic_floor(src.data(), src_n, dst.data(), dst_n));
        } else {
            fn(size, src.data(), dst.data());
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
            if (k != "ours" && k != "entry") continue;
            if (r.aggregate_name == "stddev" || r.aggregate_name == "cv") continue;
            const double t = r.GetAdjustedRealTime();
            add_ratio(r, "x_floor", t, time, key(r, "floor"));
            add_ratio(r, "x_libyuv", t, time, key(r, "libyuv"));
            if (k == "entry") add_ratio(r, "x_single", t, time, key(r, "ours"));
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
    static void add_ratio(Run &r, const char *name, double t, const std::map<std::string, double> &time,
                          const std::string &other) {
        const auto it = time.find(other);
        if (it != time.end() && it->second > 0) r.counters[name] = benchmark::Counter(t / it->second);
    }

    benchmark::BenchmarkReporter *inner_;
    std::vector<Run> runs_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("kernel set: %s\n", wqcsc::active_kernels().name);
    static const std::vector<Workload> all = workloads();
    for (const Workload &wl : all) {
        for (Size s : kSizes) {
            const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
            const size_t rgba = rgba_bytes(s), yuv = yuv_bytes(s);
            const size_t src_n = wl.src_rgba ? rgba : yuv, dst_n = wl.src_rgba ? yuv : rgba;
            auto add = [&](const char *kind, const Convert *fn, bool floor) {
                benchmark::RegisterBenchmark((wl.name + "/" + kind + "/" + size).c_str(),
                                             [=](benchmark::State &st) { run(st, s, src_n, dst_n, floor ? Convert{} : *fn, floor); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            };
            add("floor", nullptr, true);
            if (wl.libyuv) add("libyuv", &wl.libyuv, false);
            add("ours", &wl.ours, false);
            if (wl.entry) add("entry", &wl.entry, false);
        }
    }
    benchmark::ConsoleReporter console;
    RatioReporter reporter(&console);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
