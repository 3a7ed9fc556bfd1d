/* SPDX-License-Identifier: BSD-3-Clause */
// The portable grey to RGB kernels (KernelSet::grey) and packed 4:2:2 to
// RGB ones (KernelSet::packed422_rgb), and the fill of such a table over
// the byte orders that every set's kernels of these rows use.
#pragma once

#include <cstddef>
#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc {

// t[o] = Family::kernel<o> for every byte order o.
template <class Family, class Fn, size_t... O>
constexpr void fill_orders(Fn (&t)[kOrderCount], std::index_sequence<O...>) {
    ((t[O] = Family::template kernel<static_cast<Order>(O)>), ...);
}
template <class Family, class Fn>
constexpr void fill_orders(Fn (&t)[kOrderCount]) {
    fill_orders<Family>(t, std::make_index_sequence<kOrderCount>{});
}

// t[g][o] = Group<g>::kernel<o> for every group order g and byte order o.
template <template <Packed422> class Group>
constexpr void fill_groups(Packed422RgbFn (&t)[kPacked422Count][kOrderCount]) {
    fill_orders<Group<Packed422::yuyv>>(t[static_cast<int>(Packed422::yuyv)]);
    fill_orders<Group<Packed422::uyvy>>(t[static_cast<int>(Packed422::uyvy)]);
    fill_orders<Group<Packed422::yvyu>>(t[static_cast<int>(Packed422::yvyu)]);
}

namespace portable {

void fill_grey_kernels(KernelSet &k);
void fill_packed422_kernels(KernelSet &k);

}  // namespace portable
}  // namespace wqcsc
