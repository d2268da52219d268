#pragma once

// Shared pieces of the vault-wide scans: walking the tree's files,
// front-matter and code-fence skipping, character cuts.

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::detail {

// Visits every non-folder node under `node` depth-first in tree order (the
// order of `Vault::collect_files`) without copying it. `fn` returns false to
// stop the walk; the result says whether the walk ran to its end.
template <typename Fn>
bool for_each_file(const FileTreeNode& node, Fn&& fn) {
    if (!node.is_folder()) return fn(node);
    for (const auto& child : node.children) {
        if (!for_each_file(child, fn)) return false;
    }
    return true;
}

// A tree node's note through the cache. The tree's paths are already
// resolved, so a cache hit needs no path work at all.
core::Result<CachedNoteEntry> read_note_entry(Vault& vault, const FileTreeNode& node);
core::Result<CachedNoteEntry> read_note_entry(Vault& vault, const fs::path& tree_path);

// Reads the notes of one walk over the tree (`for_each_file` order; notes
// may be skipped): a note's cache entry comes from the vault's tree-order
// list by position, with no lookup by path and no copy. A note that is not
// cached, or not in the list, is read as `read_note_entry` reads it.
class NoteReader {
public:
    explicit NoteReader(Vault& vault) : vault_(vault), notes_(vault.cached_notes_in_tree_order()) {}

    // The note's entry, valid until the next call; null when it cannot be
    // read.
    const CachedNoteEntry* read(const FileTreeNode& node) {
        const auto& list = *notes_;
        for (size_t i = next_; i < list.size(); ++i) {
            if (list[i].node != &node) continue;
            next_ = i + 1;
            if (list[i].entry) return &*list[i].entry;
            break;
        }
        auto read = read_note_entry(vault_, node);
        if (!read) return nullptr;
        read_.emplace(std::move(*read));
        return &*read_;
    }

private:
    Vault& vault_;
    std::shared_ptr<const std::vector<TreeNoteEntry>> notes_;
    size_t next_ = 0;                      // list position after the last note found
    std::optional<CachedNoteEntry> read_;  // the last note read from outside the list
};

// Calls `fn(part)` for parts 0 … count - 1: part 0 on the calling thread,
// the others on threads of their own; returns when all have finished.
template <typename Fn>
void run_parts(size_t count, Fn&& fn) {
    if (count == 0) return;
    std::vector<std::jthread> threads;
    threads.reserve(count - 1);
    for (size_t part = 1; part < count; ++part) {
        threads.emplace_back([&fn, part] { fn(part); });
    }
    fn(size_t{0});
}

// The tree's Markdown notes in walk order, split into runs of consecutive
// notes that a query over every note reads on several threads, each part
// into its own partial result, merged afterwards in part order. There is
// more than one part only when every note is cached: the parts then share
// nothing but entries they only read, and nothing is read from disk or
// stored in the cache while they run.
class NoteParts {
public:
    // Notes below which a part of its own does not pay for its thread.
    static constexpr size_t kNotesPerPart = 1024;

    explicit NoteParts(Vault& vault, size_t max_parts = 4);

    size_t size() const { return bounds_.size() - 1; }

    // Calls `fn(part)` for every part: part 0 on the calling thread, the
    // others on threads of their own; returns when all have finished.
    template <typename Fn>
    void run(Fn&& fn) const {
        run_parts(size(), fn);
    }

    // Calls `visit(node, entry)` for each note of `part` in walk order until
    // it returns false; a note that cannot be read is skipped.
    template <typename Visit>
    void for_each_note(size_t part, Visit&& visit) const {
        const auto& list = *notes_;
        const size_t end = bounds_[part + 1];
        for (size_t i = bounds_[part]; i < end; ++i) {
            const TreeNoteEntry& note = list[i];
            // Start loading what a note a few ahead is read through: its
            // front matter object and the first bytes of its text, then,
            // once that object is in, its tag list.
            // Its terms, where the queries that have them look instead,
            // are loaded the same way.
            if (i + kPrefetchAhead < end && list[i + kPrefetchAhead].entry) {
                const CachedNoteEntry& ahead = *list[i + kPrefetchAhead].entry;
                __builtin_prefetch(&ahead.frontmatter());
                __builtin_prefetch(ahead.raw().data());
                __builtin_prefetch(ahead.terms());
            }
            if (i + kPrefetchAhead / 2 < end && list[i + kPrefetchAhead / 2].entry) {
                const CachedNoteEntry& ahead = *list[i + kPrefetchAhead / 2].entry;
                __builtin_prefetch(ahead.frontmatter().tags.data());
                if (const NoteTerms* terms = ahead.terms()) {
                    __builtin_prefetch(terms->link_bodies().data());
                }
            }
            if (note.entry) {
                if (!visit(*note.node, *note.entry)) return;
                continue;
            }
            auto read = read_note_entry(vault_, *note.node);
            if (read && !visit(*note.node, std::as_const(*read))) return;
        }
    }

private:
    static constexpr size_t kPrefetchAhead = 4;

    Vault& vault_;
    std::shared_ptr<const std::vector<TreeNoteEntry>> notes_;
    std::vector<size_t> bounds_;  // part p holds the notes [bounds_[p], bounds_[p + 1])
};

// A note's title: its file stem when that is UTF-8, else its file name.
std::string note_title(const FileTreeNode& node);

// The Markdown notes of the tree in walk order (path and title), for the
// operations that write while they walk.
struct NoteRef {
    fs::path path;
    std::string title;
};
std::vector<NoteRef> markdown_notes(const FileTreeNode& root);

// Skips a leading front-matter block: a first line that trims to "---"
// through the next line that trims to "---" (or to the end without one).
class FrontMatterSkip {
public:
    // True when the line (given in order, starting with line 1) is skipped.
    bool skip(std::string_view line, size_t number);

private:
    enum class State { Before, Inside, Done } state_ = State::Before;
};

// A line that opens or closes a code fence: after leading white space it
// begins with three backticks (or, with `tildes`, three tildes).
bool is_fence_marker(std::string_view line, bool tildes);

// The prefix of `text` holding its first `max_chars` characters.
std::string_view cut_chars(std::string_view text, size_t max_chars);

// Trimmed and cut to `max_chars` characters, as an owned string.
std::string trimmed_cut(std::string_view text, size_t max_chars);

}  // namespace ombrix::vault::detail
