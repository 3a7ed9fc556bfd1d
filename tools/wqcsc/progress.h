/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Progress of a conversion of several frames, on standard error: frames
// done, of how many when known, and frames per second. On a terminal the
// line is redrawn in place (at most four times a second); otherwise a plain
// line is printed about once a second. Nothing is shown for a single frame.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace wqcsc_tool {

class Progress {
public:
    // `enabled` false (-q) silences it; `total` is the number of frames to
    // convert when it is known.
    Progress(bool enabled, std::optional<uint64_t> total);
    // Ends a line left open on a terminal, so an error starts a line of its own.
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void frame_done(uint64_t done);
    // The final line: frames, time, frames per second.
    void finish(uint64_t done);

private:
    double seconds() const;
    void draw(uint64_t done, bool final);
    FILE *out_ = stderr;
    bool enabled_, tty_, open_line_ = false;
    std::optional<uint64_t> total_;
    std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace wqcsc_tool
