/*
 * Finds notes in the vault's file tree, compares paths and turns file names into text that can be
 * shown.
 */
#include "ui/vault_paths.hpp"

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Valid UTF-8 passes through unchanged. Otherwise each byte from 0x80 up becomes one U+FFFD, even
// those of well-formed characters: "é" followed by a stray 0xFF gives three of them.
std::string lossy(std::string_view bytes) {
    if (core::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

// Folds A to Z only and compares the rest byte for byte: "README" equals "readme", but "É" differs
// from "é".
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string file_stem_text(const std::filesystem::path& path) {
    return lossy(path.stem().native());
}

// Depth first, in the order the tree holds its children, so a note inside an earlier folder wins
// over a later sibling.
std::optional<std::filesystem::path> find_first_md(const vault::FileTreeNode& node) {
    if (node.node_type == vault::NodeType::Markdown) return node.path;
    for (const auto& child : node.children) {
        if (auto found = find_first_md(child)) return found;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_md_by_stem(const vault::FileTreeNode& node, std::string_view name) {
    if (node.node_type == vault::NodeType::Markdown) {
        std::string stem = node.path.stem().native();
        // Stems that are not valid UTF-8 never match; they are passed over and the search goes on.
        if (core::is_valid_utf8(stem) && ascii_iequal(stem, name)) return node.path;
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
