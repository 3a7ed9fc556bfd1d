// SPDX-License-Identifier: BSD-3-Clause
// The 4:2:2, 4:4:4, packed 4:2:2 and grey formats through wqcsc_convert on
// the calling thread, beside libyuv's functions for the same directions and
// a memcpy of the same bytes, in one run (bench/formats_table.py makes the
// docs table from its JSON output). The rows are formats_rows.h's.
//
// libyuv runs without its AVX-512 paths (the goals are set on AVX2, and
// callgrind counts AVX2 for both); --libyuv-native leaves them on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats_rows.h"

namespace {

using wqformats::Frame;
using wqformats::Row;

constexpr int kW = 1920, kH = 1080;

void run(benchmark::State &state, const std::function<void()> &convert, size_t bytes) {
    for (auto _ : state) {
        convert();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void register_row(const Row &r) {
    benchmark::RegisterBenchmark(("ours/" + std::string(r.name)).c_str(), [r](benchmark::State &state) {
        Frame src(r.from, kW, kH), dst(r.to, kW, kH);
        run(state, [&] { wqcsc_convert(&src.frame, &dst.frame, &r.o); }, src.bytes + dst.bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    if (wqformats::is_move(r)) {
        // A memcpy of the larger frame's bytes: the floor of a move.
        benchmark::RegisterBenchmark(("memcpy/" + std::string(r.name)).c_str(), [r](benchmark::State &state) {
            const size_t n = wqformats::move_bytes(r, kW, kH);
            std::vector<uint8_t> a(n, 1), b(n);
            run(state, [&] { std::memcpy(b.data(), a.data(), n); }, 2 * n);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    if (r.peer) {
        benchmark::RegisterBenchmark(("libyuv/" + std::string(r.name)).c_str(), [r](benchmark::State &state) {
            Frame src(r.from, kW, kH), dst(r.to, kW, kH);
            run(state, [&] { r.peer(src, dst); }, src.bytes + dst.bytes);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char **argv) {
    bool native = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--libyuv-native") == 0) {
            native = true;
            for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
#ifdef WQCSC_BENCH_LIBYUV
    if (!native)
        libyuv::MaskCpuFlags(~(libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
                               libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 |
                               libyuv::kCpuHasAVX512VBITALG | libyuv::kCpuHasAVX512VPOPCNTDQ));
#endif
    (void)native;
    for (const Row &r : wqformats::rows()) register_row(r);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
