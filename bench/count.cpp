// SPDX-License-Identifier: BSD-3-Clause
// Runs one conversion of one workload under callgrind's collection switch,
// for instruction counts per pixel:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_count rgba_to_nv12 ours 1920 1080
// kind: ours | entry | libyuv, or plain | streaming: the single pass with
// the active set's plain or streaming kernels whatever the frame size
// (valgrind reports a last-level cache of its own, so "ours" may switch to
// streaming at sizes where this machine would not). The conversion runs
// once uncounted first so that page faults and first-use set-up are not
// counted. The frame workloads (frame_*, see frame_workloads.h) take the
// kinds ours (wqcsc_convert, one thread, with valgrind's cache size), plain
// and streaming (the frame driver's rows with that form of the active set)
// and libyuv:
//   valgrind --tool=callgrind --collect-atstart=no wqcsc_count frame_bgra_to_nv12 ours 1920 1080
// The frame workloads also take colour options after the size (kinds ours,
// plain and streaming): a matrix, a range and, for RGB to YCbCr, the chroma
// siting, e.g.
//   wqcsc_count frame_bgra_to_nv12 plain 1920 1080 bt709 limited average
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "count_once.h"
#include "drivers/frame_rows.h"
#include "frame_workloads.h"
#include "front/frame_check.h"

namespace {

// The colour options of the run (the defaults unless given).
wqcsc::ColourChoice colour_choice;

// Matrix, range and chroma siting from their names; false on an unknown one.
bool parse_colour(int argc, char **argv, wqcsc::ColourChoice &c) {
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "bt601") c.matrix = WQCSC_MATRIX_BT601;
        else if (a == "bt709") c.matrix = WQCSC_MATRIX_BT709;
        else if (a == "bt2020") c.matrix = WQCSC_MATRIX_BT2020;
        else if (a == "full") c.range = WQCSC_RANGE_FULL;
        else if (a == "limited") c.range = WQCSC_RANGE_LIMITED;
        else if (a == "topleft") c.chroma = WQCSC_CHROMA_TOPLEFT;
        else if (a == "average" || a == "center") c.chroma = WQCSC_CHROMA_CENTER;
        else if (a == "left") c.chroma = WQCSC_CHROMA_LEFT;
        else return false;
    }
    return true;
}

// wqcsc_convert on the calling thread with the run's colour options.
void convert_frame_colour(const wqcsc_frame &src, const wqcsc_frame &dst) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = colour_choice.matrix;
    o.range = colour_choice.range;
    o.chroma = colour_choice.chroma;
    if (wqcsc_convert(&src, &dst, &o) != WQCSC_OK) std::abort();
}

// The whole frame through the frame driver's rows with kernel set k.
void frame_rows(const wqcsc::KernelSet &k, const wqcsc_frame &src, const wqcsc_frame &dst) {
    wqcsc::Conversion c;
    if (wqcsc::check_frames(&src, &dst, c, colour_choice) != WQCSC_OK) std::abort();
    wqcsc::convert_rows(k, c, 0, c.height);
    if (k.drain != nullptr) k.drain();
}

int count_frame(const wqbench::FrameWorkload &wl, const std::string &kind, wqbench::Size s,
                const wqcsc::KernelSet &plain, const wqcsc::KernelSet *streaming) {
    using namespace wqbench;
    FrameConvert fn;
    if (kind == "ours") fn = convert_frame_colour;
    if (kind == "libyuv") fn = wl.libyuv;
    if (kind == "plain") fn = [&plain](const wqcsc_frame &a, const wqcsc_frame &b) { frame_rows(plain, a, b); };
    if (kind == "streaming")
        fn = [streaming](const wqcsc_frame &a, const wqcsc_frame &b) { frame_rows(*streaming, a, b); };
    if (!fn) {
        std::fprintf(stderr, "no %s conversion for %s\n", kind.c_str(), wl.name.c_str());
        return 2;
    }
    count_once(fn, wl.src_format, wl.dst_format, s);
    std::printf("%s %s %dx%d kernel set %s\n", wl.name.c_str(), kind.c_str(), s.w, s.h,
                kind == "streaming" ? streaming->name : plain.name);
    return 0;
}

// The frame workloads, and RGBA to I420 (no libyuv peer) for the colour
// kernels' counts.
std::vector<wqbench::FrameWorkload> count_workloads() {
    auto all = wqbench::frame_workloads();
    all.push_back({"frame_rgba_to_i420", WQCSC_FORMAT_RGBA, WQCSC_FORMAT_I420, false, {}});
    return all;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace wqbench;
    if (argc < 5 || !parse_colour(argc - 5, argv + 5, colour_choice)) {
        std::fprintf(stderr,
                     "usage: %s <workload> ours|plain|streaming|entry|libyuv <width> <height> "
                     "[bt601|bt709|bt2020] [full|limited] [topleft|average|left]\n",
                     argv[0]);
        return 2;
    }
    const Size s{std::atoi(argv[3]), std::atoi(argv[4])};
    const std::string kind = argv[2];
    wqcsc::KernelSet plain = wqcsc::active_kernels();
    plain.streaming = nullptr;
    const wqcsc::KernelSet *streaming = wqcsc::active_kernels().streaming;
    if (kind == "streaming" && streaming == nullptr) {
        std::fprintf(stderr, "kernel set %s has no streaming form\n", plain.name);
        return 2;
    }
    for (const FrameWorkload &wl : count_workloads())
        if (wl.name == argv[1]) return count_frame(wl, kind, s, plain, streaming);
    if (argc > 5) {
        std::fprintf(stderr, "colour options are for the frame workloads only\n");
        return 2;
    }
    const wqcsc::KernelSet &set = kind == "plain" ? plain : kind == "streaming" ? *streaming : wqcsc::active_kernels();
    for (const Workload &wl : workloads(set)) {
        if (wl.name != argv[1]) continue;
        const bool single = kind == "ours" || kind == "plain" || kind == "streaming";
        const Convert &fn = single ? wl.ours : kind == "entry" ? wl.entry : wl.libyuv;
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
        std::printf("%s %s %dx%d kernel set %s\n", argv[1], argv[2], s.w, s.h, set.name);
        return 0;
    }
    std::fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
