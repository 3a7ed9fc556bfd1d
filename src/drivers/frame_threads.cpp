// Bands of a frame conversion on several threads.
//
// A call cuts the frame into bands of whole row pairs and puts them in a job
// (one allocation) with a counter of the next band. It queues up to n - 1
// helper tasks on a pool; each helper, and the calling thread itself, takes
// bands from the counter until none is left. The caller then waits for the
// bands that helpers are still converting, and returns. A helper that starts
// after the last band was taken finds nothing to do, so the caller never
// waits for a pool's queue, only for its own bands; the job is freed by
// whichever of the caller and its helpers lets go of it last.
//
// With threads 0 the helpers go to a pool the library starts on first need
// and keeps (one worker less than the processors this process may run on),
// and their number follows the frame size (a thread per 512 Ki pixels, at
// most 8) and how many automatic conversions are running at once: every
// caller converts on its own thread too, so callers that already fill the
// processors take no helpers.
#include "drivers/frame_threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

#include "threadpool/threadpool_internal.h"

namespace wqcsc {
namespace {

constexpr size_t kBandPixels = size_t{1} << 16;           // pixels a band holds at least
constexpr size_t kAutoPixelsPerThread = size_t{1} << 19;  // automatic: a thread per 512 Ki pixels
constexpr int32_t kAutoMaxThreads = 8;                    // memory-bound beyond this
constexpr int32_t kSharedPoolMaxWorkers = 15;

size_t band_rows_for(size_t width) {
    const size_t rows = (kBandPixels + width - 1) / width;
    return std::max<size_t>(2, (rows + 1) & ~size_t{1});
}

int32_t usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

// ---- The library's own pool ----------------------------------------------

std::mutex shared_lock;
std::atomic<movra_threadpool *> shared{nullptr};
std::atomic<int32_t> active_auto{0};
int32_t shared_workers = 0;

void forget_pool_in_child() {
    // The child has none of the workers; the record is left as it is.
    shared.store(nullptr, std::memory_order_relaxed);
}

movra_threadpool *shared_pool() {
    movra_threadpool *pool = shared.load(std::memory_order_acquire);
    if (pool != nullptr) return pool;
    const std::lock_guard<std::mutex> hold(shared_lock);
    pool = shared.load(std::memory_order_relaxed);
    if (pool != nullptr) return pool;
    const int32_t workers = std::min(std::max(1, usable_cpus() - 1), kSharedPoolMaxWorkers);
    pool = movra_threadpool_init(workers);  // null: this call runs alone, a later one tries again
    if (pool == nullptr) return nullptr;
    static const bool registered = pthread_atfork(nullptr, nullptr, forget_pool_in_child) == 0;
    (void)registered;
    shared_workers = workers;
    shared.store(pool, std::memory_order_release);
    return pool;
}

// Unloading the library must not leave workers running its code.
__attribute__((destructor)) void stop_shared_pool() {
    if (active_auto.load() != 0) return;
    movra_threadpool *pool = shared.exchange(nullptr);
    if (pool != nullptr) movra_threadpool_free(pool, 1);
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

void *helper_task(void *arg) {
    auto *j = static_cast<Job *>(arg);
    if (const size_t converted = take_bands(*j); converted != 0) {
        const std::lock_guard<std::mutex> hold(j->lock);
        j->done += converted;
        if (j->done == j->bands) j->all_done.notify_all();
    }
    let_go(j);
    return nullptr;
}

void run_alone(const KernelSet &k, const Conversion &c) {
    convert_rows(k, c, 0, c.height);
    if (k.drain != nullptr) k.drain();
}

void run_banded(const KernelSet &k, const Conversion &c, size_t band_rows, size_t bands, movra_threadpool *pool,
                int32_t helpers) {
    Job *j = new (std::nothrow) Job;
    if (j == nullptr) return run_alone(k, c);
    j->conv = c;
    j->kernels = &k;
    j->band_rows = band_rows;
    j->bands = bands;
    for (int32_t i = 0; i < helpers; ++i) {
        j->holders.fetch_add(1, std::memory_order_relaxed);
        // Not blocking: a full queue means the pool is busy, and this
        // thread converts what no helper takes.
        if (movra_threadpool_add_task(pool, helper_task, j, 0) != 1) {
            j->holders.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
    }
    const size_t converted = take_bands(*j);
    {
        std::unique_lock<std::mutex> hold(j->lock);
        j->done += converted;
        j->all_done.wait(hold, [&] { return j->done == j->bands; });
    }
    let_go(j);
}

// Counts this call among the automatic conversions running now.
struct AutoCall {
    int32_t running = active_auto.fetch_add(1) + 1;
    ~AutoCall() { active_auto.fetch_sub(1); }
    AutoCall() = default;
    AutoCall(const AutoCall &) = delete;
    AutoCall &operator=(const AutoCall &) = delete;
};

}  // namespace

void run_conversion(const Conversion &c, const ThreadChoice &t) {
    const KernelSet &k = kernels_for_frame(active_kernels(), conversion_bytes(c));
    const size_t band_rows = band_rows_for(c.width);
    const size_t bands = (c.height + band_rows - 1) / band_rows;
    if (bands < 2 || (t.pool == nullptr && t.threads == 1)) return run_alone(k, c);
    const auto most_helpers = static_cast<int32_t>(std::min<size_t>(bands - 1, 65535));
    if (t.pool != nullptr) {
        const int32_t helpers = std::min<int32_t>(most_helpers, t.pool->thread_count);
        if (helpers == 0) return run_alone(k, c);
        return run_banded(k, c, band_rows, bands, t.pool, helpers);
    }
    if (t.threads >= 2) {
        movra_threadpool *pool = shared_pool();
        if (pool == nullptr) return run_alone(k, c);
        return run_banded(k, c, band_rows, bands, pool, std::min({most_helpers, t.threads - 1, shared_workers}));
    }
    // Automatic: a thread per kAutoPixelsPerThread, within a share of the
    // processors among the automatic calls running now. A smaller frame
    // converts in little more time than waking a worker takes.
    const size_t by_size = c.width * c.height / kAutoPixelsPerThread;
    if (by_size < 2) return run_alone(k, c);
    const AutoCall call;
    const auto wanted = static_cast<int32_t>(std::min<size_t>(by_size, kAutoMaxThreads));
    const int32_t share = std::min(usable_cpus() / call.running, wanted);
    if (share < 2) return run_alone(k, c);
    movra_threadpool *pool = shared_pool();
    if (pool == nullptr) return run_alone(k, c);
    run_banded(k, c, band_rows, bands, pool, std::min({most_helpers, share - 1, shared_workers}));
}

}  // namespace wqcsc
