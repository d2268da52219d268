/*
 * Turns the text of a wiki link into the file it names, by looking up lower-cased spellings
 * instead of walking the tree. Building from a tree numbers the files and gives each its spellings
 * as keys; keys with the same lowered text form one chain, from which a lookup picks by step,
 * letter case and walk order. A resolver can also be a layer over a shared base: it holds new
 * paths and keys for moved files alone and leaves the rest to the base. A file keeps its id across
 * layers, so answers pass up unchanged.
 */
#include "ombrix/vault/link_resolver.hpp"

#include <algorithm>

#include "case_fold.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

// The lower step wins a lookup: with "x.md" in the root and "d/x.md", the target "x" is a path for
// the first and only a name for the second, so it means the root note.
constexpr uint8_t kPathStep = 0;
constexpr uint8_t kNameStep = 1;  // path ends and names: never the same key

// These kinds can be named without their extension; for other files a link must spell it out.
bool is_graph_kind(NodeType type) {
    return type == NodeType::Markdown || type == NodeType::Canvas || type == NodeType::Drawing;
}

// The order of this walk, a node before its children, becomes the order of file ids, which later
// settles ties.
void collect(const FileTreeNode& node, std::vector<const FileTreeNode*>& out) {
    if (!node.is_folder() && !node.rel_path.empty()) out.push_back(&node);
    for (const FileTreeNode& child : node.children) collect(child, out);
}

// The file name's extension start (the last '.', not a leading one).
size_t extension_at(std::string_view rel) {
    size_t slash = rel.rfind('/');
    size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = rel.rfind('.');
    // Covers a dot in a folder name ("a.b/c") and a leading dot (".hidden"): both give the full
    // length, which callers read as no extension.
    if (dot == std::string_view::npos || dot <= name_at) return rel.size();
    return dot;
}

}  // namespace

std::string_view link_target_of(std::string_view link_body) {
    if (size_t bar = link_body.find('|'); bar != std::string_view::npos) {
        link_body = link_body.substr(0, bar);
        // "[[Note\\|alias]]" is how a table cell holds a link with an alias:
        // the backslash keeps the cell whole and is no part of the name.
        if (link_body.ends_with('\\')) link_body.remove_suffix(1);
    }
    // Without a '#' the find gives npos and the whole text stays. "Note#Part|alias" has lost its
    // alias by now and becomes "Note".
    link_body = link_body.substr(0, link_body.find('#'));
    return core::trim(link_body);
}

LinkResolver LinkResolver::build(const FileTreeNode& root) {
    std::vector<const FileTreeNode*> nodes;
    collect(root, nodes);
    LinkResolver r;
    // Every file first, so the keys' views into the paths stay put.
    r.files_.reserve(nodes.size());
    r.by_path_.reserve(nodes.size());
    for (const FileTreeNode* node : nodes) {
        std::string rel = node->rel_path.generic_string();
        // Skipped before an id is given out, so ids stay equal to positions in `files_`.
        if (!core::is_valid_utf8(rel)) continue;
        r.by_path_.emplace(node->path.native(), static_cast<FileId>(r.files_.size()));
        r.files_.push_back(File{node->path, std::move(rel), node->node_type});
    }
    // A note two folders deep, "a/b/c.md", gives six keys: three path ends, each with and without
    // ".md". Deeper files only make the tables grow.
    r.keys_.reserve(r.files_.size() * 6);
    r.chains_.reserve(r.files_.size() * 6);
    for (FileId id = 0; id < r.files_.size(); ++id) r.add_keys(id);
    return r;
}

// Files one spelling, the `size` bytes at `at` in the file's relative path, under its lowered
// form.
void LinkResolver::add_key(FileId file, size_t at, size_t size, uint8_t step) {
    const std::string_view spelling = std::string_view(file_of(file).rel).substr(at, size);
    std::string buf;
    std::string_view lowered = detail::lower_for_match(spelling, buf);
    // The chain table holds views. When lowering gave back the spelling itself, the view points
    // into the file's path; otherwise the text sits in the local `buf` and must move to `lowered_`
    // to outlive this call.
    if (lowered.data() != spelling.data()) lowered = lowered_.emplace_back(std::move(buf));
    const auto index = static_cast<uint32_t>(keys_.size());
    keys_.push_back(
        Key{file, static_cast<uint32_t>(at), static_cast<uint32_t>(size), kNoKey, step});
    // Later keys go to the tail, so a chain lists files in the order they were added, and
    // `resolve` can let the first of equals win.
    auto [it, inserted] = chains_.try_emplace(lowered, Chain{index, index});
    if (!inserted) {
        keys_[it->second.tail].next = index;
        it->second.tail = index;
    }
}

