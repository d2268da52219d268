#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/vault/file_ops.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/frontmatter.hpp"
#include "ombrix/vault/note_terms.hpp"
#include "ombrix/vault/vault_events.hpp"

namespace ombrix::vault {

namespace fs = std::filesystem;

// One parsed note of the cache. Copies share the text and the front matter;
// the body is a view into the raw text, never a second copy. The text is a
// string of its own or a stretch of a block holding many notes' texts; the
// entry's owner keeps it alive either way.
class CachedNoteEntry {
public:
    CachedNoteEntry(std::shared_ptr<const std::string> raw,
                    std::shared_ptr<const Frontmatter> frontmatter, size_t body_offset)
        : raw_view_(*raw),
          owner_(std::move(raw)),
          frontmatter_(std::move(frontmatter)),
          body_offset_(body_offset) {}
    // `raw` stays valid as long as `owner` lives.
    CachedNoteEntry(std::shared_ptr<const void> owner, std::string_view raw,
                    std::shared_ptr<const Frontmatter> frontmatter, size_t body_offset)
        : raw_view_(raw),
          owner_(std::move(owner)),
          frontmatter_(std::move(frontmatter)),
          body_offset_(body_offset) {}

    // Splits `text` into front matter and body and finds its terms.
    static CachedNoteEntry from_text(std::string text);
    // The same for a text that `owner` keeps alive; the text is not copied.
    static CachedNoteEntry from_shared_text(std::shared_ptr<const void> owner,
                                            std::string_view text);

    const Frontmatter& frontmatter() const { return *frontmatter_; }
    std::string_view raw() const { return raw_view_; }
    std::string_view body() const { return raw_view_.substr(body_offset_); }
    // How many lines come before the body (the front matter and the blank
    // lines after it). Line n of the file is line n - header_lines() of the
    // body, which is how the note's editor numbers it.
    size_t header_lines() const { return header_line_count(raw_view_, body_offset_); }
    // The body's line number of line `file_line` (1-based) of the text;
    // none for a line before the body.
    std::optional<size_t> body_line(size_t file_line) const {
        const size_t header = header_lines();
        if (file_line <= header) return std::nullopt;
        return file_line - header;
    }
    // Lines of `text` before `body_offset` (a last line without a line feed
    // counts when the body is empty).
    static size_t header_line_count(std::string_view text, size_t body_offset);
    // What keeps `raw()` alive: hold it to keep the text past the entry.
    const std::shared_ptr<const void>& text_owner() const { return owner_; }
    // The note's tags and links as `from_text` found them; null for an
    // entry made otherwise (read its text instead).
    const NoteTerms* terms() const { return terms_.get(); }

private:
    // The text, kept first: a scan over many entries reads it without
    // visiting the object that owns it.
    std::string_view raw_view_;
    std::shared_ptr<const void> owner_;
    std::shared_ptr<const Frontmatter> frontmatter_;
    size_t body_offset_ = 0;
    std::shared_ptr<const NoteTerms> terms_;
};

// A note split into front matter, the text before its body and the body.
struct NoteParts {
    Frontmatter frontmatter;
    // Everything before the body exactly as written (`ParsedNote::head`), so
    // header + body is the note again; none without a recognised header.
    std::optional<std::string> header;
    std::string body;
};

struct PathHash {
    size_t operator()(const fs::path& p) const noexcept {
        return std::hash<std::string>{}(p.native());
    }
};

using PathSet = std::unordered_set<fs::path, PathHash>;

class VaultWatcher;
class TreeFileNames;
class LinkResolver;

// A Markdown note of the vault's tree and its cache entry, none when the
// note is not cached.
struct TreeNoteEntry {
    const FileTreeNode* node = nullptr;
    std::optional<CachedNoteEntry> entry;
};

// Where a path handed to the vault comes from; decides how symbolic links on
// it are treated (see `Vault::confine`).
enum class PathOrigin : uint8_t {
    // Note text, links and embeds, names typed into dialogs, state files,
    // agents, plugins and board files.
    Outside,
    // A node of this vault's own tree: the user's own row actions and the
    // vault-wide scans.
    Tree,
};

// What is done at the path: its content read or written, or the entry
// itself (which may be a link) moved, renamed or deleted.
enum class PathUse : uint8_t { Content, Entry };

struct VaultOpenOptions {
    // Our temporary files left this long are the remains of interrupted
    // writes and are removed when the vault opens.
    std::chrono::seconds stale_temp_age = core::kStaleTempAge;
    // Leaves finding the encrypted files to the caller (a scan over every
    // file's first bytes, long on a large vault), at open and at every later
    // rescan of the tree (`refresh_tree`, the rescan after outside changes):
    // the set only becomes pending, keeping the files it names, until the
    // caller hands its scan of that tree to `finish_encrypted_scan`. Meanwhile
    // a file the set does not name answers from its own first bytes (see
    // `encrypted_scan_pending`).
    bool defer_encrypted_scan = false;
};

// An open vault: its canonical root, the last scan of its file tree, the
// cache of parsed notes and the set of encrypted files. Movable, not
// copyable.
class Vault {
public:
    // Opens (creating the folder when missing) and scans the vault. A path
    // that names something other than a folder is refused with "Failed to
    // open vault at …". Our stale temporary files in the vault's folders
    // are removed (and counted in the log).
    static core::Result<Vault> open(const fs::path& folder, VaultOpenOptions options = {});

