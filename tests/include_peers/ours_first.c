/* SPDX-License-Identifier: BSD-3-Clause */
/* The library's headers, then libyuv's, in one C translation unit. */
#include "wqcore/csc.h"
#include "wqcore/frame.h"
#include "libyuv.h"

#include "use_both.h"
