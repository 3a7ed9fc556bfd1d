// SPDX-License-Identifier: BSD-3-Clause
#include "kernels/moves.h"

#include <cstring>
#include <utility>

#include "kernels/portable/chroma_cells.h"

namespace wqcsc {
namespace {

// Byte `from` of a little-endian word moved to byte `to`.
constexpr uint32_t move_byte(uint32_t v, int from, int to) { return ((v >> (8 * from)) & 0xFFu) << (8 * to); }

// The path is chosen at compile time: a plain copy for equal orders, word shifts between four-byte
// orders, single bytes otherwise. The copy uses memcpy, so src and dst must not overlap.
template <Order From, Order To>
void repack(size_t width, const uint8_t *src, uint8_t *dst) {
    constexpr OrderInfo f = order_info(From), t = order_info(To);
    if constexpr (From == To) {
        std::memcpy(dst, src, f.bpp * width);
    } else if constexpr (f.bpp == 4 && t.bpp == 4) {
        // Whole pixels as words (byte i of a pixel is bits 8i..8i+7 on every
        // target), in shifts and masks the compiler vectorises.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        for (size_t x = 0; x < width; ++x) {
            uint32_t v;
            // Copying through memcpy allows rows that are not aligned to four bytes.
            std::memcpy(&v, src + 4 * x, 4);
            // With r, g, b, a at bytes 0, 1, 2, 3 in From and 2, 1, 0, 3 in To, 0x44332211 becomes
            // 0x44112233. Both orders need an alpha byte here, as a negative offset would make a
            // negative shift.
            const uint32_t out =
                move_byte(v, f.r, t.r) | move_byte(v, f.g, t.g) | move_byte(v, f.b, t.b) | move_byte(v, f.a, t.a);
            std::memcpy(dst + 4 * x, &out, 4);
        }
    } else {
        for (size_t x = 0; x < width; ++x, src += f.bpp, dst += t.bpp) {
            const uint8_t r = src[f.r], g = src[f.g], b = src[f.b];
            dst[t.r] = r;
            dst[t.g] = g;
            dst[t.b] = b;
            // An alpha byte that the source lacks is filled with 255, opaque; one that the target
            // lacks is dropped.
            if constexpr (t.a >= 0 && f.a >= 0)
                dst[t.a] = src[f.a];
            else if constexpr (t.a >= 0)
                dst[t.a] = 255;
        }
    }
}

// The count is in Cb and Cr pairs, so for 3 pairs an equal-layout copy moves 6 bytes of an
// interleaved row, or 3 bytes in each of two planes. Differing layouts go sample by sample.
template <Layout From, Layout To>
void move_chroma(size_t pairs, const uint8_t *s1, const uint8_t *s2, uint8_t *d1, uint8_t *d2) {
    constexpr LayoutInfo f = layout_info(From);
    if constexpr (From == To) {
        std::memcpy(d1, s1, f.interleaved ? 2 * pairs : pairs);
        if constexpr (!f.interleaved) std::memcpy(d2, s2, pairs);
    } else {
        for (size_t j = 0; j < pairs; ++j) {
            portable::store_chroma<To>(d1, d2, j, portable::cb_at<From>(s1, j), portable::cr_at<From>(s1, s2, j));
        }
    }
}

template <size_t... I>
constexpr auto repack_table(std::index_sequence<I...>) {
    // The array is wrapped in a struct because a function cannot return a bare array.
    struct Table {
        RepackRowFn fn[kOrderCount * kOrderCount];
    };
    return Table{{&repack<static_cast<Order>(I / kOrderCount), static_cast<Order>(I % kOrderCount)>...}};
}
constexpr auto kRepack = repack_table(std::make_index_sequence<size_t{kOrderCount} * kOrderCount>{});

template <size_t... I>
constexpr auto chroma_table(std::index_sequence<I...>) {
    struct Table {
        ChromaRowFn fn[kLayoutCount * kLayoutCount];
    };
    return Table{{&move_chroma<static_cast<Layout>(I / kLayoutCount), static_cast<Layout>(I % kLayoutCount)>...}};
}
constexpr auto kChroma = chroma_table(std::make_index_sequence<size_t{kLayoutCount} * kLayoutCount>{});

}  // namespace

// There is no range check, so both values must be below kOrderCount; equal orders are valid and
// give the copying instance.
RepackRowFn repack_row(Order from, Order to) {
    return kRepack.fn[static_cast<int>(from) * kOrderCount + static_cast<int>(to)];
}

// The argument order matters: swapping from and to selects the reverse move.
ChromaRowFn chroma_row(Layout from, Layout to) {
    return kChroma.fn[static_cast<int>(from) * kLayoutCount + static_cast<int>(to)];
}

}  // namespace wqcsc
