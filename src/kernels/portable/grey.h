/* SPDX-License-Identifier: BSD-3-Clause */
// The portable grey to RGB kernels (KernelSet::grey).
#pragma once

#include "kernels/kernel_set.h"

namespace wqcsc::portable {

void fill_grey_kernels(KernelSet &k);

}  // namespace wqcsc::portable
