#include "ui/vault_session/vault_paths.hpp"

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string file_stem_text(const std::filesystem::path& path) {
    return core::to_valid_utf8(path.stem().native());
}

std::optional<std::filesystem::path> find_first_md(const vault::FileTreeNode& node) {
    if (node.node_type == vault::NodeType::Markdown) return node.path;
    for (const auto& child : node.children) {
        if (auto found = find_first_md(child)) return found;
    }
    return std::nullopt;
}

namespace {

// The stem of a file name as `std::filesystem::path::stem` takes it: the
// name up to its last dot, the whole name when the dot is the first
// character or there is none.
std::string_view name_stem(std::string_view file_name) {
    size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return file_name;
    return file_name.substr(0, dot);
}

const vault::FileTreeNode* find_md_node_by_stem(const vault::FileTreeNode& node,
                                                std::string_view name) {
    // The tree keeps each name as text (empty when it is not valid UTF-8),
    // so a walk over a large vault compares without building paths.
    if (node.node_type == vault::NodeType::Markdown && !node.name.empty() &&
        core::ascii_iequals(name_stem(node.name), name)) {
        return &node;
    }
    for (const auto& child : node.children) {
        if (const auto* found = find_md_node_by_stem(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::optional<std::filesystem::path> find_md_by_stem(const vault::FileTreeNode& node,
                                                     std::string_view name) {
    if (const auto* found = find_md_node_by_stem(node, name)) return found->path;
    return std::nullopt;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return core::path_starts_with(a, b) && core::path_starts_with(b, a);
}

}  // namespace ombrix::app
