/* SPDX-License-Identifier: BSD-3-Clause */
// Fault injection for the library's allocations and thread creations.
//
// The fault tests link the library's objects with -Wl,--wrap for malloc,
// calloc, realloc, free, every operator new and delete, and pthread_create
// (tests/fault.tests.cmake), so each such call the library makes comes here
// before the real one. While a test has armed the fixture, the calls are
// counted per kind and a chosen one, or every one from it on, fails the way
// the real call fails when memory or threads run out: null, std::bad_alloc
// (null for the nothrow forms), EAGAIN. Blocks allocated while armed are
// tracked until they are freed, so a leak is seen without LeakSanitizer.
//
// Arming is process-wide: between arm() and disarm() only the library may
// run (the tests make no allocation of their own there).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

namespace wqfault {

// alloc: malloc, realloc and every operator new; calloc; thread: pthread_create.
enum class Kind { alloc, calloc, thread };
constexpr int kKinds = 3;
constexpr Kind kAllKinds[kKinds] = {Kind::alloc, Kind::calloc, Kind::thread};

enum class Mode {
    once,  // only the n-th call fails
    from,  // the n-th call and every later one fail
};

struct Fault {
    Kind kind;
    Mode mode;
    uint64_t n;  // from 1
};
std::string describe(const Fault &f);

// What happened between arm() and disarm().
struct Tally {
    uint64_t calls[kKinds] = {};  // calls of each kind
    uint64_t failed = 0;          // calls made to fail
    uint64_t of(Kind k) const { return calls[static_cast<int>(k)]; }
};

void arm();                     // count only
void arm(const Fault &f);       // count, and fail as `f` says
void arm_failing_every_call();  // count, and fail every call of every kind
Tally disarm();

// Blocks allocated while armed and not freed yet (freeing is followed
// whether armed or not, on any thread).
size_t live_blocks();

// Threads of this process, from /proc/self/task.
int thread_count();

// The thread count to come back to: first starts and joins one thread, so
// that helper threads a sanitizer or emulator starts on first use are
// already there.
int baseline_threads();

// Waits until the process is back at `threads` threads (or fewer) with no
// live block, for at most `limit`; fails, saying what is left, if it is not
// back by then.
::testing::AssertionResult settle(int threads, std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// The failure points to try of one kind, given the number of calls of that
// kind in the counting run.
using PointPicker = std::function<std::vector<uint64_t>(Kind, uint64_t calls)>;
std::vector<uint64_t> every_point(Kind, uint64_t calls);
// The first and the last `edge` calls, and `inner` evenly spaced ones
// between them.
PointPicker sampled_points(uint64_t edge, uint64_t inner);

struct SweepResult {
    Tally counted;        // the counting run
    uint64_t runs = 0;  // failure runs made (each point once in each mode)
    uint64_t reached = 0;  // of them, those whose fault was reached
};

// Runs `body` armed to count only, then once for each picked point of each
// kind in both modes, calling `check` after every run (with null after the
// counting run). A failure run whose fault was never reached is reported,
// unless `calls_vary` (a body whose calls depend on timing, as automatic
// threads do: they take helpers after timing a frame's first band, so on a
// busy machine a run may take none); `reached` counts those that were.
// Stops at the first failed expectation.
SweepResult sweep(const std::function<void()> &body, const std::function<void(const Fault *)> &check,
                  const PointPicker &pick = every_point, bool calls_vary = false);

// Set under emulators and sanitizers, where the sweeps are scaled down.
bool slow_environment();

}  // namespace wqfault
