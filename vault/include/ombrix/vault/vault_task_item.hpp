#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ombrix::vault {

// One line of a note found by a vault scan: an open task, a backlink line or
// an unlinked mention.
struct VaultTaskItem {
    std::filesystem::path path;  // absolute path of the note
    std::string title;           // the note's file stem (its name when the stem is not UTF-8)
    std::string text;            // the task text, or the trimmed and cut line
    // 1-based, counted from the first line of the body (after the front
    // matter and the blank lines after it), as the note's editor numbers its
    // lines.
    size_t line = 0;

    friend bool operator==(const VaultTaskItem&, const VaultTaskItem&) = default;
};

}  // namespace ombrix::vault
