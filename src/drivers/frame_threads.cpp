// SPDX-License-Identifier: BSD-3-Clause
// Bands of a frame conversion on several threads.
//
// A call cuts the frame into bands of whole row pairs and puts them in a job
// (one allocation) with a counter of the next band. It queues helper tasks
// (as many as helpers_for says); each helper, and the calling thread itself,
// takes bands from the counter until none is left. The caller then waits for
// the bands that helpers are still converting, and returns. A helper that
// starts after the last band was taken finds nothing to do, so the caller
// never waits for a pool's queue, only for its own bands; the job is freed
// by whichever of the caller and its helpers lets go of it last.
//
// The library's own helpers are lanes: pools of one worker each, started on
// first need (one fewer than the processors this process may run on, at
// most 15) and kept. A call claims idle lanes and queues one helper on each,
// so that queueing a helper wakes exactly one thread: a pool of many workers
// wakes all of them for every task it is given, and for a frame of a
// millisecond that costs more processor time than the helpers save.
#include "drivers/frame_threads.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

#include "drivers/helper_plan.h"
#include "threadpool/threadpool_internal.h"

namespace wqcsc {
namespace {

constexpr size_t kBandPixels = size_t{1} << 16;  // pixels a band holds at least
constexpr int32_t kMaxLanes = 15;

size_t band_rows_for(size_t width) {
    const size_t rows = (kBandPixels + width - 1) / width;
    return std::max<size_t>(2, (rows + 1) & ~size_t{1});
}

// Processor time of the calling thread: time it spent preempted is not the
// conversion's.
uint64_t thread_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

int32_t usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

// ---- Jobs ----------------------------------------------------------------

struct Job {
    Conversion conv;
    const KernelSet *kernels = nullptr;
    size_t band_rows = 0, bands = 0;
    std::atomic<size_t> next{0};
    std::atomic<int32_t> holders{1};
    std::mutex lock;
    std::condition_variable all_done;
    size_t done = 0;  // guarded by lock
};

void convert_band(const Job &j, size_t band) {
    const size_t first = band * j.band_rows;
    convert_rows(*j.kernels, j.conv, first, std::min(j.band_rows, j.conv.height - first));
}

// Takes bands until none is left; returns how many it converted.
size_t take_bands(Job &j) {
    size_t converted = 0;
    for (size_t b; (b = j.next.fetch_add(1, std::memory_order_relaxed)) < j.bands; ++converted) convert_band(j, b);
    // Non-temporal stores must be visible before the bands count as done.
    if (converted != 0 && j.kernels->drain != nullptr) j.kernels->drain();
    return converted;
}

void let_go(Job *j) {
    if (j->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete j;
}

void help(Job *j) {
    if (const size_t converted = take_bands(*j); converted != 0) {
        const std::lock_guard<std::mutex> hold(j->lock);
        j->done += converted;
        if (j->done == j->bands) j->all_done.notify_all();
    }
    let_go(j);
}

void *pool_helper(void *arg) {
    help(static_cast<Job *>(arg));
    return nullptr;
}

// ---- The library's lanes ---------------------------------------------------

struct Lane {
    std::atomic<movra_threadpool *> pool{nullptr};
    std::atomic<bool> busy{false};  // claimed by a call, until its helper has run
    Job *job = nullptr;             // the claimer's, until busy is cleared
};

Lane lanes[kMaxLanes];
std::mutex lanes_lock;
std::atomic<int32_t> lane_count{0};  // lanes started; set once, all at once
std::atomic<int32_t> active{0};      // calls planning helpers now

void forget_lanes_in_child() {
    // The child has none of the workers; their records are left as they are.
    lane_count.store(0, std::memory_order_relaxed);
    for (Lane &l : lanes) {
        l.pool.store(nullptr, std::memory_order_relaxed);
        l.busy.store(false, std::memory_order_relaxed);
    }
}

// The number of lanes, starting them on first need; 0 when they cannot be
// started (this call runs alone, a later one tries again).
int32_t start_lanes() {
    if (const int32_t n = lane_count.load(std::memory_order_acquire); n != 0) return n;
    const std::lock_guard<std::mutex> hold(lanes_lock);
    if (const int32_t n = lane_count.load(std::memory_order_relaxed); n != 0) return n;
    const int32_t n = std::min(std::max(1, usable_cpus() - 1), kMaxLanes);
    for (int32_t i = 0; i < n; ++i) {
        movra_threadpool *pool = movra_threadpool_init(1);
        if (pool == nullptr) {
            while (i-- > 0) movra_threadpool_free(lanes[i].pool.exchange(nullptr), 1);
            return 0;
        }
        lanes[i].pool.store(pool, std::memory_order_relaxed);
    }
    static const bool registered = pthread_atfork(nullptr, nullptr, forget_lanes_in_child) == 0;
    (void)registered;
    lane_count.store(n, std::memory_order_release);
    return n;
}

// Unloading the library must not leave workers running its code.
__attribute__((destructor)) void stop_lanes() {
    if (active.load() != 0) return;
    const int32_t n = lane_count.exchange(0);
    for (int32_t i = 0; i < n; ++i)
        if (movra_threadpool *pool = lanes[i].pool.exchange(nullptr)) movra_threadpool_free(pool, 1);
}

void *lane_helper(void *arg) {
    auto *lane = static_cast<Lane *>(arg);
    Job *j = lane->job;
    lane->job = nullptr;
    help(j);
    lane->busy.store(false, std::memory_order_release);
    return nullptr;
}

// ---- Running a job -------------------------------------------------------

void run_alone(const KernelSet &k, const Conversion &c) {
    convert_rows(k, c, 0, c.height);
    if (k.drain != nullptr) k.drain();
}

// Queues up to `helpers` helpers (on the caller's pool, or on idle lanes
// when pool is null), converts bands itself and waits for the rest. The
// first `done` bands are converted already (by this thread).
void run_banded(const KernelSet &k, const Conversion &c, size_t band_rows, size_t bands, movra_threadpool *pool,
                int32_t helpers, size_t done = 0) {
    Job *j = new (std::nothrow) Job;
    if (j == nullptr) {
        convert_rows(k, c, done * band_rows, c.height - done * band_rows);
        if (k.drain != nullptr) k.drain();
        return;
    }
    j->conv = c;
    j->kernels = &k;
    j->band_rows = band_rows;
    j->bands = bands;
    j->next.store(done, std::memory_order_relaxed);
    j->done = done;
    if (pool != nullptr) {
        for (int32_t i = 0; i < helpers; ++i) {
            j->holders.fetch_add(1, std::memory_order_relaxed);
            // Not blocking: a full queue means the pool is busy, and this
            // thread converts what no helper takes.
            if (movra_threadpool_add_task(pool, pool_helper, j, 0) != 1) {
                j->holders.fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
    } else {
        const int32_t n = lane_count.load(std::memory_order_acquire);
        for (int32_t i = 0, queued = 0; i < n && queued < helpers; ++i) {
            Lane &lane = lanes[i];
            if (lane.busy.exchange(true, std::memory_order_acquire)) continue;
            lane.job = j;
            j->holders.fetch_add(1, std::memory_order_relaxed);
            if (movra_threadpool_add_task(lane.pool.load(std::memory_order_relaxed), lane_helper, &lane, 0) != 1) {
                j->holders.fetch_sub(1, std::memory_order_relaxed);
                lane.job = nullptr;
                lane.busy.store(false, std::memory_order_release);
                break;
            }
            ++queued;
        }
    }
    const size_t converted = take_bands(*j);
    if (converted == 0 && done != 0 && k.drain != nullptr) k.drain();
    {
        std::unique_lock<std::mutex> hold(j->lock);
        j->done += converted;
        j->all_done.wait(hold, [&] { return j->done == j->bands; });
    }
    let_go(j);
}

// Conversions planning on each caller's pool now, by a hash of the pool's
// address: two pools in one slot count each other's calls, which only ever
// gives fewer helpers.
constexpr size_t kPoolSlots = 64;
std::atomic<int32_t> pool_calls[kPoolSlots];

std::atomic<int32_t> &calls_on(const movra_threadpool *pool) {
    const auto a = reinterpret_cast<uintptr_t>(pool);
    return pool_calls[(a >> 6 ^ a >> 16) % kPoolSlots];
}

// Counts a call among those running, while it lives.
class Counted {
public:
    explicit Counted(std::atomic<int32_t> &c) : c_(c), now_(c.fetch_add(1) + 1) {}
    ~Counted() { c_.fetch_sub(1); }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;
    int32_t now() const { return now_; }

private:
    std::atomic<int32_t> &c_;
    int32_t now_;
};

}  // namespace

void run_conversion(const Conversion &c, const ThreadChoice &t) {
    const KernelSet &k = kernels_for_frame(active_kernels(), conversion_bytes(c));
    const size_t band_rows = band_rows_for(c.width);
    const size_t bands = (c.height + band_rows - 1) / band_rows;
    if (bands < 2 || (t.pool == nullptr && t.threads == 1)) return run_alone(k, c);
    HelperDemand d;
    d.pixels = c.width * c.height;
    d.bands = bands;
    d.bytes = conversion_bytes(c);
    d.threads = t.threads;
    d.cpus = usable_cpus();
    if (t.pool != nullptr) {
        const Counted running(active), on_pool(calls_on(t.pool));
        d.callers_pool = true;
        d.workers = t.pool->thread_count;
        d.running = running.now();
        d.pool_calls = on_pool.now();
        const int32_t helpers = helpers_for(d);
        if (helpers == 0) return run_alone(k, c);
        return run_banded(k, c, band_rows, bands, t.pool, helpers);
    }
    const Counted running(active);
    d.running = running.now();
    if (t.threads >= 2) {
        d.workers = start_lanes();
        const int32_t helpers = helpers_for(d);
        if (helpers == 0) return run_alone(k, c);
        return run_banded(k, c, band_rows, bands, nullptr, helpers);
    }
    // Automatic: the first band, timed on this thread, tells how fast this
    // conversion runs here, and so what helpers would cost and save.
    if (!auto_may_help(d)) return run_alone(k, c);
    const uint64_t start = thread_ns();
    convert_rows(k, c, 0, band_rows);
    d.first_band_ns = std::max<uint64_t>(1, thread_ns() - start);
    d.first_band_bytes = d.bytes / bands;
    d.workers = kMaxLanes;  // lanes are started only for a call that wants helpers
    int32_t helpers = helpers_for(d);
    if (helpers != 0) {
        d.workers = start_lanes();
        helpers = helpers_for(d);
    }
    if (helpers == 0) {
        convert_rows(k, c, band_rows, c.height - band_rows);
        if (k.drain != nullptr) k.drain();
        return;
    }
    run_banded(k, c, band_rows, bands, nullptr, helpers, 1);
}

}  // namespace wqcsc
