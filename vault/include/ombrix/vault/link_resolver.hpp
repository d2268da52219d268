#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {

// The note a wiki-link body names: the text before its first '|', then
// before its first '#', trimmed ("Plan#Goals|shown" gives "Plan").
std::string_view link_target_of(std::string_view link_body);

// Which file of the vault a wiki-link's target names. Every view that
// follows or counts links asks this one rule, so they all agree:
//   1. the file's vault-relative path, with its extension or, for Markdown
//      notes, without ".md": "Daily/2026-12-16", "files/manual.pdf",
//      "Welcome"; a leading "/" or "./" is ignored;
//   2. a target with a '/': the end of a file's path at a folder boundary
//      ("sub/b" finds "notes/sub/b.md"), with or without ".md";
//      a target without '/': a file name with its extension ("manual.pdf",
//      "b.md"), or the name without its extension of a note, canvas or
//      drawing ("b").
// An earlier step wins; within a step a spelling that matches exactly wins
// over one that differs only in letter case (full Unicode lower-casing), and
// then the file met first in the tree's walk order. A target naming no file
// resolves to nothing (a missing note).
//
// A snapshot of one scan of the tree: build it again when the tree's
// generation changes. Holds its own copies of the paths, so it may outlive
// the tree and move to another thread.
class LinkResolver {
public:
    using FileId = uint32_t;

    LinkResolver() = default;
    // Its lookup tables view its own texts: movable, not copyable.
    LinkResolver(LinkResolver&&) noexcept = default;
    LinkResolver& operator=(LinkResolver&&) noexcept = default;
    LinkResolver(const LinkResolver&) = delete;
    LinkResolver& operator=(const LinkResolver&) = delete;

    // Every file (not folder) in or under `root`, in walk order. Files whose
    // path is not valid UTF-8 are left out.
    static LinkResolver build(const FileTreeNode& root);

    // The file `target` (as `link_target_of` gives it) names, or none.
    std::optional<FileId> resolve(std::string_view target) const;

    // The file at an absolute path of the tree, or none.
    std::optional<FileId> file_at(const std::filesystem::path& path) const;

    // The shortest link target that resolves to the file: its name without
    // extension (notes, canvases, drawings) or with it, else its path
    // without ".md", else its whole path.
    std::string shortest_target(FileId file) const;

    size_t size() const { return files_.size(); }
    const std::filesystem::path& path(FileId file) const { return files_[file].path; }
    // Relative to the vault root, '/'-separated.
    std::string_view relative(FileId file) const { return files_[file].rel; }
    NodeType type(FileId file) const { return files_[file].type; }

private:
    struct File {
        std::filesystem::path path;
        std::string rel;
        NodeType type = NodeType::Other;
    };
    // One spelling under which a file can be named: a slice of its relative
    // path, the step of the rule it belongs to, and the next spelling with
    // the same lower-cased form (walk order).
    struct Key {
        FileId file;
        uint32_t at;
        uint32_t size;
        uint32_t next;
        uint8_t step;
    };
    static constexpr uint32_t kNoKey = static_cast<uint32_t>(-1);
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Chain {
        uint32_t head;
        uint32_t tail;
    };
    void add_keys(FileId file);
    void add_key(FileId file, size_t at, size_t size, uint8_t step);

    std::vector<File> files_;  // never grows once the keys view it
    std::vector<Key> keys_;
    // Lower-cased forms that differ from the spelling they come from.
    std::deque<std::string> lowered_;
    // Lower-cased spelling (a view into `files_` or `lowered_`) -> its keys.
    std::unordered_map<std::string_view, Chain, ViewHash, std::equal_to<>> chains_;
    std::unordered_map<std::string, FileId> by_path_;
};

}  // namespace ombrix::vault