    Vault(Vault&&) noexcept;
    Vault& operator=(Vault&&) noexcept;
    ~Vault();

    const fs::path& root() const { return root_; }
    const FileTreeNode& tree() const { return tree_; }
    // For the file explorer's expanded flags.
    FileTreeNode& tree() { return tree_; }

    // A path relative to the root, or absolute, made absolute. A path that
    // begins with the root is used unchanged; no other normalisation.
    fs::path resolve_path(const fs::path& path) const;

    // The one gate for every path the vault is given: resolved against the
    // root and confined to it (`core::confine_to_root`); the operation then
    // uses the path returned, never its input (an empty path is the root). Refused: a NUL
    // byte, ".." escapes, absolute paths elsewhere. Symbolic links:
    //   - a path from outside (`PathOrigin::Outside`) is followed through its
    //     links and refused when its real place leaves the vault's real
    //     root; for `PathUse::Entry` the last link itself is not followed,
    //     since the entry is what is moved;
    //   - a path of the vault's own tree (`PathOrigin::Tree`) is only checked
    //     as text: the tree scan descends into folders the user linked into
    //     the vault, and the user may open and save what it shows.
    core::Result<fs::path> confine(const fs::path& path, PathOrigin origin = PathOrigin::Outside,
                                   PathUse use = PathUse::Content) const;

    // Reads go through the cache; a file that is not a regular file (a
    // folder, pipe, socket or device) gives a clear error at once.
    core::Result<std::string> read_raw(const fs::path& path,
                                       PathOrigin origin = PathOrigin::Outside) const;
    core::Result<CachedNoteEntry> read_cached_note(const fs::path& path,
                                                   PathOrigin origin = PathOrigin::Outside);
    core::Result<std::pair<Frontmatter, std::string>> read_note(
        const fs::path& path, PathOrigin origin = PathOrigin::Outside);
    core::Result<NoteParts> read_note_full(const fs::path& path,
                                           PathOrigin origin = PathOrigin::Outside);

    // Writes the whole text (atomically); Markdown notes are cached with the
    // written text, any other file's entry is dropped. A note that is a
    // symbolic link stays one: its target gets the text. A file the user
    // made read-only is never replaced (`core::refuse_read_only_file`); the
    // writes of encrypted notes below refuse it the same way.
    core::VoidResult write_raw(const fs::path& path, std::string_view text,
                               PathOrigin origin = PathOrigin::Outside);
    core::VoidResult write_note(const fs::path& path, std::string_view text,
                                PathOrigin origin = PathOrigin::Outside) {
        return write_raw(path, text, origin);
    }
    // Writes a binary file (atomically) and puts it in the tree; the whole
    // tree is scanned again only when it cannot say where the file goes.
    core::Result<fs::path> write_bytes(const fs::path& path, std::string_view bytes);
    // Puts a file this program wrote by other means (created exclusively,
    // say) into the tree at once, as `write_bytes` does, instead of waiting
    // for the watcher: the path goes through `confine` (from outside), a
    // cache entry of it is dropped and the tree generation advances. Refused
    // when the path leaves the vault or names no regular file. Returns the
    // confined path.
    core::Result<fs::path> add_written_file(const fs::path& path);

    // Rescans the tree (+1 generation), empties the cache and recounts the
    // trash. The encrypted set is rebuilt by reading every file's first
    // bytes on the calling thread, or, when the vault was opened with
    // `defer_encrypted_scan`, left pending for the caller's scan of the new
    // tree without reading any file.
    void refresh_tree();

    // Reads every Markdown note of the tree that is not cached yet into the
    // cache, on up to `max_threads` threads (0: one per core), exactly as
    // `read_cached_note` would one by one; unreadable notes are skipped.
    // Returns the number of notes added.
    size_t preload_notes(unsigned max_threads = 0);

    std::vector<FileTreeNode> collect_files() const;
    std::vector<fs::path> collect_folders() const;

    uint64_t tree_generation() const { return generation_->load(std::memory_order_acquire); }
    size_t trash_count() const { return trash_count_; }

