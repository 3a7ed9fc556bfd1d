/* SPDX-License-Identifier: BSD-3-Clause */
/* The pool record and its internal routines, visible to the pool's tests. */
#ifndef WQCORE_THREADPOOL_INTERNAL_H
#define WQCORE_THREADPOOL_INTERNAL_H

#include <pthread.h>
#include <stdint.h>

#include "wqcore/threadpool.h"

/* One unit of work. Both fields are null while the record is free. */
struct threadpool_task {
    void *(*routine)(void *);
    void *argument;
};

/* Bounded FIFO of task record addresses. head is the oldest entry, tail the
 * slot the next entry fills; both stay in [0, THREADPOOL_CAPACITY) and are
 * reset to 0 whenever the ring empties. Empty slots hold null. */
struct task_ring {
    int32_t head;
    int32_t tail;
    int32_t count;
    threadpool_task *slots[THREADPOOL_CAPACITY];
};

/* free_lock guards free_ring; job_lock guards job_ring and stop. The two are
 * never held together, and neither is held while a task runs. */
struct movra_threadpool {
    task_ring job_ring;
    task_ring free_ring;
    threadpool_task tasks[THREADPOOL_CAPACITY];
    uint16_t thread_count;
    uint16_t stop;
    pthread_t *threads;
    pthread_mutex_t free_lock;
    pthread_mutex_t job_lock;
    pthread_cond_t free_cond;
    pthread_cond_t job_cond;
};

/* Routine of every worker thread; `pool` is the movra_threadpool. Returns null. */
void *threadpool_worker(void *pool);

/* Stops the pool, joins its workers and releases it; `pool` is the
 * movra_threadpool. Returns null. */
void *threadpool_shutdown(void *pool);

#endif
