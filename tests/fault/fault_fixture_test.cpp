// SPDX-License-Identifier: BSD-3-Clause
// The fault fixture itself: which call fails in each mode, what a failed
// call gives, and that the block count follows every allocation and free.
// This executable is linked with the same wrapping as the library's objects,
// so calls made here reach the fixture too.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "fault/fault_injection.h"

using namespace wqfault;

namespace {

// Hides a pointer from the optimiser, so that no allocation here is folded away.
template <class T>
T *escape(T *p) {
    __asm__ volatile("" : "+r"(p) : : "memory");
    return p;
}

// Pointers from malloc calls 1..5, made while armed with `f`.
std::vector<void *> five_mallocs(const Fault &f, Tally &t) {
    std::vector<void *> got(5);
    arm(f);
    for (void *&p : got) p = escape(std::malloc(16));
    t = disarm();
    return got;
}

TEST(FaultFixture, OnceFailsOnlyTheNthCallAndFromFailsEveryLaterOne) {
    Tally t;
    std::vector<void *> got = five_mallocs(Fault{Kind::alloc, Mode::once, 3}, t);
    EXPECT_EQ(5u, t.of(Kind::alloc));
    EXPECT_EQ(1u, t.failed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i == 2, got[i] == nullptr) << i;
    for (void *p : got) std::free(p);

    got = five_mallocs(Fault{Kind::alloc, Mode::from, 4}, t);
    EXPECT_EQ(2u, t.failed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i >= 3, got[i] == nullptr) << i;
    for (void *p : got) std::free(p);

    // A fault of another kind leaves these calls alone.
    got = five_mallocs(Fault{Kind::calloc, Mode::from, 1}, t);
    EXPECT_EQ(0u, t.failed);
    for (void *p : got) EXPECT_NE(nullptr, p);
    for (void *p : got) std::free(p);
    EXPECT_EQ(0u, live_blocks());
}

TEST(FaultFixture, FailedCallsGiveWhatTheRealOnesGiveWhenOutOfResources) {
    arm(Fault{Kind::alloc, Mode::from, 1});
    bool threw = false;
    try {
        ::operator delete(escape(::operator new(16)));
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    void *nothrow_block = escape(::operator new(16, std::nothrow));
    void *grown = escape(std::realloc(nullptr, 8));
    Tally t = disarm();
    EXPECT_TRUE(threw);
    EXPECT_EQ(nullptr, nothrow_block);
    EXPECT_EQ(nullptr, grown);
    EXPECT_EQ(3u, t.failed);

    arm(Fault{Kind::calloc, Mode::once, 1});
    void *zeroed = escape(std::calloc(4, 4));
    EXPECT_EQ(1u, disarm().failed);
    EXPECT_EQ(nullptr, zeroed);

    arm(Fault{Kind::thread, Mode::once, 1});
    pthread_t thread;
    const int rc = pthread_create(&thread, nullptr, [](void *) -> void * { return nullptr; }, nullptr);
    EXPECT_EQ(1u, disarm().failed);
    EXPECT_EQ(EAGAIN, rc);
    EXPECT_EQ(0u, live_blocks());
}

// More blocks than the largest conversion keeps alive, freed in random order
// from another thread: the count follows each one.
TEST(FaultFixture, BlockCountFollowsEveryAllocationAndFree) {
    const size_t n = 70000;
    std::vector<void *> blocks(n);
    arm();
    for (size_t i = 0; i < n; ++i) blocks[i] = escape(i % 2 ? std::malloc(i % 61 + 1) : std::calloc(1, i % 37 + 1));
    const Tally t = disarm();
    EXPECT_EQ(n / 2, t.of(Kind::alloc));
    EXPECT_EQ(n / 2, t.of(Kind::calloc));
    EXPECT_EQ(n, live_blocks());

    std::vector<void *> untracked(100);
    for (void *&p : untracked) p = escape(std::malloc(24));  // not armed: not counted
    EXPECT_EQ(n, live_blocks());

    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(3));
    for (size_t i = 0; i < n / 2; ++i) std::free(blocks[i]);
    EXPECT_EQ(n - n / 2, live_blocks());
    for (void *p : untracked) std::free(p);
    EXPECT_EQ(n - n / 2, live_blocks());
    pthread_t other;
    ASSERT_EQ(0, pthread_create(
                     &other, nullptr,
                     [](void *arg) -> void * {
                         auto *b = static_cast<std::vector<void *> *>(arg);
                         for (size_t i = b->size() / 2; i < b->size(); ++i) std::free((*b)[i]);
                         return nullptr;
                     },
                     &blocks));
    pthread_join(other, nullptr);
    EXPECT_EQ(0u, live_blocks());
}

}  // namespace
