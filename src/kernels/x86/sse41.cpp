// SPDX-License-Identifier: BSD-3-Clause
// The SSE4.1 kernel set (SSSE3 and SSE4.1 instructions). Built with
// -mssse3 -msse4.1; reached only after dispatch.cpp has checked the CPU.
#include "kernels/x86/ops_sse41.h"
#include "kernels/x86/make_set.h"
#include "kernels/x86/kernel_sets_x86.h"

namespace wqcsc::x86 {

constexpr KernelSet sse41_streaming_kernel_set = make_kernel_set<Sse41, true>("sse41_stream", nullptr);
constexpr KernelSet sse41_kernel_set = make_kernel_set<Sse41, false>("sse41", &sse41_streaming_kernel_set);

}  // namespace wqcsc::x86
