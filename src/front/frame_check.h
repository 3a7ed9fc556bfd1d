/* SPDX-License-Identifier: BSD-3-Clause */
// Checks two frames and the options of a frame conversion, and turns them
// into the conversion the frame driver runs. Every plane's byte range is
// computed once, with overflow checks, and used for both the stride and the
// overlap checks.
#pragma once

#include <cstdint>

#include "drivers/frame_rows.h"
#include "drivers/frame_threads.h"
#include "wqcore/frame.h"

namespace wqcsc {

// The colour fields of the options, checked.
struct ColourChoice {
    int32_t matrix = WQCSC_MATRIX_BT601;
    int32_t range = WQCSC_RANGE_FULL;
    int32_t chroma = WQCSC_CHROMA_TOPLEFT;
    int32_t upsampling = WQCSC_UPSAMPLING_NEAREST;
};

// WQCSC_OK with `threads` and `colour` filled in, or WQCSC_E_OPTIONS.
int32_t check_options(const wqcsc_options *opts, ThreadChoice &threads, ColourChoice &colour);

// WQCSC_OK with `conv` ready to run (conv.height 0: an empty frame, nothing
// to do), or the error code.
int32_t check_frames(const wqcsc_frame *src, const wqcsc_frame *dst, Conversion &conv, const ColourChoice &colour = {});

}  // namespace wqcsc
