#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::vault {

class Vault;

inline constexpr size_t kMaxOpenTasks = 80;
inline constexpr size_t kTaskTextChars = 100;

// The open tasks ("- [ ] " or "* [ ] " after leading white space) of every
// Markdown note outside front matter and code fences, in tree order and line
// order; at most 80. Line numbers count the whole text. Never fails.
std::vector<VaultTaskItem> find_open_tasks(Vault& vault);

// Ticks off the open task on a 1-based line of the whole text: true when it
// was written, false when the line holds no open task (nothing written).
core::Result<bool> complete_task_at_line(Vault& vault, const std::filesystem::path& note,
                                         size_t line);

}  // namespace ombrix::vault
