/*
 * Keeps finished lists in a small vector ordered by last use. The shared pointer to the vault's
 * list of notes serves as a version mark: keep stores it weakly with the lists, and find compares
 * it with the current one by address.
 */
#include "ui/right_sidebar/links_lists_memo.hpp"

#include <algorithm>

#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

namespace {

// The vault's list of notes, when every note of it is cached.
std::shared_ptr<const void> fully_cached_notes(const vault::Vault& vault) {
    auto notes = vault.cached_notes_in_tree_order();
    const bool all_cached = std::ranges::all_of(
        *notes, [](const vault::TreeNoteEntry& note) { return note.entry.has_value(); });
    if (!all_cached) return nullptr;
    return notes;
}

}  // namespace

const LinksLists* LinksListsMemo::find(const vault::Vault& vault, const std::filesystem::path& path,
                                       std::string_view title) {
    auto it = std::ranges::find_if(
        entries_, [&](const Entry& e) { return e.title == title && e.path == path; });
    if (it == entries_.end()) return nullptr;
    // A weak pointer that no longer locks means the old list is gone, so a new list at the same
    // address cannot pass for it.
    const std::shared_ptr<const void> made_from = it->notes.lock();
    const std::shared_ptr<const void> now = vault.cached_notes_in_tree_order();
    if (!made_from || made_from != now) {
        entries_.erase(it);
        return nullptr;
    }
    // Moves the hit to the front and keeps the others in order. The pointer returned holds until
    // entries_ next changes.
    std::rotate(entries_.begin(), it, it + 1);
    return &entries_.front().lists;
}

void LinksListsMemo::keep(const vault::Vault& vault, const std::filesystem::path& path,
                          std::string_view title, const LinksLists& lists) {
    // The old entry goes even when nothing new can be kept.
    std::erase_if(entries_, [&](const Entry& e) { return e.title == title && e.path == path; });
    const std::shared_ptr<const void> notes = fully_cached_notes(vault);
    if (!notes) return;
    // Lists made from an older state of the notes are no use any more.
    std::erase_if(entries_, [&](const Entry& e) { return e.notes.lock() != notes; });
    entries_.insert(entries_.begin(), Entry{path, std::string(title), notes, lists});
    if (entries_.size() > kMaxNotes) entries_.resize(kMaxNotes);
}

}  // namespace ombrix::app
