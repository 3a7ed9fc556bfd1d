// SPDX-License-Identifier: BSD-3-Clause
// The wrapped calls: every malloc, calloc, realloc, free, operator new and
// delete and pthread_create of the objects linked with -Wl,--wrap=<name>
// lands in a __wrap_<name> here, which counts it, makes it fail when armed to,
// and otherwise calls the real one (__real_<name>, which the linker binds to
// the original symbol, so a sanitizer's interceptor still sees the call).
//
// Nothing here allocates; all state is constant-initialised, so the wrappers
// also work for calls made before main.
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

#include "fault/fault_injection.h"

// Mangled operator new/delete names carry the spelling of size_t.
#if SIZE_MAX > 0xFFFFFFFFu
#define WQF_SIZE "m"
static_assert(std::is_same<std::size_t, unsigned long>::value, "size_t is mangled as m");
#else
#define WQF_SIZE "j"
static_assert(std::is_same<std::size_t, unsigned int>::value, "size_t is mangled as j");
#endif
#define WQF_SYMBOL(name) __asm__(name)

using std::size_t;
using Thread = void *(*)(void *);

// The real calls.
extern "C" {
void *real_malloc(size_t) WQF_SYMBOL("__real_malloc");
void *real_calloc(size_t, size_t) WQF_SYMBOL("__real_calloc");
void *real_realloc(void *, size_t) WQF_SYMBOL("__real_realloc");
void real_free(void *) WQF_SYMBOL("__real_free");
int real_pthread_create(pthread_t *, const pthread_attr_t *, Thread, void *) WQF_SYMBOL("__real_pthread_create");
}
void *real_new(size_t) WQF_SYMBOL("__real__Znw" WQF_SIZE);
void *real_new_array(size_t) WQF_SYMBOL("__real__Zna" WQF_SIZE);
void *real_new_nothrow(size_t, const std::nothrow_t &) WQF_SYMBOL("__real__Znw" WQF_SIZE "RKSt9nothrow_t");
void *real_new_array_nothrow(size_t, const std::nothrow_t &) WQF_SYMBOL("__real__Zna" WQF_SIZE "RKSt9nothrow_t");
void real_delete(void *) WQF_SYMBOL("__real__ZdlPv");
void real_delete_array(void *) WQF_SYMBOL("__real__ZdaPv");
void real_delete_sized(void *, size_t) WQF_SYMBOL("__real__ZdlPv" WQF_SIZE);
void real_delete_array_sized(void *, size_t) WQF_SYMBOL("__real__ZdaPv" WQF_SIZE);
void real_delete_nothrow(void *, const std::nothrow_t &) WQF_SYMBOL("__real__ZdlPvRKSt9nothrow_t");
void real_delete_array_nothrow(void *, const std::nothrow_t &) WQF_SYMBOL("__real__ZdaPvRKSt9nothrow_t");

namespace wqfault {
namespace {

// Addresses of the live tracked blocks: open addressing with linear probing
// and backward-shift deletion (no tombstones, so probes stay short however
// many blocks come and go). Room for far more blocks than the largest case
// keeps alive at once (six per band of a 10001-band image).
class BlockSet {
public:
    void insert(const void *p) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (live_ >= kSlots / 2) {
            std::fputs("fault fixture: too many live blocks to track\n", stderr);
            std::abort();
        }
        size_t i = home(p);
        while (slots_[i] != 0) i = (i + 1) & kMask;
        slots_[i] = reinterpret_cast<uintptr_t>(p);
        live_.fetch_add(1, std::memory_order_relaxed);
    }

