// SPDX-License-Identifier: BSD-3-Clause
// The size of the largest cache level, from the CPU's deterministic cache
// parameters (leaf 4 on Intel, 0x8000001D on AMD; same layout), which
// describe the cache one core sees rather than a whole package.
#include <cpuid.h>

#include <cstddef>

namespace wqcsc {

namespace {
size_t largest_cache(unsigned leaf) {
    unsigned a, b, c, d;
    // (clang declares the result int, GCC unsigned.)
    if (static_cast<unsigned>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf) return 0;
    size_t best = 0;
    int best_level = 0;
    for (unsigned i = 0; i < 16; ++i) {
        __cpuid_count(leaf, i, a, b, c, d);
        const unsigned type = a & 0x1F;  // 0: no more caches
        if (type == 0) break;
        if (type == 2) continue;  // instruction cache
        const int level = static_cast<int>((a >> 5) & 0x7);
        const size_t bytes = size_t{(b >> 22) + 1} * (((b >> 12) & 0x3FF) + 1) * ((b & 0xFFF) + 1) * (size_t{c} + 1);
        if (level > best_level || (level == best_level && bytes > best)) {
            best_level = level;
            best = bytes;
        }
    }
    return best;
}
}  // namespace

size_t last_level_cache_bytes() {
    static const size_t bytes = [] {
        const size_t intel = largest_cache(4);
        return intel != 0 ? intel : largest_cache(0x8000001Du);
    }();
    return bytes;
}

}  // namespace wqcsc
