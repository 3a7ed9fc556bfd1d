// SPDX-License-Identifier: BSD-3-Clause
// Runs one colour workload (colour_workloads.h) once under callgrind's
// collection switch, for instruction counts per pixel:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_colour_count colour_bgra_to_nv12_bt601l_avg ours
// kind: ours (wqcsc_convert with the variant's options, one thread) or
// libyuv. The conversion runs once uncounted first, so that page faults and
// first-use set-up are not counted. --list prints the workloads.
#include <cstdio>
#include <cstring>
#include <string>

#include "colour_workloads.h"
#include "count_once.h"

int main(int argc, char **argv) {
    using namespace wqbench;
    const std::vector<ColourWorkload> all = colour_workloads();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const ColourWorkload &wl : all) std::printf("%s %s\n", wl.name.c_str(), wl.libyuv ? "libyuv" : "-");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <workload> ours|libyuv, or --list\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[2];
    for (const ColourWorkload &wl : all) {
        if (wl.name != argv[1]) continue;
        const FrameConvert &fn = kind == "ours" ? wl.ours : kind == "libyuv" ? wl.libyuv : FrameConvert{};
        if (!fn) {
            std::fprintf(stderr, "no %s conversion for %s\n", argv[2], argv[1]);
            return 2;
        }
        count_once(fn, wl.src_format, wl.dst_format, kColourSize);
        std::printf("%s %s %dx%d kernel set %s\n", argv[1], argv[2], kColourSize.w, kColourSize.h,
                    wqcsc::active_kernels().name);
        return 0;
    }
    std::fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
