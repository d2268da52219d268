#pragma once

// Room for many notes' texts in a few large blocks, so that reading a whole
// vault maps its text in huge pages (one page fault per 2 MiB instead of per
// 4 KiB) and a scan over every note walks memory that lies together.

#include <fcntl.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::detail {

class NoteArena {
public:
    // A stretch of `size` writable bytes; `owner` keeps its block alive.
    struct Slot {
        std::shared_ptr<const void> owner;
        char* data = nullptr;
    };

    // Texts larger than this get a string of their own.
    static constexpr size_t kLargestText = size_t{1} << 20;

    // Room for `size` bytes (1 ≤ size ≤ kLargestText + 1); safe to call from
    // several threads. A block's bytes are returned to the system once
    // every entry made from it is gone: a note replaced in the cache keeps
    // its old stretch until then, so the blocks hold at most the vault's
    // text once more.
    Slot allocate(size_t size);

private:
    struct Block;

    std::mutex mutex_;
    std::shared_ptr<Block> block_;  // the block being filled
    size_t used_ = 0;               // bytes of `block_` handed out
    size_t mapped_ = 0;             // bytes of every block made so far
};

// How a note is opened for reading (as the string reader opens it).
inline constexpr int kNoteOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Reads the note at `path` as `core::read_file_utf8` does (same text, same
// errors) and parses it into a cache entry whose text lies in `arena`.
core::Result<CachedNoteEntry> read_note_into(NoteArena& arena, const std::filesystem::path& path);
// The same from `fd`, the note opened with `kNoteOpenFlags` by the caller
// (-1: opening failed); takes ownership of `fd`.
core::Result<CachedNoteEntry> read_note_into(NoteArena& arena, const std::filesystem::path& path,
                                             int fd);

}  // namespace ombrix::vault::detail
