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

std::optional<std::filesystem::path> find_md_by_stem(const vault::FileTreeNode& node,
                                                     std::string_view name) {
    if (node.node_type == vault::NodeType::Markdown) {
        std::string stem = node.path.stem().native();
        if (core::is_valid_utf8(stem) && core::ascii_iequals(stem, name)) return node.path;
    }
    for (const auto& child : node.children) {
        if (auto found = find_md_by_stem(child, name)) return found;
    }
    return std::nullopt;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return core::path_starts_with(a, b) && core::path_starts_with(b, a);
}

}  // namespace ombrix::app
