/*
 * Keeps cached notes and a reverse index from link-key hashes to them in step. The index holds raw
 * pointers to map elements, which survive a rehash but not the erasing of the element. So a change
 * to an entry first takes it out of the index, then alters or moves it, then indexes what stays in
 * the map; clear() empties everything at once instead. Lookups join the buckets of the wanted keys
 * with the notes that have no terms.
 */
#include "note_cache.hpp"

#include <algorithm>

#include "link_name_key.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/link_resolver.hpp"

namespace ombrix::vault::detail {

template <typename Fn>
void NoteCache::for_each_key(const Item& item, Fn&& fn) {
    // terms() is dereferenced unchecked, so callers first turn away entries without terms.
    for (uint64_t key : item.second.terms()->link_name_keys()) fn(key);
}

void NoteCache::index(const Item& item) {
    if (!item.second.terms()) {
        unindexed_.insert(&item);
        return;
    }
    for_each_key(item, [&](uint64_t key) { by_key_[key].push_back(&item); });
}

// Must run while the entry still holds the terms it was indexed with: the keys to clean up are
// read from them, and after an assignment the old buckets would keep stale pointers.
void NoteCache::unindex(const Item& item) {
    if (!item.second.terms()) {
        unindexed_.erase(&item);
        return;
    }
    for_each_key(item, [&](uint64_t key) {
        auto it = by_key_.find(key);
        if (it == by_key_.end()) return;
        std::pmr::vector<const Item*>& items = it->second;
        // Bucket order carries no meaning, so the last pointer fills the gap: removing a from {a,
        // b, c} leaves {c, b}.
        if (auto at = std::find(items.begin(), items.end(), &item); at != items.end()) {
            *at = items.back();
            items.pop_back();
        }
        if (items.empty()) by_key_.erase(it);
    });
}

void NoteCache::insert_or_assign(std::string path, CachedNoteEntry entry) {
    auto it = map_.find(path);
    if (it == map_.end()) {
        it = map_.emplace(std::move(path), std::move(entry)).first;
    } else {
        unindex(*it);
        it->second = std::move(entry);
    }
    index(*it);
}

void NoteCache::erase(const std::string& path) {
    auto it = map_.find(path);
    if (it == map_.end()) return;
    unindex(*it);
    map_.erase(it);
}

void NoteCache::erase_if(const std::function<bool(const std::string& path)>& drop) {
    for (auto it = map_.begin(); it != map_.end();) {
        if (drop(it->first)) {
            unindex(*it);
            it = map_.erase(it);
        } else {
            ++it;
        }
    }
}

void NoteCache::clear() {
    map_.clear();
    unindexed_.clear();
    // The old index lives in the pool, so it is replaced before release() frees that memory.
    by_key_ = KeyIndex(&index_memory_);
    index_memory_.release();
}

namespace {

bool names_markdown_note(const std::string& path) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    return node_type_from_file_name(name) == NodeType::Markdown;
}

}  // namespace

void NoteCache::put_back(Map::node_type node) {
    // A note whose new name is no note's any more leaves the cache.
    if (!names_markdown_note(node.key())) return;
    auto placed = map_.insert(std::move(node));
    // The new path is taken: insert hands the node back, and its entry replaces the one there,
    // whose old keys must leave the index first.
    if (!placed.inserted) {
        unindex(*placed.position);
        placed.position->second = std::move(placed.node.mapped());
    }
    index(*placed.position);
}

void NoteCache::relocate(
    const std::function<std::optional<std::string>(const std::string&)>& new_path) {
    // Taken out first: a new path may be another entry's old one.
    std::vector<Map::node_type> moved;
    for (auto it = map_.begin(); it != map_.end();) {
        auto now = new_path(it->first);
        if (!now) {
            ++it;
            continue;
        }
        unindex(*it);
        auto next = std::next(it);
        moved.push_back(map_.extract(it));
        moved.back().key() = std::move(*now);
        it = next;
    }
    for (Map::node_type& node : moved) put_back(std::move(node));
}

void NoteCache::relocate_one(const std::string& path, std::string new_path) {
    auto it = map_.find(path);
    if (it == map_.end()) return;
    unindex(*it);
    Map::node_type node = map_.extract(it);
    node.key() = std::move(new_path);
    put_back(std::move(node));
}

void NoteCache::visit_may_link_to(const std::vector<std::string_view>& file_paths,
                                  const std::function<void(const Item&)>& visit) const {
    std::vector<uint64_t> keys;
    std::string buf;
    for (std::string_view path : file_paths) keys.push_back(link_name_key_hash(path, buf));
    // Distinct keys let the loop below do without the seen set when one key is left, as an entry
    // is listed once per key.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::unordered_set<const Item*> seen;
    for (uint64_t key : keys) {
        auto it = by_key_.find(key);
        if (it == by_key_.end()) continue;
        for (const Item* item : it->second) {
            // A note linking to several of the files is visited once.
            if (keys.size() == 1 || seen.insert(item).second) visit(*item);
        }
    }
    // An entry is either here or in the buckets, so none of these was visited above.
    for (const Item* item : unindexed_) visit(*item);
}

}  // namespace ombrix::vault::detail
