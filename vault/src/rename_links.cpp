// Rewriting the wiki-links that named a file after it got a new name.
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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

// Whether a note whose link bodies (one per line) are `bodies` links to a
// file of `moved`.
bool bodies_name_moved_file(std::string_view bodies, const LinkResolver& before,
                            const MovedFiles& moved) {
    size_t at = 0;
    while (at < bodies.size()) {
        size_t end = bodies.find('\n', at);
        if (end == std::string_view::npos) end = bodies.size();
        if (names_moved_file(bodies.substr(at, end - at), before, moved)) return true;
        at = end + 1;
    }
    return false;
}

// The Markdown notes, by path, that may hold a wiki-link naming a file of
// `moved`: a note whose link bodies were gathered when it entered the cache
// is one only when one of them names such a file; any other note is one
// when its text holds `anchor` (set: text every such link holds).
std::vector<fs::path> linking_notes(Vault& vault, const LinkResolver& before,
                                    const MovedFiles& moved,
                                    const std::optional<detail::ByteFinder>& anchor) {
    const bool narrow = anchor && !anchor->empty();
    auto links_out = [&](const CachedNoteEntry& entry) {
        if (const NoteTerms* terms = entry.terms()) {
            const std::string_view bodies = terms->link_bodies();
            if (narrow && !anchor->contains(bodies)) return false;
            return bodies_name_moved_file(bodies, before, moved);
        }
        return !narrow || anchor->contains(entry.raw());
    };
    std::vector<fs::path> out;
    // Every note cached, a few files moved: the notes whose links may name
    // them are known without reading the others.
    constexpr size_t kLookedUpFiles = 64;
    if (moved.size() <= kLookedUpFiles) {
        std::vector<std::string_view> moved_paths;
        moved_paths.reserve(moved.size());
        for (const auto& [id, file] : moved) moved_paths.push_back(file.old_rel);
        const bool complete = vault.visit_cached_notes_linking_when_complete(
            moved_paths, [&](std::string_view path, const CachedNoteEntry& entry) {
                if (links_out(entry)) out.emplace_back(path);
            });
        if (complete) {
            std::sort(out.begin(), out.end());
            return out;
        }
    }
    // Every note cached: the cache is read as it stands, with no walk of the
    // tree and no look-up per note.
    const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::vector<fs::path>> found_in_cache(parts);
    const bool complete = vault.visit_cached_notes_when_complete(
        parts, [&](size_t part, std::string_view path, const CachedNoteEntry& entry) {
            if (links_out(entry)) found_in_cache[part].emplace_back(path);
        });
    for (auto& paths : found_in_cache) {
        for (fs::path& path : paths) out.push_back(std::move(path));
    }
    if (!complete) {
        const detail::NoteParts parts(vault);
        std::vector<std::vector<fs::path>> found(parts.size());
        parts.run([&](size_t part) {
            parts.for_each_note(part, [&](const FileTreeNode& node, const CachedNoteEntry& entry) {
                if (links_out(entry)) found[part].push_back(node.path);
                return true;
            });
        });
        for (auto& paths : found) {
            for (fs::path& path : paths) out.push_back(std::move(path));
        }
    }
    std::sort(out.begin(), out.end());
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
// cards) in it changed. `target` is its confined path.
struct PlannedWrite {
    fs::path path;
    fs::path target;
    std::string text;
    size_t links = 0;
    bool written = false;
};

// A canvas whose file cards may name a moved file: read only when written.
struct CanvasToRead {
    fs::path path;
    fs::path target;
};

// Writes every planned file whole, through a temporary file that is synced
// and renamed over it, several files at once: one file after the other
// would wait for each sync in turn.
void write_all(std::vector<PlannedWrite>& writes) {
    constexpr size_t kWriters = 8;
    const size_t parts = std::min(kWriters, writes.size());
    // Each writer sets only its own files' flags.
    detail::run_parts(parts, [&](size_t part) {
        for (size_t i = part; i < writes.size(); i += parts) {
            writes[i].written =
                core::write_file_atomic(writes[i].target, writes[i].text).has_value();
        }
    });
}

}  // namespace

