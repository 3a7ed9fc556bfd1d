// SPDX-License-Identifier: BSD-3-Clause
#include "png_queue.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstring>

#include "error.h"
#include "file_io.h"
#include "png_io.h"
#include "wqcore/threadpool.h"

namespace wqcsc_tool {

namespace {

// Below this a frame is compressed on the calling thread: a hand-over to a
// worker would cost more than it saves.
constexpr size_t kParallelBytes = size_t(64) << 10;
// Upper bound on pool threads, and so on queued frames, since depth_ is derived from the worker
// count.
constexpr int kMaxWorkers = 32;

// Counts the CPUs this process may run on, not those of the machine: a process confined to 4 gets
// 4. A failed query gives 1, which makes queue() compress on the calling thread.
int usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

void write_file(const std::string &path, const std::vector<uint8_t> &png) {
    OutputFile out(path);
    out.write(png.data(), png.size());
    out.commit();
}

}  // namespace

// One frame on its way through the pool. Until `done` is set the worker owns the image, `png` and
// `error`; `done` and `ok` are handed over under the queue's mutex_. Finished jobs go to spare_
// and are reused with their buffers.
struct PngQueue::Job {
    PngQueue *queue = nullptr;
    Image image;
    std::string path, error;
    std::vector<uint8_t> png;
    bool done = false, ok = false;
};

PngQueue::PngQueue(int level) : level_(level) {}

// Workers hold raw pointers to the jobs and to this queue, so neither may go away before each job
// is done. With nothing queued the wait returns at once.
PngQueue::~PngQueue() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
        return std::all_of(queued_.begin(), queued_.end(), [](const std::unique_ptr<Job> &j) { return j->done; });
    });
    lock.unlock();
    if (pool_ != nullptr) movra_threadpool_free(pool_, 1);
}

void *PngQueue::run(void *argument) {
    Job &job = *static_cast<Job *>(argument);
    // The slow part runs without the lock, so workers compress side by side; only the result flags
    // need it.
    const bool ok = encode_png(job.image, job.queue->level_, job.png, job.error);
    const std::lock_guard<std::mutex> lock(job.queue->mutex_);
    job.ok = ok;
    job.done = true;
    job.queue->done_.notify_all();
    return nullptr;
}

void PngQueue::add(const Image &frame, const std::string &path) { queue(frame, nullptr, path); }

void PngQueue::take(Image &frame, const std::string &path) { queue(frame, &frame, path); }

void PngQueue::queue(const Image &frame, Image *owned, const std::string &path) {
    if (workers_ == 0) workers_ = std::min(kMaxWorkers, usable_cpus());
    const int workers = workers_;
    // 64 KiB is a 128x128 RGBA frame, which still goes to the pool. Anything smaller is written
    // here, after the queue is drained so that files keep their order.
    if (frame.bytes.size() < kParallelBytes || workers < 2) {
        while (!queued_.empty()) write_oldest();
        std::vector<uint8_t> png;
        std::string error;
        if (!encode_png(frame, level_, png, error)) throw ToolError("cannot write " + path + " as PNG: " + error);
        write_file(path, png);
        return;
    }
    if (pool_ == nullptr) {
        // The workers inherit a mask that keeps the cleanup signals on the
        // threads that may take them.
        sigset_t cleanup, old;
        sigemptyset(&cleanup);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&cleanup, s);
        pthread_sigmask(SIG_BLOCK, &cleanup, &old);
        pool_ = movra_threadpool_init(workers);
        // Restored before the null check, so a failed start throws with the caller's own signal
        // mask back in place.
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (pool_ == nullptr) throw ToolError("cannot write " + path + ": cannot start the compression threads");
        depth_ = size_t(workers) + 2;
    }
    std::unique_ptr<Job> job;
    if (!spare_.empty()) {
        job = std::move(spare_.back());
        spare_.pop_back();
    } else {
        job = std::make_unique<Job>();
        job->queue = this;
    }
    job->image.format = frame.format;
    job->image.width = frame.width;
    job->image.height = frame.height;
    if (owned != nullptr) {
        // The caller's frame leaves with the job's previous buffer, empty for a new job, otherwise
        // holding stale pixels.
        job->image.bytes.swap(owned->bytes);
    } else {
        job->image.bytes.resize(frame.bytes.size());
        std::memcpy(job->image.bytes.data(), frame.bytes.data(), frame.bytes.size());
    }
    job->path = path;
    job->done = job->ok = false;
    job->error.clear();
    Job *queued = job.get();
    // Queued before the hand-over, so that the job already has its owner when a worker gets the
    // pointer. If the pool refuses the task, the job is removed again, since waiting for its
    // `done` would never end.
    queued_.push_back(std::move(job));
    if (movra_threadpool_add_task(pool_, run, queued, 1) != 1) {
        queued_.pop_back();
        throw ToolError("cannot write " + path + ": cannot queue its compression");
    }
    while (queued_.size() >= depth_) write_oldest();
    // Files already compressed go into place now, not when the queue fills:
    // a stream that pauses (a live source) has every finished frame on disk.
    while (!queued_.empty() && front_done()) write_oldest();
}

bool PngQueue::front_done() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queued_.front()->done;
}

void PngQueue::write_oldest() {
    Job &job = *queued_.front();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return job.done; });
    }
    // Retired before the result is checked, so a failed frame does not block the next call. `job`
    // stays valid: only the pointer to it moves.
    std::unique_ptr<Job> taken = std::move(queued_.front());
    queued_.pop_front();
    spare_.push_back(std::move(taken));
    if (!job.ok) throw ToolError("cannot write " + job.path + " as PNG: " + job.error);
    write_file(job.path, job.png);
}

void PngQueue::finish() {
    while (!queued_.empty()) write_oldest();
}

}  // namespace wqcsc_tool
