#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::vault {

class Vault;

inline constexpr size_t kMaxOpenTasks = 80;
inline constexpr size_t kTaskTextChars = 100;

// The text `find_open_tasks` lists for an open task with nothing after its box.
inline constexpr std::string_view kUnnamedTaskText = "(未命名待办)";

// How a list shows a listed task's text: as it is, except that a task with
// nothing after its box reads "(untitled task)" in English.
std::string_view shown_task_text(std::string_view listed, bool chinese);

// The open tasks ("- [ ] " or "* [ ] " after leading white space) of every
// Markdown note outside front matter and code fences, in tree order and line
// order; at most 80. Line numbers count from the body's first line, as the
// note's editor numbers them (see VaultTaskItem). Never fails.
std::vector<VaultTaskItem> find_open_tasks(Vault& vault);

// What a line must still hold before its task is ticked off.
struct TaskLineCheck {
    // The task's text as `find_open_tasks` listed it (trimmed, cut to 100
    // characters, "(未命名待办)" when empty); none accepts any open task.
    std::optional<std::string> expected_text;
};

// Ticks off the open task on a 1-based line of the body, numbered as
// `find_open_tasks` numbers it: true when it
// was written, false when the line holds no open task, or not the expected
// one (nothing written then).
core::Result<bool> complete_task_at_line(Vault& vault, const std::filesystem::path& note,
                                         size_t line, const TaskLineCheck& check = {});

}  // namespace ombrix::vault
