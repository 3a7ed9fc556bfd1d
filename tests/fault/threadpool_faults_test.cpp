// SPDX-License-Identifier: BSD-3-Clause
// The thread pool while its allocations and thread creations fail: creation
// gives null and leaves no thread or block behind; a background stop that
// cannot start reports the error at once and leaves the pool to the caller.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "fault/fault_injection.h"
#include "wqcore/threadpool.h"

using namespace wqfault;

namespace {

// Creation with each allocation failing and with the k-th thread creation
// failing (k = 1..count), each alone and with every later one failing too:
// null, the workers already started have exited, every block is freed.
TEST(ThreadPoolFaults, CreationFailureLeavesNothingBehind) {
    const int threads = baseline_threads();
    for (int32_t count : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        movra_threadpool *pool = nullptr;
        const SweepResult r = sweep(
            [&] {
                pool = movra_threadpool_init(count);
                if (pool != nullptr) movra_threadpool_free(pool, 1);
            },
            [&](const Fault *fault) {
                if (fault == nullptr)
                    ASSERT_NE(nullptr, pool);
                else
                    ASSERT_EQ(nullptr, pool);
                ASSERT_TRUE(settle(threads));
            });
        EXPECT_EQ(uint64_t(count), r.counted.of(Kind::thread));
        std::printf("movra_threadpool_init(%d): calls (malloc/new, calloc, pthread_create) %llu, %llu, %llu; "
                    "failure runs %llu\n",
                    count, static_cast<unsigned long long>(r.counted.of(Kind::alloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::calloc)),
                    static_cast<unsigned long long>(r.counted.of(Kind::thread)),
                    static_cast<unsigned long long>(r.runs));
        if (HasFailure()) return;
    }
}

// Holds a worker until opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int ran = 0;

    static void *hold(void *arg) {
        Gate *g = static_cast<Gate *>(arg);
        std::unique_lock<std::mutex> lock(g->m);
        g->cv.wait(lock, [g] { return g->open; });
        return nullptr;
    }
    static void *count(void *arg) {
        Gate *g = static_cast<Gate *>(arg);
        std::lock_guard<std::mutex> lock(g->m);
        ++g->ran;
        return nullptr;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

// A background stop whose thread cannot be created returns the creation's
// error while a task still holds a worker (so it did not wait for it), and
// releases nothing: the pool is still the caller's, its queued tasks still
// run, and a second free stops and releases it.
TEST(ThreadPoolFaults, BackgroundStopThatCannotStartReportsAtOnce) {
    const int threads = baseline_threads();
    for (Mode mode : {Mode::once, Mode::from}) {
        Gate gate;
        movra_threadpool *pool = movra_threadpool_init(2);
        ASSERT_NE(nullptr, pool);
        ASSERT_EQ(1, movra_threadpool_add_task(pool, Gate::hold, &gate, 0));
        for (int i = 0; i < 100; ++i) ASSERT_EQ(1, movra_threadpool_add_task(pool, Gate::count, &gate, 0));

        arm(Fault{Kind::thread, mode, 1});
        const int32_t rc = movra_threadpool_free(pool, 0);
        const Tally t = disarm();
        EXPECT_EQ(EAGAIN, rc);
        EXPECT_EQ(1u, t.failed);

        gate.release();
        EXPECT_EQ(0, movra_threadpool_free(pool, 1));
        EXPECT_EQ(100, gate.ran);
        EXPECT_TRUE(settle(threads));
    }
}

}  // namespace
