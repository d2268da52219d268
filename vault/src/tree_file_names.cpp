/*
 * Packs the names and relative paths of a tree's files into one text buffer and maps an offset in
 * that buffer back to its file. The records point at the tree's own nodes, so they hold only while
 * those nodes stay in place.
 */
#include "ombrix/vault/tree_file_names.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TreeFileNames TreeFileNames::build(const FileTreeNode& root) {
    TreeFileNames out;
    detail::for_each_file(root, [&](const FileTreeNode& node) {
        const std::string& raw_rel = node.rel_path.native();
        const bool valid = core::is_valid_utf8(raw_rel);
        const std::string fixed = valid ? std::string() : core::to_valid_utf8(raw_rel);
        const std::string_view rel = valid ? std::string_view(raw_rel) : std::string_view(fixed);
        File file;
        file.node = &node;
        file.name_at = static_cast<uint32_t>(out.text_.size());
        file.name_size = static_cast<uint32_t>(node.name.size());
        file.rel_size = static_cast<uint32_t>(rel.size());
        file.path_at = static_cast<uint32_t>(out.paths_.size());
        file.path_size = static_cast<uint32_t>(node.path.native().size());
        file.node_type = node.node_type;
        file.ascii = is_ascii(node.name) && is_ascii(rel);
        // A file named "a.md" at "x/a.md" takes 4 + 1 + 6 + 1 = 12 bytes, so the next file's
        // `name_at` is 12 higher.
        out.text_ += node.name;
        out.text_ += '\0';
        out.text_ += rel;
        out.text_ += '\0';
        out.paths_ += node.path.native();
        out.files_.push_back(file);
        return true;
    });
    return out;
}

size_t TreeFileNames::file_at(size_t offset) const {
    // The file before the first one that starts past `offset` holds it: with starts 0 and 12,
    // offset 11 gives file 0. `files_` must not be empty.
    auto after = std::upper_bound(files_.begin(), files_.end(), offset,
                                  [](size_t at, const File& f) { return at < f.name_at; });
    return static_cast<size_t>(after - files_.begin()) - 1;
}

}  // namespace ombrix::vault
