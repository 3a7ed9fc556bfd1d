// SPDX-License-Identifier: BSD-3-Clause
// Which x86 kernel sets this CPU runs, checked once by the caller
// (supported_kernel_sets / active_kernels) and never per row.
#include "kernels/kernel_set.h"
#include "kernels/x86/kernel_sets_x86.h"

namespace wqcsc {

void append_cpu_kernel_sets(std::vector<const KernelSet *> &sets) {
    __builtin_cpu_init();
    const bool sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    if (!sse41) return;
    sets.push_back(&x86::sse41_kernel_set);
    if (__builtin_cpu_supports("avx2")) sets.push_back(&x86::avx2_kernel_set);
}

}  // namespace wqcsc
