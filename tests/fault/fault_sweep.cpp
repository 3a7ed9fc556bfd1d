// SPDX-License-Identifier: BSD-3-Clause
// Sweeps over failure points, and the checks that nothing is left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fault/fault_injection.h"

namespace wqfault {

// Finds out how many calls a body makes, then reruns it with chosen ones failing and checks that
// nothing is left behind. sweep makes one counting run, passes the count of each kind to the
// picker, and for each picked number arms, runs, disarms and checks once per mode. The check comes
// from the caller and can use settle, which compares the process with a thread count taken earlier
// by baseline_threads.
std::string describe(const Fault &f) {
    static const char *const kNames[kKinds] = {"malloc/new", "calloc", "pthread_create"};
    return std::string(kNames[static_cast<int>(f.kind)]) + " #" + std::to_string(f.n) +
           (f.mode == Mode::once ? " failing once" : " and every later one failing");
}

int thread_count() {
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    int n = 0;
    // Each thread has a directory named by its number; this skips the "." and ".." entries.
    while (const dirent *e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

int baseline_threads() {
    std::thread([] {}).join();
    // The joined thread may linger in /proc for a while (under qemu, its host
    // thread does): wait for the count to hold still for 20 ms.
    int last = thread_count(), still = 0;
    // Any change in the count restarts the 20 quiet readings. After 2000 tries the latest reading
    // is returned even if it never held still.
    for (int tries = 0; still < 20 && tries < 2000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int now = thread_count();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

::testing::AssertionResult settle(int threads, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A joined thread leaves /proc a moment after the join returns: poll
    // finely at first, then every millisecond.
    for (int tries = 0;; ++tries) {
        const int now = thread_count();
        const size_t blocks = live_blocks();
        if (now <= threads && blocks == 0) return ::testing::AssertionSuccess();
        // Tested after the state, so even a zero limit gets one full look.
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "after " << limit.count() << " ms: " << now << " threads (from "
                                                 << threads << ") and " << blocks << " blocks of the library left";
        std::this_thread::sleep_for(tries < 100 ? std::chrono::microseconds(20) : std::chrono::microseconds(1000));
    }
}

std::vector<uint64_t> every_point(Kind, uint64_t calls) {
    std::vector<uint64_t> points;
    for (uint64_t n = 1; n <= calls; ++n) points.push_back(n);
    return points;
}

PointPicker sampled_points(uint64_t edge, uint64_t inner) {
    return [edge, inner](Kind, uint64_t calls) {
        // With edge 4 and inner 3, up to 11 calls are all tried. Beyond that the two ends cannot
        // overlap and the subtraction below cannot wrap.
        if (calls <= 2 * edge + inner) return every_point(Kind::alloc, calls);
        std::vector<uint64_t> points;
        for (uint64_t n = 1; n <= edge; ++n) points.push_back(n);
        const uint64_t span = calls - 2 * edge;
        // For 100 calls with edge 4 and inner 3, span is 92 and the points are 27, 50 and 73,
        // between 1..4 and 97..100.
        for (uint64_t i = 1; i <= inner; ++i) points.push_back(edge + i * span / (inner + 1));
        for (uint64_t n = calls - edge + 1; n <= calls; ++n) points.push_back(n);
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points;
    };
}

SweepResult sweep(const std::function<void()> &body, const std::function<void(const Fault *)> &check,
                  const PointPicker &pick, bool calls_vary) {
    SweepResult result;
    uint64_t reached = 0;
    arm();
    body();
    result.counted = disarm();
    check(nullptr);
    // A fatal assertion inside check only leaves check itself, so the failure has to be asked for
    // here.
    if (::testing::Test::HasFailure()) return result;
    for (Kind kind : kAllKinds)
        for (uint64_t n : pick(kind, result.counted.of(kind)))
            for (Mode mode : {Mode::once, Mode::from}) {
                const Fault fault{kind, mode, n};
                // Built before arming, so that its own allocations are neither counted nor failed.
                SCOPED_TRACE(describe(fault));
                arm(fault);
                body();
                const Tally t = disarm();
                // The calls before the n-th are those of the counting run, so
                // the fault must have been reached.
                if (!calls_vary) {
                    EXPECT_GE(t.failed, 1u) << "the fault was never reached";
                }
                reached += t.failed >= 1 ? 1 : 0;
                check(&fault);
                ++result.runs;
                if (::testing::Test::HasFailure()) return result;
            }
    // Set only when the sweep completes; an early return leaves it at 0.
    result.reached = reached;
    return result;
}

bool slow_environment() {
    const char *v = std::getenv("WQCSC_SLOW");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

}  // namespace wqfault
