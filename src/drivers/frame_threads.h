/* SPDX-License-Identifier: BSD-3-Clause */
// Where the bands of a frame conversion run: on the calling thread only, on
// the library's own workers, or on a pool of the caller's (how many helpers:
// drivers/helper_plan.h). Bands are planned
// from the frame alone and each runs the rows of convert_rows, so the choice
// never changes a byte; the calling thread always converts bands itself,
// so a conversion completes even when no worker ever takes one.
#pragma once

#include <cstdint>

#include "drivers/frame_rows.h"
#include "wqcore/threadpool.h"

namespace wqcsc {

struct ThreadChoice {
    int32_t threads = 0;               // 0 automatic, 1 this thread, n at most n threads
    movra_threadpool *pool = nullptr;  // non-null: the caller's pool (threads n >= 2 caps its helpers)
};

// Converts the whole frame; never fails.
void run_conversion(const Conversion &c, const ThreadChoice &t);

}  // namespace wqcsc
