// SPDX-License-Identifier: BSD-3-Clause
// The AVX2 kernel set. Built with -mavx2; reached only after dispatch.cpp
// has checked the CPU.
#include "kernels/x86/ops_avx2.h"
#include "kernels/x86/make_set.h"
#include "kernels/x86/kernel_sets_x86.h"

namespace wqcsc::x86 {

constexpr KernelSet avx2_streaming_kernel_set = make_kernel_set<Avx2, true>("avx2_stream", nullptr);
constexpr KernelSet avx2_kernel_set = make_kernel_set<Avx2, false>("avx2", &avx2_streaming_kernel_set);

}  // namespace wqcsc::x86
