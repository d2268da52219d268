#pragma once

// Parses of notes kept by the text they were made from, so that showing a
// note again (switching tabs, entering a pane) takes its parse back instead
// of parsing a large note once more.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ombrix/markdown/document_tree.hpp"

namespace ombrix::app {

// What identifies a parse: its note, the size and hash of the text it was
// made from, and its block count and first and last block ids (new ids are
// drawn for every parse, so two parses never share them).
struct ParseStamp {
    std::filesystem::path path;
    size_t text_size = 0;
    uint64_t text_hash = 0;
    size_t block_count = 0;
    markdown::BlockId first_id{};
    markdown::BlockId last_id{};
};

struct NoteParseCache {
    struct Entry {
        ParseStamp stamp;
        // The parse itself while no one shows it; none while it is out.
        std::optional<markdown::DocumentTree> parked;
    };
    // Most recently used first; at most `kMaxStamps` entries, of which at
    // most `kMaxParked` hold a parse.
    std::vector<Entry> entries;
    static constexpr size_t kMaxStamps = 64;
    static constexpr size_t kMaxParked = 4;
};

// The parse of `text` for the note at `path`: a parked parse of exactly this
// text when there is one (taken out of the cache), else a fresh parse whose
// stamp is recorded.
markdown::DocumentTree parse_note_text(NoteParseCache& cache, const std::filesystem::path& path,
                                       std::string_view text);

// Whether `tree` is a parse made by `parse_note_text` from exactly `text`
// for `path`.
bool is_parse_of(const NoteParseCache& cache, const markdown::DocumentTree& tree,
                 const std::filesystem::path& path, std::string_view text);

// Keeps `tree` for a later `parse_note_text` when it is a recorded parse;
// drops it otherwise (a parse of unknown text cannot be matched again). The
// least recently used parked parse goes when more than `kMaxParked` are kept.
void park_parse(NoteParseCache& cache, markdown::DocumentTree&& tree);

}  // namespace ombrix::app
