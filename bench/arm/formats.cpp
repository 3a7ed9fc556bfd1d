// SPDX-License-Identifier: BSD-3-Clause
// The formats' rows (bench/formats_rows.h, the x86 table's rows) for the ARM
// benchmark: workload "fmt:<row>" converts the row's frames N times, ours
// through wqcsc_convert with the row's options on the calling thread,
// libyuv with the row's own call (NEON on). run.sh --formats counts them.
//
//   armbench_harness <contender> fmt:<row> <width> <height> <runs>
//   armbench_harness --formats-list      the rows: "fmt:<row> <1 if libyuv has a call of its own>"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef ARMBENCH_LIBYUV
#define WQCSC_BENCH_LIBYUV 1
#endif
#include "../formats_rows.h"

namespace armbench {

bool is_formats_call(int argc, char **argv) {
    return (argc == 2 && !std::strcmp(argv[1], "--formats-list")) ||
           (argc == 6 && !std::strncmp(argv[2], "fmt:", 4));
}

int formats_main(int argc, char **argv) {
    using namespace wqformats;
    if (argc == 2) {
        for (const Row &r : rows()) std::printf("fmt:%s %d\n", slug(r.name).c_str(), r.peer_name ? 1 : 0);
        return 0;
    }
    const Row *r = find_row(argv[2] + 4);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]), runs = std::atoi(argv[5]);
    if (!r || w <= 0 || h <= 0) {
        std::fprintf(stderr, "unknown row %s or bad size %sx%s\n", argv[2], argv[3], argv[4]);
        return 2;
    }
    const Frame src(r->from, w, h, 12345u);
    Frame dst(r->to, w, h);
    const std::string contender = argv[1];
#ifdef ARMBENCH_OURS
    if (contender == "ours") {
        for (int i = 0; i < runs; ++i)
            if (wqcsc_convert(&src.frame, &dst.frame, &r->o) != WQCSC_OK) return 1;
        return 0;
    }
#endif
#ifdef ARMBENCH_LIBYUV
    if (contender == "libyuv" && r->peer) {
        // Under qemu libyuv cannot read the features from /proc/cpuinfo.
        libyuv::SetCpuFlags(libyuv::kCpuInitialized | libyuv::kCpuHasARM | libyuv::kCpuHasNEON);
        for (int i = 0; i < runs; ++i) r->peer(src, dst);
        return 0;
    }
#endif
    (void)runs;
    std::fprintf(stderr, "%s has no %s conversion\n", argv[1], argv[2]);
    return 3;
}

}  // namespace armbench
