// SPDX-License-Identifier: BSD-3-Clause
// libyuv's headers, then the library's, in one C++ translation unit.
#include "libyuv.h"
#include "wqcore/csc.h"
#include "wqcore/frame.h"

#include "use_both.h"
