// SPDX-License-Identifier: BSD-3-Clause
// Kernels and drivers against the portable reference. The input picks one
// function (a row kernel of every set, a single-pass driver of every set, or
// one of the exported converters), the width and height and the pixel bytes.
// Every optimised set must write exactly the bytes the portable set writes,
// and every exported converter exactly the bytes of the portable single pass.
// Every row, cell and pointer list lies against an inaccessible page (the
// input picks which side), so a read or write past a layout faults at once;
// the slack on the other side is checked for stray writes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "drivers/layouts.h"
#include "drivers/single_pass.h"
#include "fuzz_input.h"
#include "kernels/kernel_set.h"
#include "support/guarded_buffer.h"
#include "support/reference.h"
#include "wqcore/csc.h"

using namespace wqcsc;
using wqfuzz::Input;
using wqtest::Guard;
using wqtest::GuardedBuffer;

namespace {

// Every set this CPU can run, and the streaming (non-temporal store) form
// of each set that has one.
const std::vector<const KernelSet *> &sets() {
    static const std::vector<const KernelSet *> all = [] {
        std::vector<const KernelSet *> v;
        for (const KernelSet *k : supported_kernel_sets()) {
            v.push_back(k);
            if (k->streaming != nullptr) v.push_back(k->streaming);
        }
        return v;
    }();
    return all;
}

[[noreturn]] void fail(const char *what, const char *set, int32_t w, int32_t h, const char *detail) {
    std::fprintf(stderr, "kernels_fuzz: %s, set %s, width %d, height %d: %s\n", what, set, w, h, detail);
    std::abort();
}

// Guarded buffers that live for one run; the owner checks their slack.
class Arena {
public:
    uint8_t *bytes(size_t n, Guard g, uint8_t fill) {
        uint8_t *p = add(n, g);
        std::memset(p, fill, n);
        return p;
    }
    uint8_t *bytes_from(size_t n, Guard g, const Input &in) {
        uint8_t *p = add(n, g);
        wqfuzz::fill_from(in, p, n);
        return p;
    }
    // A zeroed pointer list that ends at an inaccessible page.
    template <class T>
    T *list(size_t n) {
        auto *p = reinterpret_cast<T *>(add(n * sizeof(T), Guard::after));
        std::memset(static_cast<void *>(p), 0, n * sizeof(T));
        return p;
    }
    bool intact() const {
        for (const auto &b : bufs_)
            if (!b->canaries_intact()) return false;
        return true;
    }

private:
    uint8_t *add(size_t n, Guard g) {
        bufs_.push_back(std::make_unique<GuardedBuffer>(n, g));
        return bufs_.back()->data();
    }
    std::vector<std::unique_ptr<GuardedBuffer>> bufs_;
};

using Bytes = std::vector<uint8_t>;
struct Span {
    const uint8_t *p;
    size_t n;
};
Bytes snapshot(std::initializer_list<Span> spans) {
    Bytes out;
    for (const Span &s : spans) out.insert(out.end(), s.p, s.p + s.n);
    return out;
}

void compare(const char *what, const char *set, int32_t w, int32_t h, const Bytes &got, const Bytes &want) {
    if (got == want) return;
    if (got.size() != want.size()) fail(what, set, w, h, "output sizes differ");
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "byte %zu is %u, portable gives %u", i, got[i], want[i]);
            fail(what, set, w, h, detail);
        }
    }
}

struct Params {
    int32_t w, h;
    Guard in_guard, out_guard;
    uint8_t fill;  // what the destination holds before the call
};

Guard guard_of(uint8_t bits, int n) { return (bits >> n) & 1 ? Guard::before : Guard::after; }

// ---- Row kernels ------------------------------------------------------

// A forward kernel: row_<order>_to_<layout>, or row_<order>_to_y.
struct ForwardPick {
    Order order;
    bool chroma;
    Layout layout;
};

