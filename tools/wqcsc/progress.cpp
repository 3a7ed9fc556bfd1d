// SPDX-License-Identifier: BSD-3-Clause
#include "progress.h"

#include <unistd.h>

#include <cinttypes>

namespace wqcsc_tool {

// Reports a running frame count and the average rate since construction. frame_done() takes the
// total so far, not an increment, and draws only when enough time has passed since last_; finish()
// skips that throttle, and both print through draw(). open_line_ records a terminal line still
// lacking its newline, which the destructor supplies if finish() never ran.
Progress::Progress(bool enabled, std::optional<uint64_t> total)
    : enabled_(enabled && (!total || *total > 1)), tty_(isatty(fileno(stderr)) != 0), total_(total),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

Progress::~Progress() {
    if (open_line_) std::fputc('\n', out_);
}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::frame_done(uint64_t done) {
    // With an unknown total, a lone frame shows only here, by the count never reaching 2.
    if (!enabled_ || done < 2) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < (tty_ ? std::chrono::milliseconds(250) : std::chrono::milliseconds(1000))) return;
    last_ = now;
    draw(done, false);
}

void Progress::finish(uint64_t done) {
    if (!enabled_ || done < 2) return;
    draw(done, true);
}

void Progress::draw(uint64_t done, bool final) {
    const double s = seconds();
    // 120 frames after 4 s give 30.0; the guard avoids dividing by zero.
    const double fps = s > 0 ? double(done) / s : 0.0;
    if (tty_) std::fputc('\r', out_);
    if (final) {
        std::fprintf(out_, "wqcsc: %" PRIu64 " frames in %.2f s, %.1f fps", done, s, fps);
    } else if (total_) {
        std::fprintf(out_, "wqcsc: %" PRIu64 " of %" PRIu64 " frames, %.1f fps", done, *total_, fps);
    } else {
        std::fprintf(out_, "wqcsc: %" PRIu64 " frames, %.1f fps", done, fps);
    }
    if (tty_ && !final) {
        std::fputs("\033[K", out_);  // clears what a longer line left
        open_line_ = true;
    } else {
        std::fputs(tty_ ? "\033[K\n" : "\n", out_);
        open_line_ = false;
    }
    std::fflush(out_);
}

}  // namespace wqcsc_tool
