#pragma once

// The vault lists completion draws on, kept between keystrokes: the note
// stems (for "[[") and the tag counts (for "#"). Each list is kept by its
// prefix kind together with the vault's tree generation it was made at, so
// a keystroke reads a list instead of walking the vault; the tag counts are
// also made again when the vault's notes changed (a save, an outside edit).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editor_tools/inline_completion.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

class CompletionSources {
public:
    // The sorted, duplicate-free stems of every Markdown file of the tree
    // (stems that are missing or not valid UTF-8 are left out).
    const NoteStems& note_stems(const vault::Vault& vault);

    // Tags with their note counts, most used first, then by name.
    const std::vector<vault::TagCount>& tag_counts(vault::Vault& vault);

    // How many times each list was made (benchmarks and tests look).
    uint64_t note_stem_builds() const { return stem_builds_; }
    uint64_t tag_builds() const { return tag_builds_; }

private:
    std::optional<uint64_t> stems_generation_;
    NoteStems stems_;
    uint64_t stem_builds_ = 0;

    std::optional<uint64_t> tags_generation_;
    // The vault's shared list of notes the counts were made from; a new list
    // means a note was read, written or dropped since.
    std::shared_ptr<const void> tags_notes_;
    std::vector<vault::TagCount> tags_;
    uint64_t tag_builds_ = 0;
};

}  // namespace ombrix::app
