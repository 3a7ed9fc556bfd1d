// SPDX-License-Identifier: BSD-3-Clause
// wqcsc_convert on random frame descriptors: formats (unknown ones too),
// sizes, strides (padded, negative, short, zero), planes in buffers of their
// own or packed into one shared buffer (so that they may overlap), null
// planes and frames, and options records of every size with garbage past it
// and every colour choice (unknown values too).
//
// From the descriptors alone the fuzzer works out which result codes apply.
// A rejected call must give one of them and leave every byte as it was; an
// accepted one must be allowed, write the model's bytes (support/
// frame_model.h) into the destination rows and nothing anywhere else. Every
// buffer lies against an inaccessible page, so a stray access faults at once.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "support/frame_arena.h"
#include "support/frame_model.h"
#include "wqcore/frame.h"
#include "wqcore/threadpool.h"

using wqfuzz::Input;
using namespace wqtest;

namespace {

movra_threadpool *shared_pool() {
    static movra_threadpool *pool = movra_threadpool_init(3);
    return pool;
}

int32_t pick_format(uint8_t v) {
    v %= kFormatCount + 3;
    if (v < kFormatCount) return kFormats[v];
    return v == kFormatCount ? 0 : v == kFormatCount + 1 ? WQCSC_FORMAT_GRAY8 + 1 : -3;
}

struct Interval {
    const uint8_t *begin, *end;
};

// The rows of plane i in address order.
std::vector<Interval> rows_of(const wqcsc_frame &f, int i) {
    const PlaneGeom g = plane_geom(f.format, f.width, f.height, i);
    std::vector<Interval> rows;
    for (size_t r = 0; r < g.rows; ++r) {
        const uint8_t *p = f.plane[i] + ptrdiff_t(r) * f.stride[i];
        rows.push_back({p, p + g.row_bytes});
    }
    if (f.stride[i] < 0) std::reverse(rows.begin(), rows.end());
    return rows;
}

bool bytes_overlap(const std::vector<Interval> &a, const std::vector<Interval> &b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].begin < b[j].end && b[j].begin < a[i].end) return true;
        // Rows of one plane have one length, so their ends are in order too.
        if (a[i].end <= b[j].end)
            ++i;
        else
            ++j;
    }
    return false;
}

struct Built {
    Arena arena;
    wqcsc_frame frame[2] = {};  // source, destination
    bool sane[2] = {};          // known format, sizes not negative
};

