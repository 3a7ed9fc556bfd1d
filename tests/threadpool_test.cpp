// SPDX-License-Identifier: BSD-3-Clause
// Tests of the fixed-capacity thread pool: return codes, ring layout,
// order, capacity, recycling, both ways of stopping, and a load of
// concurrent producers with tasks that add tasks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "threadpool/threadpool_internal.h"
#include "wqcore/threadpool.h"

namespace {

constexpr int kCap = THREADPOOL_CAPACITY;

// Set under emulators and sanitizers, where the load is scaled down.
bool slow_environment() {
    const char *v = std::getenv("WQCSC_SLOW");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void *count_run(void *arg) {
    static_cast<std::atomic<int> *>(arg)->fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

// A task that holds its worker until the test opens the gate.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;

    static void *hold(void *arg) {
        Gate *g = static_cast<Gate *>(arg);
        std::unique_lock<std::mutex> lock(g->m);
        g->entered = true;
        g->cv.notify_all();
        g->cv.wait(lock, [g] { return g->open; });
        return nullptr;
    }
    void wait_entered() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

// Counts arrivals; wait() returns once `expected` tasks have arrived.
struct Latch {
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    int expected = 0;

    static void *arrive(void *arg) {
        Latch *l = static_cast<Latch *>(arg);
        std::lock_guard<std::mutex> lock(l->m);
        if (++l->arrived == l->expected) {
            l->cv.notify_all();
        }
        return nullptr;
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return arrived >= expected; });
    }
};

// Records the order in which tasks run on a single worker.
struct OrderLog {
    std::vector<int> seen;
};
struct OrderItem {
    OrderLog *log;
    int id;
};
void *record_order(void *arg) {
    OrderItem *item = static_cast<OrderItem *>(arg);
    item->log->seen.push_back(item->id);
    return nullptr;
}

TEST(ThreadPool, RejectsOutOfRangeCountsAndNullPool) {
    for (int32_t count : {-1, INT32_MIN, 65536, INT32_MAX}) {
        EXPECT_EQ(nullptr, movra_threadpool_init(count)) << "count " << count;
    }
    std::atomic<int> ran{0};
    EXPECT_EQ(-1, movra_threadpool_add_task(nullptr, count_run, &ran, 0));
    EXPECT_EQ(-1, movra_threadpool_add_task(nullptr, count_run, &ran, 1));
    EXPECT_EQ(0, ran.load());
}

TEST(ThreadPool, WorkerlessPoolQueuesExactlyCapacityAndRunsNothing) {
    movra_threadpool *pool = movra_threadpool_init(0);
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(0, pool->thread_count);
    EXPECT_EQ(0, pool->stop);

    // A new pool: record i in free slot i, nothing queued.
    int misplaced = 0;
    for (int i = 0; i < kCap; ++i) {
        misplaced += pool->free_ring.slots[i] != &pool->tasks[i];
        misplaced += pool->job_ring.slots[i] != nullptr;
    }
    EXPECT_EQ(0, misplaced);
    EXPECT_EQ(kCap, pool->free_ring.count);
    EXPECT_EQ(0, pool->free_ring.head);
    EXPECT_EQ(0, pool->free_ring.tail);
    EXPECT_EQ(0, pool->job_ring.count);

    std::atomic<int> ran{0};
    int accepted = 0;
    for (int i = 0; i < kCap; ++i) {
        accepted += movra_threadpool_add_task(pool, count_run, &ran, 0) == 1;
    }
    EXPECT_EQ(kCap, accepted);

    // Full job ring: tail wrapped to 0; the emptied free ring is reset to 0.
    EXPECT_EQ(kCap, pool->job_ring.count);
    EXPECT_EQ(0, pool->job_ring.head);
    EXPECT_EQ(0, pool->job_ring.tail);
    EXPECT_EQ(0, pool->free_ring.count);
    EXPECT_EQ(0, pool->free_ring.head);
    EXPECT_EQ(0, pool->free_ring.tail);
    for (int i = 0; i < kCap; ++i) {
        misplaced += pool->job_ring.slots[i] != &pool->tasks[i];
        misplaced += pool->free_ring.slots[i] != nullptr;
        misplaced += pool->tasks[i].routine != count_run || pool->tasks[i].argument != &ran;
    }
    EXPECT_EQ(0, misplaced);

    EXPECT_EQ(-2, movra_threadpool_add_task(pool, count_run, &ran, 0));
    EXPECT_EQ(kCap, pool->job_ring.count);

    EXPECT_EQ(0, movra_threadpool_free(pool, 1));
    EXPECT_EQ(0, ran.load());
}

// The worker is held while the queue fills, then main keeps adding while it
// drains, so both rings wrap from slot 9999 to slot 0 without emptying.
TEST(ThreadPool, OneWorkerRunsTasksInOrderAddedAcrossRingWrap) {
    const int total = kCap * 5 / 2;
    OrderLog log;
    log.seen.reserve(total);
    std::vector<OrderItem> items(total);
    for (int i = 0; i < total; ++i) {
        items[i] = OrderItem{&log, i};
    }

    movra_threadpool *pool = movra_threadpool_init(1);
    ASSERT_NE(nullptr, pool);
    Gate gate;
    ASSERT_EQ(1, movra_threadpool_add_task(pool, Gate::hold, &gate, 0));
    gate.wait_entered();
    int i = 0;
    for (; i < kCap - 1; ++i) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, record_order, &items[i], 0));
    }
    gate.release();
    for (; i < total; ++i) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, record_order, &items[i], 1));
    }
    EXPECT_EQ(0, movra_threadpool_free(pool, 1));

    ASSERT_EQ(static_cast<size_t>(total), log.seen.size());
    int out_of_order = 0;
    for (int k = 0; k < total; ++k) {
        out_of_order += log.seen[k] != k;
    }
    EXPECT_EQ(0, out_of_order);
}

