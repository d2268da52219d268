#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::app {

// The file stem as text, invalid UTF-8 replaced.
std::string file_stem_text(const std::filesystem::path& path);

// The first Markdown file in or under `node`, depth first, each node before
// its children.
std::optional<std::filesystem::path> find_first_md(const vault::FileTreeNode& node);

// The first Markdown file whose stem equals `name` (ASCII letters without
// regard to case).
std::optional<std::filesystem::path> find_md_by_stem(const vault::FileTreeNode& node,
                                                     std::string_view name);

// Whether two paths are the same component by component.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ombrix::app
