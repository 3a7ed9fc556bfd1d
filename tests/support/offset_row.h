/* SPDX-License-Identifier: BSD-3-Clause */
// Row buffers for the kernel sweeps: a row placed at a chosen offset from a
// 64-byte boundary (so that a vector kernel meets every alignment, and its
// streaming stores start or not), with canary bytes on both sides; and
// reproducible random bytes to fill them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wqtest {

class OffsetRow {
public:
    OffsetRow(size_t bytes, size_t offset) : bytes_(bytes), store_(bytes + 192, kCanary) {
        const auto base = reinterpret_cast<uintptr_t>(store_.data());
        row_ = store_.data() + (64 - base % 64) % 64 + 64 + offset;
    }
    uint8_t *data() { return row_; }
    bool same(const std::vector<uint8_t> &want) const { return std::equal(want.begin(), want.end(), row_); }
    bool canaries_intact() const {
        for (const uint8_t *p = store_.data(); p < row_; ++p)
            if (*p != kCanary) return false;
        for (const uint8_t *p = row_ + bytes_; p < store_.data() + store_.size(); ++p)
            if (*p != kCanary) return false;
        return true;
    }

private:
    static constexpr uint8_t kCanary = 0xA5;
    size_t bytes_;
    std::vector<uint8_t> store_;
    uint8_t *row_;
};

inline std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

}  // namespace wqtest
