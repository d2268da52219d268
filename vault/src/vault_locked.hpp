#pragma once

// The vault's state that is shared between threads, each part guarded by
// its own lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "note_arena.hpp"
#include "note_cache.hpp"
#include "ombrix/vault/tree_file_names.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

struct Vault::Locked {
    mutable std::shared_mutex cache_mutex;
    detail::NoteCache cache;
    uint64_t cache_revision = 0;  // +1 on every change of `cache`
    // The tree generation `cache` was given room for all its notes at, so
    // that filling it never stops to grow the table; guarded by
    // `cache_mutex`.
    uint64_t cache_sized_generation = 0;
    // The tree-order list and what it was made from; guarded by
    // `tree_notes_mutex`, taken before `cache_mutex`.
    std::mutex tree_notes_mutex;
    std::shared_ptr<const std::vector<TreeNoteEntry>> tree_notes;
    uint64_t tree_notes_generation = 0;
    uint64_t tree_notes_revision = 0;
    // The file names in walk order and the generation they were made for;
    // guarded by `tree_notes_mutex`.
    std::shared_ptr<const TreeFileNames> file_names;
    uint64_t file_names_generation = 0;
    // How many Markdown notes the tree of `note_count_generation` holds;
    // guarded by `tree_notes_mutex`.
    size_t note_count = 0;
    uint64_t note_count_generation = 0;
    bool note_count_known = false;
    // The link resolver and its generation; guarded by `tree_notes_mutex`.
    std::shared_ptr<const LinkResolver> link_resolver;
    uint64_t link_resolver_generation = 0;
    mutable std::shared_mutex encrypted_mutex;
    PathSet encrypted;
    // A deferred scan of the encrypted files has not landed yet; the marks
    // made meanwhile are kept apart so that its result cannot undo them.
    // Guarded by `encrypted_mutex`.
    bool encrypted_pending = false;
    PathSet marked_while_pending;
    PathSet unmarked_while_pending;
    // The vault was opened leaving the encrypted files to its caller's
    // background scan: a rescan of the tree leaves them to the caller too
    // (the set keeps what it knew and becomes pending) instead of reading
    // every file's first bytes on the calling thread. Set once at open.
    bool defer_encrypted_rescans = false;
    // Where the texts of notes read from disk into the cache are kept.
    detail::NoteArena arena;
};

}  // namespace ombrix::vault
