#include "graph_files.hpp"

#include <optional>

#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::graph::graph_files {

namespace {

using vault::FileTreeNode;
using vault::NodeType;

bool ascii_iequals(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i]) return false;
    }
    return true;
}

// The text after the last '/', when that is a plain name (not empty, "." or
// ".."): then it is the path's file name as both fs::path and core see it.
std::optional<std::string_view> plain_last_name(const fs::path& path) {
    std::string_view text = path.native();
    size_t slash = text.rfind('/');
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

}  // namespace

bool is_sensitive_component(std::string_view component) {
    if (ascii_iequals(component, ".ssh") || ascii_iequals(component, ".env") ||
        ascii_iequals(component, "private") || ascii_iequals(component, ".secrets") ||
        ascii_iequals(component, ".sensitive")) {
        return true;
    }
    constexpr std::string_view prefix = ".sensitive_";
    return component.size() > prefix.size() &&
           ascii_iequals(component.substr(0, prefix.size()), prefix) &&
           core::is_valid_utf8(component);
}

bool has_sensitive_component(const fs::path& path) {
    for (const fs::path& part : path) {
        const std::string& text = part.native();
        if (text.empty() || text == "/" || text == "." || text == "..") continue;
        if (is_sensitive_component(text)) return true;
    }
    return false;
}

bool is_graph_kind(NodeType type) {
    return type == NodeType::Markdown || type == NodeType::Canvas || type == NodeType::Drawing;
}

std::string node_name_of(const FileTreeNode& node) {
    if (auto name = plain_last_name(node.path)) {
        size_t dot = name->rfind('.');
        std::string_view stem =
            dot == std::string_view::npos || dot == 0 ? *name : name->substr(0, dot);
        if (core::is_valid_utf8(stem)) return std::string(stem);
    } else if (auto stem = core::file_stem(node.path); stem && core::is_valid_utf8(*stem)) {
        return std::move(*stem);
    }
    if (!node.name.empty()) return node.name;
    return core::to_valid_utf8(node.path.filename().native());
}

// Depth-first, children in the tree's order. The root's own path has no
// components inside the vault; every other node is checked by its own name
// because its ancestors were checked on the way down.
void collect(const FileTreeNode& node, bool is_root, std::vector<GraphFile>& out) {
    if (!is_root) {
        const fs::path& rel = node.rel_path.empty() ? node.path : node.rel_path;
        bool sensitive = false;
        if (node.rel_path.empty()) {
            sensitive = has_sensitive_component(rel);
        } else if (auto name = plain_last_name(rel)) {
            sensitive = is_sensitive_component(*name);
        } else {
            sensitive = has_sensitive_component(rel.filename());
        }
        if (sensitive) return;
    }
    if (is_graph_kind(node.node_type)) out.push_back(GraphFile{node_name_of(node), &node});
    for (const FileTreeNode& child : node.children) collect(child, false, out);
}

std::vector<WikiLink> canvas_links(std::string_view text, const vault::LinkResolver* resolver) {
    std::vector<WikiLink> links = WikiLink::extract_all(text);
    auto json = core::parse_json_strict(text);
    if (!json || !json->is_object()) return links;
    auto nodes = json->find("nodes");
    if (nodes == json->end() || !nodes->is_array()) return links;
    for (const core::Json& card : *nodes) {
        if (!card.is_object()) continue;
        auto file = card.find("file");
        if (file == card.end() || !file->is_string()) continue;
        const std::string& file_text = file->get_ref<const std::string&>();
        std::string target = file_text;
        // A card's path names its file when the vault has it; otherwise
        // the missing note is named by the file's stem.
        if (resolver && resolver->resolve(file_text)) {
            links.push_back(WikiLink{.target = target, .raw = "[[" + target + "]]"});
            continue;
        }
        if (auto stem = core::file_stem(fs::path(file_text)); stem && core::is_valid_utf8(*stem)) {
            target = std::move(*stem);
        }
        WikiLink link;
        link.raw = "[[" + target + "]]";
        link.target = std::move(target);
        links.push_back(std::move(link));
    }
    return links;
}

// Tree paths lie under the root, where `read_cached_note` resolves a path to
// itself, so a cache hit needs no resolving.
core::Result<vault::CachedNoteEntry> read_note(vault::Vault& vault, const fs::path& path) {
    if (core::path_starts_with(path, vault.root())) {
        if (auto hit = vault.cached(path)) return std::move(*hit);
    }
    return vault.read_cached_note(path, vault::PathOrigin::Tree);
}

}  // namespace ombrix::graph::graph_files
