/* SPDX-License-Identifier: BSD-3-Clause */
/* Counts the Trace lines of qemu's execution log (-d exec) read from a
 * pipe, one per executed instruction under -singlestep, and with --hist FILE
 * also how often each guest address ran ("<pc hex> <count> <flags2 hex>"
 * per line; flags2, the first field of the line, holds the Thumb bit on
 * AArch32). qemu flushes every line; a large pipe buffer and reads in
 * batches keep the writer from being woken for every line.
 *   qemu-arm -singlestep -d exec,nochain -D /dev/stdout prog | tracecount */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kSlots = 1 << 21 };
static struct {
    uint64_t pc, count;
    uint32_t flags;
} slots[kSlots];
static size_t used;

static void record(const char *line, const char *end) {
    /* "Trace 0: 0x7f42f80000c0 [00800480/3f7ee022/00000000/00000201] sym" */
    const char *p = memchr(line, '[', (size_t)(end - line));
    if (!p) return;
    char *q;
    const uint32_t flags = (uint32_t)strtoul(p + 1, &q, 16);
    if (*q != '/') return;
    const uint64_t pc = strtoull(q + 1, NULL, 16);
    size_t i = (size_t)((pc * 0x9E3779B97F4A7C15ull) >> 43) & (kSlots - 1);
    while (slots[i].count && slots[i].pc != pc) i = (i + 1) & (kSlots - 1);
    if (!slots[i].count) {
        if (++used > kSlots / 2) {
            fputs("tracecount: too many addresses\n", stderr);
            exit(1);
        }
        slots[i].pc = pc;
        slots[i].flags = flags;
    }
    ++slots[i].count;
}

int main(int argc, char **argv) {
    const char *hist = argc == 3 && !strcmp(argv[1], "--hist") ? argv[2] : NULL;
    if (argc != 1 && !hist) {
        fputs("usage: tracecount [--hist FILE] < qemu log\n", stderr);
        return 2;
    }
    static char buf[(1 << 20) + 4096];
    (void)fcntl(0, F_SETPIPE_SZ, 1 << 20);
    unsigned long long lines = 0;
    size_t kept = 0; /* bytes of an unfinished line at the start of buf */
    for (;;) {
        const ssize_t n = read(0, buf + kept, sizeof buf - 4096 - kept);
        if (n < 0) {
            perror("tracecount: read");
            return 1;
        }
        if (n == 0) break;
        char *p = buf, *end = buf + kept + n, *nl;
        while ((nl = memchr(p, '\n', (size_t)(end - p))) != NULL) {
            if (nl - p > 6 && !memcmp(p, "Trace ", 6)) {
                ++lines;
                if (hist) record(p, nl);
            }
            p = nl + 1;
        }
        kept = (size_t)(end - p);
        if (kept > 4096) kept = 0; /* not a Trace line */
        memmove(buf, p, kept);
        if ((size_t)n < (1 << 18)) {
            const struct timespec pause = {0, 2000000};
            nanosleep(&pause, NULL);
        }
    }
    if (hist) {
        FILE *f = fopen(hist, "w");
        if (!f) {
            perror(hist);
            return 1;
        }
        for (size_t i = 0; i < kSlots; ++i)
            if (slots[i].count) fprintf(f, "%llx %llu %x\n", (unsigned long long)slots[i].pc,
                                        (unsigned long long)slots[i].count, slots[i].flags);
        fclose(f);
    }
    printf("%llu\n", lines);
    return 0;
}