// One packed row through a forward kernel.
Bytes run_forward(const KernelSet &k, const ForwardPick &f, const Params &p, uint8_t *src) {
    const size_t w = static_cast<size_t>(p.w), cw = (w + 1) / 2;
    const bool planar = f.chroma && !layout_info(f.layout).interleaved;
    Arena a;
    uint8_t *y = a.bytes(w, p.out_guard, p.fill);
    uint8_t *c1 = !f.chroma ? nullptr : a.bytes(planar ? cw : 2 * cw, p.out_guard, p.fill);
    uint8_t *c2 = !planar ? nullptr : a.bytes(cw, p.out_guard, p.fill);
    uint8_t **cells[4];
    for (auto &c : cells) c = a.list<uint8_t *>(1);
    cells[0][0] = y;
    cells[1][0] = c1;  // the luma-only kernel must not write through cell 1
    cells[2][0] = c2;  // nor an interleaved one through cell 2
    uint8_t ***table = a.list<uint8_t **>(4);
    for (int i = 0; i < 4; ++i) table[i] = cells[i];
    uint8_t **rows = a.list<uint8_t *>(1);
    rows[0] = src;

    const ForwardRowFn fn = f.chroma ? k.forward_for(f.layout, f.order) : k.luma_for(f.order);
    fn(p.w, rows, table);

    if (rows[0] != src || cells[0][0] != y || cells[1][0] != c1 || cells[2][0] != c2)
        fail("forward kernel changed its row list or cells", k.name, p.w, 1, "");
    for (int i = 0; i < 4; ++i)
        if (table[i] != cells[i]) fail("forward kernel changed its cursor table", k.name, p.w, 1, "");
    if (!a.intact()) fail("forward kernel wrote outside its rows", k.name, p.w, 1, "");
    return snapshot({{y, w}, {c1, !c1 ? 0 : planar ? cw : 2 * cw}, {c2, c2 ? cw : 0}});
}

// Two luma rows and one chroma row through pair_<layout>_to_<order>.
struct PairInput {
    uint8_t *luma[2];
    uint8_t *chroma1, *chroma2;
};

Bytes run_pair(const KernelSet &k, Layout l, Order o, const Params &p, const PairInput &in) {
    const size_t out_bytes = static_cast<size_t>(order_info(o).bpp) * static_cast<size_t>(p.w);
    Arena a;
    uint8_t **dest = a.list<uint8_t *>(2);
    dest[0] = a.bytes(out_bytes, p.out_guard, p.fill);
    dest[1] = a.bytes(out_bytes, p.out_guard, p.fill);
    uint8_t **cells[4];
    for (auto &c : cells) c = a.list<uint8_t *>(1);
    cells[0][0] = in.luma[0];
    cells[1][0] = in.chroma1;
    cells[2][0] = in.chroma2;  // null for the interleaved layouts
    cells[3][0] = in.luma[1];
    uint8_t ***table = a.list<uint8_t **>(4);
    for (int i = 0; i < 4; ++i) table[i] = cells[i];
    uint8_t *const d0 = dest[0], *const d1 = dest[1];

    k.pair_for(l, o)(p.w, table, dest);

    if (dest[0] != d0 || dest[1] != d1 || cells[0][0] != in.luma[0] || cells[1][0] != in.chroma1 ||
        cells[2][0] != in.chroma2 || cells[3][0] != in.luma[1])
        fail("pair kernel changed its cells or destination list", k.name, p.w, 2, "");
    if (!a.intact()) fail("pair kernel wrote outside its rows", k.name, p.w, 2, "");
    return snapshot({{d0, out_bytes}, {d1, out_bytes}});
}

// Rows start..start+count-1 of the cells through line_<layout>_to_<order>;
// the cells' other entries are null.
struct LineInput {
    int32_t start, count;
    std::vector<uint8_t *> luma, chroma1, chroma2;  // indexed by row - start
};

