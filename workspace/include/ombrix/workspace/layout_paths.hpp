#pragma once

// The file paths of a saved layout's tabs, kept relative to the vault so
// the layout still works after the vault folder was moved or copied.

#include <filesystem>

#include "ombrix/workspace/workspace.hpp"

namespace ombrix::workspace {

// The layout with every file tab's path that lies inside `root` written
// relative to it ("Sub/Note.md"); other paths are kept as they are.
PersistedPaneLayout layout_relative_to(PersistedPaneLayout layout,
                                       const std::filesystem::path& root);

// The layout as the window uses it: relative paths are made absolute under
// `root`, absolute paths that lie inside `root` (layouts saved before paths
// were relative) are kept, and tabs naming a file outside `root` (an old
// absolute path of a folder that was moved) are dropped. A pane's active
// tab stays the same tab when it is kept, else the one before it.
PersistedPaneLayout layout_resolved_in(PersistedPaneLayout layout,
                                       const std::filesystem::path& root);

}  // namespace ombrix::workspace
