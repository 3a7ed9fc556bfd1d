// Parameterises tests over every kernel set this CPU can run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernels/kernel_set.h"

namespace wqtest {

class KernelSetTest : public ::testing::TestWithParam<const wqcsc::KernelSet *> {
protected:
    const wqcsc::KernelSet &k() const { return *GetParam(); }
};

inline std::string kernel_set_name(const ::testing::TestParamInfo<const wqcsc::KernelSet *> &info) {
    return info.param->name;
}

#define WQ_INSTANTIATE_FOR_KERNEL_SETS(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(AllSets, Suite, ::testing::ValuesIn(wqcsc::supported_kernel_sets()), \
                             ::wqtest::kernel_set_name)

}  // namespace wqtest
