// SPDX-License-Identifier: BSD-3-Clause
#include "kernels/kernel_set.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kernels/portable/direct_rows.h"
#include "kernels/portable/portable.h"

namespace wqcsc {

// Each architecture's kernel folder defines this and appends the sets the
// running CPU supports, in increasing order of preference.
void append_cpu_kernel_sets(std::vector<const KernelSet *> &sets);

#ifndef WQCSC_HAVE_CPU_KERNELS
void append_cpu_kernel_sets(std::vector<const KernelSet *> &) {}
#endif

// Bytes of the last-level cache one core uses; 0 when unknown.
size_t last_level_cache_bytes();

#ifndef WQCSC_HAVE_CACHE_SIZE
size_t last_level_cache_bytes() { return 0; }
#endif

namespace {
// A set's own kernel, or the portable set's where it has none.
template <class Fn>
Fn own_or_portable(Fn mine, Fn portable) {
    return mine != nullptr ? mine : portable;
}
constexpr int at(Layout l) { return static_cast<int>(l); }
constexpr int at(Order o) { return static_cast<int>(o); }
}  // namespace

ColourRowFn KernelSet::colour_forward_for(Layout l, Order o) const {
    return own_or_portable(colour.forward[at(l)][at(o)], portable_kernels().colour.forward[at(l)][at(o)]);
}
ColourRowFn KernelSet::colour_luma_for(Order o) const {
    return own_or_portable(colour.luma[at(o)], portable_kernels().colour.luma[at(o)]);
}
AverageFn KernelSet::average_for(Layout l, Order o) const {
    return own_or_portable(colour.average[at(l)][at(o)], portable_kernels().colour.average[at(l)][at(o)]);
}
AverageFn KernelSet::left_for(Layout l, Order o) const {
    return own_or_portable(colour.left[at(l)][at(o)], portable_kernels().colour.left[at(l)][at(o)]);
}
ColourPairFn KernelSet::colour_pair_for(Layout l, Order o) const {
    return own_or_portable(colour.pair[at(l)][at(o)], portable_kernels().colour.pair[at(l)][at(o)]);
}
ColourLineFn KernelSet::colour_line_for(Layout l, Order o) const {
    return own_or_portable(colour.line[at(l)][at(o)], portable_kernels().colour.line[at(l)][at(o)]);
}

Forward444Fn KernelSet::forward444_for(Layout l, Order o) const {
    return own_or_portable(forward444[at(l)][at(o)], portable_kernels().forward444[at(l)][at(o)]);
}
Inverse444Fn KernelSet::inverse444_for(Layout l, Order o) const {
    return own_or_portable(inverse444[at(l)][at(o)], portable_kernels().inverse444[at(l)][at(o)]);
}
Colour444Fn KernelSet::colour_forward444_for(Layout l, Order o) const {
    return own_or_portable(colour.forward444[at(l)][at(o)], portable_kernels().colour.forward444[at(l)][at(o)]);
}
ColourInverse444Fn KernelSet::colour_inverse444_for(Layout l, Order o) const {
    return own_or_portable(colour.inverse444[at(l)][at(o)], portable_kernels().colour.inverse444[at(l)][at(o)]);
}

GreyFn KernelSet::grey_for(Order o) const {
    return own_or_portable(grey[at(o)], portable_kernels().grey[at(o)]);
}

namespace {
KernelSet make_portable() {
    KernelSet k{};
    k.name = "portable";
    portable::fill_forward_kernels(k);
    portable::fill_inverse_kernels(k);
    portable::fill_colour_kernels(k);
    portable::fill_full_chroma_kernels(k);
    portable::fill_move_kernels(k);
    portable::fill_grey_kernels(k);
    portable::fill_packed422_kernels(k);
    return k;
}
}  // namespace

const KernelSet &portable_kernels() {
    static const KernelSet set = make_portable();
    return set;
}

std::vector<const KernelSet *> supported_kernel_sets() {
    std::vector<const KernelSet *> sets{&portable_kernels()};
    append_cpu_kernel_sets(sets);
    return sets;
}

const KernelSet &kernels_for_frame(const KernelSet &k, size_t frame_bytes) {
    // Beyond the cache the destination cannot stay cached for its reader
    // anyway, and streaming stores save reading every line before writing.
    const size_t cache = last_level_cache_bytes();
    if (k.streaming == nullptr || cache == 0 || frame_bytes <= cache) return k;
    return *k.streaming;
}

namespace {
// A function-local static: initialised once, thread-safely, on first use. The
// list of sets is allocated, so the first use can throw std::bad_alloc; the
// static is then left uninitialised and the next use tries again.
// WQCSC_KERNELS names a set to use when this CPU runs it; otherwise the
// best one.
const KernelSet &choose_kernels() {
    const std::vector<const KernelSet *> sets = supported_kernel_sets();
    // Read once, inside the one-time choice; nothing in the library sets it.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (const char *wanted = std::getenv("WQCSC_KERNELS"); wanted != nullptr)
        for (const KernelSet *k : sets)
            if (std::strcmp(k->name, wanted) == 0) return *k;
    return *sets.back();
}

const KernelSet &chosen_kernels() {
    static const KernelSet &chosen = choose_kernels();
    return chosen;
}
}  // namespace

const KernelSet &active_kernels() noexcept {
    try {
        return chosen_kernels();
    } catch (const std::bad_alloc &) {
        // No exception may leave a converter; the portable set gives the
        // same bytes, and the choice is made on a later call.
        return portable_kernels();
    }
}

}  // namespace wqcsc
