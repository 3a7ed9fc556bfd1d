/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// PNG files of a sequence compressed in parallel on the library's thread
// pool and written in order. The calling thread alone creates, writes and
// names the files (one at a time, each complete and in place before the
// next is begun), so the signal handler's list of temporary files is only
// ever changed by the thread that holds the signals back; the workers only
// compress into memory, with the cleanup signals blocked. Memory holds a
// few frames per worker, whatever the length of the sequence.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "image.h"

struct movra_threadpool;

namespace wqcsc_tool {

class PngQueue {
public:
    // `level`: the zlib level, 0 to 9.
    explicit PngQueue(int level);
    // Waits for every frame still being compressed; writes none of them.
    ~PngQueue();
    PngQueue(const PngQueue &) = delete;
    PngQueue &operator=(const PngQueue &) = delete;

    // Compresses `frame` (RGBA or RGB24, copied) into the file `path`, which
    // appears complete under its name once the frames before it have.
    // Throws ToolError for a frame before it that could not be written.
    void add(const Image &frame, const std::string &path);
    // The same without the copy: `frame` gets a spare buffer in exchange.
    void take(Image &frame, const std::string &path);
    // Writes every frame still queued; throws ToolError.
    void finish();

private:
    struct Job;
    static void *run(void *job);
    // Queues `frame`: copied, or exchanged when `owned` is the same frame.
    void queue(const Image &frame, Image *owned, const std::string &path);
    void write_oldest();
    bool front_done();
    int level_;
    movra_threadpool *pool_ = nullptr;
    int workers_ = 0;   // threads of the pool, once known
    size_t depth_ = 0;  // frames queued at most
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Job>> queued_;
    std::vector<std::unique_ptr<Job>> spare_;
};

}  // namespace wqcsc_tool
