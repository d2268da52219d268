// Rewriting the wiki-links that named a file after it got a new name.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "case_fold.hpp"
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

// Points every wiki-link that named a file of `moved` (as `before` resolves
// it) at that file's new place, in every note. `anchor`, when set, is text
// every note holding such a link contains: the others are not parsed.
RenamedLinks rewrite_links_to(Vault& vault, const LinkResolver& before, const LinkResolver& after,
                              const std::unordered_map<LinkResolver::FileId, MovedFile>& moved,
                              const std::optional<detail::ByteFinder>& anchor,
                              StillNamed still_named) {
    RenamedLinks done;
    if (moved.empty()) return done;
    for (const auto& ref : detail::markdown_notes(vault.tree())) {
        auto entry = detail::read_note_entry(vault, ref.path);
        if (!entry) continue;
        const std::string_view text = entry->raw();
        if (anchor && !anchor->empty() && !anchor->contains(text)) continue;
        std::string out;
        size_t copied = 0;
        size_t links = 0;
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
            std::string replacement =
                new_target(target, it->second.old_rel, after, it->second.after);
            if (replacement == target) continue;
            const size_t at = static_cast<size_t>(target.data() - text.data());
            if (out.empty()) out.reserve(text.size() + 64);
            out.append(text.substr(copied, at - copied));
            out += replacement;
            copied = at + target.size();
            ++links;
        }
        if (links == 0) continue;
        out.append(text.substr(copied));
        if (vault.write_raw(ref.path, out, PathOrigin::Tree)) {
            ++done.notes;
            done.links += links;
        }
    }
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
    const std::unordered_map<LinkResolver::FileId, MovedFile> moved{
        {*old_file, MovedFile{.after = *new_file, .old_rel = old_rel}}};
    return rewrite_links_to(vault, before, *after, moved, anchor_for_file(old_rel),
                            StillNamed::Respell);
}

RenamedLinks update_wikilinks_on_move(Vault& vault, const LinkResolver& before,
                                      const fs::path& old_path, const fs::path& new_path) {
    const std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    std::unordered_map<LinkResolver::FileId, MovedFile> moved;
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