Bytes run_line(const KernelSet &k, Layout l, Order o, const Params &p, const LineInput &in) {
    const size_t out_bytes = static_cast<size_t>(order_info(o).bpp) * static_cast<size_t>(p.w);
    const size_t entries = static_cast<size_t>(in.start + in.count);
    Arena a;
    uint8_t **cells[4];
    for (int c = 0; c < 3; ++c) cells[c] = a.list<uint8_t *>(entries);
    cells[3] = a.list<uint8_t *>(1);
    for (int32_t i = 0; i < in.count; ++i) {
        cells[0][in.start + i] = in.luma[i];
        cells[1][in.start + i] = in.chroma1[i];
        cells[2][in.start + i] = in.chroma2[i];
    }
    uint8_t ***table = a.list<uint8_t **>(4);
    for (int i = 0; i < 4; ++i) table[i] = cells[i];
    uint8_t **dest = a.list<uint8_t *>(static_cast<size_t>(in.count));
    std::vector<uint8_t *> out(static_cast<size_t>(in.count));
    for (int32_t i = 0; i < in.count; ++i) dest[i] = out[i] = a.bytes(out_bytes, p.out_guard, p.fill);

    k.line_for(l, o)(p.w, table, in.start, dest, in.count);

    for (int32_t i = 0; i < in.count; ++i)
        if (dest[i] != out[i] || cells[0][in.start + i] != in.luma[i])
            fail("line kernel changed its cells or destination list", k.name, p.w, in.count, "");
    if (!a.intact()) fail("line kernel wrote outside its rows", k.name, p.w, in.count, "");
    Bytes all;
    for (uint8_t *row : out) all.insert(all.end(), row, row + out_bytes);
    return all;
}

// ---- Whole images -----------------------------------------------------

size_t yuv_bytes(int32_t w, int32_t h) { return ImageGeometry(w, h).yuv_bytes(); }
size_t rgba_bytes(int32_t w, int32_t h) { return ImageGeometry(w, h).rgba_bytes(); }

// Converts with `convert` into a guarded destination of `n` bytes.
template <class F>
Bytes run_image(const char *what, const char *set, const Params &p, size_t n, F convert) {
    Arena a;
    uint8_t *dst = a.bytes(n, p.out_guard, p.fill);
    convert(dst);
    if (!a.intact()) fail(what, set, p.w, p.h, "wrote outside the destination");
    return Bytes(dst, dst + n);
}

// The destination the portable single pass gives (prefilled with p.fill).
Bytes portable_nv(Layout l, const Params &p, const uint8_t *src) {
    Bytes out(yuv_bytes(p.w, p.h), p.fill);
    rgba_to_nv_single_pass(portable_kernels(), l, p.w, p.h, src, out.data());
    return out;
}
Bytes portable_rgba(Layout l, const Params &p, const uint8_t *src) {
    Bytes out(rgba_bytes(p.w, p.h), p.fill);
    yuv_to_rgba_single_pass(portable_kernels(), l, p.w, p.h, src, out.data());
    return out;
}

// The scalar RGBA to I420 converter has no second implementation in the
// library; it is held against the written-out 12-bit formulas.
Bytes reference_i420(const Params &p, const uint8_t *src) {
    Bytes out(yuv_bytes(p.w, p.h), p.fill);
    if (p.w <= 0 || p.h <= 0) return out;
    const size_t w = static_cast<size_t>(p.w), h = static_cast<size_t>(p.h), cw = (w + 1) / 2, ch = (h + 1) / 2;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t *px = src + 4 * (y * w + x);
            const wqtest::Yuv v = wqtest::ref_q12(px[0], px[1], px[2]);
            out[y * w + x] = static_cast<uint8_t>(v.y);
            if (y % 2 == 0 && x % 2 == 0) {
                out[w * h + (y / 2) * cw + x / 2] = static_cast<uint8_t>(v.cb);
                out[w * h + cw * ch + (y / 2) * cw + x / 2] = static_cast<uint8_t>(v.cr);
            }
        }
    return out;
}

