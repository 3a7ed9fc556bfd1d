/* SPDX-License-Identifier: BSD-3-Clause */
// How many helpers a threaded frame conversion queues: a function of the
// frame, the pool and what else is running only, so that the choice can be
// tested apart from any pool (tests/helper_plan_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wqcsc {

struct HelperDemand {
    size_t pixels = 0;          // width x height
    size_t bands = 0;           // bands the frame is cut into
    size_t bytes = 0;           // bytes the conversion reads and writes
    int32_t threads = 0;        // the options' threads
    bool callers_pool = false;  // helpers go to the caller's pool, else to the library's
    int32_t workers = 0;        // the pool's workers (the library's: its helper threads)
    int32_t pool_calls = 1;     // conversions planning on this pool now, this one among them
    int32_t running = 1;        // conversions planning helpers in the process now, this one among them
    int32_t cpus = 1;           // processors the process may run on
    // Automatic threads only: the first band, converted on the calling
    // thread before the plan is made.
    uint64_t first_band_ns = 0;
    size_t first_band_bytes = 0;
};

// Automatic threads: whether helpers are possible at all (a frame of 512 Ki
// pixels or more, processors to spare), before the first band is timed.
bool auto_may_help(const HelperDemand &d);

// Helpers to queue; 0: the calling thread converts the frame alone.
//   threads 1, library's pool: none.
//   threads n >= 2, library's pool: n - 1 (as the frame's bands and the
//     pool's workers allow).
//   a caller's pool (threads 0 or 1 alike; n >= 2 caps the helpers at n - 1):
//     a thread per 512 Ki pixels, at most 8; a lone call on the pool up to
//     one helper per worker, calls sharing it threads (their own included)
//     up to the workers divided among them; and within the processors
//     divided among the calls planning helpers (each converts on its own
//     thread too).
//   threads 0, library's pool: helpers only where they pay in processor
//     time. A conversion whose first band ran at memory speed gains little
//     from more threads but pays for each in stalls, so the frame's threads
//     together move at most 20 bytes a nanosecond (as fast as one thread of
//     RGBA <-> NV12 goes on its own); each thread needs 500 us of the
//     frame's estimated work (waking a helper costs tens of microseconds of
//     two threads' time); at most 3; and within the share of the processors
//     as above.
int32_t helpers_for(const HelperDemand &d);

}  // namespace wqcsc
