// SPDX-License-Identifier: BSD-3-Clause
// The floor with 32-byte AVX2 loads and stores. Built with -mavx2; called
// only after traffic_floor has checked the CPU.
#include "traffic_floor_pass.h"

namespace wqbench {
namespace {
struct Avx2Vec {
    using V = __m256i;
    static constexpr size_t kBytes = 32;
    static V zero() { return _mm256_setzero_si256(); }
    static V load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static void store(uint8_t *p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
    static void stream(uint8_t *p, V v) { _mm256_stream_si256(reinterpret_cast<__m256i *>(p), v); }
    static uint64_t fold(V v) { return static_cast<uint64_t>(_mm256_extract_epi64(v, 0)); }
};
}  // namespace

uint64_t traffic_floor_avx2(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n) {
    return floor_for<Avx2Vec>(stores, src, src_n, dst, dst_n);
}

}  // namespace wqbench
