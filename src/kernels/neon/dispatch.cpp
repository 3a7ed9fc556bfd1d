// The NEON kernel set. NEON is part of every core this build targets
// (ARMv7-A built with -mfpu=neon, and AArch64), so the set is chosen at
// compile time and always offered, after the portable one.
#include "kernels/neon/neon_common.h"

namespace wqcsc {

namespace {
KernelSet make_neon() {
    KernelSet k{};
    k.name = "neon";
    neon::fill_forward_kernels(k);
    neon::fill_inverse_kernels(k);
    return k;
}
}  // namespace

void append_cpu_kernel_sets(std::vector<const KernelSet *> &sets) {
    static const KernelSet set = make_neon();
    sets.push_back(&set);
}

}  // namespace wqcsc
