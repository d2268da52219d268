/*
 * Hands out parses by move and takes them back when no one shows them. A tree leaves through
 * parse_note_text, which records its stamp before the caller gets it, and park_parse later finds
 * that stamp by block count and end ids. Both work on the one entries vector, kept in order of
 * use, and a hit in either moves its entry to the front.
 */
#include "ui/document/parse_cache.hpp"

#include <algorithm>

#include "ombrix/core/siphash.hpp"

namespace ombrix::app {

namespace {

uint64_t text_hash(std::string_view text) {
    core::SipHasher13 hasher;
    hasher.write(text);
    return hasher.finish();
}

bool same_tree(const ParseStamp& stamp, const markdown::DocumentTree& tree) {
    // The check for blocks comes first because front() and back() need one; a tree without blocks
    // matches no stamp and so is never parked.
    return !tree.blocks.empty() && stamp.block_count == tree.blocks.size() &&
           stamp.first_id == tree.blocks.front().id && stamp.last_id == tree.blocks.back().id;
}

bool same_text(const ParseStamp& stamp, const std::filesystem::path& path, std::string_view text,
               uint64_t hash) {
    return stamp.text_size == text.size() && stamp.text_hash == hash && stamp.path == path;
}

void move_to_front(std::vector<NoteParseCache::Entry>& entries, size_t index) {
    // Rotates one place: a, b, c with index 2 becomes c, a, b.
    std::rotate(entries.begin(), entries.begin() + static_cast<long>(index),
                entries.begin() + static_cast<long>(index) + 1);
}

}  // namespace

markdown::DocumentTree parse_note_text(NoteParseCache& cache, const std::filesystem::path& path,
                                       std::string_view text) {
    uint64_t hash = text_hash(text);
    auto& entries = cache.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].parked || !same_text(entries[i].stamp, path, text, hash)) continue;
        markdown::DocumentTree tree = std::move(*entries[i].parked);
        // A moved-from optional still counts as filled, so without the reset a later call would
        // return the emptied tree.
        entries[i].parked.reset();
        move_to_front(entries, i);
        return tree;
    }
    markdown::DocumentTree tree = markdown::DocumentTree::from_markdown(text, path);
    ParseStamp stamp{.path = path, .text_size = text.size(), .text_hash = hash};
    stamp.block_count = tree.blocks.size();
    if (!tree.blocks.empty()) {
        stamp.first_id = tree.blocks.front().id;
        stamp.last_id = tree.blocks.back().id;
    }
    entries.insert(entries.begin(), {std::move(stamp), std::nullopt});
    // The cut takes the entry at the back, parked parse included; a tree still out whose stamp
    // goes can no longer be parked.
    if (entries.size() > NoteParseCache::kMaxStamps) entries.resize(NoteParseCache::kMaxStamps);
    return tree;
}

bool is_parse_of(const NoteParseCache& cache, const markdown::DocumentTree& tree,
                 const std::filesystem::path& path, std::string_view text) {
    uint64_t hash = text_hash(text);
    return std::ranges::any_of(cache.entries, [&](const NoteParseCache::Entry& e) {
        return same_tree(e.stamp, tree) && same_text(e.stamp, path, text, hash);
    });
}

void park_parse(NoteParseCache& cache, markdown::DocumentTree&& tree) {
    auto& entries = cache.entries;
    auto it = std::ranges::find_if(
        entries, [&](const NoteParseCache::Entry& e) { return same_tree(e.stamp, tree); });
    if (it == entries.end()) return;
    it->parked = std::move(tree);
    move_to_front(entries, static_cast<size_t>(it - entries.begin()));
    size_t parked = 0;
    for (auto& e : entries) {
        // Counting from the front, the fifth parked parse is dropped but its stamp stays, so
        // is_parse_of is unaffected.
        if (e.parked && ++parked > NoteParseCache::kMaxParked) e.parked.reset();
    }
}

}  // namespace ombrix::app