    // Encrypted-file set.
    bool is_in_encrypted_set(const fs::path& path) const;
    void add_encrypted(const fs::path& path);
    void remove_encrypted(const fs::path& path);
    // While a deferred scan is pending these hold what the set knew: the
    // files of the last scan that landed (none before the first) with the
    // marks made by `add_encrypted` and `remove_encrypted` since.
    PathSet encrypted_files() const;
    size_t encrypted_count() const;
    // True while the set waits for a deferred scan (see VaultOpenOptions);
    // meanwhile `is_in_encrypted_set` answers yes for a file the set names
    // and no for one `remove_encrypted` named since, and reads the first
    // bytes of any other file.
    bool encrypted_scan_pending() const;
    // Installs the encrypted files a deferred scan found in the tree of
    // generation `generation`, keeping the marks made while it ran. False
    // (nothing changes) when no scan was pending or the tree was scanned
    // again since, which completed the set already.
    bool finish_encrypted_scan(uint64_t generation, PathSet found);

    // Cache maintenance for the operations built on the store.
    void drop_cached(const fs::path& path);
    void clear_cache();
    void store_cached(const fs::path& resolved, CachedNoteEntry entry);
    std::optional<CachedNoteEntry> cached(const fs::path& resolved) const;
    size_t cache_size() const;
    // How many Markdown notes the tree holds, counted once per generation.
    size_t markdown_notes_in_tree() const;
    // Calls `visit(part, path, entry)` for every cached note, in no set
    // order, split into `parts` runs read on as many threads (part 0 on the
    // calling one), under the cache's read lock (so `visit` must not touch
    // the cache), when the cache holds as many notes as the tree: a walk that
    // needs no tree order reads the notes this way without looking each one
    // up. False, with nothing visited, when some note of the tree is not
    // cached.
    bool visit_cached_notes_when_complete(
        size_t parts,
        const std::function<void(size_t part, std::string_view path, const CachedNoteEntry& entry)>&
            visit) const;
    // Calls `visit(path, entry)` on the calling thread, under the cache's
    // read lock (so `visit` must not touch the cache), for every cached note
    // that may hold a wiki-link naming a file whose vault-relative path is
    // one of `file_paths`: each note that does, and some that do not. Looks
    // at those notes only, not at every note. False, with nothing visited,
    // when some note of the tree is not cached.
    bool visit_cached_notes_linking_when_complete(
        const std::vector<std::string_view>& file_paths,
        const std::function<void(std::string_view path, const CachedNoteEntry& entry)>& visit)
        const;
    // The Markdown notes of the tree in walk order (files depth-first in
    // tree order) with their cache entries. Made once per tree generation
    // and cache revision, then shared until either changes, so a query over
    // every note reads an array instead of looking each note up by path.
    // The nodes belong to the current tree: drop the list before a rescan.
    std::shared_ptr<const std::vector<TreeNoteEntry>> cached_notes_in_tree_order() const;
    // The files of the tree in walk order with their names, made once per
    // tree generation and shared until it changes. The nodes belong to the
    // current tree: drop the list before a rescan.
    std::shared_ptr<const TreeFileNames> file_names_in_tree_order() const;
    // Which file a link names (see `LinkResolver`), made once per tree
    // generation and shared until it changes.
    std::shared_ptr<const LinkResolver> link_resolver() const;
    // Keeps `resolver`, built elsewhere (on a background thread) from the
    // tree of `generation`, as the tree's resolver, so it is not built
    // again; ignored when the tree has changed since or one is held.
    void adopt_link_resolver(uint64_t generation, std::shared_ptr<const LinkResolver> resolver);
    void bump_generation() { generation_->fetch_add(1, std::memory_order_acq_rel); }
    void rescan_tree_only();
    void recount_trash();
    void rebuild_encrypted_set();
    void swap_encrypted_set(PathSet fresh);
    // One pass that rescans the tree (+1 generation) and rebuilds the
    // encrypted set (or leaves it pending, see `defer_encrypted_scan`).
    void rescan_tree_and_encrypted();

    // Drops the cache entries of a path and of everything under it.
    void drop_cached_under(const fs::path& resolved);

    // --- Changes made by other programs (vault_poll.cpp) ---

    // The changes the watcher saw since the last call, oldest first; never
    // blocks. Echoes of this program's own writes (the file holds exactly
    // the cached text) are dropped, changed notes leave the cache, and the
    // tree is rescanned once when anything appeared or disappeared.
    std::vector<VaultEvent> poll_events();
    bool has_watcher() const { return watcher_ != nullptr; }

    // --- File operations (file_ops.cpp, file_import.cpp, orphans.cpp) ---
    // New entries never take a name that exists, deleting moves to `.trash`
    // and every change of the folder structure ends with `refresh_tree`.
    // Paths go through `confine` (from outside); entries inside folders
    // linked in from elsewhere are read and saved, not moved.

