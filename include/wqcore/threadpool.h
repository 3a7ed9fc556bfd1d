/* SPDX-License-Identifier: BSD-3-Clause */
/** @file
 * A fixed-capacity pool of worker threads running queued tasks. Each task is
 * a routine and one pointer argument; the routine's result is ignored. All
 * task storage is made when the pool is created, so adding and running a
 * task never allocate. A running task may add further tasks.
 */
#ifndef WQCORE_THREADPOOL_H
#define WQCORE_THREADPOOL_H

#include <stdint.h>

#include "wqcore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Number of task records in a pool: at most this many tasks are queued or running. */
#define THREADPOOL_CAPACITY 10000

/** A pool of worker threads and its task queue, made by movra_threadpool_init. */
typedef struct movra_threadpool movra_threadpool;

/** Creates a pool with `count` worker threads (0 to 65535; 0 makes a pool with
 * no workers). Returns the pool, or null on any failure. */
WQCSC_API movra_threadpool *movra_threadpool_init(int32_t count);

/** Queues routine(argument). With `block` nonzero, waits for a free task record
 * when all are in use. Returns 1 when queued, -2 when no record is free and
 * `block` is 0, -1 on any other failure (including a null pool); nothing is
 * queued unless the result is 1. */
WQCSC_API int32_t movra_threadpool_add_task(movra_threadpool *pool, void *(*routine)(void *), void *argument,
                                            int32_t block);

/** Stops the pool: every task already queued still runs, then the workers exit
 * and the pool is released. With `wait` nonzero this happens before the call
 * returns; with `wait` 0 a background thread does it and the call returns at
 * once. Returns 0, or the thread-creation error code when the background stop
 * cannot be started: then nothing is released, and the pool, already
 * stopping, is still the caller's to free again (with `wait` nonzero, for
 * instance). `pool` must not be null and must not be used after a free that
 * returned 0. */
WQCSC_API int32_t movra_threadpool_free(movra_threadpool *pool, int32_t wait);

#ifdef __cplusplus
}
#endif

#endif