TEST(ThreadPool, FullPoolRefusesWithoutBlockAndWaitsWithBlock) {
    movra_threadpool *pool = movra_threadpool_init(1);
    ASSERT_NE(nullptr, pool);
    Gate gate;
    std::atomic<int> ran{0};
    ASSERT_EQ(1, movra_threadpool_add_task(pool, Gate::hold, &gate, 0));
    gate.wait_entered();
    for (int i = 0; i < kCap - 1; ++i) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, count_run, &ran, 0));
    }
    // Every record is queued or running.
    EXPECT_EQ(-2, movra_threadpool_add_task(pool, count_run, &ran, 0));

    std::atomic<bool> returned{false};
    int32_t blocked_result = 0;
    std::thread adder([&] {
        blocked_result = movra_threadpool_add_task(pool, count_run, &ran, 1);
        returned.store(true);
    });
    // No record can free up while the gate is shut, so the add must still
    // be waiting, however long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(0, ran.load());

    gate.release();
    adder.join();
    EXPECT_EQ(1, blocked_result);
    EXPECT_EQ(0, movra_threadpool_free(pool, 1));
    EXPECT_EQ(kCap, ran.load());
}

TEST(ThreadPool, NullRoutineTasksAreSkippedAndTheirRecordsRecycled) {
    movra_threadpool *pool = movra_threadpool_init(2);
    ASSERT_NE(nullptr, pool);
    std::atomic<int> ran{0};
    const int total = 3 * kCap;
    int accepted = 0;
    int counted = 0;
    for (int i = 0; i < total; ++i) {
        const bool counts = i % 10 == 0;
        counted += counts;
        accepted += movra_threadpool_add_task(pool, counts ? count_run : nullptr, &ran, 1) == 1;
    }
    EXPECT_EQ(total, accepted);
    EXPECT_EQ(0, movra_threadpool_free(pool, 1));
    EXPECT_EQ(counted, ran.load());
}

// Counts worker threads that have exited after running one of our tasks.
std::atomic<int> g_worker_exits{0};
struct ExitMarker {
    bool armed = false;
    ~ExitMarker() {
        if (armed) {
            g_worker_exits.fetch_add(1);
        }
    }
};
thread_local ExitMarker t_exit_marker;

// Arms the exit marker, then waits until every worker holds one of these.
void *arm_and_meet(void *arg) {
    t_exit_marker.armed = true;
    Latch *meet = static_cast<Latch *>(arg);
    Latch::arrive(meet);
    meet->wait();
    return nullptr;
}

