// Runs one conversion of one workload under callgrind's collection switch,
// for instruction counts per pixel:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_count rgba_to_nv12 ours 1920 1080
// kind: ours | entry | libyuv | floor-free kinds only. The conversion runs
// once untimed first so that page faults and first-use set-up are not
// counted.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workloads.h"

int main(int argc, char **argv) {
    using namespace wqbench;
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <workload> ours|entry|libyuv <width> <height>\n", argv[0]);
        return 2;
    }
    const Size s{std::atoi(argv[3]), std::atoi(argv[4])};
    for (const Workload &wl : workloads()) {
        if (wl.name != argv[1]) continue;
        const Convert &fn = !std::strcmp(argv[2], "ours") ? wl.ours : !std::strcmp(argv[2], "entry") ? wl.entry : wl.libyuv;
        if (!fn) {
            std::fprintf(stderr, "no %s conversion for %s\n", argv[2], argv[1]);
            return 2;
        }
        const size_t rgba = rgba_bytes(s), yuv = yuv_bytes(s);
        const auto src = make_input(wl.src_rgba ? rgba : yuv, 12345u);
        std::vector<uint8_t> dst(wl.src_rgba ? yuv : rgba);
        fn(s, src.data(), dst.data());
        CALLGRIND_TOGGLE_COLLECT;
        fn(s, src.data(), dst.data());
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("%s %s %dx%d kernel set %s\n", argv[1], argv[2], s.w, s.h, wqcsc::active_kernels().name);
        return 0;
    }
    std::fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
