// Portable RGBA to Y / interleaved chroma row kernels: the reference that
// every vector set must match byte for byte.
#include "kernels/arithmetic.h"
#include "kernels/portable/portable.h"

namespace wqcsc::portable {
namespace {

// kCbAt: byte of each chroma pair that receives Cb (0 for NV12, 1 for NV21);
// negative for the luma-only kernel.
template <int kCbAt>
void forward_row(int32_t width, row_list src, cursor_table cursors) {
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *chroma = kCbAt >= 0 ? cursors[1][0] : nullptr;
    const size_t w = static_cast<size_t>(width);
    for (size_t x = 0; x < w; ++x, s += 4) {
        y[x] = luma_of(s[0], s[1], s[2]);
        if constexpr (kCbAt >= 0) {
            if ((x & 1) == 0) {
                chroma[x + kCbAt] = cb_of(s[0], s[1], s[2]);
                chroma[x + 1 - kCbAt] = cr_of(s[0], s[1], s[2]);
            }
        }
    }
}

}  // namespace

void row_rgba8888_to_nv12(int32_t width, row_list src, cursor_table cursors) { forward_row<0>(width, src, cursors); }
void row_rgba8888_to_nv21(int32_t width, row_list src, cursor_table cursors) { forward_row<1>(width, src, cursors); }
void row_rgba8888_to_y(int32_t width, row_list src, cursor_table cursors) { forward_row<-1>(width, src, cursors); }

}  // namespace wqcsc::portable
