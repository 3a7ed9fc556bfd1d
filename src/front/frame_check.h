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

// WQCSC_OK with `threads` filled in, or WQCSC_E_OPTIONS.
int32_t check_options(const wqcsc_options *opts, ThreadChoice &threads);

// WQCSC_OK with `conv` ready to run (conv.height 0: an empty frame, nothing
// to do), or the error code.
int32_t check_frames(const wqcsc_frame *src, const wqcsc_frame *dst, Conversion &conv);

}  // namespace wqcsc
