#include "ombrix/vault/file_tree.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

bool ends_with_ascii_ci(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return core::ascii_iequals(name.substr(name.size() - suffix.size()), suffix);
}

NodeType type_from_extension(std::string_view ext) {
    std::string lower = core::ascii_lower(ext);
    if (lower == "md" || lower == "markdown") return NodeType::Markdown;
    if (lower == "canvas") return NodeType::Canvas;
    if (lower == "base") return NodeType::Base;
    if (lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "gif" || lower == "svg" ||
        lower == "webp") {
        return NodeType::Image;
    }
    if (lower == "pdf") return NodeType::Pdf;
    return NodeType::Other;
}

bool is_directory_followed(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using FolderId = std::pair<dev_t, ino_t>;

// Lists one folder; `ancestors` holds the folders on the way down so a
// symbolic link back to one of them is not followed again.
void populate(FileTreeNode& node, const fs::path& root, std::set<FolderId>& ancestors) {
    struct stat self {};
    if (::stat(node.path.c_str(), &self) != 0) return;
    FolderId id{self.st_dev, self.st_ino};
    if (!ancestors.insert(id).second) return;

    DIR* dir = ::opendir(node.path.c_str());
    if (!dir) {
        ancestors.erase(id);
        return;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..") continue;
        // Hidden names are judged on the text with invalid bytes replaced,
        // which keeps the leading dot either way.
        if (!raw.empty() && raw.front() == '.') continue;

        fs::path child_path = node.path / std::string(raw);
        FileTreeNode child;
        child.path = child_path;
        child.rel_path = core::strip_path_prefix(child_path, root).value_or(child_path);
        if (core::is_valid_utf8(raw)) child.name = std::string(raw);

        bool folder;
        if (entry->d_type == DT_DIR) {
            folder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            folder = is_directory_followed(child_path);
        } else {
            folder = false;
        }
        child.node_type = folder ? NodeType::Folder : node_type_from_name(child_path);
        if (folder) populate(child, root, ancestors);
        node.children.push_back(std::move(child));
    }
    ::closedir(dir);
    ancestors.erase(id);
}

}  // namespace

NodeType node_type_from_name(const fs::path& path) {
    auto name = core::file_name_utf8(path);
    if (name) {
        if (ends_with_ascii_ci(*name, ".excalidraw.md") || ends_with_ascii_ci(*name, ".draw")) {
            return NodeType::Drawing;
        }
    }
    auto ext = core::file_extension(path);
    if (!ext || ext->empty() || !core::is_valid_utf8(*ext)) return NodeType::Other;
    return type_from_extension(*ext);
}

NodeType node_type_from_path(const fs::path& path) {
    if (is_directory_followed(path)) return NodeType::Folder;
    return node_type_from_name(path);
}

FileTreeNode FileTreeNode::make(const fs::path& root, const fs::path& path) {
    FileTreeNode node;
    node.path = path;
    node.rel_path = core::strip_path_prefix(path, root).value_or(path);
    node.name = core::file_name_utf8(path).value_or("");
    node.node_type = node_type_from_path(path);
    return node;
}

void FileTreeNode::sort() {
    if (children.empty()) return;
    // Lower-case each name once rather than on every comparison.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) keys.emplace_back(core::to_lower(children[i].name), i);
    std::stable_sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) {
        bool a_folder = children[a.second].is_folder();
        bool b_folder = children[b.second].is_folder();
        if (a_folder != b_folder) return a_folder;
        return a.first < b.first;
    });
    std::vector<FileTreeNode> sorted;
    sorted.reserve(children.size());
    for (auto& [key, index] : keys) sorted.push_back(std::move(children[index]));
    children = std::move(sorted);
    for (auto& child : children) {
        if (child.is_folder()) child.sort();
    }
}

namespace file_tree {

void populate_children(FileTreeNode& node, const fs::path& root) {
    std::set<FolderId> ancestors;
    populate(node, root, ancestors);
}

FileTreeNode scan(const fs::path& root) {
    FileTreeNode node = FileTreeNode::make(root, root);
    node.expanded = true;
    if (node.is_folder()) {
        populate_children(node, root);
        node.sort();
    }
    return node;
}

}  // namespace file_tree

}  // namespace ombrix::vault
