// SPDX-License-Identifier: BSD-3-Clause
// The colour options' benchmark rows (colour_workloads.h), registered into
// wqcsc_bench beside its other rows so that one run measures both sides:
//   colour_<from>_to_<to>_<variant>/ours/1920x1080     wqcsc_convert, one thread
//   colour_<from>_to_<to>_<variant>/libyuv/1920x1080   libyuv's function for that arithmetic
// The "ours" rows carry x_libyuv where there is a libyuv row (bench.cpp's
// reporter). For figures: bench/colour_tables.sh.
#include <benchmark/benchmark.h>

#include "colour_workloads.h"

namespace wqbench {

namespace {

void run_colour(benchmark::State &state, const ColourWorkload &wl, const FrameConvert &fn) {
    const Size s = kColourSize;
    const FrameBuffer src = make_frame(wl.src_format, s, Rows::tight, 12345u);
    FrameBuffer dst = make_frame(wl.dst_format, s, Rows::tight, 1u);
    fn(src.frame, dst.frame);  // first-use set-up outside the timing
    for (auto _ : state) {
        fn(src.frame, dst.frame);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(s.w) * s.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

void register_colour_benchmarks() {
    static const std::vector<ColourWorkload> all = colour_workloads();
    const std::string size = std::to_string(kColourSize.w) + "x" + std::to_string(kColourSize.h);
    for (const ColourWorkload &wl : all) {
        auto add = [&](const char *kind, const FrameConvert &fn) {
            benchmark::RegisterBenchmark((wl.name + "/" + kind + "/" + size).c_str(),
                                         [&wl, &fn](benchmark::State &st) { run_colour(st, wl, fn); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        if (wl.libyuv) add("libyuv", wl.libyuv);
        add("ours", wl.ours);
    }
}

}  // namespace wqbench
