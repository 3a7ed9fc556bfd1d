/* SPDX-License-Identifier: BSD-3-Clause */
// Guarded buffers holding any number of planes at any place, and the check
// that a conversion changed nothing but the destination's rows, and those
// to exactly the model's bytes: the buffers' bytes after the call are
// compared with their bytes before it, with the wanted rows written over.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/frame_model.h"
#include "support/guarded_buffer.h"
#include "wqcore/frame.h"

namespace wqtest {

// Row r of plane i.
inline uint8_t *frame_row(const wqcsc_frame &f, int i, size_t r) { return f.plane[i] + ptrdiff_t(r) * f.stride[i]; }

inline Image read_frame(const wqcsc_frame &f) {
    Image im(f.format, f.width, f.height);
    for (int i = 0; i < plane_count(f.format); ++i) {
        const PlaneGeom g = plane_geom(f.format, f.width, f.height, i);
        if (g.row_bytes == 0) continue;  // an empty frame's planes may be null
        for (size_t r = 0; r < g.rows; ++r) std::memcpy(im.row(i, r), frame_row(f, i, r), g.row_bytes);
    }
    return im;
}

inline void write_frame(const wqcsc_frame &f, const Image &im) {
    for (int i = 0; i < plane_count(f.format); ++i) {
        const PlaneGeom g = plane_geom(f.format, f.width, f.height, i);
        if (g.row_bytes == 0) continue;
        for (size_t r = 0; r < g.rows; ++r) std::memcpy(frame_row(f, i, r), im.row(i, r), g.row_bytes);
    }
}

class Arena {
public:
    uint8_t *add(size_t n, Guard g, uint8_t fill) {
        bufs_.push_back(std::make_unique<GuardedBuffer>(n == 0 ? 1 : n, g));
        std::memset(bufs_.back()->data(), fill, bufs_.back()->size());
        return bufs_.back()->data();
    }
    // A plane of `rows` rows of `row_bytes` at `stride`; returns its row 0.
    uint8_t *plane(size_t row_bytes, size_t rows, ptrdiff_t stride, Guard g, uint8_t fill) {
        const size_t step = size_t(stride < 0 ? -stride : stride);
        const size_t span = rows == 0 ? 0 : step * (rows - 1) + row_bytes;
        uint8_t *p = add(span, g, fill);
        return stride < 0 && rows != 0 ? p + step * (rows - 1) : p;
    }

    using Snapshot = std::vector<std::vector<uint8_t>>;
    Snapshot snapshot() const {
        Snapshot s;
        for (const auto &b : bufs_) s.emplace_back(b->data(), b->data() + b->size());
        return s;
    }
    void restore(const Snapshot &s) {
        for (size_t i = 0; i < bufs_.size(); ++i) std::memcpy(bufs_[i]->data(), s[i].data(), s[i].size());
    }
    bool canaries_intact() const {
        for (const auto &b : bufs_)
            if (!b->canaries_intact()) return false;
        return true;
    }

    // After a call: the buffers as `before` with `want` (if any) written into
    // the rows of `dst`, or a line saying where they are not. Leaves the
    // buffers holding the wanted bytes.
    std::string check(const Snapshot &before, const wqcsc_frame *dst, const Image *want) {
        if (!canaries_intact()) return "bytes around a buffer were written";
        const Snapshot got = snapshot();
        restore(before);
        if (want != nullptr) write_frame(*dst, *want);
        const Snapshot wanted = snapshot();
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t k = 0; k < got[i].size(); ++k)
                if (got[i][k] != wanted[i][k])
                    return "buffer " + std::to_string(i) + " byte " + std::to_string(k) + " is " +
                           std::to_string(got[i][k]) + ", want " + std::to_string(wanted[i][k]);
        return "";
    }

private:
    std::vector<std::unique_ptr<GuardedBuffer>> bufs_;
};

}  // namespace wqtest
