/* SPDX-License-Identifier: BSD-3-Clause */
// The floor's loop, over one vector kind O (see traffic_floor.h). Include
// only from a file compiled for O's instructions.
#pragma once

#include <immintrin.h>

#include <cstring>

#include "traffic_floor.h"

namespace wqbench {
namespace {

// Reads [s, s + n) into four independent OR chains.
template <class O>
typename O::V read_span(const uint8_t *s, size_t n, typename O::V acc) {
    constexpr size_t B = O::kBytes;
    typename O::V a1 = acc, a2 = acc, a3 = acc;
    size_t i = 0;
    for (; i + 4 * B <= n; i += 4 * B) {
        acc = O::or_(acc, O::load(s + i));
        a1 = O::or_(a1, O::load(s + i + B));
        a2 = O::or_(a2, O::load(s + i + 2 * B));
        a3 = O::or_(a3, O::load(s + i + 3 * B));
    }
    for (; i + B <= n; i += B) acc = O::or_(acc, O::load(s + i));
    uint8_t rest[B] = {};
    std::memcpy(rest, s + i, n - i);
    return O::or_(O::or_(O::or_(acc, a1), O::or_(a2, a3)), O::load(rest));
}

// Writes [d, d + n) with copies of v. Streaming stores need aligned
// addresses: the unaligned head and the tail are written with memcpy.
template <class O, bool kStream>
void write_span(uint8_t *d, size_t n, typename O::V v) {
    constexpr size_t B = O::kBytes;
    uint8_t bytes[B];
    O::store(bytes, v);
    size_t i = 0;
    if (kStream) {
        const size_t head = (B - reinterpret_cast<uintptr_t>(d) % B) % B;
        i = head < n ? head : n;
        std::memcpy(d, bytes, i);
    }
    for (; i + 4 * B <= n; i += 4 * B)
        for (size_t k = 0; k < 4 * B; k += B) kStream ? O::stream(d + i + k, v) : O::store(d + i + k, v);
    for (; i + B <= n; i += B) kStream ? O::stream(d + i, v) : O::store(d + i, v);
    std::memcpy(d + i, bytes, n - i);
}

template <class O, bool kStream>
uint64_t floor_pass(const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    const size_t chunks = src_n / 16384 + 1;
    typename O::V acc = O::zero();
    size_t s0 = 0, d0 = 0;
    for (size_t c = 1; c <= chunks; ++c) {
        const size_t s1 = src_n * c / chunks, d1 = dst_n * c / chunks;
        acc = read_span<O>(src + s0, s1 - s0, acc);
        write_span<O, kStream>(dst + d0, d1 - d0, acc);
        s0 = s1;
        d0 = d1;
    }
    if (kStream) _mm_sfence();
    return O::fold(acc);
}

template <class O>
uint64_t floor_for(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    return stores == FloorStores::streaming ? floor_pass<O, true>(src, src_n, dst, dst_n)
                                            : floor_pass<O, false>(src, src_n, dst, dst_n);
}

}  // namespace
}  // namespace wqbench