// Calls `add` with the offset, length and step of each spelling that may name the file. Offsets
// rather than text let a key be compared later with the path's original letters.
template <typename Add>
void LinkResolver::for_each_key(std::string_view rel, NodeType type, Add&& add) {
    const size_t ext = extension_at(rel);
    const bool markdown = type == NodeType::Markdown;
    // 1. The whole path, and a note's path without ".md".
    add(0, rel.size(), kPathStep);
    if (markdown && ext < rel.size()) add(0, ext, kPathStep);
    // 2. Ends of the path below its first folder, then the name.
    size_t slash = rel.find('/');
    while (slash != std::string_view::npos) {
        const size_t at = slash + 1;
        slash = rel.find('/', at);
        if (slash == std::string_view::npos) {
            // The name itself.
            add(at, rel.size() - at, kNameStep);
            if (is_graph_kind(type) && ext < rel.size()) add(at, ext - at, kNameStep);
        } else {
            // Only notes drop the extension in a partial path: "p/q/d.canvas" answers to "d" and
            // "q/d.canvas", but not to "q/d".
            add(at, rel.size() - at, kNameStep);
            if (markdown && ext < rel.size()) add(at, ext - at, kNameStep);
        }
    }
    // A file in the root is named by its path already; a canvas or drawing
    // there is also named without its extension.
    if (rel.find('/') == std::string_view::npos && !markdown && is_graph_kind(type) &&
        ext < rel.size()) {
        add(0, ext, kNameStep);
    }
}

void LinkResolver::add_keys(FileId file) {
    const File& f = file_of(file);
    for_each_key(f.rel, f.type,
                 [&](size_t at, size_t size, uint8_t step) { add_key(file, at, size, step); });
}

std::optional<LinkResolver::FileId> LinkResolver::resolve(std::string_view target) const {
    target = core::trim(target);
    // One prefix is removed, not a run of them, since keys are relative paths without a leading
    // slash.
    if (target.starts_with("./"))
        target.remove_prefix(2);
    else if (target.starts_with('/'))
        target.remove_prefix(1);
    if (target.empty()) return std::nullopt;
    std::string buf;
    const std::string_view lowered = detail::lower_for_match(target, buf);
    // With a base, the matching keys are spread over several layers, so one chain cannot settle
    // the answer.
    if (base_) {
        auto best = best_candidate(target, lowered, {});
        if (!best) return std::nullopt;
        return best->file;
    }
    auto it = chains_.find(lowered);
    if (it == chains_.end()) return std::nullopt;
    const Key* best = nullptr;
    bool best_exact = false;
    for (uint32_t k = it->second.head; k != kNoKey; k = keys_[k].next) {
        const Key& key = keys_[k];
        if (best && key.step > best->step) continue;
        const bool exact =
            std::string_view(files_[key.file].rel).substr(key.at, key.size) == target;
        // An equal step gives way only to exact letter case. For "Note", "a/note.md" is taken
        // first and "b/Note.md" then replaces it; with no exact match the earlier file stays.
        if (!best || key.step < best->step || (exact && !best_exact)) {
            best = &key;
            best_exact = exact;
        }
    }
    return best->file;
}

const LinkResolver::File& LinkResolver::file_of(FileId file) const {
    if (!base_) return files_[file];
    if (auto it = moved_files_.find(file); it != moved_files_.end()) return it->second;
    return base_->file_of(file);
}

namespace {

// Whether the relative path `a` comes before `b` in the tree's walk order:
// at the first component that differs, a folder before a file, then the
// lower-cased names; a tie (names equal but for letter case) is no.
bool rel_walks_before(std::string_view a, std::string_view b) {
    while (true) {
        const size_t a_end = a.find('/');
        const size_t b_end = b.find('/');
        const std::string_view a_name = a.substr(0, a_end);
        const std::string_view b_name = b.substr(0, b_end);
        const bool a_folder = a_end != std::string_view::npos;
        const bool b_folder = b_end != std::string_view::npos;
        // Both paths lose the shared folder, so "a/b.md" and "a/c/d.md" go on as "b.md" and
        // "c/d.md", where the folder comes first.
        if (a_name == b_name && a_folder && b_folder) {
            a.remove_prefix(a_end + 1);
            b.remove_prefix(b_end + 1);
            continue;
        }
        if (a_folder != b_folder) return a_folder;
        return core::to_lower(a_name) < core::to_lower(b_name);
    }
}

}  // namespace

// Tells which of two equally good files wins. Without a base, ids already follow the walk; a moved
// file's id reflects its old place, so its new path is compared instead.
bool LinkResolver::walks_before(FileId a, FileId b) const {
    if (!base_) return a < b;
    const bool a_moved = moved_files_.contains(a);
    const bool b_moved = moved_files_.contains(b);
    if (!a_moved && !b_moved) return base_->walks_before(a, b);
    // A moved file goes after a name equal to its own, as the tree puts it.
    if (a_moved && !b_moved) return rel_walks_before(relative(a), relative(b));
    if (!a_moved && b_moved) return !rel_walks_before(relative(b), relative(a));
    // If neither path comes first, the lower id does, so two moved files still have a fixed order.
    return rel_walks_before(relative(a), relative(b)) ||
           (!rel_walks_before(relative(b), relative(a)) && a < b);
}

