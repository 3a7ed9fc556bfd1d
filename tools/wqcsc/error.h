/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// The tool's one kind of failure: a message that main() prints on one line
// of stderr, prefixed with the program name, before exiting nonzero.
#include <stdexcept>
#include <string>

namespace wqcsc_tool {

struct ToolError : std::runtime_error {
    explicit ToolError(const std::string &message) : std::runtime_error(message) {}
};

// A failure the command line must fix (exit status 2), found only once the
// input is open: standard input of no format it announces, and no -f.
struct UsageError : ToolError {
    explicit UsageError(const std::string &message) : ToolError(message) {}
};

}  // namespace wqcsc_tool
