#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::vault {

class Vault;
class LinkResolver;

inline constexpr size_t kMaxBacklinkLines = 50;
inline constexpr size_t kMaxUnlinkedMentions = 20;
inline constexpr size_t kBacklinkTextChars = 100;
inline constexpr size_t kMentionTextChars = 72;

// Lines of the other notes that hold a wiki-link to the note at `note` (a
// path of the vault's tree), each link resolved by the vault's
// `LinkResolver`, so a link by name, by path with or without ".md", or in
// another letter case counts when it names this note and not another of
// the same name; one item per line, outside front matter and code fences;
// at most 50 (`kMaxBacklinkLines`). Line numbers count from the start of the
// body. Empty for a path the tree does not hold.
std::vector<VaultTaskItem> find_backlink_mentions(Vault& vault, const std::filesystem::path& note);

// Lines of the other notes' bodies that name `title` as plain text (not in a
// wiki-link or inline code, not glued to a word); at most 20. Line numbers
// count from the start of the body.
std::vector<VaultTaskItem> find_unlinked_mentions(Vault& vault, std::string_view title);

// Byte range of the first plain-text mention of `title` in one line.
std::optional<std::pair<size_t, size_t>> find_unlinked_span_in_line(std::string_view line,
                                                                    std::string_view title);

// Turns the first unlinked mention of `title` in the note's body into a
// wiki-link: true when one was written, false when there was none.
core::Result<bool> link_mention_in_note(Vault& vault, const std::filesystem::path& note,
                                        std::string_view title);

// What rewriting the links after a rename did.
struct RenamedLinks {
    size_t notes = 0;     // notes written
    size_t links = 0;     // links rewritten in them
    size_t canvases = 0;  // canvases whose file cards were pointed at the new path
    // The notes written, by path, then the canvases.
    std::vector<std::filesystem::path> written;

    // Equal when the counts are.
    friend bool operator==(const RenamedLinks& a, const RenamedLinks& b) {
        return a.notes == b.notes && a.links == b.links && a.canvases == b.canvases;
    }
};

// The rewriting of the links that named files which got a new name or
// place, in three steps so that the slow one (reading canvases, writing and
// syncing files) can run away from the thread that owns the vault:
// `plan_*` (on the vault's thread) finds the notes whose links name a moved
// file and their new text, from the vault's cached notes, and lists the
// canvases; `write` (on any thread, once) rewrites the canvases' file cards
// and writes every changed file; `apply` (on the vault's thread, once,
// after `write`) gives the written notes' text to the vault's cache and
// says what was done.
class LinkRewrite {
public:
    LinkRewrite();
    ~LinkRewrite();
    LinkRewrite(LinkRewrite&&) noexcept;
    LinkRewrite& operator=(LinkRewrite&&) noexcept;

    // Nothing to look at: no note to write and no canvas to read.
    bool empty() const;
    // Moves the notes and canvases at a path `take(path)` accepts into a
    // rewrite of their own (to write them at once, e.g. the files open in
    // the window, while the rest is written in the background).
    LinkRewrite split_out(const std::function<bool(const std::filesystem::path&)>& take);

    void write();
    RenamedLinks apply(Vault& vault) const;

    struct Impl;
    explicit LinkRewrite(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// The rewrite `update_wikilinks_on_rename` makes, planned only.
LinkRewrite plan_links_on_rename(Vault& vault, std::shared_ptr<const LinkResolver> before,
                                 const std::filesystem::path& old_path,
                                 const std::filesystem::path& new_path);
// The rewrite `update_wikilinks_on_move` makes, planned only.
LinkRewrite plan_links_on_move(Vault& vault, std::shared_ptr<const LinkResolver> before,
                               const std::filesystem::path& old_path,
                               const std::filesystem::path& new_path);

// After the file at `old_path` became `new_path` (the vault's tree already
// shows the new name): points every wiki-link that named the old file, as
// `before` (the resolver of the tree before the rename) resolves it, at the
// new one, in every note, front matter included. Every form is followed:
// "#heading", "#^block", "|alias", the embed "![[…]]", the folder path and
// the name with its extension; each keeps its form (a path stays a path, an
// extension stays written) unless that form would name another file, and
// only the target's own text changes: the heading, alias, white space and
// every other byte of the note stay. Notes without such a link are not
// written; a note whose write fails is not counted. The notes looked at are
// those whose links, gathered when they entered the note cache, name the
// file (a link is counted there when it opens and closes on one line).
// Canvases follow too: each file card whose path names the old file gets
// the new file's path, every other byte of the canvas kept; an encrypted
// or broken canvas stays as it is.
RenamedLinks update_wikilinks_on_rename(Vault& vault, const LinkResolver& before,
                                        const std::filesystem::path& old_path,
                                        const std::filesystem::path& new_path);

// After the entry at `old_path` moved to `new_path` (the vault's tree
// already shows it there): the same for the file, or, for a folder, for
// every file under it. A link by name alone keeps its text unless the name
// would now name another file; a link by path gets the new path.
RenamedLinks update_wikilinks_on_move(Vault& vault, const LinkResolver& before,
                                      const std::filesystem::path& old_path,
                                      const std::filesystem::path& new_path);

}  // namespace ombrix::vault