struct LinkRewrite::Impl {
    // `moved` holds views into `before`, which is kept for them.
    std::shared_ptr<const LinkResolver> before;
    std::shared_ptr<const LinkResolver> after;
    MovedFiles moved;
    std::vector<PlannedWrite> notes;
    std::vector<CanvasToRead> canvases;
    std::vector<PlannedWrite> canvas_writes;  // made by `write`
};

LinkRewrite::LinkRewrite() : impl_(std::make_unique<Impl>()) {}
LinkRewrite::LinkRewrite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LinkRewrite::~LinkRewrite() = default;
LinkRewrite::LinkRewrite(LinkRewrite&&) noexcept = default;
LinkRewrite& LinkRewrite::operator=(LinkRewrite&&) noexcept = default;

bool LinkRewrite::empty() const {
    return impl_->notes.empty() && impl_->canvases.empty();
}

LinkRewrite LinkRewrite::split_out(const std::function<bool(const fs::path&)>& take) {
    auto part = std::make_unique<Impl>();
    part->before = impl_->before;
    part->after = impl_->after;
    part->moved = impl_->moved;
    auto move_matching = [&](auto& from, auto& to) {
        auto kept = std::stable_partition(from.begin(), from.end(),
                                          [&](const auto& file) { return !take(file.path); });
        std::move(kept, from.end(), std::back_inserter(to));
        from.erase(kept, from.end());
    };
    move_matching(impl_->notes, part->notes);
    move_matching(impl_->canvases, part->canvases);
    return LinkRewrite(std::move(part));
}

void LinkRewrite::write() {
    Impl& impl = *impl_;
    if (!impl.canvases.empty()) {
        const LinkResolver& before = *impl.before;
        const LinkResolver& after = *impl.after;
        const detail::CardFileRename rename =
            [&](std::string_view file) -> std::optional<std::string> {
            const auto named = before.resolve(file);
            if (!named) return std::nullopt;
            const auto it = impl.moved.find(*named);
            if (it == impl.moved.end()) return std::nullopt;
            return std::string(after.relative(it->second.after));
        };
        for (const CanvasToRead& canvas : impl.canvases) {
            // An encrypted or broken canvas is not JSON and stays as it is.
            auto text = core::read_file_utf8(canvas.target);
            if (!text) continue;
            size_t cards = 0;
            auto out = detail::rewrite_canvas_file_cards(*text, rename, cards);
            if (out)
                impl.canvas_writes.push_back({canvas.path, canvas.target, std::move(*out), cards});
        }
    }
    write_all(impl.notes);
    write_all(impl.canvas_writes);
    // The resolver of the tree before the change is let go here, off the
    // thread that owns the vault: freeing one of a large vault takes a while.
    impl.moved.clear();
    impl.before.reset();
}

RenamedLinks LinkRewrite::apply(Vault& vault) const {
    RenamedLinks done;
    for (const PlannedWrite& note : impl_->notes) {
        if (!note.written) continue;
        vault.store_cached(note.target, CachedNoteEntry::from_text(note.text));
        ++done.notes;
        done.links += note.links;
        done.written.push_back(note.path);
    }
    for (const PlannedWrite& canvas : impl_->canvas_writes) {
        if (!canvas.written) continue;
        vault.drop_cached(canvas.target);
        ++done.canvases;
        done.written.push_back(canvas.path);
    }
    return done;
}

