// SPDX-License-Identifier: BSD-3-Clause
// Runs one row of the formats' speed table (formats_rows.h) once under
// callgrind's collection switch, for instruction counts per pixel:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_formats_count yuyv_to_bgra ours
// kind: ours (wqcsc_convert with the row's options, one thread), libyuv (the
// call the row is measured against) or memcpy (of a move's larger frame).
// The conversion runs once uncounted first, so that page faults and
// first-use set-up are not counted. --list prints the rows: slug, goal
// class, the slug of the row whose libyuv call applies ("-": none), name.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats_rows.h"

int main(int argc, char **argv) {
    using namespace wqformats;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Row &r : rows()) {
            const Row *p = peer_row(r);
            std::printf("%s\t%s\t%s\t%s\t%s\n", slug(r.name).c_str(), goal_class(r),
                        p ? slug(p->name).c_str() : "-", r.name, p ? p->peer_name : "-");
        }
        return 0;
    }
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <row> ours|libyuv|memcpy [width height], or --list\n", argv[0]);
        return 2;
    }
    const Row *r = find_row(argv[1]);
    if (!r) {
        std::fprintf(stderr, "unknown row %s\n", argv[1]);
        return 2;
    }
    const int w = argc == 5 ? std::atoi(argv[3]) : 1920, h = argc == 5 ? std::atoi(argv[4]) : 1080;
    const std::string kind = argv[2];
    Frame src(r->from, w, h, 12345u), dst(r->to, w, h);
    std::vector<uint8_t> a, b;
    std::function<void()> fn;
    if (kind == "ours") {
        fn = [&] {
            if (wqcsc_convert(&src.frame, &dst.frame, &r->o) != WQCSC_OK) std::abort();
        };
    } else if (kind == "libyuv" && r->peer) {
        fn = [&] { r->peer(src, dst); };
    } else if (kind == "memcpy" && is_move(*r)) {
        a.assign(move_bytes(*r, w, h), 1);
        b.resize(a.size());
        fn = [&] { std::memcpy(b.data(), a.data(), a.size()); };
    }
    if (!fn) {
        std::fprintf(stderr, "no %s conversion for %s\n", argv[2], argv[1]);
        return 3;
    }
    fn();
    CALLGRIND_TOGGLE_COLLECT;
    fn();
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%s %s %dx%d\n", argv[1], argv[2], w, h);
    return 0;
}
