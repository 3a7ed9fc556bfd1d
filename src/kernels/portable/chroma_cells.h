/* SPDX-License-Identifier: BSD-3-Clause */
// How the portable kernels reach a 4:2:0 layout's chroma: pair j's Cb and Cr
// side by side in one row (NV12, NV21: at cb_offset and cr_offset) or at
// byte j of the Cb and the Cr row (I420, whose Cr rows are cursor cell 2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/kernel_set.h"

namespace wqcsc::portable {

// Row `at` of cell 2, the Cr rows; interleaved layouts take nothing from it.
template <Layout L>
inline uint8_t *cr_cell(cursor_table cursors, size_t at) {
    if constexpr (layout_info(L).interleaved)
        return nullptr;
    else
        return cursors[2][at];
}

template <Layout L>
inline uint8_t cb_at(const uint8_t *c1, size_t j) {
    constexpr LayoutInfo l = layout_info(L);
    return l.interleaved ? c1[2 * j + l.cb_offset] : c1[j];
}

template <Layout L>
inline uint8_t cr_at(const uint8_t *c1, const uint8_t *c2, size_t j) {
    constexpr LayoutInfo l = layout_info(L);
    return l.interleaved ? c1[2 * j + l.cr_offset] : c2[j];
}

template <Layout L>
inline void store_chroma(uint8_t *c1, uint8_t *c2, size_t j, uint8_t cb, uint8_t cr) {
    constexpr LayoutInfo l = layout_info(L);
    if constexpr (l.interleaved) {
        c1[2 * j + l.cb_offset] = cb;
        c1[2 * j + l.cr_offset] = cr;
    } else {
        c1[j] = cb;
        c2[j] = cr;
    }
}

}  // namespace wqcsc::portable
