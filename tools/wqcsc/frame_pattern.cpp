// SPDX-License-Identifier: BSD-3-Clause
#include "frame_pattern.h"

#include <cinttypes>
#include <cstdio>

#include "error.h"

namespace wqcsc_tool {

namespace {

// The position and zero-padded width of the one number conversion.
struct PatternField {
    // `at` stays npos when the name has no number conversion, and the callers test for that.
    size_t at = std::string::npos, length = 0;
    int width = 0;
};

PatternField find_field(const std::string &name) {
    PatternField field;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') continue;
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < name.size() && name[j] >= '0' && name[j] <= '9') ++j;
        // The count j - i includes the '%', so at most three digits pass, and the first must be 0:
        // %099d is accepted, %4d is not.
        if (j == name.size() || name[j] != 'd' || j - i > 4 || (j > i + 1 && name[i + 1] != '0'))
            throw ToolError("bad file name pattern '" + name + "': use %d or %0Nd (N at most 99) for the frame number, %% for '%'");
        if (field.at != std::string::npos)
            throw ToolError("bad file name pattern '" + name + "': more than one frame number");
        field.at = i;
        field.length = j + 1 - i;
        // At most three digits get here, so stoi cannot overflow; a bare %d gives width 0, meaning
        // no padding.
        field.width = j > i + 1 ? std::stoi(name.substr(i + 1, j - i - 1)) : 0;
        i = j;
    }
    return field;
}

}  // namespace

bool is_frame_pattern(const std::string &name) { return find_field(name).at != std::string::npos; }

std::string frame_file_name(const std::string &pattern, uint64_t index) {
    const PatternField field = find_field(pattern);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i == field.at) {
            // Room to spare: the width is at most 99 and a 64-bit number has at most 20 digits.
            char number[128];
            std::snprintf(number, sizeof number, "%0*" PRIu64, field.width, index);
            out += number;
            // Stops on the 'd', and the loop's own increment steps past it.
            i += field.length - 1;
        } else {
            out.push_back(pattern[i]);
            // find_field() has already refused a lone '%', so a second one follows here and is
            // dropped.
            if (pattern[i] == '%') ++i;  // "%%"
        }
    }
    return out;
}

}  // namespace wqcsc_tool
