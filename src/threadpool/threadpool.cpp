// SPDX-License-Identifier: BSD-3-Clause
// Fixed-capacity thread pool on POSIX threads.
//
// Every task record and both rings live inside the pool record, so after
// creation nothing is allocated: a record travels free_ring -> adding thread
// -> job_ring -> worker -> free_ring. Each ring has its own lock and
// condition; a condition is broadcast only when its ring goes from empty to
// one entry (every waiter waits on an empty ring, so that reaches all of
// them) and job_cond once more when the pool stops.

#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>

#include "threadpool/threadpool_internal.h"
#include "wqcore/threadpool.h"

namespace {

constexpr int32_t kLastSlot = THREADPOOL_CAPACITY - 1;
constexpr int32_t kMaxThreads = 65535;  // thread_count is 16 bits wide

void ring_clear(task_ring *ring) {
    for (int32_t i = 0; i < THREADPOOL_CAPACITY; ++i) {
        ring->slots[i] = nullptr;
    }
    ring->head = 0;
    ring->tail = 0;
    ring->count = 0;
}

// Appends `task`; refused when the ring is full or the tail slot is taken.
bool ring_put(task_ring *ring, threadpool_task *task) {
    if (ring->count == THREADPOOL_CAPACITY || ring->slots[ring->tail] != nullptr) {
        return false;
    }
    ring->slots[ring->tail] = task;
    ring->tail = ring->tail == kLastSlot ? 0 : ring->tail + 1;
    ring->count += 1;
    return true;
}

// Removes the oldest entry; only called with count > 0. Returns the slot's
// content, which is null only if the ring was corrupted.
threadpool_task *ring_take(task_ring *ring) {
    ring->count -= 1;
    threadpool_task *task = ring->slots[ring->head];
    ring->slots[ring->head] = nullptr;
    if (ring->count == 0) {
        ring->head = 0;
        ring->tail = 0;
    } else {
        ring->head = ring->head == kLastSlot ? 0 : ring->head + 1;
    }
    return task;
}

// Destroys the first `made` synchronisation objects, in reverse order of
// creation (free_lock, job_lock, free_cond, job_cond).
void destroy_sync(movra_threadpool *pool, int made) {
    if (made > 3) pthread_cond_destroy(&pool->job_cond);
    if (made > 2) pthread_cond_destroy(&pool->free_cond);
    if (made > 1) pthread_mutex_destroy(&pool->job_lock);
    if (made > 0) pthread_mutex_destroy(&pool->free_lock);
}

// Returns a record that an add took from free_ring but could not queue.
void give_back(movra_threadpool *pool, threadpool_task *task) {
    task->routine = nullptr;
    task->argument = nullptr;
    if (pthread_mutex_lock(&pool->free_lock) != 0) {
        return;
    }
    if (ring_put(&pool->free_ring, task) && pool->free_ring.count == 1) {
        pthread_cond_broadcast(&pool->free_cond);
    }
    pthread_mutex_unlock(&pool->free_lock);
}

// Starts a detached thread running threadpool_shutdown; returns 0 or the
// error code of the attribute or thread creation call.
int start_background_shutdown(movra_threadpool *pool) {
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) {
        return rc;
    }
    rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (rc == 0) {
        pthread_t thread;
        rc = pthread_create(&thread, &attr, threadpool_shutdown, pool);
    }
    pthread_attr_destroy(&attr);
    return rc;
}

}  // namespace

void *threadpool_worker(void *arg) {
    movra_threadpool *pool = static_cast<movra_threadpool *>(arg);
    for (;;) {
        if (pthread_mutex_lock(&pool->job_lock) != 0) {
            return nullptr;
        }
        // stop is only looked at once the queue is empty, so a stopping pool
        // still runs everything queued before its workers leave.
        while (pool->job_ring.count == 0) {
            if (pool->stop != 0) {
                pthread_mutex_unlock(&pool->job_lock);
                return nullptr;
            }
            if (pthread_cond_wait(&pool->job_cond, &pool->job_lock) != 0) {
                pthread_mutex_unlock(&pool->job_lock);
                return nullptr;
            }
        }
        threadpool_task *task = ring_take(&pool->job_ring);
        if (pthread_mutex_unlock(&pool->job_lock) != 0 || task == nullptr) {
            return nullptr;
        }

        // No lock is held here, so the routine may add tasks itself.
        if (task->routine != nullptr) {
            task->routine(task->argument);
        }
        task->routine = nullptr;
        task->argument = nullptr;

        if (pthread_mutex_lock(&pool->free_lock) != 0) {
            return nullptr;
        }
        if (!ring_put(&pool->free_ring, task)) {
            pthread_mutex_unlock(&pool->free_lock);
            return nullptr;
        }
        if (pool->free_ring.count == 1 && pthread_cond_broadcast(&pool->free_cond) != 0) {
            pthread_mutex_unlock(&pool->free_lock);
            return nullptr;
        }
        if (pthread_mutex_unlock(&pool->free_lock) != 0) {
            return nullptr;
        }
    }
}