    fs::path unique_path(const fs::path& folder, std::string_view stem,
                         std::optional<std::string_view> extension) const;
    core::VoidResult delete_entry(const fs::path& path);
    std::vector<fs::path> list_trash() const;
    core::Result<fs::path> restore_from_trash(const fs::path& path);
    core::Result<fs::path> move_entry(const fs::path& path, const fs::path& target_folder);
    // `new_name` is one file name: no separator, not empty, not "." or "..".
    core::Result<fs::path> rename_entry(const fs::path& path, std::string_view new_name);
    core::Result<fs::path> create_folder(const std::optional<fs::path>& parent,
                                         std::string_view name);
    core::Result<fs::path> create_file_with_ext(const std::optional<fs::path>& folder,
                                                std::string_view stem,
                                                std::optional<std::string_view> extension,
                                                std::string_view content);
    // A copy of the file beside it, named "<stem> <suffix>" (a number
    // added when that is taken); `suffix` is the word of the interface
    // language ("副本", "copy"). Folders are not copied.
    core::Result<fs::path> duplicate_file(const fs::path& path, std::string_view suffix);
    // import_folder_into this vault's root, then the tree scanned again.
    core::Result<ImportSummary> import_folder(const fs::path& source,
                                              const ImportOptions& options = {});
    std::vector<fs::path> find_orphan_attachments() const;
    OrphanScan scan_orphan_attachments() const;
    core::Result<OrphanCleanup> clean_orphan_attachments();

    // --- Encrypted notes (note_encryption.cpp) ---

    // A note that is a symbolic link stays one (its target is encrypted); a
    // note with other hard links is refused, since the plain text would stay
    // under the other names.
    core::VoidResult encrypt_note_file(const fs::path& path, std::string_view password);
    core::VoidResult decrypt_note_file(const fs::path& path, std::string_view password);
    // Saves `text` as the note at `path`, encrypted with `password`: through
    // `confine`, atomically, a symbolic link kept (its target is written).
    // Refused like `encrypt_note_file` when the note has other hard links and
    // does not hold an encrypted payload now, since its plain text would stay
    // under the other names. The note joins the encrypted set.
    core::VoidResult save_encrypted_note(const fs::path& path, std::string_view text,
                                         std::string_view password,
                                         PathOrigin origin = PathOrigin::Outside);
    bool is_file_encrypted(const fs::path& path) const { return is_in_encrypted_set(path); }
    // Reads a note from disk, decrypting it when it is encrypted; the cache
    // is not used.
    core::Result<std::pair<Frontmatter, std::string>> read_note_with_password(
        const fs::path& path, std::optional<std::string_view> password) const;
    // The same with the header text, so an encrypted note can be written
    // back whole. A file that begins with the payload's magic but is cut
    // short or of another version fails with or without a password
    // (ErrorKind::Invalid, "加密笔记已损坏: {}"), never read as plain text.
    core::Result<NoteParts> read_note_full_with_password(
        const fs::path& path, std::optional<std::string_view> password) const;
    // The whole text of a file that may be encrypted (a note, a canvas, a
    // drawing or a base), decrypted with `password` when it holds a payload;
    // plain files are read as they are. Fails as
    // `read_note_full_with_password` does: locked without a password
    // (ErrorKind::Locked), a wrong password, a damaged payload
    // (ErrorKind::Invalid), bytes that are not UTF-8. The cache is not used.
    core::Result<std::string> read_text_with_password(
        const fs::path& path, std::optional<std::string_view> password) const;

private:
    Vault() = default;

    // Lists the file at `resolved` (confined) in the tree, scanning the
    // whole tree only when it cannot say where the file goes; the
    // generation advances either way.
    void put_in_tree(const fs::path& resolved);
    // After the entry at `from` (confined) became `to` on disk: its node,
    // its notes' cache entries and its encrypted marks move along (the
    // generation advances), or, when the tree cannot say where it went,
    // the tree is scanned again (`refresh_tree`).
    void relocate_in_tree(const fs::path& from, const fs::path& to);

    struct Locked;

    fs::path root_;
    FileTreeNode tree_;
    std::unique_ptr<std::atomic<uint64_t>> generation_;
    std::unique_ptr<Locked> locked_;
    size_t trash_count_ = 0;
    std::unique_ptr<VaultWatcher> watcher_;  // none when watching could not start
    // Old paths of entries this vault renamed or moved, until the watcher's
    // news of their removal comes back (then dropped as an echo).
    std::unordered_set<std::string> moved_away_;
};

// Entries directly inside `.trash` of the root; 0 when it cannot be listed.
size_t count_trash_items(const fs::path& root);

// Adds every file under `node` whose first four bytes are the encrypted
// payload's magic. Never fails.
void scan_encrypted_files_in_tree(const FileTreeNode& node, PathSet& out);

}  // namespace ombrix::vault
