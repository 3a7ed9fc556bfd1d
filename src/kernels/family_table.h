/* SPDX-License-Identifier: BSD-3-Clause */
// Fills a kernel set's tables from one family of kernel templates per
// direction, so that no table is written out by hand. A forward family is a
// struct with
//   template <Order O, Layout L> static constexpr ForwardRowFn row = ...;
//   template <Order O> static constexpr ForwardRowFn luma = ...;
// an inverse family
//   template <Layout L, Order O> static constexpr PairFn pair = ...;
//   template <Layout L, Order O> static constexpr LineFn line = ...;
// and the colour families the same members with the colour kernel types
// (ColourRowFn, AverageFn; ColourPairFn, ColourLineFn), the forward one also
//   template <Order O, Layout L> static constexpr AverageFn average = ...;
#pragma once

#include <cstddef>
#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc {

namespace family_table_detail {
using Orders = std::make_index_sequence<kOrderCount>;

template <class Family, class Table, Layout L, size_t... O>
constexpr void fill_forward_layout(Table &t, std::index_sequence<O...>) {
    ((t.forward[static_cast<int>(L)][O] = Family::template row<static_cast<Order>(O), L>), ...);
}
template <class Family, class Table, size_t... O>
constexpr void fill_luma(Table &t, std::index_sequence<O...>) {
    ((t.luma[O] = Family::template luma<static_cast<Order>(O)>), ...);
}
template <class Family, class Table, Layout L, size_t... O>
constexpr void fill_average_layout(Table &t, std::index_sequence<O...>) {
    ((t.average[static_cast<int>(L)][O] = Family::template average<static_cast<Order>(O), L>), ...);
}
template <class Family, class Table, Layout L, size_t... O>
constexpr void fill_left_layout(Table &t, std::index_sequence<O...>) {
    ((t.left[static_cast<int>(L)][O] = Family::template left<static_cast<Order>(O), L>), ...);
}
template <class Family, class Table, Layout L, size_t... O>
constexpr void fill_inverse_layout(Table &t, std::index_sequence<O...>) {
    ((t.pair[static_cast<int>(L)][O] = Family::template pair<L, static_cast<Order>(O)>), ...);
    ((t.line[static_cast<int>(L)][O] = Family::template line<L, static_cast<Order>(O)>), ...);
}

template <class Family, class Table>
constexpr void fill_forward(Table &t) {
    fill_forward_layout<Family, Table, Layout::yuv420>(t, Orders{});
    fill_forward_layout<Family, Table, Layout::nv12>(t, Orders{});
    fill_forward_layout<Family, Table, Layout::nv21>(t, Orders{});
    fill_luma<Family, Table>(t, Orders{});
}
template <class Family, class Table>
constexpr void fill_inverse(Table &t) {
    fill_inverse_layout<Family, Table, Layout::yuv420>(t, Orders{});
    fill_inverse_layout<Family, Table, Layout::nv12>(t, Orders{});
    fill_inverse_layout<Family, Table, Layout::nv21>(t, Orders{});
}
template <class Family, class Table, Layout L, size_t... O>
constexpr void fill_444_layout(Table &t, std::index_sequence<O...>) {
    ((t.forward444[static_cast<int>(L)][O] = Family::template forward444<static_cast<Order>(O), L>), ...);
    ((t.inverse444[static_cast<int>(L)][O] = Family::template inverse444<L, static_cast<Order>(O)>), ...);
}
template <class Family, class Table>
constexpr void fill_444(Table &t) {
    // 4:4:4 comes planar (I444) and as Cb Cr pairs (NV24).
    fill_444_layout<Family, Table, Layout::yuv420>(t, Orders{});
    fill_444_layout<Family, Table, Layout::nv12>(t, Orders{});
}
}  // namespace family_table_detail

// The 18 forward row entries (byte order x chroma layout) and 6 luma-only ones.
template <class Family>
constexpr void fill_forward_table(KernelSet &k) {
    family_table_detail::fill_forward<Family>(k);
}

// The 18 row-pair and 18 single-row inverse entries.
template <class Family>
constexpr void fill_inverse_table(KernelSet &k) {
    family_table_detail::fill_inverse<Family>(k);
}

// The colour forward entries: top-left rows, luma rows and averaged pairs.
template <class Family>
constexpr void fill_colour_forward_table(KernelSet &k) {
    family_table_detail::fill_forward<Family>(k.colour);
    family_table_detail::fill_average_layout<Family, ColourKernels, Layout::yuv420>(k.colour,
                                                                                     family_table_detail::Orders{});
    family_table_detail::fill_average_layout<Family, ColourKernels, Layout::nv12>(k.colour,
                                                                                   family_table_detail::Orders{});
    family_table_detail::fill_average_layout<Family, ColourKernels, Layout::nv21>(k.colour,
                                                                                   family_table_detail::Orders{});
}

// The left-sited forward entries of a family with
//   template <Order O, Layout L> static constexpr AverageFn left = ...;
template <class Family>
constexpr void fill_left_table(KernelSet &k) {
    using family_table_detail::Orders;
    family_table_detail::fill_left_layout<Family, ColourKernels, Layout::yuv420>(k.colour, Orders{});
    family_table_detail::fill_left_layout<Family, ColourKernels, Layout::nv12>(k.colour, Orders{});
    family_table_detail::fill_left_layout<Family, ColourKernels, Layout::nv21>(k.colour, Orders{});
}

// The colour inverse entries.
template <class Family>
constexpr void fill_colour_inverse_table(KernelSet &k) {
    family_table_detail::fill_inverse<Family>(k.colour);
}

// The 4:4:4 entries, both directions, of the default arithmetic (Table a
// KernelSet) or of the colour kernels (Table a KernelSet's ColourKernels):
// a family with
//   template <Order O, Layout L> static constexpr ... forward444 = ...;
//   template <Layout L, Order O> static constexpr ... inverse444 = ...;
template <class Family, class Table>
constexpr void fill_444_table(Table &t) {
    family_table_detail::fill_444<Family>(t);
}

}  // namespace wqcsc
