/* SPDX-License-Identifier: BSD-3-Clause */
// One x86 kernel set from the families of kernels.h, colour_kernels.h,
// full_chroma_kernels.h, grey_kernels.h and packed422_kernels.h, for the
// vector-operation set I.
// Include once per instruction set, from the file compiled with its flags.
#pragma once

#include "kernels/x86/colour_kernels.h"
#include "kernels/x86/full_chroma_kernels.h"
#include "kernels/x86/grey_kernels.h"
#include "kernels/x86/kernels.h"
#include "kernels/x86/packed422_kernels.h"
#include "kernels/x86/upsample_kernels.h"
#include "kernels/yuv_moves_body.h"

namespace wqcsc::x86 {
namespace {

// kStream: the streaming form of the set, which the plain form names as its
// `streaming` sibling.
template <class I, bool kStream>
constexpr KernelSet make_kernel_set(const char *name, const KernelSet *streaming) {
    KernelSet k{};
    k.name = name;
    fill_forward_table<ForwardFamily<I, kStream>>(k);
    fill_inverse_table<InverseFamily<I, kStream>>(k);
    // The colour kernels come in their plain form only, in both forms of the
    // set: their streaming forms, which only frames beyond the cache would
    // use, made this file take 2.6 times as long to compile.
    fill_colour_forward_table<ColourForwardFamily<I, false>>(k);
    fill_left_table<ColourForwardFamily<I, false>>(k);
    fill_colour_inverse_table<ColourInverseFamily<I, false>>(k);
    // 4:4:4: one plain form too, both defaults and colour options.
    fill_444_table<FullChromaFamily<I>>(k);
    fill_444_table<FullChromaColourFamily<I>>(k.colour);
    fill_grey_table<I>(k);  // these two: plain stores in both forms
    fill_packed422_table<I>(k);
    k.moves = moves::move_kernels();  // the move loops built for this instruction set
    fill_upsample<I>(k.moves);
    k.streaming = streaming;
    if constexpr (kStream) k.drain = &drain_stores;
    return k;
}

}  // namespace
}  // namespace wqcsc::x86
