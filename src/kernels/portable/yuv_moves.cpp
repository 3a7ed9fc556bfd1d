#include "kernels/yuv_moves.h"

#include <cstring>

namespace wqcsc::moves {
namespace {

template <Packed422 P>
void unpack_group(size_t groups, const uint8_t *in, uint8_t *y, uint8_t *cb, uint8_t *cr) {
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, in += 4) {
        y[2 * i] = in[g.y0];
        y[2 * i + 1] = in[g.y1];
        cb[i] = in[g.cb];
        cr[i] = in[g.cr];
    }
}

template <Packed422 P>
void pack_group(size_t groups, const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *out) {
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, out += 4) {
        out[g.y0] = y[2 * i];
        out[g.y1] = y[2 * i + 1];
        out[g.cb] = cb[i];
        out[g.cr] = cr[i];
    }
}

template <Packed422 P>
void unpack_luma(size_t groups, const uint8_t *in, uint8_t *y) {
    constexpr Packed422Info g = packed422_info(P);
    for (size_t i = 0; i < groups; ++i, in += 4) {
        y[2 * i] = in[g.y0];
        y[2 * i + 1] = in[g.y1];
    }
}

template <Packed422 From, Packed422 To>
void repack_groups(size_t groups, const uint8_t *in, uint8_t *out) {
    constexpr Packed422Info f = packed422_info(From), t = packed422_info(To);
    for (size_t i = 0; i < groups; ++i, in += 4, out += 4) {
        const uint8_t y0 = in[f.y0], cb = in[f.cb], y1 = in[f.y1], cr = in[f.cr];
        out[t.y0] = y0;
        out[t.cb] = cb;
        out[t.y1] = y1;
        out[t.cr] = cr;
    }
}

using Unpack = void (*)(size_t, const uint8_t *, uint8_t *, uint8_t *, uint8_t *);
using Pack = void (*)(size_t, const uint8_t *, const uint8_t *, const uint8_t *, uint8_t *);
using UnpackLuma = void (*)(size_t, const uint8_t *, uint8_t *);
using Repack = void (*)(size_t, const uint8_t *, uint8_t *);

constexpr Unpack kUnpack[kPacked422Count] = {&unpack_group<Packed422::yuyv>, &unpack_group<Packed422::uyvy>,
                                             &unpack_group<Packed422::yvyu>};
constexpr Pack kPack[kPacked422Count] = {&pack_group<Packed422::yuyv>, &pack_group<Packed422::uyvy>,
                                         &pack_group<Packed422::yvyu>};
constexpr UnpackLuma kUnpackLuma[kPacked422Count] = {&unpack_luma<Packed422::yuyv>, &unpack_luma<Packed422::uyvy>,
                                                     &unpack_luma<Packed422::yvyu>};
template <Packed422 From>
constexpr Repack kRepackFrom[kPacked422Count] = {&repack_groups<From, Packed422::yuyv>,
                                                 &repack_groups<From, Packed422::uyvy>,
                                                 &repack_groups<From, Packed422::yvyu>};
constexpr const Repack *kRepack[kPacked422Count] = {kRepackFrom<Packed422::yuyv>, kRepackFrom<Packed422::uyvy>,
                                                    kRepackFrom<Packed422::yvyu>};

constexpr int at(Packed422 p) { return static_cast<int>(p); }

struct Neutral {
    uint8_t bytes[kNeutralSamples];
    Neutral() { std::memset(bytes, 128, sizeof(bytes)); }
};

}  // namespace

void split_pairs(size_t n, const uint8_t *in, uint8_t *a, uint8_t *b) {
    for (size_t i = 0; i < n; ++i) {
        a[i] = in[2 * i];
        b[i] = in[2 * i + 1];
    }
}

void merge_pairs(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

void unpack422(Packed422 p, size_t groups, const uint8_t *in, uint8_t *y, uint8_t *cb, uint8_t *cr) {
    kUnpack[at(p)](groups, in, y, cb, cr);
}
void pack422(Packed422 p, size_t groups, const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *out) {
    kPack[at(p)](groups, y, cb, cr, out);
}
void unpack422_luma(Packed422 p, size_t groups, const uint8_t *in, uint8_t *y) { kUnpackLuma[at(p)](groups, in, y); }
void repack422(Packed422 from, Packed422 to, size_t groups, const uint8_t *in, uint8_t *out) {
    if (from == to) {
        std::memcpy(out, in, 4 * groups);
        return;
    }
    kRepack[at(from)][at(to)](groups, in, out);
}

void halve_first(size_t n_in, const uint8_t *in, uint8_t *out) {
    const size_t n = (n_in + 1) / 2;
    for (size_t j = 0; j < n; ++j) out[j] = in[2 * j];
}

void halve_mean(size_t n_in, const uint8_t *in, uint8_t *out) {
    const size_t pairs = n_in / 2;
    for (size_t j = 0; j < pairs; ++j) out[j] = static_cast<uint8_t>((in[2 * j] + in[2 * j + 1] + 1) >> 1);
    if (n_in % 2 != 0) out[pairs] = in[n_in - 1];
}

void halve_mean2(size_t n_in, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    const size_t pairs = n_in / 2;
    for (size_t j = 0; j < pairs; ++j)
        out[j] = static_cast<uint8_t>((a[2 * j] + a[2 * j + 1] + b[2 * j] + b[2 * j + 1] + 2) >> 2);
    if (n_in % 2 != 0) out[pairs] = static_cast<uint8_t>((a[n_in - 1] + b[n_in - 1] + 1) >> 1);
}

void mean_rows(size_t n, const uint8_t *a, const uint8_t *b, uint8_t *out) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void repeat_samples(size_t n_out, const uint8_t *in, uint8_t *out) {
    const size_t pairs = n_out / 2;
    for (size_t j = 0; j < pairs; ++j) {
        out[2 * j] = in[j];
        out[2 * j + 1] = in[j];
    }
    if (n_out % 2 != 0) out[n_out - 1] = in[pairs];
}

const uint8_t *neutral_chroma() {
    static const Neutral row;
    return row.bytes;
}

}  // namespace wqcsc::moves
