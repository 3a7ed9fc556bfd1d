// SPDX-License-Identifier: BSD-3-Clause
// The floor with SSE2 loads and stores, and the choice of vector kind.
#include "traffic_floor.h"

#if defined(__x86_64__)
#include "traffic_floor_pass.h"

namespace wqbench {
namespace {
// Supplies the 16-byte operations that the shared loop behind floor_for is built from, and picks
// at run time between this vector kind and the AVX2 one. On other machines the same entry point
// uses memcpy and memset instead.
struct Sse2Vec {
    using V = __m128i;
    static constexpr size_t kBytes = 16;
    static V zero() { return _mm_setzero_si128(); }
    static V load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static void store(uint8_t *p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    // The address must be 16-byte aligned or the store faults; write_span fills the unaligned head
    // first.
    static void stream(uint8_t *p, V v) { _mm_stream_si128(reinterpret_cast<__m128i *>(p), v); }
    static uint64_t fold(V v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); }
};
}  // namespace

uint64_t traffic_floor_sse2(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    return floor_for<Sse2Vec>(stores, src, src_n, dst, dst_n);
}

uint64_t traffic_floor(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    // Tested once, on the first call. The AVX2 function must not run on a CPU without those
    // instructions.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? traffic_floor_avx2(stores, src, src_n, dst, dst_n) : traffic_floor_sse2(stores, src, src_n, dst, dst_n);
}

}  // namespace wqbench
#else
#include <cstring>

namespace wqbench {

uint64_t traffic_floor(FloorStores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    const size_t copied = src_n < dst_n ? src_n : dst_n;
    std::memcpy(dst, src, copied);
    if (dst_n > copied) std::memset(dst + copied, 0x5A, dst_n - copied);
    uint64_t acc = 0;
    // Reads on where the source is the longer side: with 24 bytes in and 8 out, two 8-byte words
    // are summed.
    for (size_t i = copied; i + 8 <= src_n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        acc += v;
    }
    return acc;
}

}  // namespace wqbench
#endif
