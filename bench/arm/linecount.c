/* Counts the lines written to a pipe, cheaply for a writer that makes one
 * small write per line (qemu's execution log flushes every line): a large
 * pipe buffer and reads in big batches keep the writer from being woken up
 * for every line.
 *   qemu-arm ... -D /dev/stdout prog | linecount */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(void) {
    static char buf[1 << 20];
    (void)fcntl(0, F_SETPIPE_SZ, 1 << 20);
    unsigned long long lines = 0;
    for (;;) {
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0) { perror("read"); return 1; }
        if (n == 0) break;
        for (char *p = buf, *end = buf + n; (p = memchr(p, '\n', (size_t)(end - p))) != NULL; ++p) ++lines;
        if ((size_t)n < sizeof buf / 4) {
            const struct timespec pause = {0, 2000000};
            nanosleep(&pause, NULL);
        }
    }
    printf("%llu\n", lines);
    return 0;
}
