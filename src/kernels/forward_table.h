// Fills the 18 forward row entries (byte order x chroma layout) and the 6
// luma-only entries of a kernel set from one family of kernel templates. A
// family is a struct with
//   template <Order O, Layout L> static constexpr ForwardRowFn row = ...;
//   template <Order O> static constexpr ForwardRowFn luma = ...;
#pragma once

#include <cstddef>
#include <utility>

#include "kernels/kernel_set.h"

namespace wqcsc {

namespace forward_table_detail {
template <class Family, Layout L, size_t... O>
constexpr void fill_layout(KernelSet &k, std::index_sequence<O...>) {
    ((k.forward[static_cast<int>(L)][O] = Family::template row<static_cast<Order>(O), L>), ...);
}
template <class Family, size_t... O>
constexpr void fill_luma(KernelSet &k, std::index_sequence<O...>) {
    ((k.luma[O] = Family::template luma<static_cast<Order>(O)>), ...);
}
}  // namespace forward_table_detail

template <class Family>
constexpr void fill_forward_table(KernelSet &k) {
    using Orders = std::make_index_sequence<kOrderCount>;
    forward_table_detail::fill_layout<Family, Layout::yuv420>(k, Orders{});
    forward_table_detail::fill_layout<Family, Layout::nv12>(k, Orders{});
    forward_table_detail::fill_layout<Family, Layout::nv21>(k, Orders{});
    forward_table_detail::fill_luma<Family>(k, Orders{});
}

}  // namespace wqcsc