struct Exported {
    const char *name;
    csc_convert_fn fn;
    bool forward;    // RGBA source
    Layout layout;   // of the YCbCr side
    bool tall_ok;    // may be given 1200 rows and more
};

const Exported kExported[] = {
    {"_rgba8888_to_nv12_sg", _rgba8888_to_nv12_sg, true, Layout::nv12, false},
    {"_rgba8888_to_nv21_sg", _rgba8888_to_nv21_sg, true, Layout::nv21, false},
    {"_yuv420_to_rgba8888_sg", _yuv420_to_rgba8888_sg, false, Layout::yuv420, false},
    {"nv12_to_rgba8888", nv12_to_rgba8888, false, Layout::nv12, false},
    {"nv21_to_rgba8888", nv21_to_rgba8888, false, Layout::nv21, false},
    {"_rgba8888_to_nv12_tps", _rgba8888_to_nv12_tps, true, Layout::nv12, false},
    {"_rgba8888_to_nv21_tps", _rgba8888_to_nv21_tps, true, Layout::nv21, false},
    {"_yuv420_to_rgba8888_tps", _yuv420_to_rgba8888_tps, false, Layout::yuv420, false},
    {"rgba8888_to_nv12", rgba8888_to_nv12, true, Layout::nv12, true},
    {"rgba8888_to_nv21", rgba8888_to_nv21, true, Layout::nv21, true},
    {"yuv420_to_rgba8888", yuv420_to_rgba8888, false, Layout::yuv420, true},
    {"rgba8888_to_yuv420", rgba8888_to_yuv420, true, Layout::yuv420, false},
};

// ---- Dispatch ---------------------------------------------------------

void fuzz_forward_kernel(Input &in, Params p) {
    // b % 3: nv12 (yuv420 when b / 18 is odd), nv21, Y only; b / 3: the
    // order, so that 0, 1 and 2 are the RGBA kernels.
    const uint8_t b = in.u8();
    const int which = b % 3;
    const ForwardPick f{kOrders[b / 3 % kOrderCount], which != 2,
                        which == 1 ? Layout::nv21 : (b / 18) % 2 != 0 ? Layout::yuv420 : Layout::nv12};
    p.w = in.range(0, 700);
    p.h = 1;
    const size_t src_bytes = static_cast<size_t>(order_info(f.order).bpp) * static_cast<size_t>(p.w);
    Arena shared;
    uint8_t *src = shared.bytes_from(src_bytes, p.in_guard, in);
    const Bytes src_copy(src, src + src_bytes);
    const Bytes want = run_forward(portable_kernels(), f, p, src);
    for (const KernelSet *k : sets()) compare("forward kernel", k->name, p.w, 1, run_forward(*k, f, p, src), want);
    if (Bytes(src, src + src_copy.size()) != src_copy || !shared.intact())
        fail("forward kernel wrote into its source", "any", p.w, 1, "");
}

void fuzz_inverse_kernel(Input &in, Params p, bool pair) {
    const Layout l = kLayouts[in.u8() % kLayoutCount];
    const Order o = kOrders[in.u8() % kOrderCount];
    p.w = in.range(0, 700);
    const int32_t start = pair ? 0 : in.range(0, 3);
    const int32_t count = pair ? 2 : in.range(1, 4);
    const size_t w = static_cast<size_t>(p.w), cw = (w + 1) / 2;
    const bool interleaved = layout_info(l).interleaved;
    // One chroma row per luma row for the single-row kernel; a shared one
    // for the pair. Inputs are never written, so every set reads the same.
    Arena shared;
    LineInput li{start, count, {}, {}, {}};
    for (int32_t i = 0; i < count; ++i) {
        li.luma.push_back(shared.bytes_from(w, p.in_guard, in));
        in.u8();  // rows differ
        if (pair && i == 1) break;
        li.chroma1.push_back(shared.bytes_from(interleaved ? 2 * cw : cw, p.in_guard, in));
        li.chroma2.push_back(interleaved ? nullptr : shared.bytes_from(cw, p.in_guard, in));
    }
    if (pair) {
        const PairInput pi{{li.luma[0], li.luma[1]}, li.chroma1[0], li.chroma2[0]};
        const Bytes want = run_pair(portable_kernels(), l, o, p, pi);
        for (const KernelSet *k : sets()) compare("pair kernel", k->name, p.w, 2, run_pair(*k, l, o, p, pi), want);
    } else {
        const Bytes want = run_line(portable_kernels(), l, o, p, li);
        for (const KernelSet *k : sets())
            compare("line kernel", k->name, p.w, count, run_line(*k, l, o, p, li), want);
    }
    if (!shared.intact()) fail("inverse kernel wrote next to its source rows", "any", p.w, count, "");
}

