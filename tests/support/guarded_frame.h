/* SPDX-License-Identifier: BSD-3-Clause */
// A wqcsc_frame whose every plane lies against an inaccessible page, with
// its rows at a chosen stride (padded, negative) and canary bytes in the
// padding between rows, which the library must neither read nor write.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "support/frame_model.h"
#include "support/guarded_buffer.h"
#include "wqcore/frame.h"

namespace wqtest {

// Per plane: bytes of padding after each row, and whether rows run upward.
struct Strides {
    const char *name;
    int pad[3];
    bool up[3];
};

// Padding differs from plane to plane within a set, so code that applies one plane's stride to
// another lands on the wrong bytes.
constexpr Strides kStrides[] = {
    {"tight", {0, 0, 0}, {false, false, false}},
    {"padded", {13, 5, 64}, {false, false, false}},
    {"bottom-up", {0, 0, 0}, {true, true, true}},
    {"bottom-up padded", {3, 17, 1}, {true, true, true}},
    {"mixed", {64, 1, 9}, {false, true, false}},
};

class GuardedFrame {
public:
    static constexpr uint8_t kPad = 0xC3;

    GuardedFrame(int32_t format, int32_t w, int32_t h, const Strides &s, Guard g = Guard::after) {
        frame_ = wqcsc_frame{};
        frame_.format = format;
        frame_.width = w;
        frame_.height = h;
        for (int i = 0; i < plane_count(format); ++i) {
            const PlaneGeom pg = plane_geom(format, w, h, i);
            geom_[i] = pg;
            // Worked example: row_bytes 10, pad 3 and 4 rows give stride 13 and a span of 13 * 3 +
            // 10 = 49. The last row gets no padding, so with Guard::after its final pixel byte
            // touches the inaccessible page.
            const ptrdiff_t stride = ptrdiff_t(pg.row_bytes) + s.pad[i];
            frame_.stride[i] = s.up[i] ? -stride : stride;
            // An empty plane keeps the null pointer from the zeroed frame and gets no buffer,
            // which the loops below test before touching a row.
            if (pg.rows == 0 || pg.row_bytes == 0) continue;
            const size_t span = size_t(stride) * (pg.rows - 1) + pg.row_bytes;
            buf_[i] = std::make_unique<GuardedBuffer>(span, g);
            std::memset(buf_[i]->data(), kPad, span);
            // Row 0 of an upward plane is the highest in memory. In the example it starts at byte
            // 39, and row 3 at 39 - 3 * 13 = 0.
            frame_.plane[i] = buf_[i]->data() + (s.up[i] ? size_t(stride) * (pg.rows - 1) : 0);
        }
    }

    const wqcsc_frame &frame() const { return frame_; }
    wqcsc_frame &frame() { return frame_; }

    uint8_t *row(int i, size_t r) { return frame_.plane[i] + ptrdiff_t(r) * frame_.stride[i]; }

    // Copies row_bytes per row and leaves the padding at kPad. The image must have this frame's
    // format and size, since the loop bounds come from geom_.
    void write(const Image &im) {
        for (int i = 0; i < 3; ++i)
            for (size_t r = 0; r < geom_[i].rows && buf_[i]; ++r)
                std::memcpy(row(i, r), im.row(i, r), geom_[i].row_bytes);
    }
    void fill(uint8_t v) {
        for (int i = 0; i < 3; ++i)
            for (size_t r = 0; r < geom_[i].rows && buf_[i]; ++r) std::memset(row(i, r), v, geom_[i].row_bytes);
    }
    // Gathers the rows top to bottom whatever the stride's sign, so results from different Strides
    // compare directly.
    Image read() {
        Image im(frame_.format, frame_.width, frame_.height);
        for (int i = 0; i < 3; ++i)
            for (size_t r = 0; r < geom_[i].rows && buf_[i]; ++r)
                std::memcpy(im.row(i, r), row(i, r), geom_[i].row_bytes);
        return im;
    }

    // No byte between rows or around the planes was written.
    bool padding_intact() {
        for (int i = 0; i < 3; ++i) {
            if (!buf_[i]) continue;
            if (!buf_[i]->canaries_intact()) return false;
            // The walk goes in memory order from the lowest address, where padding follows each
            // row in either direction, so only the stride's magnitude matters.
            const size_t stride = size_t(frame_.stride[i] < 0 ? -frame_.stride[i] : frame_.stride[i]);
            const uint8_t *base = buf_[i]->data();
            // Stops before the last row in memory, which has no padding; canaries_intact() covers
            // what lies beyond it.
            for (size_t r = 0; r + 1 < geom_[i].rows; ++r)
                for (size_t k = geom_[i].row_bytes; k < stride; ++k)
                    if (base[r * stride + k] != kPad) return false;
        }
        return true;
    }

private:
    wqcsc_frame frame_;
    PlaneGeom geom_[3] = {};
    // Owns the memory that frame_.plane points into, so a copy of the frame must not outlive this
    // object.
    std::unique_ptr<GuardedBuffer> buf_[3];
};

inline wqcsc_options options(int32_t threads, movra_threadpool *pool = nullptr) {
    wqcsc_options o{};
    o.size = sizeof o;
    o.threads = threads;
    o.pool = pool;
    return o;
}

}  // namespace wqtest