namespace {

// Plans the pointing of every wiki-link that named a file of `moved` (as
// `before` resolves it) at that file's new place, in every note that holds
// one (see `linking_notes`), and lists every canvas, whose file cards may
// name such a file.
LinkRewrite plan_rewrite(Vault& vault, std::shared_ptr<const LinkResolver> before,
                         std::shared_ptr<const LinkResolver> after, MovedFiles moved,
                         const std::optional<detail::ByteFinder>& anchor, StillNamed still_named) {
    auto impl = std::make_unique<LinkRewrite::Impl>();
    if (moved.empty()) return LinkRewrite(std::move(impl));
    for (const fs::path& path : linking_notes(vault, *before, moved, anchor)) {
        auto entry = detail::read_note_entry(vault, path);
        if (!entry) continue;
        size_t links = 0;
        auto out = rewritten_links(entry->raw(), *before, *after, moved, still_named, links);
        if (!out) continue;
        auto target = vault.confine(path, PathOrigin::Tree);
        if (!target) continue;
        impl->notes.push_back({path, std::move(*target), std::move(*out), links});
    }
    detail::for_each_file(vault.tree(), [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Canvas) return true;
        if (auto target = vault.confine(node.path, PathOrigin::Tree)) {
            impl->canvases.push_back({node.path, std::move(*target)});
        }
        return true;
    });
    impl->before = std::move(before);
    impl->after = std::move(after);
    impl->moved = std::move(moved);
    return LinkRewrite(std::move(impl));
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

LinkRewrite plan_links_on_rename(Vault& vault, std::shared_ptr<const LinkResolver> before,
                                 const fs::path& old_path, const fs::path& new_path) {
    const auto old_file = before->file_at(old_path);
    std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    const auto new_file = after->file_at(new_path);
    if (!old_file || !new_file) return LinkRewrite();
    const std::string_view old_rel = before->relative(*old_file);
    MovedFiles moved{{*old_file, MovedFile{.after = *new_file, .old_rel = old_rel}}};
    auto anchor = std::optional(anchor_for_file(old_rel));
    return plan_rewrite(vault, std::move(before), std::move(after), std::move(moved), anchor,
                        StillNamed::Respell);
}

LinkRewrite plan_links_on_move(Vault& vault, std::shared_ptr<const LinkResolver> before,
                               const fs::path& old_path, const fs::path& new_path) {
    std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    MovedFiles moved;
    for (LinkResolver::FileId file = 0; file < before->size(); ++file) {
        const fs::path& path = before->path(file);
        // The entry itself, or a file under it, component by component.
        auto [entry_end, path_at] =
            std::mismatch(old_path.begin(), old_path.end(), path.begin(), path.end());
        if (entry_end != old_path.end()) continue;
        fs::path moved_to = new_path;
        for (; path_at != path.end(); ++path_at) moved_to /= *path_at;
        if (auto now = after->file_at(moved_to)) {
            moved.emplace(file, MovedFile{.after = *now, .old_rel = before->relative(file)});
        }
    }
    // A single file's links all hold its name; a folder's may name any of
    // its files, so every note is looked at.
    std::optional<detail::ByteFinder> anchor;
    if (moved.size() == 1) anchor = anchor_for_file(moved.begin()->second.old_rel);
    return plan_rewrite(vault, std::move(before), std::move(after), std::move(moved), anchor,
                        StillNamed::Keep);
}

namespace {

// `before`, borrowed for the length of one call.
std::shared_ptr<const LinkResolver> borrowed(const LinkResolver& before) {
    return std::shared_ptr<const LinkResolver>(std::shared_ptr<const void>(), &before);
}

RenamedLinks written_now(Vault& vault, LinkRewrite rewrite) {
    rewrite.write();
    return rewrite.apply(vault);
}

}  // namespace

RenamedLinks update_wikilinks_on_rename(Vault& vault, const LinkResolver& before,
                                        const fs::path& old_path, const fs::path& new_path) {
    return written_now(vault, plan_links_on_rename(vault, borrowed(before), old_path, new_path));
}

RenamedLinks update_wikilinks_on_move(Vault& vault, const LinkResolver& before,
                                      const fs::path& old_path, const fs::path& new_path) {
    return written_now(vault, plan_links_on_move(vault, borrowed(before), old_path, new_path));
}

}  // namespace ombrix::vault