void *threadpool_shutdown(void *arg) {
    movra_threadpool *pool = static_cast<movra_threadpool *>(arg);
    if (pthread_mutex_lock(&pool->job_lock) != 0) {
        return nullptr;
    }
    pool->stop = 1;
    if (pthread_cond_broadcast(&pool->job_cond) != 0) {
        pthread_mutex_unlock(&pool->job_lock);
        return nullptr;
    }
    if (pthread_mutex_unlock(&pool->job_lock) != 0) {
        return nullptr;
    }
    for (uint32_t i = 0; i < pool->thread_count; ++i) {
        pthread_join(pool->threads[i], nullptr);
    }
    free(pool->threads);
    destroy_sync(pool, 4);
    free(pool);
    return nullptr;
}

extern "C" {

movra_threadpool *movra_threadpool_init(int32_t count) {
    if (count < 0 || count > kMaxThreads) {
        return nullptr;
    }
    movra_threadpool *pool = static_cast<movra_threadpool *>(malloc(sizeof(movra_threadpool)));
    if (pool == nullptr) {
        return nullptr;
    }
    pool->stop = 0;

    int made = 0;
    if (pthread_mutex_init(&pool->free_lock, nullptr) == 0) {
        ++made;
        if (pthread_mutex_init(&pool->job_lock, nullptr) == 0) {
            ++made;
            if (pthread_cond_init(&pool->free_cond, nullptr) == 0) {
                ++made;
                if (pthread_cond_init(&pool->job_cond, nullptr) == 0) {
                    ++made;
                }
            }
        }
    }
    if (made != 4) {
        destroy_sync(pool, made);
        free(pool);
        return nullptr;
    }

    ring_clear(&pool->job_ring);
    ring_clear(&pool->free_ring);
    for (int32_t i = 0; i < THREADPOOL_CAPACITY; ++i) {
        threadpool_task *task = &pool->tasks[i];
        task->routine = nullptr;
        task->argument = nullptr;
        if (!ring_put(&pool->free_ring, task)) {
            destroy_sync(pool, 4);
            free(pool);
            return nullptr;
        }
    }

    // malloc(0) may legitimately give null; a worker-less pool needs no array.
    pool->threads = static_cast<pthread_t *>(malloc(static_cast<size_t>(count) * sizeof(pthread_t)));
    if (pool->threads == nullptr && count > 0) {
        destroy_sync(pool, 4);
        free(pool);
        return nullptr;
    }

    pool->thread_count = 0;
    while (pool->thread_count < count) {
        if (pthread_create(&pool->threads[pool->thread_count], nullptr, threadpool_worker, pool) != 0) {
            // Hand the workers already started to a background stop. If even
            // that thread cannot start, stop here: nothing is queued, so the
            // workers leave at once and the join is short.
            if (start_background_shutdown(pool) != 0) {
                threadpool_shutdown(pool);
            }
            return nullptr;
        }
        pool->thread_count = static_cast<uint16_t>(pool->thread_count + 1);
    }
    return pool;
}

int32_t movra_threadpool_add_task(movra_threadpool *pool, void *(*routine)(void *), void *argument, int32_t block) {
    if (pool == nullptr) {
        return -1;
    }
    if (pthread_mutex_lock(&pool->free_lock) != 0) {
        return -1;
    }
    while (pool->free_ring.count == 0) {
        if (block == 0) {
            return pthread_mutex_unlock(&pool->free_lock) != 0 ? -1 : -2;
        }
        if (pthread_cond_wait(&pool->free_cond, &pool->free_lock) != 0) {
            pthread_mutex_unlock(&pool->free_lock);
            return -1;
        }
    }
    threadpool_task *task = ring_take(&pool->free_ring);
    if (task == nullptr) {
        pthread_mutex_unlock(&pool->free_lock);
        return -1;
    }
    if (pthread_mutex_unlock(&pool->free_lock) != 0) {
        // The state of free_lock is unknown, so the record cannot safely be
        // put back (a default mutex does not fail to unlock in practice).
        return -1;
    }

    task->routine = routine;
    task->argument = argument;

    if (pthread_mutex_lock(&pool->job_lock) != 0) {
        give_back(pool, task);
        return -1;
    }
    if (!ring_put(&pool->job_ring, task)) {
        pthread_mutex_unlock(&pool->job_lock);
        give_back(pool, task);
        return -1;
    }
    if (pool->job_ring.count == 1 && pthread_cond_broadcast(&pool->job_cond) != 0) {
        // The record is the ring's only entry and job_lock is still held, so
        // it can be taken back out: the failed add leaves nothing queued and
        // loses no record.
        ring_take(&pool->job_ring);
        pthread_mutex_unlock(&pool->job_lock);
        give_back(pool, task);
        return -1;
    }
    if (pthread_mutex_unlock(&pool->job_lock) != 0) {
        return -1;
    }
    return 1;
}

int32_t movra_threadpool_free(movra_threadpool *pool, int32_t wait) {
    if (wait != 0) {
        threadpool_shutdown(pool);
        return 0;
    }
    int rc = start_background_shutdown(pool);
    if (rc == 0) {
        return 0;
    }
    // No thread to stop it: mark the pool stopped and leave it in place.
    if (pthread_mutex_lock(&pool->job_lock) == 0) {
        pool->stop = 1;
        pthread_mutex_unlock(&pool->job_lock);
    }
    return rc;
}

}  // extern "C"
