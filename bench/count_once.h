/* SPDX-License-Identifier: BSD-3-Clause */
// One frame conversion counted under callgrind's collection switch: it runs
// once uncounted first, so that page faults and first-use set-up are not
// counted, then once between the toggles.
#pragma once

#include <valgrind/callgrind.h>

#include "frame_workloads.h"

namespace wqbench {

inline void count_once(const FrameConvert &fn, int32_t src_format, int32_t dst_format, Size s) {
    const FrameBuffer src = make_frame(src_format, s, Rows::tight, 12345u);
    const FrameBuffer dst = make_frame(dst_format, s, Rows::tight, 1u);
    fn(src.frame, dst.frame);
    CALLGRIND_TOGGLE_COLLECT;
    fn(src.frame, dst.frame);
    CALLGRIND_TOGGLE_COLLECT;
}

}  // namespace wqbench