[[noreturn]] void fail(const wqcsc_frame &s, const wqcsc_frame &d, const Colour &c, int32_t rc,
                       const std::string &what) {
    std::fprintf(stderr,
                 "frame_fuzz: %s -> %s, %dx%d -> %dx%d, strides %td %td %td -> %td %td %td, colour %d %d %d: "
                 "result %d: %s\n",
                 format_name(s.format), format_name(d.format), s.width, s.height, d.width, d.height, s.stride[0],
                 s.stride[1], s.stride[2], d.stride[0], d.stride[1], d.stride[2], c.matrix, c.range, c.chroma, rc,
                 what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    Built b;
    const uint8_t shape = in.u8();
    int32_t w, h;
    if (shape & 1) {  // tall and narrow: many bands
        w = in.range(0, 9);
        h = in.range(0, 700);
    } else {
        w = in.range(0, 70);
        h = in.range(0, 70);
    }
    for (int k = 0; k < 2; ++k) {
        wqcsc_frame &f = b.frame[k];
        f.format = pick_format(in.u8());
        f.width = w;
        f.height = h;
    }
    if (((shape >> 1) & 7) == 7) b.frame[1].width += in.range(-1, 1);
    if (((shape >> 1) & 7) == 6) b.frame[1].height += in.range(-1, 1);
    if ((shape & 0x30) == 0x30) b.frame[in.u8() & 1].width = -in.range(1, 4);
    if ((shape & 0xC0) == 0xC0) b.frame[in.u8() & 1].height = -in.range(1, 4);

    // Strides first, then the planes: some in a buffer of their own, the
    // rest at chosen offsets of one shared buffer.
    struct Place {
        size_t span;
        bool shared;
        uint16_t offset;
        Guard guard;
        bool null;
    } place[2][3] = {};
    size_t shared_bytes = 0;
    for (int k = 0; k < 2; ++k) {
        wqcsc_frame &f = b.frame[k];
        b.sane[k] = format_known(f.format) && f.width >= 0 && f.height >= 0;
        for (int i = 0; i < 3; ++i) {
            const uint8_t m = in.u8(), where = in.u8();
            PlaneGeom g{8, 2};
            if (b.sane[k] && i < plane_count(f.format)) g = plane_geom(f.format, f.width, f.height, i);
            const ptrdiff_t rb = ptrdiff_t(g.row_bytes), pad = m >> 4;
            ptrdiff_t stride;
            switch (m & 15) {
            case 1: stride = rb + pad; break;
            case 2: stride = -rb; break;
            case 3: stride = -(rb + pad); break;
            case 4: stride = rb - 1 - pad % (rb + 1); break;  // short, may be negative
            case 5: stride = 0; break;
            default: stride = rb;
            }
            f.stride[i] = stride;
            const size_t step = size_t(stride < 0 ? -stride : stride);
            Place &p = place[k][i];
            p.span = g.rows == 0 ? 0 : step * (g.rows - 1) + g.row_bytes;
            p.shared = (where & 7) >= 5;
            p.offset = uint16_t(in.u16());
            p.guard = where & 8 ? Guard::before : Guard::after;
            p.null = (where & 0xF0) == 0xF0;
            if (p.shared) shared_bytes = std::max(shared_bytes, p.span);
        }
    }
    shared_bytes += 256;
    uint8_t *shared = b.arena.add(shared_bytes, Guard::after, 0);
    wqfuzz::fill_from(in, shared, shared_bytes);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            wqcsc_frame &f = b.frame[k];
            const Place &p = place[k][i];
            if (p.null) continue;
            uint8_t *start;
            if (p.shared) {
                start = shared + p.offset % (shared_bytes - p.span + 1);
            } else {
                start = b.arena.add(p.span, p.guard, 0);
                wqfuzz::fill_from(in, start, p.span == 0 ? 1 : p.span);
                start[0] ^= uint8_t(k * 3 + i);
            }
            const size_t step = size_t(f.stride[i] < 0 ? -f.stride[i] : f.stride[i]);
            const PlaneGeom g = b.sane[k] && i < plane_count(f.format) ? plane_geom(f.format, f.width, f.height, i)
                                                                         : PlaneGeom{8, 2};
            f.plane[i] = f.stride[i] < 0 && g.rows > 0 ? start + step * (g.rows - 1) : start;
        }

    // Options: null, or a record of some size with garbage past it.
    const uint8_t ob = in.u8();
    // Room past the record: a newer caller's size is accepted, and the
    // fields this library does not know are not read.
    struct {
        wqcsc_options o;
        uint8_t newer[32];
    } record;
    wqcsc_options &opts = record.o;
    std::memset(&record, 0xEE, sizeof record);
    const size_t upto_threads = offsetof(wqcsc_options, threads) + 4;
    const size_t upto_pool = offsetof(wqcsc_options, pool) + sizeof(void *);
    const size_t sizes[] = {0, 3, upto_threads - 1, upto_threads, upto_pool, offsetof(wqcsc_options, matrix) + 4,
                            offsetof(wqcsc_options, chroma) + 4, offsetof(wqcsc_options, reserved) + 4, sizeof record};
    const wqcsc_options *po = nullptr;
    if (ob & 7) {
        opts.size = uint32_t(sizes[(ob >> 3) % 9]);
        opts.threads = in.range(-1, 8);
        opts.pool = ob & 0x40 ? shared_pool() : nullptr;
        // Matrix, range and chroma from one byte (0: the defaults), each
        // sometimes a value no enumeration has.
        const uint8_t colour = in.u8();
        static const int32_t matrices[8] = {0, 1, 2, 0, 1, 2, 3, -1};
        static const int32_t ranges[4] = {0, 1, 0, 2};
        static const int32_t chromas[8] = {0, 1, 2, 1, 0, 2, -1, 3};
        static const int32_t upsamplings[4] = {0, 1, 1, 2};
        opts.matrix = matrices[colour & 7];
        opts.range = ranges[(colour >> 3) & 3];
        opts.chroma = chromas[(colour >> 5) & 7];
        opts.upsampling = upsamplings[in.u8() & 3];
        if (opts.size < upto_pool) std::memset(reinterpret_cast<uint8_t *>(&opts) + upto_threads, 0xEE,
                                               sizeof opts - upto_threads);
        else if (opts.size < sizeof opts)
            std::memset(reinterpret_cast<uint8_t *>(&opts) + opts.size, 0xEE, sizeof opts - opts.size);
        po = &opts;
    }
    const uint8_t nulls = in.u8();
    const wqcsc_frame *ps = nulls == 0xFE ? nullptr : &b.frame[0];
    const wqcsc_frame *pd = nulls == 0xFF ? nullptr : &b.frame[1];

    // The code of the first check that fails, in the documented order: a
    // null frame, the options, the formats, the sizes (then an empty frame
    // is accepted), null planes, strides, overlaps (byte counts do not
    // overflow at these sizes). A null frame with bad options may give
    // either code: the two come first in either order.
    const wqcsc_frame &s = b.frame[0], &d = b.frame[1];
    // The colour fields within the record's size count; past it they are
    // the defaults.
    int32_t options_code = WQCSC_OK;
    Colour colour;
    if (po) {
        if (po->size >= offsetof(wqcsc_options, matrix) + 4) colour.matrix = po->matrix;
        if (po->size >= offsetof(wqcsc_options, range) + 4) colour.range = po->range;
        if (po->size >= offsetof(wqcsc_options, chroma) + 4) colour.chroma = po->chroma;
        if (po->size >= offsetof(wqcsc_options, upsampling) + 4) colour.upsampling = po->upsampling;
        const bool known = colour.matrix >= WQCSC_MATRIX_BT601 && colour.matrix <= WQCSC_MATRIX_BT2020 &&
                           colour.range >= WQCSC_RANGE_FULL && colour.range <= WQCSC_RANGE_LIMITED &&
                           colour.chroma >= WQCSC_CHROMA_TOPLEFT && colour.chroma <= WQCSC_CHROMA_LEFT &&
                           colour.upsampling >= WQCSC_UPSAMPLING_NEAREST &&
                           colour.upsampling <= WQCSC_UPSAMPLING_LINEAR;
        if (po->size < upto_threads || po->threads < 0 || !known) options_code = WQCSC_E_OPTIONS;
    }
    int32_t code = WQCSC_OK, also = WQCSC_OK;
    bool empty = false;
    auto first = [&]() -> int32_t {
        if (!ps || !pd) {
            also = options_code;
            return WQCSC_E_ARGUMENT;
        }
        if (options_code != WQCSC_OK) return options_code;
        if (!format_known(s.format) || !format_known(d.format)) return WQCSC_E_FORMAT;
        if (s.width < 0 || s.height < 0 || s.width != d.width || s.height != d.height) return WQCSC_E_SIZE;
        if (s.width == 0 || s.height == 0) {
            empty = true;
            return WQCSC_OK;
        }
        for (const wqcsc_frame *f : {&s, &d})
            for (int i = 0; i < plane_count(f->format); ++i)
                if (f->plane[i] == nullptr) return WQCSC_E_ARGUMENT;
        for (const wqcsc_frame *f : {&s, &d})
            for (int i = 0; i < plane_count(f->format); ++i) {
                const PlaneGeom g = plane_geom(f->format, f->width, f->height, i);
                const size_t step = size_t(f->stride[i] < 0 ? -f->stride[i] : f->stride[i]);
                // A plane of one row never uses its stride.
                if (g.rows >= 2 && step < g.row_bytes) return WQCSC_E_STRIDE;
            }
        // Rows that share a byte, not the planes' outer ranges.
        std::vector<std::vector<Interval>> src_rows, dst_rows;
        for (int i = 0; i < plane_count(s.format); ++i) src_rows.push_back(rows_of(s, i));
        for (int i = 0; i < plane_count(d.format); ++i) dst_rows.push_back(rows_of(d, i));
        for (size_t j = 0; j < dst_rows.size(); ++j) {
            for (const auto &x : src_rows)
                if (bytes_overlap(x, dst_rows[j])) return WQCSC_E_OVERLAP;
            for (size_t k = j + 1; k < dst_rows.size(); ++k)
                if (bytes_overlap(dst_rows[j], dst_rows[k])) return WQCSC_E_OVERLAP;
        }
        return WQCSC_OK;
    };
    code = first();

    const Arena::Snapshot before = b.arena.snapshot();
    Image want;
    const bool converts = code == WQCSC_OK && !empty;
    if (converts) want = model_convert(read_frame(s), d.format, colour);

    const int32_t rc = wqcsc_convert(ps, pd, po);

    if (rc != code && (also == WQCSC_OK || rc != also))
        fail(s, d, colour, rc, "the checks give " + std::to_string(code) + (also != WQCSC_OK ? " (or " + std::to_string(also) + ")" : ""));
    const std::string diff = b.arena.check(before, &d, converts ? &want : nullptr);
    if (!diff.empty()) fail(s, d, colour, rc, diff);
    return 0;
}