TEST(ThreadPool, FreeWithWaitReturnsAfterEveryTaskRanAndEveryWorkerExited) {
    const int workers = 4;
    const int tasks = 5000;
    g_worker_exits.store(0);
    movra_threadpool *pool = movra_threadpool_init(workers);
    ASSERT_NE(nullptr, pool);
    Latch meet;
    meet.expected = workers;
    for (int w = 0; w < workers; ++w) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, arm_and_meet, &meet, 0));
    }
    std::atomic<int> ran{0};
    for (int i = 0; i < tasks; ++i) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, count_run, &ran, 1));
    }
    EXPECT_EQ(0, movra_threadpool_free(pool, 1));
    EXPECT_EQ(tasks, ran.load());
    EXPECT_EQ(workers, g_worker_exits.load());
}

TEST(ThreadPool, FreeWithoutWaitReturnsAtOnceAndTasksStillRun) {
    const int tasks = 2000;
    // Static: the pool's threads may still touch these after the test body
    // ends, while the background stop finishes.
    static Gate gate;
    static Latch done;
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.entered = false;
        gate.open = false;
    }
    {
        std::lock_guard<std::mutex> lock(done.m);
        done.arrived = 0;
        done.expected = tasks;
    }
    movra_threadpool *pool = movra_threadpool_init(2);
    ASSERT_NE(nullptr, pool);
    ASSERT_EQ(1, movra_threadpool_add_task(pool, Gate::hold, &gate, 0));
    gate.wait_entered();
    for (int i = 0; i < tasks; ++i) {
        ASSERT_EQ(1, movra_threadpool_add_task(pool, Latch::arrive, &done, 1));
    }
    // The gate is still shut, so returning at all shows free did not wait.
    EXPECT_EQ(0, movra_threadpool_free(pool, 0));
    gate.release();
    done.wait();
    std::lock_guard<std::mutex> lock(done.m);
    EXPECT_EQ(tasks, done.arrived);
}

// One task of the load test. A parent may add a child task from inside the
// pool; the child is queued without blocking, so a full pool refuses it.
struct LoadSlot {
    movra_threadpool *pool = nullptr;
    LoadSlot *child = nullptr;
    std::atomic<int> runs{0};
    int32_t child_result = 0;  // written by the worker that ran the parent
};

void *load_run(void *arg) {
    LoadSlot *slot = static_cast<LoadSlot *>(arg);
    slot->runs.fetch_add(1, std::memory_order_relaxed);
    if (slot->child != nullptr) {
        slot->child_result = movra_threadpool_add_task(slot->pool, load_run, slot->child, 0);
    }
    return nullptr;
}

TEST(ThreadPool, ConcurrentProducersAndNestedAddsRunEveryTaskExactlyOnce) {
    const int producers = 4;
    const int parents = slow_environment() ? 40000 : 400000;
    const int children = parents / 4;  // every fourth parent adds one

    movra_threadpool *pool = movra_threadpool_init(4);
    ASSERT_NE(nullptr, pool);
    std::vector<LoadSlot> slots(parents + children);
    for (int i = 0; i < parents; ++i) {
        slots[i].pool = pool;
        if (i % 4 == 0) {
            slots[i].child = &slots[parents + i / 4];
        }
    }

    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = p; i < parents; i += producers) {
                if (movra_threadpool_add_task(pool, load_run, &slots[i], 1) != 1) {
                    refused.fetch_add(1);
                }
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(0, movra_threadpool_free(pool, 1));
    EXPECT_EQ(0, refused.load());

    int wrong_parent = 0;
    int wrong_child = 0;
    int bad_result = 0;
    for (int i = 0; i < parents; ++i) {
        wrong_parent += slots[i].runs.load() != 1;
        if (slots[i].child != nullptr) {
            const int32_t rc = slots[i].child_result;
            bad_result += rc != 1 && rc != -2;
            wrong_child += slots[i].child->runs.load() != (rc == 1 ? 1 : 0);
        }
    }
    EXPECT_EQ(0, wrong_parent);
    EXPECT_EQ(0, wrong_child);
    EXPECT_EQ(0, bad_result);
}

}  // namespace
