/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 kernel sets, each defined in the file compiled for its
// instruction set. Nothing here may be called before the CPU check.
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::x86 {

extern const KernelSet sse41_kernel_set;  // needs SSSE3 and SSE4.1
extern const KernelSet avx2_kernel_set;   // needs AVX2

}  // namespace wqcsc::x86
