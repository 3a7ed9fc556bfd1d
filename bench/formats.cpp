// SPDX-License-Identifier: BSD-3-Clause
// The 4:2:2, 4:4:4, packed 4:2:2 and grey formats through wqcsc_convert on
// the calling thread, beside libyuv's functions for the same directions and
// a memcpy of the same bytes, in one run (bench/formats_table.py makes the
// docs table from its JSON output).
//
// libyuv names byte orders by register order: its ARGB is our BGRA. Its
// YUY2/UYVY/I444 functions without "J" are limited-range BT.601, so those
// rows run ours with both the default (full-range) and limited-range BT.601
// options; its J functions are full range, as our default is.
#include <benchmark/benchmark.h>

#ifdef WQCSC_BENCH_LIBYUV
#include <libyuv.h>
#endif

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wqcore/frame.h"

namespace {

// Times 1920x1080 pixel-format conversions on one thread and registers each as a benchmark named
// by a prefix and a direction. register_all walks a table of directions and options for the
// wqcsc_convert rows, adds a memcpy row where both formats number at or above NV12, then adds the
// libyuv rows. Each registered lambda builds its own source and destination Frame when it runs and
// hands a closure to run, which holds the timed loop. Rows for one direction report the same byte
// count, source plus destination, so their throughput figures compare directly.
constexpr int kW = 1920, kH = 1080;

// Size of one plane without padding: bytes in a row, not pixels, and the number of rows.
struct Plane {
    size_t row_bytes, rows;
};

// Fills p with the tight plane sizes of format f and returns how many planes it has. Entries past
// that count are left unset, so callers must stop at the returned number.
int planes_of(int32_t f, Plane p[3]) {
    // Chroma sizes round up so that an odd last column or row still gets a sample: a width of 5
    // would give 3, and 1920x1080 gives 960x540. Only the 4:2:0 formats use ch; the 4:2:2 ones
    // keep all h rows.
    const size_t w = kW, h = kH, cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (f) {
    case WQCSC_FORMAT_RGB24:
    case WQCSC_FORMAT_BGR24: p[0] = {3 * w, h}; return 1;
    case WQCSC_FORMAT_RGBA:
    case WQCSC_FORMAT_BGRA:
    case WQCSC_FORMAT_ARGB:
    case WQCSC_FORMAT_ABGR: p[0] = {4 * w, h}; return 1;
    case WQCSC_FORMAT_NV12:
    // The two chroma components are interleaved in one plane, hence two bytes per chroma column: 2
    // * 960 = 1920 bytes over 540 rows.
    case WQCSC_FORMAT_NV21: p[0] = {w, h}; p[1] = {2 * cw, ch}; return 2;
    case WQCSC_FORMAT_I420: p[0] = {w, h}; p[1] = p[2] = {cw, ch}; return 3;
    case WQCSC_FORMAT_YUYV:
    case WQCSC_FORMAT_UYVY:
    // Packed 4:2:2 stores each pair of pixels in four bytes, two luma and one of each chroma, so a
    // row is 4 * 960 = 3840 bytes. Counting by cw keeps a whole group for an odd last pixel.
    case WQCSC_FORMAT_YVYU: p[0] = {4 * cw, h}; return 1;
    case WQCSC_FORMAT_I422: p[0] = {w, h}; p[1] = p[2] = {cw, h}; return 3;
    case WQCSC_FORMAT_NV16: p[0] = {w, h}; p[1] = {2 * cw, h}; return 2;
    case WQCSC_FORMAT_I444: p[0] = p[1] = p[2] = {w, h}; return 3;
    case WQCSC_FORMAT_NV24: p[0] = {w, h}; p[1] = {2 * w, h}; return 2;
    // Any value not listed above also lands here and is laid out as a single plane of one byte per
    // pixel.
    default: p[0] = {w, h}; return 1;  // GRAY8
    }
}

// A tight frame of format f over 64-byte aligned planes of pseudo-random bytes.
struct Frame {
    // Owns the memory that frame.plane points into. A copied Frame would still point at the
    // original's buffer, so frames are built in place and passed by reference.
    std::vector<uint8_t> store;
    wqcsc_frame frame{};
    // Sum of the plane sizes without alignment padding; this is what the throughput figures count.
    size_t bytes = 0;
    // Lays the planes out one after another in store, fills the whole buffer, then points frame at
    // the first aligned address. The default seed makes the contents repeat from run to run.
    explicit Frame(int32_t f, uint32_t seed = 1) {
        Plane p[3];
        const int n = planes_of(f, p);
        size_t offsets[3] = {}, total = 0;
        for (int i = 0; i < n; ++i) {
            offsets[i] = total;
            bytes += p[i].row_bytes * p[i].rows;
            // Rounds each plane up to a multiple of 64 so that the next offset stays aligned once
            // the base is. I420 at this size needs no padding: 2073600 and 518400 are both
            // multiples of 64, giving offsets 0, 2073600 and 2592000.
            total += (p[i].row_bytes * p[i].rows + 63) / 64 * 64;
        }
        // The extra 64 bytes leave room to move the base forward by up to 63 without running past
        // the end.
        store.resize(total + 64);
        uint32_t x = seed;
        // A linear congruential generator that relies on unsigned wrap-around. The top byte is
        // taken because the low bits of such a sequence repeat after short periods. Writing every
        // byte also touches the pages before any timing starts.
        for (auto &b : store) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        // Distance to the next 64-byte boundary. An address that is 16 past one moves by 48; the
        // outer remainder turns 64 into 0 when the address is already aligned.
        uint8_t *base = store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64;
        // Planes the format does not have keep a null pointer and a zero stride.
        frame = {f, kW, kH, {nullptr, nullptr, nullptr}, {0, 0, 0}};
        for (int i = 0; i < n; ++i) {
            frame.plane[i] = base + offsets[i];
            frame.stride[i] = static_cast<ptrdiff_t>(p[i].row_bytes);
        }
    }
    uint8_t *p(int i) { return frame.plane[i]; }
    // Stride narrowed to the int that libyuv's functions take; the largest here is 7680, for a
    // four-byte format.
    int s(int i) const { return static_cast<int>(frame.stride[i]); }
};

// Only the loop over state is timed, so whatever the caller sets up beforehand stays out of the
// result. bytes is the amount for one conversion.
void run(benchmark::State &state, const std::function<void()> &convert, size_t bytes) {
    for (auto _ : state) {
        convert();
        // Makes the compiler treat the output as observed, so it cannot drop or defer the writes
        // of a conversion whose result nobody reads.
        benchmark::ClobberMemory();
    }
    // The library wants the total over all iterations and divides by the elapsed time itself. The
    // product is formed in 64 bits because a few hundred frames already exceed 32.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Builds a single-threaded option record; fields without a parameter stay zero. upsampling
// defaults to 0 and is set to 1 by the rows named linear.
wqcsc_options options(int32_t matrix, int32_t range, int32_t chroma, int32_t upsampling = 0) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = 1;
    o.matrix = matrix;
    o.range = range;
    o.chroma = chroma;
    o.upsampling = upsampling;
    return o;
}

// Ours: `from` to `to` with the options.
void ours(const std::string &name, int32_t from, int32_t to, wqcsc_options o) {
    // The lambda captures by value because it runs long after this function has returned. Frames
    // are allocated inside it, so memory is held only while that benchmark runs. UseRealTime bases
    // the rate on wall-clock time rather than CPU time.
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), [=](benchmark::State &state) {
        Frame src(from), dst(to);
        const wqcsc_options opts = o;
        run(state, [&] { wqcsc_convert(&src.frame, &dst.frame, &opts); }, src.bytes + dst.bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A memcpy of the larger frame's bytes: the floor of a move.
void copy(const std::string &name, int32_t from, int32_t to) {
    benchmark::RegisterBenchmark(("memcpy/" + name).c_str(), [=](benchmark::State &state) {
        Frame src(from), dst(to);
        // For YUYV to I420 the frames hold 4147200 and 3110400 bytes, so 4147200 are copied while
        // 7257600 are reported, as in the conversion row. The frames serve only to supply these
        // counts.
        const size_t n = std::max(src.bytes, dst.bytes);
        // Filling both vectors touches their pages before the timed loop.
        std::vector<uint8_t> a(n, 1), b(n);
        run(state, [&] { std::memcpy(b.data(), a.data(), n); }, src.bytes + dst.bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

#ifdef WQCSC_BENCH_LIBYUV
// call receives the source first and the destination second. The name should match the one given
// to ours, so that the two rows differ only in their prefix.
void libyuv_row(const std::string &name, int32_t from, int32_t to, std::function<void(Frame &, Frame &)> call) {
    benchmark::RegisterBenchmark(("libyuv/" + name).c_str(), [=](benchmark::State &state) {
        Frame src(from), dst(to);
        run(state, [&] { call(src, dst); }, src.bytes + dst.bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}
#endif

void register_all() {
    // Arguments are matrix, range and chroma. As the row names below show, range 1 is limited,
    // matrix 1 is BT.709, and chroma 1 and 2 are average and left.
    const wqcsc_options def = options(0, 0, 0), limited601 = options(0, 1, 0), hd = options(1, 1, 0);
    const wqcsc_options average = options(0, 0, 1);
    struct Row {
        const char *name;
        int32_t from, to;
        wqcsc_options o;
    };
    const Row rows[] = {
        {"YUYV->BGRA", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_BGRA, def},
        {"YUYV->BGRA limited", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_BGRA, limited601},
        {"UYVY->BGRA", WQCSC_FORMAT_UYVY, WQCSC_FORMAT_BGRA, def},
        {"UYVY->BGRA limited", WQCSC_FORMAT_UYVY, WQCSC_FORMAT_BGRA, limited601},
        {"I422->BGRA", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, def},
        {"I422->BGRA bt709 limited", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, hd},
        {"I444->BGRA", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, def},
        {"I444->BGRA bt709 limited", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, hd},
        {"BGRA->YUYV", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV, def},
        {"BGRA->YUYV limited average", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV, options(0, 1, 1)},
        {"BGRA->UYVY", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_UYVY, def},
        {"BGRA->I422", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I422, def},
        {"BGRA->I422 average", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I422, average},
        {"BGRA->I444", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, def},
        {"BGRA->I444 limited", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, limited601},
        {"BGRA->GRAY8", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_GRAY8, def},
        {"GRAY8->BGRA", WQCSC_FORMAT_GRAY8, WQCSC_FORMAT_BGRA, def},
        {"YUYV->I420", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I420, def},
        {"YUYV->I420 average", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I420, average},
        {"YUYV->NV12", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_NV12, def},
        {"NV12->NV24", WQCSC_FORMAT_NV12, WQCSC_FORMAT_NV24, def},
        {"I422->NV12", WQCSC_FORMAT_I422, WQCSC_FORMAT_NV12, def},
        {"YUYV->I422", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I422, def},
        {"I422->YUYV", WQCSC_FORMAT_I422, WQCSC_FORMAT_YUYV, def},
        {"YUYV->UYVY", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_UYVY, def},
        {"NV16->I422", WQCSC_FORMAT_NV16, WQCSC_FORMAT_I422, def},
        {"I444->NV24", WQCSC_FORMAT_I444, WQCSC_FORMAT_NV24, def},
        {"I444->I420 average", WQCSC_FORMAT_I444, WQCSC_FORMAT_I420, average},
        // Linear chroma beside the nearest conversions and libyuv's bilinear filters.
        {"I420->BGRA", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, def},
        {"I420->BGRA linear", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1)},
        {"I420->BGRA bt709 limited", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, hd},
        {"I420->BGRA bt709 limited linear left", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1)},
        {"I422->BGRA linear", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1)},
        {"I422->BGRA bt709 limited linear left", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1)},
        {"NV12->BGRA", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, def},
        {"NV12->BGRA linear", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, options(0, 0, 1, 1)},
        {"NV12->BGRA bt709 limited", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, hd},
        {"NV12->BGRA bt709 limited linear left", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, options(1, 1, 2, 1)},
        {"BGRA->NV12 bt709 limited left", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_NV12, options(1, 1, 2)},
    };
    for (const Row &r : rows) {
        ours(r.name, r.from, r.to, r.o);
        // Depends on the numeric order of the format constants: renumbering them, or adding one,
        // can change which rows get a memcpy beside them.
        const bool move = r.from >= WQCSC_FORMAT_NV12 && r.to >= WQCSC_FORMAT_NV12;
        if (move) copy(r.name, r.from, r.to);
    }
#ifdef WQCSC_BENCH_LIBYUV
    using F = Frame &;
    // This function takes no constants argument and is limited-range, so the row with the same
    // arithmetic is "YUYV->BGRA limited", not the one sharing its name. The same holds for UYVY
    // below.
    libyuv_row("YUYV->BGRA", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_BGRA,
               [](F s, F d) { libyuv::YUY2ToARGB(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    libyuv_row("UYVY->BGRA", WQCSC_FORMAT_UYVY, WQCSC_FORMAT_BGRA,
               [](F s, F d) { libyuv::UYVYToARGB(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    // The Matrix functions take the constants explicitly. The JPEG set is full-range BT.601, which
    // matches the default options; the H709 set in the next row is limited-range BT.709, which
    // matches hd.
    libyuv_row("I422->BGRA", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I422ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                 &libyuv::kYuvJPEGConstants, kW, kH);
    });
    libyuv_row("I422->BGRA bt709 limited", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I422ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                 &libyuv::kYuvH709Constants, kW, kH);
    });
    libyuv_row("I444->BGRA", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I444ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                 &libyuv::kYuvJPEGConstants, kW, kH);
    });
    libyuv_row("I444->BGRA bt709 limited", WQCSC_FORMAT_I444, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I444ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                 &libyuv::kYuvH709Constants, kW, kH);
    });
    libyuv_row("BGRA->YUYV", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_YUYV,
               [](F s, F d) { libyuv::ARGBToYUY2(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    libyuv_row("BGRA->UYVY", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_UYVY,
               [](F s, F d) { libyuv::ARGBToUYVY(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    libyuv_row("BGRA->I422", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I422, [](F s, F d) {
        libyuv::ARGBToJ422(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2), d.s(2), kW, kH);
    });
    // Limited range, so "BGRA->I444 limited" is the row to compare for equal arithmetic.
    libyuv_row("BGRA->I444", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_I444, [](F s, F d) {
        libyuv::ARGBToI444(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2), d.s(2), kW, kH);
    });
    libyuv_row("BGRA->GRAY8", WQCSC_FORMAT_BGRA, WQCSC_FORMAT_GRAY8,
               [](F s, F d) { libyuv::ARGBToJ400(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    libyuv_row("GRAY8->BGRA", WQCSC_FORMAT_GRAY8, WQCSC_FORMAT_BGRA,
               [](F s, F d) { libyuv::J400ToARGB(s.p(0), s.s(0), d.p(0), d.s(0), kW, kH); });
    libyuv_row("YUYV->I420", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I420, [](F s, F d) {
        libyuv::YUY2ToI420(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2), d.s(2), kW, kH);
    });
    libyuv_row("YUYV->NV12", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_NV12, [](F s, F d) {
        libyuv::YUY2ToNV12(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), kW, kH);
    });
    libyuv_row("NV12->NV24", WQCSC_FORMAT_NV12, WQCSC_FORMAT_NV24, [](F s, F d) {
        libyuv::NV12ToNV24(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0), d.p(1), d.s(1), kW, kH);
    });
    libyuv_row("I422->NV12", WQCSC_FORMAT_I422, WQCSC_FORMAT_NV12, [](F s, F d) {
        // libyuv has no I422ToNV12: its I422ToNV21 with the chroma planes swapped.
        libyuv::I422ToNV21(s.p(0), s.s(0), s.p(2), s.s(2), s.p(1), s.s(1), d.p(0), d.s(0), d.p(1), d.s(1), kW, kH);
    });
    libyuv_row("YUYV->I422", WQCSC_FORMAT_YUYV, WQCSC_FORMAT_I422, [](F s, F d) {
        libyuv::YUY2ToI422(s.p(0), s.s(0), d.p(0), d.s(0), d.p(1), d.s(1), d.p(2), d.s(2), kW, kH);
    });
    libyuv_row("I422->YUYV", WQCSC_FORMAT_I422, WQCSC_FORMAT_YUYV, [](F s, F d) {
        libyuv::I422ToYUY2(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0), kW, kH);
    });
    libyuv_row("I420->BGRA", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I420ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                 &libyuv::kYuvJPEGConstants, kW, kH);
    });
    libyuv_row("I420->BGRA linear", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I420ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                       &libyuv::kYuvJPEGConstants, kW, kH, libyuv::kFilterBilinear);
    });
    // The filter call has no siting argument, so "left" describes only our row of this name.
    libyuv_row("I420->BGRA bt709 limited linear left", WQCSC_FORMAT_I420, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I420ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                       &libyuv::kYuvH709Constants, kW, kH, libyuv::kFilterBilinear);
    });
    libyuv_row("I422->BGRA linear", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I422ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                       &libyuv::kYuvJPEGConstants, kW, kH, libyuv::kFilterBilinear);
    });
    libyuv_row("I422->BGRA bt709 limited linear left", WQCSC_FORMAT_I422, WQCSC_FORMAT_BGRA, [](F s, F d) {
        libyuv::I422ToARGBMatrixFilter(s.p(0), s.s(0), s.p(1), s.s(1), s.p(2), s.s(2), d.p(0), d.s(0),
                                       &libyuv::kYuvH709Constants, kW, kH, libyuv::kFilterBilinear);
    });
    // Plain "NV12->BGRA" has no libyuv row; the nearest-chroma time appears under the linear names
    // instead, and does less work than our linear row.
    libyuv_row("NV12->BGRA linear", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, [](F s, F d) {
        // libyuv has no NV12 filter: its nearest conversion.
        libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0), &libyuv::kYuvJPEGConstants, kW, kH);
    });
    libyuv_row("NV12->BGRA bt709 limited linear left", WQCSC_FORMAT_NV12, WQCSC_FORMAT_BGRA, [](F s, F d) {
        // libyuv has no NV12 filter: its nearest conversion.
        libyuv::NV12ToARGBMatrix(s.p(0), s.s(0), s.p(1), s.s(1), d.p(0), d.s(0), &libyuv::kYuvH709Constants, kW, kH);
    });
#endif
}

}  // namespace

int main(int argc, char **argv) {
    // Registration has to come before RunSpecifiedBenchmarks, which runs what is registered by
    // then, subject to the filter and output flags that Initialize reads from the command line.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
