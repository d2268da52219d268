#pragma once

// The Links tab's two vault-wide lists (unlinked mentions and backlink
// lines) of the last few notes shown, kept while the vault's notes are
// exactly those the lists were made from: going back to a note (switching
// tabs, entering a pane) takes its lists back instead of reading every
// note of the vault again.
//
// "Exactly those" is the vault's list of notes in tree order: it is made
// anew whenever the tree is scanned again or any cache entry changes (a
// save, a note written by an operation, a change another program made
// that the watcher reported), so lists kept from an older one are never
// handed out. Lists made while some note was not in the cache are not
// kept: such a note is read from disk on every scan.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::vault {
class Vault;
}

namespace ombrix::app {

struct LinksLists {
    std::vector<vault::VaultTaskItem> unlinked_mentions;
    std::vector<vault::VaultTaskItem> backlink_mentions;
};

class LinksListsMemo {
public:
    // Notes whose lists are kept; the least recently used goes first.
    static constexpr size_t kMaxNotes = 8;

    // The lists kept for the note at `path` titled `title`; null when none
    // are kept or the vault's notes changed since they were made.
    const LinksLists* find(const vault::Vault& vault, const std::filesystem::path& path,
                           std::string_view title);

    // Keeps `lists`, just made from `vault` for the note at `path` titled
    // `title`; nothing is kept when some note of the vault is not cached.
    void keep(const vault::Vault& vault, const std::filesystem::path& path, std::string_view title,
              const LinksLists& lists);

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::filesystem::path path;
        std::string title;
        // The vault's list of notes the lists were made from.
        std::weak_ptr<const void> notes;
        LinksLists lists;
    };
    std::vector<Entry> entries_;  // most recently used first
};

}  // namespace ombrix::app