    // Forgets `p`; false if it was not tracked.
    bool erase(const void *p) {
        if (p == nullptr || live_.load(std::memory_order_relaxed) == 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        const uintptr_t key = reinterpret_cast<uintptr_t>(p);
        size_t i = home(p);
        while (slots_[i] != key) {
            if (slots_[i] == 0) return false;
            i = (i + 1) & kMask;
        }
        // Move later entries of the probe run back into the hole when their
        // home position does not lie cyclically in (hole, position].
        for (size_t j = (i + 1) & kMask; slots_[j] != 0; j = (j + 1) & kMask) {
            const size_t k = home(reinterpret_cast<const void *>(slots_[j]));
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = 0;
        live_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    size_t live() const { return live_.load(std::memory_order_relaxed); }

private:
    static constexpr int kBits = 18;
    static constexpr size_t kSlots = size_t{1} << kBits;
    static constexpr size_t kMask = kSlots - 1;
    static size_t home(const void *p) {
        return static_cast<size_t>((uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }

    std::mutex mutex_;
    std::atomic<size_t> live_{0};
    uintptr_t slots_[kSlots] = {};
};

BlockSet g_blocks;

std::atomic<bool> g_armed{false};
std::atomic<uint64_t> g_calls[kKinds];
std::atomic<uint64_t> g_failed{0};
// The armed fault: kind, mode and n, or every call failing.
std::atomic<int> g_fault_kind{-1};
std::atomic<int> g_fault_mode{0};
std::atomic<uint64_t> g_fault_n{0};
std::atomic<bool> g_fail_all{false};

// Counts a call of `kind` if armed; true if it is to fail.
bool should_fail(Kind kind) {
    if (!g_armed.load(std::memory_order_acquire)) return false;
    const int k = static_cast<int>(kind);
    const uint64_t index = g_calls[k].fetch_add(1, std::memory_order_relaxed) + 1;
    bool fail = g_fail_all.load(std::memory_order_relaxed);
    if (!fail && g_fault_kind.load(std::memory_order_relaxed) == k) {
        const uint64_t n = g_fault_n.load(std::memory_order_relaxed);
        fail = g_fault_mode.load(std::memory_order_relaxed) == static_cast<int>(Mode::once) ? index == n : index >= n;
    }
    if (fail) g_failed.fetch_add(1, std::memory_order_relaxed);
    return fail;
}

void *track(void *p) {
    if (p != nullptr && g_armed.load(std::memory_order_acquire)) g_blocks.insert(p);
    return p;
}

void start(int kind, Mode mode, uint64_t n, bool all) {
    for (auto &c : g_calls) c.store(0, std::memory_order_relaxed);
    g_failed.store(0, std::memory_order_relaxed);
    g_fault_kind.store(kind, std::memory_order_relaxed);
    g_fault_mode.store(static_cast<int>(mode), std::memory_order_relaxed);
    g_fault_n.store(n, std::memory_order_relaxed);
    g_fail_all.store(all, std::memory_order_relaxed);
    g_armed.store(true, std::memory_order_release);
}

}  // namespace

void arm() { start(-1, Mode::once, 0, false); }
void arm(const Fault &f) { start(static_cast<int>(f.kind), f.mode, f.n, false); }
void arm_failing_every_call() { start(-1, Mode::once, 0, true); }

Tally disarm() {
    g_armed.store(false, std::memory_order_release);
    Tally t;
    for (int k = 0; k < kKinds; ++k) t.calls[k] = g_calls[k].load(std::memory_order_relaxed);
    t.failed = g_failed.load(std::memory_order_relaxed);
    return t;
}

size_t live_blocks() { return g_blocks.live(); }

}  // namespace wqfault

using wqfault::g_blocks;
using wqfault::Kind;
using wqfault::should_fail;
using wqfault::track;

extern "C" {

void *wrap_malloc(size_t n) WQF_SYMBOL("__wrap_malloc");
void *wrap_calloc(size_t count, size_t n) WQF_SYMBOL("__wrap_calloc");
void *wrap_realloc(void *p, size_t n) WQF_SYMBOL("__wrap_realloc");
void wrap_free(void *p) WQF_SYMBOL("__wrap_free");
int wrap_pthread_create(pthread_t *, const pthread_attr_t *, Thread, void *) WQF_SYMBOL("__wrap_pthread_create");

void *wrap_malloc(size_t n) { return should_fail(Kind::alloc) ? nullptr : track(real_malloc(n)); }

void *wrap_calloc(size_t count, size_t n) {
    return should_fail(Kind::calloc) ? nullptr : track(real_calloc(count, n));
}

void *wrap_realloc(void *p, size_t n) {
    if (should_fail(Kind::alloc)) return nullptr;  // the old block stays as it was
    // Forgotten before the real call, which may hand the address to another thread.
    const bool tracked = g_blocks.erase(p);
    void *q = real_realloc(p, n);
    if (q == nullptr && n != 0 && tracked) g_blocks.insert(p);
    if (q != nullptr && (tracked || wqfault::g_armed.load(std::memory_order_acquire))) g_blocks.insert(q);
    return q;
}

// Forgotten before the real free, after which the address may come back.
void wrap_free(void *p) {
    g_blocks.erase(p);
    real_free(p);
}

int wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attr, Thread routine, void *arg) {
    return should_fail(Kind::thread) ? EAGAIN : real_pthread_create(thread, attr, routine, arg);
}

}  // extern "C"

void *wrap_new(size_t) WQF_SYMBOL("__wrap__Znw" WQF_SIZE);
void *wrap_new_array(size_t) WQF_SYMBOL("__wrap__Zna" WQF_SIZE);
void *wrap_new_nothrow(size_t, const std::nothrow_t &) WQF_SYMBOL("__wrap__Znw" WQF_SIZE "RKSt9nothrow_t");
void *wrap_new_array_nothrow(size_t, const std::nothrow_t &) WQF_SYMBOL("__wrap__Zna" WQF_SIZE "RKSt9nothrow_t");
void wrap_delete(void *) WQF_SYMBOL("__wrap__ZdlPv");
void wrap_delete_array(void *) WQF_SYMBOL("__wrap__ZdaPv");
void wrap_delete_sized(void *, size_t) WQF_SYMBOL("__wrap__ZdlPv" WQF_SIZE);
void wrap_delete_array_sized(void *, size_t) WQF_SYMBOL("__wrap__ZdaPv" WQF_SIZE);
void wrap_delete_nothrow(void *, const std::nothrow_t &) WQF_SYMBOL("__wrap__ZdlPvRKSt9nothrow_t");
void wrap_delete_array_nothrow(void *, const std::nothrow_t &) WQF_SYMBOL("__wrap__ZdaPvRKSt9nothrow_t");

void *wrap_new(size_t n) {
    if (should_fail(Kind::alloc)) throw std::bad_alloc();
    return track(real_new(n));
}
void *wrap_new_array(size_t n) {
    if (should_fail(Kind::alloc)) throw std::bad_alloc();
    return track(real_new_array(n));
}
void *wrap_new_nothrow(size_t n, const std::nothrow_t &tag) {
    return should_fail(Kind::alloc) ? nullptr : track(real_new_nothrow(n, tag));
}
void *wrap_new_array_nothrow(size_t n, const std::nothrow_t &tag) {
    return should_fail(Kind::alloc) ? nullptr : track(real_new_array_nothrow(n, tag));
}
void wrap_delete(void *p) {
    g_blocks.erase(p);
    real_delete(p);
}
void wrap_delete_array(void *p) {
    g_blocks.erase(p);
    real_delete_array(p);
}
void wrap_delete_sized(void *p, size_t n) {
    g_blocks.erase(p);
    real_delete_sized(p, n);
}
void wrap_delete_array_sized(void *p, size_t n) {
    g_blocks.erase(p);
    real_delete_array_sized(p, n);
}
void wrap_delete_nothrow(void *p, const std::nothrow_t &tag) {
    g_blocks.erase(p);
    real_delete_nothrow(p, tag);
}
void wrap_delete_array_nothrow(void *p, const std::nothrow_t &tag) {
    g_blocks.erase(p);
    real_delete_array_nothrow(p, tag);
}
