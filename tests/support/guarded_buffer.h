/* SPDX-License-Identifier: BSD-3-Clause */
// A buffer laid against an inaccessible (PROT_NONE) page, so that any access
// past its end (Guard::after) or before its start (Guard::before) faults.
// The slack on the other side of the page holds canary bytes that
// canaries_intact() checks, so writes are caught on both sides either way.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace wqtest {

enum class Guard { after, before };

class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size, Guard guard = Guard::after) : size_(size) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        data_pages_ = (size + page_ - 1) / page_ + 1;  // at least one slack byte region
        mapped_ = (data_pages_ + 2) * page_;
        void *m = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        base_ = static_cast<uint8_t *>(m);
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + (data_pages_ + 1) * page_, page_, PROT_NONE);
        uint8_t *first = base_ + page_;
        std::memset(first, kCanary, data_pages_ * page_);
        data_ = guard == Guard::after ? first + data_pages_ * page_ - size : first;
    }
    ~GuardedBuffer() { munmap(base_, mapped_); }
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;

    uint8_t *data() { return data_; }
    const uint8_t *data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t &operator[](size_t i) { return data_[i]; }

    // True when no byte of the slack around the buffer was written.
    bool canaries_intact() const {
        const uint8_t *first = base_ + page_;
        const uint8_t *end = first + data_pages_ * page_;
        for (const uint8_t *p = first; p < data_; ++p)
            if (*p != kCanary) return false;
        for (const uint8_t *p = data_ + size_; p < end; ++p)
            if (*p != kCanary) return false;
        return true;
    }

private:
    static constexpr uint8_t kCanary = 0xA5;
    size_t size_, page_, data_pages_, mapped_;
    uint8_t *base_;
    uint8_t *data_;
};

}  // namespace wqtest
