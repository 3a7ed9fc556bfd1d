#pragma once

// The tool's one kind of failure: a message that main() prints on one line
// of stderr, prefixed with the program name, before exiting nonzero.
#include <stdexcept>
#include <string>

namespace wqcsc_tool {

struct ToolError : std::runtime_error {
    explicit ToolError(const std::string &message) : std::runtime_error(message) {}
};

}  // namespace wqcsc_tool
