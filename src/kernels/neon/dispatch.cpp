// SPDX-License-Identifier: BSD-3-Clause
// The NEON kernel set. NEON is part of every core this build targets
// (ARMv7-A built with -mfpu=neon, and AArch64), so the set is chosen at
// compile time and always offered, after the portable one. The build picks
// one of the two families (sources.cmake): "neon", 16-bit lanes and 8-pixel
// blocks, or "neon_fast", 8 x 8-bit products and 16-pixel blocks. The
// classic family has forward kernels for RGBA only and takes the other byte
// orders and layouts from the fast one. Both take the colour kernels of
// colour.cpp, the 4:4:4 kernels of full_chroma.cpp and
// full_chroma_colour.cpp, the upsampling of upsample.cpp and the grey ones of grey.cpp.
#include "kernels/neon/colour_kernels.h"
#include "kernels/neon/fast_kernels.h"
#include "kernels/neon/full_chroma_kernels.h"
#include "kernels/neon/grey_kernels.h"
#include "kernels/neon/upsample_kernels.h"
#if !defined(WQCSC_NEON_FAST)
#include "kernels/neon/neon_common.h"
#endif

namespace wqcsc {

namespace {
KernelSet make_neon() {
    // Entries a family has no vector kernel for keep the portable ones.
    KernelSet k = portable_kernels();
#if defined(WQCSC_NEON_FAST)
    k.name = "neon_fast";
    neon::fast::fill_forward_kernels(k);
    neon::fast::fill_inverse_kernels(k);
    neon::fast::fill_packed422_kernels(k);
#else
    k.name = "neon";
    neon::fast::fill_forward_kernels(k);
    neon::fill_forward_kernels(k);  // RGBA to NV12/NV21/Y replaced by classic ones
    neon::fill_inverse_kernels(k);
    // No direct packed 4:2:2 kernels: the classic line kernels beat the
    // portable ones that the copy above holds.
    for (auto &group : k.packed422_rgb)
        for (Packed422RgbFn &f : group) f = nullptr;
#endif
    neon::fill_colour_kernels(k);       // the same colour kernels in both families
    neon::fill_full_chroma_kernels(k);  // and the same 4:4:4 ones
    neon::fill_colour_full_chroma_kernels(k);
    neon::fill_upsample_kernels(k);  // and the same linear upsampling
    neon::fill_grey_kernels(k);      // and the same grey ones
    return k;
}
}  // namespace

void append_cpu_kernel_sets(std::vector<const KernelSet *> &sets) {
    static const KernelSet set = make_neon();
    sets.push_back(&set);
}

}  // namespace wqcsc
