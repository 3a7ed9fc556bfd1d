/* SPDX-License-Identifier: BSD-3-Clause */
// Reads a fuzzer's input front to back: small integers first, the rest as
// pixel bytes. Past the end every read gives 0, so any input is usable and a
// seed's leading bytes name what it exercises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wqfuzz {

class Input {
public:
    Input(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}

    uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
    bool flag() { return (u8() & 1) != 0; }
    // A value in [lo, hi] (hi - lo below 65536).
    int32_t range(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(u16() % static_cast<uint32_t>(hi - lo + 1)); }

    const uint8_t *rest() const { return p_; }
    size_t rest_size() const { return static_cast<size_t>(end_ - p_); }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

// Fills `n` bytes with the remaining input repeated; with no input left, a
// fixed pattern that still reaches every byte value.
inline void fill_from(const Input &in, uint8_t *dst, size_t n) {
    const uint8_t *src = in.rest();
    const size_t m = in.rest_size();
    for (size_t i = 0; i < n; ++i)
        dst[i] = m != 0 ? static_cast<uint8_t>(src[i % m] + 131 * (i / m)) : static_cast<uint8_t>(i * 151 + 7);
}

}  // namespace wqfuzz
