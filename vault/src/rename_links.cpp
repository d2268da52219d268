// Rewriting the wiki-links that named a file after it got a new name.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "canvas_file_cards.hpp"
#include "case_fold.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

std::string_view last_segment(std::string_view rel) {
    size_t slash = rel.rfind('/');
    return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The extension of the name, dot included; empty when there is none.
std::string_view extension_of(std::string_view rel) {
    std::string_view name = last_segment(rel);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    return !end.empty() && text.size() >= end.size() &&
           core::ascii_iequals(text.substr(text.size() - end.size()), end);
}

// The new file's target in the form the old target was written: a path
// stays a path, a written extension stays written; the shortest target
// when that form would name another file.
std::string new_target(std::string_view old_target, std::string_view old_rel,
                       const LinkResolver& after, LinkResolver::FileId file) {
    const std::string_view rel = after.relative(file);
    const std::string_view ext = extension_of(rel);
    const bool as_path = old_target.find('/') != std::string_view::npos;
    const bool with_ext = ends_with_ignoring_case(old_target, extension_of(old_rel));
    std::string_view text = as_path ? rel : last_segment(rel);
    if (!with_ext && !ext.empty()) text.remove_suffix(ext.size());
    std::string out(text);
    if (after.resolve(out) != file) out = after.shortest_target(file);
    return out;
}

// One file that moved or got a new name: its file in the resolver after the
// change and its relative path before it.
struct MovedFile {
    LinkResolver::FileId after;
    std::string_view old_rel;
};

// Whether a link that still names its file after the change is left as it
// is (a move: "sub/Note" still finds "new/sub/Note.md") or written anew in
// the file's new spelling (a rename that changed only the letter case).
enum class StillNamed { Keep, Respell };

using MovedFiles = std::unordered_map<LinkResolver::FileId, MovedFile>;

// Whether a link body (the text between the brackets) names a file of
// `moved`, as `before` resolves it.
bool names_moved_file(std::string_view body, const LinkResolver& before, const MovedFiles& moved) {
    const std::string_view target = link_target_of(body);
    if (target.empty()) return false;
    const auto named = before.resolve(target);
    return named && moved.contains(*named);
}

// The Markdown notes, in tree order, that may hold a wiki-link naming a
// file of `moved`: a note whose link bodies were gathered when it entered
// the cache is one only when one of them names such a file; any other note
// is one when its text holds `anchor` (set: text every such link holds).
std::vector<fs::path> linking_notes(Vault& vault, const LinkResolver& before,
                                    const MovedFiles& moved,
                                    const std::optional<detail::ByteFinder>& anchor) {
    const bool narrow = anchor && !anchor->empty();
    const detail::NoteParts parts(vault);
    std::vector<std::vector<fs::path>> found(parts.size());
    parts.run([&](size_t part) {
        parts.for_each_note(part, [&](const FileTreeNode& node, const CachedNoteEntry& entry) {
            bool links = false;
            if (const NoteTerms* terms = entry.terms()) {
                const std::string_view bodies = terms->link_bodies();
                if (narrow && !anchor->contains(bodies)) return true;
                size_t at = 0;
                while (!links && at < bodies.size()) {
                    size_t end = bodies.find('\n', at);
                    if (end == std::string_view::npos) end = bodies.size();
                    links = names_moved_file(bodies.substr(at, end - at), before, moved);
                    at = end + 1;
                }
            } else {
                links = !narrow || anchor->contains(entry.raw());
            }
            if (links) found[part].push_back(node.path);
            return true;
        });
    });
    std::vector<fs::path> out;
    for (auto& paths : found) {
        for (fs::path& path : paths) out.push_back(std::move(path));
    }
    return out;
}

// `text` with every wiki-link that named a file of `moved` pointed at that
// file's new place; none when no link changed. `links` counts the links
// rewritten.
std::optional<std::string> rewritten_links(std::string_view text, const LinkResolver& before,
                                           const LinkResolver& after, const MovedFiles& moved,
                                           StillNamed still_named, size_t& links) {
    std::string out;
    size_t copied = 0;
    links = 0;
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("[[", pos);
        if (open == std::string_view::npos) break;
        const size_t close = text.find("]]", open + 2);
        if (close == std::string_view::npos) break;
        pos = close + 2;
        const std::string_view body = text.substr(open + 2, close - open - 2);
        const std::string_view target = link_target_of(body);
        if (target.empty()) continue;
        const auto named = before.resolve(target);
        if (!named) continue;
        const auto it = moved.find(*named);
        if (it == moved.end()) continue;
        if (still_named == StillNamed::Keep && after.resolve(target) == it->second.after) {
            continue;
        }
        // The target is a slice of the body: only its bytes change.
        std::string replacement = new_target(target, it->second.old_rel, after, it->second.after);
        if (replacement == target) continue;
        const size_t at = static_cast<size_t>(target.data() - text.data());
        if (out.empty()) out.reserve(text.size() + 64);
        out.append(text.substr(copied, at - copied));
        out += replacement;
        copied = at + target.size();
        ++links;
    }
    if (links == 0) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

// One file of the tree to be written with new text: `links` links (or
// cards) in it changed.
struct PlannedWrite {
    fs::path path;
    std::string text;
    size_t links = 0;
};

// Writes every planned file as `Vault::write_raw` writes it (whole, through
// a temporary file that is synced and renamed over it; a note's cache entry
// then holds the new text), several files at once: one file after the other
// would wait for each sync in turn. Which of them were written.
std::vector<bool> write_all(Vault& vault, const std::vector<PlannedWrite>& writes) {
    constexpr size_t kWriters = 8;
    std::vector<std::optional<fs::path>> targets;
    targets.reserve(writes.size());
    for (const PlannedWrite& write : writes) {
        auto confined = vault.confine(write.path, PathOrigin::Tree);
        targets.push_back(confined ? std::optional(std::move(*confined)) : std::nullopt);
    }
    // Each writer only reads its own files' entries and sets its own flags.
    std::vector<char> ok(writes.size(), 0);
    const size_t parts = std::min(kWriters, writes.size());
    detail::run_parts(parts, [&](size_t part) {
        for (size_t i = part; i < writes.size(); i += parts) {
            if (targets[i]) ok[i] = core::write_file_atomic(*targets[i], writes[i].text) ? 1 : 0;
        }
    });
    std::vector<bool> written(writes.size(), false);
    for (size_t i = 0; i < writes.size(); ++i) {
        if (!ok[i]) continue;
        written[i] = true;
        if (node_type_from_path(*targets[i]) == NodeType::Markdown) {
            vault.store_cached(*targets[i], CachedNoteEntry::from_text(writes[i].text));
        } else {
            vault.drop_cached(*targets[i]);
        }
    }
    return written;
}

// Points the file cards of every canvas that named a file of `moved` (as
// `before` resolves the card's path) at that file's new path.
void rewrite_canvas_cards(Vault& vault, const LinkResolver& before, const LinkResolver& after,
                          const MovedFiles& moved, RenamedLinks& done) {
    std::vector<fs::path> canvases;
    detail::for_each_file(vault.tree(), [&](const FileTreeNode& node) {
        if (node.node_type == NodeType::Canvas) canvases.push_back(node.path);
        return true;
    });
    const detail::CardFileRename rename = [&](std::string_view file) -> std::optional<std::string> {
        const auto named = before.resolve(file);
        if (!named) return std::nullopt;
        const auto it = moved.find(*named);
        if (it == moved.end()) return std::nullopt;
        return std::string(after.relative(it->second.after));
    };
    std::vector<PlannedWrite> writes;
    for (const fs::path& path : canvases) {
        // An encrypted or broken canvas is not JSON and stays as it is.
        auto text = core::read_file_utf8(path);
        if (!text) continue;
        size_t cards = 0;
        auto out = detail::rewrite_canvas_file_cards(*text, rename, cards);
        if (out) writes.push_back({path, std::move(*out), cards});
    }
    const std::vector<bool> written = write_all(vault, writes);
    for (size_t i = 0; i < writes.size(); ++i) {
        if (!written[i]) continue;
        ++done.canvases;
        done.written.push_back(writes[i].path);
    }
}

// Points every wiki-link that named a file of `moved` (as `before` resolves
// it) at that file's new place, in every note that holds one (see
// `linking_notes`), and every canvas file card that named it.
RenamedLinks rewrite_links_to(Vault& vault, const LinkResolver& before, const LinkResolver& after,
                              const MovedFiles& moved,
                              const std::optional<detail::ByteFinder>& anchor,
                              StillNamed still_named) {
    RenamedLinks done;
    if (moved.empty()) return done;
    std::vector<PlannedWrite> writes;
    for (const fs::path& path : linking_notes(vault, before, moved, anchor)) {
        auto entry = detail::read_note_entry(vault, path);
        if (!entry) continue;
        size_t links = 0;
        auto out = rewritten_links(entry->raw(), before, after, moved, still_named, links);
        if (out) writes.push_back({path, std::move(*out), links});
    }
    const std::vector<bool> written = write_all(vault, writes);
    for (size_t i = 0; i < writes.size(); ++i) {
        if (!written[i]) continue;
        ++done.notes;
        done.links += writes[i].links;
        done.written.push_back(writes[i].path);
    }
    rewrite_canvas_cards(vault, before, after, moved, done);
    return done;
}

// Every link to the file holds its name without extension.
detail::ByteFinder anchor_for_file(std::string_view rel) {
    std::string_view name = last_segment(rel);
    if (size_t ext = extension_of(rel).size(); ext < name.size()) name.remove_suffix(ext);
    std::string lowered_buf;
    const std::string lowered(detail::lower_for_match(name, lowered_buf));
    return detail::anchor_for_lowered(lowered);
}

}  // namespace

