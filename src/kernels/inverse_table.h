// Fills the 18 row-pair and 18 single-row entries of a kernel set from one
// family of kernel templates. A family is a struct with
//   template <Layout L, Order O> static constexpr PairFn pair = ...;
//   template <Layout L, Order O> static constexpr LineFn line = ...;
#pragma once

#include <cstddef>
#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc {

namespace inverse_table_detail {
template <class Family, Layout L, size_t... O>
constexpr void fill_layout(KernelSet &k, std::index_sequence<O...>) {
    ((k.pair[static_cast<int>(L)][O] = Family::template pair<L, static_cast<Order>(O)>), ...);
    ((k.line[static_cast<int>(L)][O] = Family::template line<L, static_cast<Order>(O)>), ...);
}
}  // namespace inverse_table_detail

template <class Family>
constexpr void fill_inverse_table(KernelSet &k) {
    using Orders = std::make_index_sequence<kOrderCount>;
    inverse_table_detail::fill_layout<Family, Layout::yuv420>(k, Orders{});
    inverse_table_detail::fill_layout<Family, Layout::nv12>(k, Orders{});
    inverse_table_detail::fill_layout<Family, Layout::nv21>(k, Orders{});
}

}  // namespace wqcsc
