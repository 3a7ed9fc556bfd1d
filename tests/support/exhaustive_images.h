/* SPDX-License-Identifier: BSD-3-Clause */
// The images of the exhaustive kernel tests, shared by the default and the
// colour kernels' sweeps: 4096 rows of 4096 pixels that hold every RGB
// triple, and 2048 row pairs that hold every (Y, Cb, Cr) triple, built one
// row (pair) at a time; and the kernel sets such a sweep runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernels/kernel_set.h"

namespace wqtest {

inline constexpr size_t kWidth = 4096;  // 4096 rows of 4096 pixels: 2^24

// The sets under test: every supported set but the portable reference.
inline std::vector<const wqcsc::KernelSet *> vector_sets() {
    std::vector<const wqcsc::KernelSet *> sets;
    for (const wqcsc::KernelSet *k : wqcsc::supported_kernel_sets())
        if (k != &wqcsc::portable_kernels()) sets.push_back(k);
    return sets;
}

// The sets under test with their streaming forms.
inline std::vector<const wqcsc::KernelSet *> vector_sets_and_streaming() {
    std::vector<const wqcsc::KernelSet *> sets;
    for (const wqcsc::KernelSet *k : vector_sets()) {
        sets.push_back(k);
        if (k->streaming != nullptr) sets.push_back(k->streaming);
    }
    return sets;
}

// 64-byte aligned rows, so that the streaming forms take their streaming path.
struct AlignedRow {
    std::vector<uint8_t> store;
    explicit AlignedRow(size_t n) : store(n + 64) {}
    uint8_t *data() {
        const auto base = reinterpret_cast<uintptr_t>(store.data());
        return store.data() + (64 - base % 64) % 64;
    }
};

// Row r, pixel x of the forward image: the even pixels of row r hold the
// triples r * 4096 + j and the odd pixels r * 4096 + 2048 + j (j = x / 2);
// with `swap` the other way round, so every triple is once at an even pixel
// (chroma) and once at an odd one. The bytes go where `order` keeps R, G,
// B; a fourth byte gets a value that must not matter.
inline void forward_row_pixels(size_t r, bool swap, wqcsc::Order order, uint8_t *out) {
    const wqcsc::OrderInfo o = wqcsc::order_info(order);
    for (size_t x = 0; x < kWidth; ++x) {
        const size_t half = ((x & 1) != 0) != swap ? 2048 : 0;
        const uint32_t t = static_cast<uint32_t>(r * kWidth + half + x / 2);
        uint8_t *p = out + static_cast<size_t>(o.bpp) * x;
        p[o.r] = static_cast<uint8_t>(t >> 16);
        p[o.g] = static_cast<uint8_t>(t >> 8);
        p[o.b] = static_cast<uint8_t>(t);
        if (o.a >= 0) p[o.a] = static_cast<uint8_t>(t * 37u + 11u);
    }
}

// Row pair p of the inverse image: chroma pair j carries Cb = c & 255,
// Cr = (c >> 8) & 255 with c = p * 2048 + j, and its four pixels the luma
// values 4 q .. 4 q + 3 with q = c >> 16: over 2048 row pairs every
// (Y, Cb, Cr) triple occurs once.
struct InversePair {
    std::vector<uint8_t> y0, y1, cb, cr, nv12, nv21;
    InversePair() : y0(kWidth), y1(kWidth), cb(kWidth / 2), cr(kWidth / 2), nv12(kWidth), nv21(kWidth) {}
    void fill(size_t p) {
        for (size_t j = 0; j < kWidth / 2; ++j) {
            const uint32_t c = static_cast<uint32_t>(p * (kWidth / 2) + j);
            const uint8_t q = static_cast<uint8_t>(4 * (c >> 16));
            y0[2 * j] = q;
            y0[2 * j + 1] = q + 1;
            y1[2 * j] = q + 2;
            y1[2 * j + 1] = q + 3;
            cb[j] = static_cast<uint8_t>(c);
            cr[j] = static_cast<uint8_t>(c >> 8);
            nv12[2 * j] = nv21[2 * j + 1] = cb[j];
            nv12[2 * j + 1] = nv21[2 * j] = cr[j];
        }
    }
    uint8_t *chroma1(wqcsc::Layout l) {
        return l == wqcsc::Layout::yuv420 ? cb.data() : l == wqcsc::Layout::nv12 ? nv12.data() : nv21.data();
    }
};

struct InverseCase {
    bool pair;  // else the single-row kernel over both rows (start 0, count 2)
    wqcsc::Layout layout;
    wqcsc::Order order;
};

// One row pair of the inverse image into out0 and out1 through a pair kernel
// (pair(width, table, dest)) or a single-row kernel over both rows
// (line(width, table, 0, dest, 2)), as the case says.
template <class Pair, class Line>
void run_inverse(const InverseCase &c, InversePair &in, uint8_t *out0, uint8_t *out1, Pair &&pair, Line &&line) {
    uint8_t *c1 = in.chroma1(c.layout);
    uint8_t *c2 = c.layout == wqcsc::Layout::yuv420 ? in.cr.data() : nullptr;
    uint8_t *dest[2] = {out0, out1};
    if (c.pair) {
        uint8_t *cells[4][1] = {{in.y0.data()}, {c1}, {c2}, {in.y1.data()}};
        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
        pair(static_cast<int32_t>(kWidth), table, dest);
    } else {
        uint8_t *cells[4][2] = {{in.y0.data(), in.y1.data()}, {c1, c1}, {c2, c2}, {nullptr, nullptr}};
        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
        line(static_cast<int32_t>(kWidth), table, 0, dest, 2);
    }
}

}  // namespace wqtest
