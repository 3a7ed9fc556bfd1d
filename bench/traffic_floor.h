/* SPDX-License-Identifier: BSD-3-Clause */
// The memory-traffic floor of a conversion: every source byte read once
// with full-width vector loads and every destination byte written once with
// vector stores, the two walked forward together in chunks of 16 KiB of
// source so that the streams interleave as a conversion's rows do. Two
// variants: plain stores, and non-temporal (streaming) stores, which skip
// the read for ownership and bypass the caches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wqbench {

enum class FloorStores { plain, streaming };

// AVX2 (32-byte vectors) where the CPU has it, else SSE2; on other
// machines memcpy and memset of the same byte counts. Returns a value
// derived from every source byte, to keep the reads alive.
uint64_t traffic_floor(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n);

// The vector kinds that traffic_floor picks from (x86 only).
uint64_t traffic_floor_sse2(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n);
uint64_t traffic_floor_avx2(FloorStores stores, const uint8_t *src, size_t src_n, uint8_t *dst, size_t dst_n);

}  // namespace wqbench
