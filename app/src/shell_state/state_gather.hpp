#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/workspace/workspace.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

// Helpers that turn the window's fields into the values of the vault state
// file. Paths outside the vault root are left out.

// `path` relative to `root` as text (invalid UTF-8 replaced); none when it
// does not lie under the root.
std::optional<std::string> vault_relative_text(const fs::path& root, const fs::path& path);

// The file tabs of the active pane, in tab order, relative to the root; the
// pinned ones are also listed in `pinned`. No active pane gives two empty
// lists.
void collect_open_tabs(const workspace::WorkspaceState& workspace, const fs::path& root,
                       std::vector<std::string>& open, std::vector<std::string>& pinned);

// The paths under the root as relative texts, in the given order.
std::vector<std::string> vault_relative_texts(const fs::path& root,
                                              const std::vector<fs::path>& paths);

// The same, sorted ascending by byte order (collapsed folders).
std::vector<std::string> sorted_vault_relative_texts(const fs::path& root,
                                                     const std::vector<fs::path>& paths);

}  // namespace ombrix::app
