/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// An image in one of the tool's raw layouts, in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "formats.h"

namespace wqcsc_tool {

// A byte buffer whose new bytes are left uninitialised: a frame is always
// filled by a read or a conversion, and a size taken from a header costs no
// memory until the bytes arrive. Its storage is kept when it shrinks, so a
// buffer reused for every frame of a stream is allocated once.
class Buffer {
public:
    // Frames start on a cache line: malloc puts a large block 16 bytes
    // into a page, and the kernel copies a read into that more slowly.
    static constexpr size_t kAlignment = 64;

    uint8_t *data() { return data_.get(); }
    const uint8_t *data() const { return data_.get(); }
    size_t size() const { return size_; }

    // Keeps the first min(size(), n) bytes.
    void resize(size_t n) {
        if (n > capacity_) {
            Storage bigger(static_cast<uint8_t *>(::operator new[](n, std::align_val_t(kAlignment))));
            if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
            data_ = std::move(bigger);
            capacity_ = n;
        }
        size_ = n;
    }

    // Exchanges the storage of two buffers (a frame handed to another
    // thread without a copy).
    void swap(Buffer &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    struct Release {
        void operator()(uint8_t *p) const { ::operator delete[](p, std::align_val_t(kAlignment)); }
    };
    using Storage = std::unique_ptr<uint8_t[], Release>;
    Storage data_;
    size_t size_ = 0, capacity_ = 0;
};

struct Image {
    Format format = Format::rgba;  // a raw layout: any format but png and y4m
    int32_t width = 0, height = 0;
    Buffer bytes;  // tightly packed, raw_bytes(format, width, height)
    // A Y4M frame's FRAME parameters (" Ixyz"), kept through 4:2:0
    // re-layouts into Y4M output; "" for every other frame.
    std::string frame_params;
};

}  // namespace wqcsc_tool
