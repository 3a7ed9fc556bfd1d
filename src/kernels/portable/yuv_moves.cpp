// SPDX-License-Identifier: BSD-3-Clause
// The portable set's moves, and the neutral chroma row of grey.
#include "kernels/portable/portable.h"
#include "kernels/yuv_moves_body.h"

namespace wqcsc {

namespace portable {
void fill_move_kernels(KernelSet &k) { k.moves = moves::move_kernels(); }
}  // namespace portable

namespace moves {
namespace {
struct Neutral {
    uint8_t bytes[kNeutralSamples];
    constexpr Neutral() : bytes() {
        for (uint8_t &b : bytes) b = 128;
    }
};
constexpr Neutral kNeutral;
}  // namespace

const uint8_t *neutral_chroma() { return kNeutral.bytes; }
}  // namespace moves

}  // namespace wqcsc
