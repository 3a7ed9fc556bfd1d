// The AVX-512 kernel set (F and BW instructions). Built with -mavx512f
// -mavx512bw; reached only after dispatch.cpp has checked the CPU.
// GCC 12's AVX-512 headers fill unused operands from _mm512_undefined_*(),
// which its own -Wuninitialized then reports where the intrinsics inline.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "kernels/x86/ops_avx512.h"
#include "kernels/x86/kernels.h"
#include "kernels/x86/kernel_sets_x86.h"

namespace wqcsc::x86 {

constexpr KernelSet avx512_kernel_set = make_kernel_set<Avx512>("avx512bw");

}  // namespace wqcsc::x86