void fuzz_set_driver(Input &in, Params p, bool forward) {
    const Layout l = forward ? (in.flag() ? Layout::nv21 : Layout::nv12) : kLayouts[in.u8() % kLayoutCount];
    p.w = in.range(0, 300);
    p.h = in.range(-2, 70);
    const size_t src_bytes = forward ? rgba_bytes(p.w, p.h) : yuv_bytes(p.w, p.h);
    const size_t dst_bytes = forward ? yuv_bytes(p.w, p.h) : rgba_bytes(p.w, p.h);
    Arena shared;
    const uint8_t *src = shared.bytes_from(src_bytes, p.in_guard, in);
    const Bytes want = forward ? portable_nv(l, p, src) : portable_rgba(l, p, src);
    for (const KernelSet *k : sets()) {
        const Bytes got = run_image("single-pass driver", k->name, p, dst_bytes, [&](uint8_t *dst) {
            if (forward)
                rgba_to_nv_single_pass(*k, l, p.w, p.h, src, dst);
            else
                yuv_to_rgba_single_pass(*k, l, p.w, p.h, src, dst);
        });
        compare(forward ? "rgba_to_nv_single_pass" : "yuv_to_rgba_single_pass", k->name, p.w, p.h, got, want);
    }
}

void fuzz_exported(Input &in, Params p) {
    const Exported &e = kExported[in.u8() % (sizeof kExported / sizeof kExported[0])];
    if (e.tall_ok && in.flag()) {
        p.h = in.range(1200, 1250);
        p.w = in.range(0, 24);
    } else {
        p.h = in.range(-2, 100);
        p.w = in.range(0, 200);
    }
    const size_t src_bytes = e.forward ? rgba_bytes(p.w, p.h) : yuv_bytes(p.w, p.h);
    const size_t dst_bytes = e.forward ? yuv_bytes(p.w, p.h) : rgba_bytes(p.w, p.h);
    Arena shared;
    const uint8_t *src = shared.bytes_from(src_bytes, p.in_guard, in);
    const Bytes want = e.fn == rgba8888_to_yuv420 ? reference_i420(p, src)
                       : e.forward                ? portable_nv(e.layout, p, src)
                                                  : portable_rgba(e.layout, p, src);
    const Bytes got = run_image(e.name, "active", p, dst_bytes, [&](uint8_t *dst) { e.fn(p.w, p.h, src, dst); });
    compare(e.name, active_kernels().name, p.w, p.h, got, want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const uint8_t op = in.u8();
    const uint8_t guards = in.u8();
    Params p{0, 0, guard_of(guards, 0), guard_of(guards, 1), in.u8()};
    switch (op % 6) {
    case 0: fuzz_forward_kernel(in, p); break;
    case 1: fuzz_inverse_kernel(in, p, true); break;
    case 2: fuzz_inverse_kernel(in, p, false); break;
    case 3: fuzz_set_driver(in, p, true); break;
    case 4: fuzz_set_driver(in, p, false); break;
    default: fuzz_exported(in, p); break;
    }
    return 0;
}
