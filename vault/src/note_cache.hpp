#pragma once

// The vault's cache of parsed notes by absolute path, and beside it which
// notes hold a wiki-link that may name a file of a given name, kept in step
// with every change of the cache, so that finding the notes linking to a
// file reads a few entries instead of every note.

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::detail {

class NoteCache {
public:
    using Map = std::unordered_map<std::string, CachedNoteEntry>;
    using Item = Map::value_type;

    const Map& map() const { return map_; }
    size_t size() const { return map_.size(); }
    void reserve(size_t notes) {
        map_.reserve(notes);
        by_key_.reserve(notes);
    }

    void insert_or_assign(std::string path, CachedNoteEntry entry);
    void erase(const std::string& path);
    // Drops every entry whose path `drop(path)` accepts.
    void erase_if(const std::function<bool(const std::string& path)>& drop);
    void clear();
    // Gives every entry the path `new_path(path)` returns, when it returns
    // one, or drops it when that path is no Markdown note's. Each entry
    // keeps its place in the index.
    void relocate(const std::function<std::optional<std::string>(const std::string&)>& new_path);
    // The same for the one entry at `path`, if any, found without a walk.
    void relocate_one(const std::string& path, std::string new_path);

    // Calls `visit(item)` once for every entry that may hold a wiki-link
    // naming a file whose relative path is one of `file_paths`: the notes
    // whose link bodies hold a target of such a file's key, and every entry
    // made without link bodies (its text must be read to know).
    void visit_may_link_to(const std::vector<std::string_view>& file_paths,
                           const std::function<void(const Item&)>& visit) const;

private:
    // Puts a taken-out entry back under its (new) key.
    void put_back(Map::node_type node);
    void index(const Item& item);
    void unindex(const Item& item);
    template <typename Fn>
    static void for_each_key(const Item& item, Fn&& fn);

    Map map_;
    // The index's memory: tens of thousands of small blocks, kept apart from
    // the rest of the heap so that dropping a vault's cache gives back whole
    // blocks instead of leaving holes between other objects.
    std::pmr::unsynchronized_pool_resource index_memory_;
    // Key hash -> the entries with a link of that key (each once per key).
    using KeyIndex = std::pmr::unordered_map<uint64_t, std::pmr::vector<const Item*>>;
    KeyIndex by_key_{&index_memory_};
    // Entries made without link bodies.
    std::unordered_set<const Item*> unindexed_;
};

}  // namespace ombrix::vault::detail
