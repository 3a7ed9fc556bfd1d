// SPDX-License-Identifier: BSD-3-Clause
// The thread pool under a fuzzer-chosen workload: a pool of 0 to 4 workers,
// a sequence of adds (blocking or not) of counting tasks, null routines and
// tasks that add further tasks when they run, adds to a null pool, and a
// final free that waits or stops the pool in the background. Every task
// whose add returned 1 must run exactly once (none at all without workers);
// for a background free the runs are awaited with a counter before the check.
// A rarer workload fills every task record behind a held task and checks
// that a non-blocking add is refused and a blocking one waits for a record.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fuzz_input.h"
#include "wqcore/threadpool.h"

using wqfuzz::Input;

namespace {

[[noreturn]] void fail(const char *what, int a, int b) {
    std::fprintf(stderr, "threadpool_fuzz: %s (%d, %d)\n", what, a, b);
    std::abort();
}

constexpr int kMaxNodes = 256;
constexpr int kMaxDepth = 3;

struct Run;

// One task, added by the fuzz input or, when its parent runs, by the parent.
struct Node {
    Run *run = nullptr;
    bool null_routine = false;
    bool block = false;  // how this node is added
    std::vector<int> children;
    std::atomic<int> runs{0};
    std::atomic<int> result{0};  // what its add returned (0: never added)
};

struct Run {
    movra_threadpool *pool = nullptr;
    std::vector<Node> nodes = std::vector<Node>(kMaxNodes);
    int used = 0;
    std::atomic<int> finished{0};  // routines that have returned their last write
};

void *task(void *arg);

void add(Run &r, Node &n) {
    n.result.store(movra_threadpool_add_task(r.pool, n.null_routine ? nullptr : task, &n, n.block ? 1 : 0));
}

void *task(void *arg) {
    Node &n = *static_cast<Node *>(arg);
    Run &r = *n.run;
    n.runs.fetch_add(1);
    for (int c : n.children) add(r, r.nodes[c]);
    r.finished.fetch_add(1);  // the node is not touched after this
    return nullptr;
}

int make_node(Input &in, Run &r, int depth) {
    if (r.used == kMaxNodes) return -1;
    const int id = r.used++;
    Node &n = r.nodes[id];
    n.run = &r;
    const uint8_t kind = in.u8();
    n.block = (kind & 0x80) != 0;
    switch (kind % 8) {
    case 0: n.null_routine = true; break;
    case 1:
    case 2:
        if (depth < kMaxDepth) {
            const int k = 1 + in.u8() % 6;
            for (int i = 0; i < k; ++i) {
                const int c = make_node(in, r, depth + 1);
                if (c >= 0) n.children.push_back(c);
            }
        }
        break;
    default: break;  // a plain counting task
    }
    return id;
}

bool counted_routine_ran(const Node &n) { return !n.null_routine && n.result.load() == 1; }

void wait_for(const std::atomic<int> &counter, int target, const char *what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (counter.load() < target) {
        if (std::chrono::steady_clock::now() > deadline) fail(what, counter.load(), target);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void fuzz_workload(Input &in) {
    const int workers = in.u8() % 5;
    Run r;
    r.pool = movra_threadpool_init(workers);
    if (r.pool == nullptr) fail("movra_threadpool_init failed", workers, 0);

    std::vector<int> top;
    const int ops = in.u8() % 48;
    for (int i = 0; i < ops && r.used < kMaxNodes; ++i) {
        if (in.u8() % 10 == 0) {
            const int rc = movra_threadpool_add_task(nullptr, task, nullptr, in.u8() & 1);
            if (rc != -1) fail("an add to a null pool did not return -1", rc, -1);
            continue;
        }
        const int id = make_node(in, r, 0);
        top.push_back(id);
        add(r, r.nodes[id]);
    }
    const bool wait = in.flag();

    // Far fewer tasks than task records: every add of a live pool succeeds.
    const int rc = movra_threadpool_free(r.pool, wait ? 1 : 0);
    if (rc != 0) fail("movra_threadpool_free failed", rc, wait);

    // Tasks that will run: those added from here, and (with workers) every
    // descendant of a counting task that runs.
    int expect = 0;
    if (workers > 0) {
        std::vector<int> todo(top);
        while (!todo.empty()) {
            const Node &n = r.nodes[todo.back()];
            todo.pop_back();
            if (n.null_routine) continue;
            ++expect;
            todo.insert(todo.end(), n.children.begin(), n.children.end());
        }
        if (!wait) wait_for(r.finished, expect, "background free: tasks did not all run");
    }
    if (r.finished.load() != expect) fail("the number of tasks run is wrong", r.finished.load(), expect);
    for (int i = 0; i < r.used; ++i) {
        const Node &n = r.nodes[i];
        const int result = n.result.load();
        if (result != 0 && result != 1) fail("an add failed with free task records", result, i);
        const int want = workers > 0 && counted_routine_ran(n) ? 1 : 0;
        if (n.runs.load() != want) fail("a task ran the wrong number of times", n.runs.load(), want);
    }
}

// One worker held by the first task; every other task record is queued behind
// it. A non-blocking add must then be refused with -2, a blocking one must
// wait until the held task is released and a record comes back.
void fuzz_saturate(Input &in) {
    movra_threadpool *pool = movra_threadpool_init(1);
    if (pool == nullptr) fail("movra_threadpool_init failed", 1, 0);
    static std::atomic<bool> gate;
    static std::atomic<int> ran;
    gate = false;
    ran = 0;
    auto held = [](void *) -> void * {
        while (!gate.load()) std::this_thread::yield();
        ran.fetch_add(1);
        return nullptr;
    };
    auto count = [](void *) -> void * {
        ran.fetch_add(1);
        return nullptr;
    };
    if (movra_threadpool_add_task(pool, held, nullptr, 0) != 1) fail("first add failed", 0, 0);
    for (int i = 1; i < THREADPOOL_CAPACITY; ++i) {
        const int rc = movra_threadpool_add_task(pool, count, nullptr, in.u8() & 1);
        if (rc != 1) fail("an add below capacity failed", rc, i);
    }
    const int refused = movra_threadpool_add_task(pool, count, nullptr, 0);
    if (refused != -2) fail("a non-blocking add to a full pool did not return -2", refused, -2);
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate = true;
    });
    const int blocked = movra_threadpool_add_task(pool, count, nullptr, 1);
    opener.join();
    if (blocked != 1) fail("a blocking add to a full pool did not return 1", blocked, 1);
    const bool wait = in.flag();
    if (movra_threadpool_free(pool, wait ? 1 : 0) != 0) fail("movra_threadpool_free failed", 0, 0);
    if (!wait) wait_for(ran, THREADPOOL_CAPACITY + 1, "background free: tasks did not all run");
    if (ran.load() != THREADPOOL_CAPACITY + 1) fail("the number of tasks run is wrong", ran.load(), THREADPOOL_CAPACITY + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    if (in.u8() == 0xFF)
        fuzz_saturate(in);
    else
        fuzz_workload(in);
    return 0;
}