RenamedLinks update_wikilinks_on_rename(Vault& vault, const LinkResolver& before,
                                        const fs::path& old_path, const fs::path& new_path) {
    const auto old_file = before.file_at(old_path);
    const std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    const auto new_file = after->file_at(new_path);
    if (!old_file || !new_file) return {};
    const std::string_view old_rel = before.relative(*old_file);
    const MovedFiles moved{{*old_file, MovedFile{.after = *new_file, .old_rel = old_rel}}};
    return rewrite_links_to(vault, before, *after, moved, anchor_for_file(old_rel),
                            StillNamed::Respell);
}

RenamedLinks update_wikilinks_on_move(Vault& vault, const LinkResolver& before,
                                      const fs::path& old_path, const fs::path& new_path) {
    const std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    MovedFiles moved;
    for (LinkResolver::FileId file = 0; file < before.size(); ++file) {
        const fs::path& path = before.path(file);
        // The entry itself, or a file under it, component by component.
        auto [entry_end, path_at] =
            std::mismatch(old_path.begin(), old_path.end(), path.begin(), path.end());
        if (entry_end != old_path.end()) continue;
        fs::path moved_to = new_path;
        for (; path_at != path.end(); ++path_at) moved_to /= *path_at;
        if (auto now = after->file_at(moved_to)) {
            moved.emplace(file, MovedFile{.after = *now, .old_rel = before.relative(file)});
        }
    }
    // A single file's links all hold its name; a folder's may name any of
    // its files, so every note is looked at.
    std::optional<detail::ByteFinder> anchor;
    if (moved.size() == 1) anchor = anchor_for_file(moved.begin()->second.old_rel);
    return rewrite_links_to(vault, before, *after, moved, anchor, StillNamed::Keep);
}

}  // namespace ombrix::vault