// Merges the best match of the layers below with this layer's own keys. `skip` must be sorted for
// the binary search; it lists files that a layer above has moved, whose spellings here are out of
// date.
std::optional<LinkResolver::Candidate> LinkResolver::best_candidate(
    std::string_view target, std::string_view lowered, const std::vector<FileId>& skip) const {
    std::optional<Candidate> best;
    auto consider = [&](const Candidate& c) {
        if (!best || c.step < best->step ||
            (c.step == best->step &&
             ((c.exact && !best->exact) ||
              (c.exact == best->exact && walks_before(c.file, best->file))))) {
            best = c;
        }
    };
    auto skipped = [&](FileId file) { return std::binary_search(skip.begin(), skip.end(), file); };
    if (base_) {
        // The files moved here are named by their new spellings only.
        std::vector<FileId> below = skip;
        below.insert(below.end(), moved_ids_.begin(), moved_ids_.end());
        std::sort(below.begin(), below.end());
        if (auto found = base_->best_candidate(target, lowered, below)) consider(*found);
    }
    auto it = chains_.find(lowered);
    if (it == chains_.end()) return best;
    for (uint32_t k = it->second.head; k != kNoKey; k = keys_[k].next) {
        const Key& key = keys_[k];
        if (skipped(key.file)) continue;
        const bool exact =
            std::string_view(file_of(key.file).rel).substr(key.at, key.size) == target;
        consider(Candidate{key.file, key.step, exact});
    }
    return best;
}

// Makes a layer in which the `moved` files have new paths, leaving the base untouched. One entry
// that cannot be placed, such as an unknown `from`, gives nothing for the whole list.
std::optional<LinkResolver> LinkResolver::with_moved(std::shared_ptr<const LinkResolver> base,
                                                     const std::filesystem::path& root,
                                                     const std::vector<Moved>& moved) {
    if (!base) return std::nullopt;
    LinkResolver r;
    r.layers_ = base->layers_ + 1;
    for (const Moved& m : moved) {
        // Looked up in the base, not among earlier entries of the list, so `from` has to be a path
        // as it was before all these moves.
        const auto id = base->file_at(m.from);
        auto rel = core::strip_path_prefix(m.to, root);
        if (!id || !rel || rel->empty()) return std::nullopt;
        std::string rel_text = rel->generic_string();
        if (!core::is_valid_utf8(rel_text)) return std::nullopt;
        const NodeType type = node_type_from_name(m.to);
        r.moved_files_.insert_or_assign(*id, File{m.to, std::move(rel_text), type});
        r.moved_by_path_.insert_or_assign(m.to.native(), *id);
        r.moved_from_.insert_or_assign(m.from.native(), *id);
        r.moved_ids_.push_back(*id);
    }
    std::sort(r.moved_ids_.begin(), r.moved_ids_.end());
    // A repeated id would otherwise add the same file's keys twice.
    r.moved_ids_.erase(std::unique(r.moved_ids_.begin(), r.moved_ids_.end()), r.moved_ids_.end());
    // Set before any key is added: without a base, `file_of` would index `files_`, which is empty
    // in a layer. Keys also view the moved paths, so those are all stored first.
    r.base_ = std::move(base);
    for (FileId id : r.moved_ids_) r.add_keys(id);
    return r;
}

std::optional<LinkResolver::FileId> LinkResolver::file_at(const std::filesystem::path& path) const {
    if (base_) {
        // New paths are tried before old ones. When "a" and "b" swap places, each is both, and
        // must give the file that is there now.
        if (auto it = moved_by_path_.find(path.native()); it != moved_by_path_.end()) {
            return it->second;
        }
        if (moved_from_.contains(path.native())) return std::nullopt;
        return base_->file_at(path);
    }
    auto it = by_path_.find(path.native());
    if (it == by_path_.end()) return std::nullopt;
    return it->second;
}

// Tries spellings from short to long and keeps the first that resolves back to this file. With
// "x.md" in the root, "d/x.md" fails as "x" and "x.md" and becomes "d/x".
std::string LinkResolver::shortest_target(FileId file) const {
    const std::string_view rel = file_of(file).rel;
    const size_t slash = rel.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    const size_t ext = extension_at(rel);
    std::vector<std::string_view> tries;
    if (is_graph_kind(file_of(file).type) && ext < rel.size()) {
        // Cuts as many bytes as the extension has in the path: for "a/b.md", 4 - (6 - 3) leaves
        // "b".
        tries.push_back(name.substr(0, name.size() - (rel.size() - ext)));
    }
    tries.push_back(name);
    if (file_of(file).type == NodeType::Markdown && ext < rel.size()) {
        tries.push_back(rel.substr(0, ext));
    }
    for (std::string_view t : tries) {
        if (!t.empty() && resolve(t) == file) return std::string(t);
    }
    return std::string(rel);
}

}  // namespace ombrix::vault
