#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <memory>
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

    // One file that got a new absolute path (`root` is the vault's).
    struct Moved {
        std::filesystem::path from;
        std::filesystem::path to;
    };
    // The resolver of the tree after the files of `moved` (each a file
    // `base` holds) got their new paths in the vault at `root`, answering
    // as `build` over that tree would, built in time proportional to the
    // files moved: it shares `base`'s tables, and each moved file keeps its
    // id. Where a moved file and another tie on a spelling, the tree's walk
    // order decides (folders first, then lower-cased names; a moved file
    // after an equal name). None when a new path leaves the root, is not
    // UTF-8, or `base` does not hold a file.
    static std::optional<LinkResolver> with_moved(std::shared_ptr<const LinkResolver> base,
                                                  const std::filesystem::path& root,
                                                  const std::vector<Moved>& moved);
    // How many `with_moved` layers lie under this resolver (0 for one built
    // from a tree).
    size_t layers() const { return layers_; }
    // The resolver a `with_moved` one lies over (its file ids are the same),
    // or null.
    const std::shared_ptr<const LinkResolver>& base() const { return base_; }

    // The file `target` (as `link_target_of` gives it) names, or none.
    std::optional<FileId> resolve(std::string_view target) const;

    // The file at an absolute path of the tree, or none.
    std::optional<FileId> file_at(const std::filesystem::path& path) const;

    // The shortest link target that resolves to the file: its name without
    // extension (notes, canvases, drawings) or with it, else its path
    // without ".md", else its whole path.
    std::string shortest_target(FileId file) const;

    size_t size() const { return base_ ? base_->size() : files_.size(); }
    const std::filesystem::path& path(FileId file) const { return file_of(file).path; }
    // Relative to the vault root, '/'-separated.
    std::string_view relative(FileId file) const { return file_of(file).rel; }
    NodeType type(FileId file) const { return file_of(file).type; }

private:
    struct File {
        std::filesystem::path path;
        std::string rel;
        NodeType type = NodeType::Other;
    };
    // The file a spelling names best among those not in `skip`: lowest
    // step, then the exact spelling, then the earliest in walk order.
    struct Candidate {
        FileId file;
        uint8_t step;
        bool exact;
    };
    std::optional<Candidate> best_candidate(std::string_view target, std::string_view lowered,
                                            const std::vector<FileId>& skip) const;
    const File& file_of(FileId file) const;
    // Whether `a` comes before `b` in the tree's walk order.
    bool walks_before(FileId a, FileId b) const;
    // Calls `add(at, size, step)` for each spelling that names the file.
    template <typename Add>
    static void for_each_key(std::string_view rel, NodeType type, Add&& add);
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

    // A resolver made by `with_moved`: the resolver it lies over, the moved
    // files' new places and their spellings (chained in `keys_` as above,
    // viewing `moved_files_`), and their old paths.
    std::shared_ptr<const LinkResolver> base_;
    size_t layers_ = 0;
    std::unordered_map<FileId, File> moved_files_;
    std::vector<FileId> moved_ids_;
    std::unordered_map<std::string, FileId> moved_by_path_;
    std::unordered_map<std::string, FileId> moved_from_;
};

}  // namespace ombrix::vault
