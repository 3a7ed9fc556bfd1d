/* SPDX-License-Identifier: BSD-3-Clause */
// Conversions that only move bytes: packed rows from one byte order to
// another, and chroma rows from one 4:2:0 layout to another. Every sample
// keeps its value, so there is one portable form; the loops are written for
// the compiler to vectorise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/formats.h"

namespace wqcsc {

// `width` pixels of a row in byte order `from` to a row in order `to`:
// channels move, alpha is copied when both orders have it and 255 when only
// `to` has it.
using RepackRowFn = void (*)(size_t width, const uint8_t *src, uint8_t *dst);
RepackRowFn repack_row(Order from, Order to);

// One chroma row of `pairs` samples of each of Cb and Cr. Planar layouts
// read and write Cb at c1 and Cr at c2; interleaved ones pairs at c1 (c2
// unused).
using ChromaRowFn = void (*)(size_t pairs, const uint8_t *s1, const uint8_t *s2, uint8_t *d1, uint8_t *d2);
ChromaRowFn chroma_row(Layout from, Layout to);

}  // namespace wqcsc
