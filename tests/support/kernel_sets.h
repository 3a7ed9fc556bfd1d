/* SPDX-License-Identifier: BSD-3-Clause */
// Parameterises tests over every kernel set this CPU can run, and the
// streaming (non-temporal store) form of each set that has one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/kernel_set.h"

namespace wqtest {

class KernelSetTest : public ::testing::TestWithParam<const wqcsc::KernelSet *> {
protected:
    const wqcsc::KernelSet &k() const { return *GetParam(); }
};

inline std::vector<const wqcsc::KernelSet *> kernel_sets_under_test() {
    std::vector<const wqcsc::KernelSet *> sets;
    for (const wqcsc::KernelSet *k : wqcsc::supported_kernel_sets()) {
        sets.push_back(k);
        if (k->streaming != nullptr) sets.push_back(k->streaming);
    }
    return sets;
}

inline std::string kernel_set_name(const ::testing::TestParamInfo<const wqcsc::KernelSet *> &info) {
    return info.param->name;
}

#define WQ_INSTANTIATE_FOR_KERNEL_SETS(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(AllSets, Suite, ::testing::ValuesIn(::wqtest::kernel_sets_under_test()), \
                             ::wqtest::kernel_set_name)

}  // namespace wqtest
