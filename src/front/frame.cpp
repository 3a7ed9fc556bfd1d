// SPDX-License-Identifier: BSD-3-Clause
// The frame interface: checks, then the frame driver.
#include "drivers/frame_threads.h"
#include "front/frame_check.h"
#include "kernels/kernel_set.h"
#include "wqcore/frame.h"

#define WQCSC_STRING(x) #x
// The extra macro level matters because # does not expand its operand: the arguments are expanded
// here first, so a macro defined as 2 yields "2" and not its own name. Adjacent literals then join
// into one string.
#define WQCSC_VERSION_STRING(a, b, c) WQCSC_STRING(a) "." WQCSC_STRING(b) "." WQCSC_STRING(c)

extern "C" {

WQCSC_API int32_t wqcsc_convert(const wqcsc_frame *src, const wqcsc_frame *dst, const wqcsc_options *opts) {
    // Tested before the options, so a null frame is reported even when the options are invalid
    // too.
    if (src == nullptr || dst == nullptr) return WQCSC_E_ARGUMENT;
    wqcsc::ThreadChoice threads;
    wqcsc::ColourChoice colour;
    if (const int32_t e = wqcsc::check_options(opts, threads, colour); e != WQCSC_OK) return e;
    wqcsc::Conversion conv;
    if (const int32_t e = wqcsc::check_frames(src, dst, conv, colour); e != WQCSC_OK) return e;
    // A zero width also leaves height at 0, since check_frames returns success before filling
    // conv; a 0x5 frame therefore succeeds without starting the driver.
    if (conv.height != 0) wqcsc::run_conversion(conv, threads);
    return WQCSC_OK;
}

// Returns string literals, which the caller must not free.
WQCSC_API const char *wqcsc_strerror(int32_t code) {
    switch (code) {
    case WQCSC_OK: return "success";
    case WQCSC_E_ARGUMENT: return "null frame or plane";
    case WQCSC_E_FORMAT: return "unknown pixel format";
    case WQCSC_E_SIZE: return "negative, mismatched or too large frame size";
    case WQCSC_E_STRIDE: return "row stride smaller than a row";
    case WQCSC_E_OVERLAP: return "source and destination planes overlap";
    case WQCSC_E_OPTIONS: return "invalid conversion options";
    default: return "unknown error";
    }
}

WQCSC_API const char *wqcsc_kernels(void) { return wqcsc::active_kernels().name; }

WQCSC_API const char *wqcsc_version(void) {
    return WQCSC_VERSION_STRING(WQCSC_VERSION_MAJOR, WQCSC_VERSION_MINOR, WQCSC_VERSION_PATCH);
}

}  // extern "C"
