/*
 * Holds a folder of notes in memory as a tree, with a cache of parsed notes, a set of encrypted
 * files and several lists derived from the tree. Reads and writes first pass the path through
 * `confine`; reads then try the cache before the disk, and writes reach the disk before the cache
 * or the tree changes. A change of the tree bumps a generation number, which the derived lists
 * compare to tell whether they are still current. The cache, the encrypted set and the derived
 * lists have a mutex each, and `tree_notes_mutex` is taken before `cache_mutex` where both are
 * held.
 */
#include "ombrix/vault/vault.hpp"

#include "folder_handles.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/tree_file_names.hpp"
#include "text_scan.hpp"
#include "vault_locked.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include "file_ops_internal.hpp"
#include "file_tree_internal.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/vault/vault_watcher.hpp"

namespace ombrix::vault {

namespace {

constexpr char kEncryptedMagic[4] = {'V', 'T', 'G', 'E'};

core::Error read_error(const fs::path& path, core::Error cause) {
    return std::move(cause).context(
        fmt::format("Failed to read file at {}", core::quoted_path(path)));
}

// Our temporary files older than `age` are what interrupted writes (a crash,
// a kill, a full disk) left behind.
void remove_stale_temps(const std::vector<fs::path>& temps, std::chrono::seconds age) {
    if (temps.empty()) return;
    size_t removed = core::remove_stale_temp_files(temps, std::chrono::system_clock::now() - age);
    if (removed > 0)
        spdlog::info("Removed {} stale temporary file(s) of interrupted saves", removed);
}

}  // namespace

namespace {

// The file type is known only after the open, so the open itself must not hang or have side
// effects: O_NONBLOCK keeps a FIFO without a writer from blocking it, and O_NOCTTY keeps a
// terminal from becoming the controlling one.
constexpr int kMagicOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Whether the open file `fd` is a regular file starting with the encrypted
// payload's magic; closes `fd`.
bool opened_file_has_encrypted_magic(int fd) {
    if (fd < 0) return false;
    struct stat st {};
    char head[4];
    // Anything but a regular file gives -1 and a file of three bytes gives 3, so both fail the
    // test for 4 below. A file that cannot be read therefore counts as not encrypted.
    ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, head, sizeof head) : -1;
    ::close(fd);
    return n == 4 && std::memcmp(head, kEncryptedMagic, 4) == 0;
}

}  // namespace

bool detail::starts_with_encrypted_magic(const fs::path& path) {
    return opened_file_has_encrypted_magic(::open(path.c_str(), kMagicOpenFlags));
}

// Counts the lines before the body, including a last one without a line break: "---\na: 1\n---\n"
// has three breaks and gives 3, and without the final break it has two, plus one for the open
// line, again 3. An offset past the end is clamped to the text.
size_t CachedNoteEntry::header_line_count(std::string_view text, size_t body_offset) {
    const std::string_view head = text.substr(0, std::min(body_offset, text.size()));
    size_t lines = static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
    if (!head.empty() && head.back() != '\n') ++lines;
    return lines;
}

CachedNoteEntry CachedNoteEntry::from_text(std::string text) {
    auto raw = std::make_shared<const std::string>(std::move(text));
    // The view is taken from the string in its shared block, not from `text`: moving a short
    // string can move its characters, while moving the pointer below leaves them where they are.
    const std::string_view view = *raw;
    return from_shared_text(std::move(raw), view);
}

// `text` must lie in memory that `owner` keeps alive, since the entry is built on the view and
// copies no characters.
CachedNoteEntry CachedNoteEntry::from_shared_text(std::shared_ptr<const void> owner,
                                                  std::string_view text) {
    ParsedNote parsed = Frontmatter::parse_with_header(text);
    // The body is a view into `text`, so the distance between the two pointers is its offset. An
    // empty body need not point into the text, so it is placed at the end instead.
    size_t offset = static_cast<size_t>(parsed.body.data() - text.data());
    if (parsed.body.empty()) offset = text.size();
    auto frontmatter = std::make_shared<const Frontmatter>(std::move(parsed.frontmatter));
    // Has to come before the entry is built, because the next line moves `frontmatter` away and
    // its tags are read here.
    auto terms = std::make_shared<const NoteTerms>(NoteTerms::of(text, offset, frontmatter->tags));
    CachedNoteEntry entry(std::move(owner), text, std::move(frontmatter), offset);
    entry.terms_ = std::move(terms);
    return entry;
}

// Defaulted here, where `Locked` and the watcher are complete types, as destroying what a
// unique_ptr owns requires.
Vault::Vault(Vault&&) noexcept = default;
Vault& Vault::operator=(Vault&&) noexcept = default;
Vault::~Vault() = default;

// Creates a missing folder and refuses a path that is something else. A status that cannot be read
// takes the same branch as a missing folder, so the caller then sees the error of
// `create_directories`.
core::Result<Vault> Vault::open(const fs::path& folder, VaultOpenOptions options) {
    std::error_code ec;
    auto status = fs::status(folder, ec);
    if (ec || !fs::exists(status)) {
        fs::create_directories(folder, ec);
        if (ec) {
            return core::fail(core::Error::from_error_code(ec).context(
                fmt::format("Failed to create vault directory at {}", core::quoted_path(folder))));
        }
    } else if (!fs::is_directory(status)) {
        // A window over a file would open with every save failing.
        return core::fail(core::Error::from_errno(ENOTDIR).context(
            fmt::format("Failed to open vault at {}", core::quoted_path(folder))));
    }
    Vault vault;
    // Resolved only now that the folder surely exists. `resolve_path` and `confine` compare other
    // paths with this spelling of the root.
    vault.root_ = core::canonical_or_same(folder);
    // Each folder is watched just before the scan reads it, so nothing
    // changed during the scan goes unseen, and the watch needs no walk of
    // its own. Without a watch the vault works, blind to outside changes.
    std::unique_ptr<VaultWatcher> watcher;
    if (auto prepared = VaultWatcher::prepare(vault.root_)) watcher = std::move(*prepared);
    std::vector<fs::path> temps;
    vault.tree_ = detail::scan_watching(vault.root_, {.temp_files = &temps},
                                        [&watcher](const fs::path& folder) {
                                            if (watcher) watcher->watch_folder(folder);
                                        });
    if (watcher && watcher->start()) vault.watcher_ = std::move(watcher);
    remove_stale_temps(temps, options.stale_temp_age);
    // Atomics and mutexes cannot be moved, so both objects live on the heap and the vault stays
    // movable. `locked_` has to exist before the encrypted set is filled below.
    vault.generation_ = std::make_unique<std::atomic<uint64_t>>(1);
    vault.locked_ = std::make_unique<Locked>();
    // With the scan deferred the set starts empty but pending, so `is_in_encrypted_set` looks into
    // the files themselves until `finish_encrypted_scan` delivers. The second flag makes later
    // rebuilds wait in the same way.
    if (options.defer_encrypted_scan) {
        vault.locked_->encrypted_pending = true;
        vault.locked_->defer_encrypted_rescans = true;
    } else {
        scan_encrypted_files_in_tree(vault.tree_, vault.locked_->encrypted);
    }
    vault.trash_count_ = count_trash_items(vault.root_);
    return vault;
}

// With the root "/v", "/v/a.md" is returned as it is and "a.md" becomes "/v/a.md"; another
// absolute path is made canonical, as it may reach the vault through a link. The result may still
// lie outside the root: checking that is left to `confine`.
fs::path Vault::resolve_path(const fs::path& path) const {
    if (core::path_starts_with(path, root_)) return path;
    if (path.is_relative()) return root_ / path;
    return core::canonical_or_same(path);
}

namespace {

// True when `names` is one or more names joined by single '/', none of them
// "." or "..": the form `lexically_normal` leaves as it is.
bool plain_names(std::string_view names) {
    size_t start = 0;
    while (true) {
        const size_t end = names.find('/', start);
        const std::string_view name =
            names.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty name stands for a doubled, leading or trailing slash: "a//b", "/a", "a/" and ""
        // all fail here, while "a/b" passes.
        if (name.empty() || name == "." || name == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// True when `path` lies below `root` and both are absolute and in normal
// form: confining it by its text gives it back unchanged.
bool normal_below(const fs::path& root, const fs::path& path) {
    const std::string_view r = root.native();
    const std::string_view p = path.native();
    if (r.size() < 2 || r.front() != '/' || !plain_names(r.substr(1))) return false;
    // At least one character must follow the slash after the root. For "/v", "/v/a" passes, "/v/"
    // is too short, and "/v2/a" fails because its third character is not a slash. The length test
    // comes first, so the index is in range.
    if (p.size() <= r.size() + 1 || !p.starts_with(r) || p[r.size()] != '/') return false;
    // A NUL byte would end the path early in system calls, so the file opened would not be the one
    // checked here.
    return p.find('\0') == std::string_view::npos && plain_names(p.substr(r.size() + 1));
}

// True when the entry itself is a symbolic link.
bool entry_is_symlink(const fs::path& path) {
    struct stat st {};
    // lstat looks at the link itself where stat would follow it; a missing entry counts as no
    // link.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

core::Result<fs::path> Vault::confine(const fs::path& path, PathOrigin origin, PathUse use) const {
    // The tree's own paths are checked as text only; those already in
    // normal form below the root (all of the tree's) are what the check
    // returns, so it is skipped for them.
    // A file link of the tree whose real place is elsewhere is shown but
    // never read or written through, as a folder link out is never listed.
    const bool tree_file_link = origin == PathOrigin::Tree && use == PathUse::Content &&
                                entry_is_symlink(resolve_path(path));
    // The link test has to come before this shortcut: a link's own path can be in normal form
    // below the root while its target lies elsewhere.
    if (origin == PathOrigin::Tree && !tree_file_link && normal_below(root_, path)) return path;
    core::LinkPolicy links = core::LinkPolicy::Lexical;
    if (origin == PathOrigin::Outside || tree_file_link) {
        // A tree file link gets here only with `PathUse::Content`, so the `Entry` policy is chosen
        // for outside paths alone.
        links = use == PathUse::Entry ? core::LinkPolicy::EntryStaysInside
                                      : core::LinkPolicy::StayInside;
    }
    return core::confine_to_root(root_, path, {.links = links});
}

// A cached text is returned without a look at the disk, so a change made outside shows only once
// the entry has been dropped. Unlike `read_cached_note`, a text read from disk here is not stored.
core::Result<std::string> Vault::read_raw(const fs::path& path, PathOrigin origin) const {
    auto resolved = confine(path, origin);
    if (!resolved) return core::fail(read_error(resolve_path(path), resolved.error()));
    if (auto hit = cached(*resolved)) return std::string(hit->raw());
    auto text = core::read_file_utf8(*resolved);
    if (!text) return core::fail(read_error(*resolved, text.error()));
    return std::move(*text);
}

core::Result<CachedNoteEntry> Vault::read_cached_note(const fs::path& path, PathOrigin origin) {
    auto resolved = confine(path, origin);
    if (!resolved) return core::fail(read_error(resolve_path(path), resolved.error()));
    if (auto hit = cached(*resolved)) return *hit;
    auto entry = detail::read_note_into(locked_->arena, *resolved);
    if (!entry) return core::fail(read_error(*resolved, entry.error()));
    store_cached(*resolved, *entry);
    return std::move(*entry);
}

core::Result<std::pair<Frontmatter, std::string>> Vault::read_note(const fs::path& path,
                                                                   PathOrigin origin) {
    auto entry = read_cached_note(path, origin);
    if (!entry) return core::fail(entry.error());
    return std::pair{entry->frontmatter(), std::string(entry->body())};
}

// The cached text is parsed again because the caller also gets the header as written. A note
// without a header gives nullopt there, not an empty string. The returned `NoteParts` is this
// namespace's struct, not the `detail` class of the same name.
core::Result<NoteParts> Vault::read_note_full(const fs::path& path, PathOrigin origin) {
    auto entry = read_cached_note(path, origin);
    if (!entry) return core::fail(entry.error());
    ParsedNote parsed = Frontmatter::parse_with_header(entry->raw());
    return NoteParts{std::move(parsed.frontmatter),
                     parsed.header ? std::optional<std::string>(parsed.head) : std::nullopt,
                     std::string(parsed.body)};
}

core::VoidResult Vault::write_raw(const fs::path& path, std::string_view text, PathOrigin origin) {
    auto resolved = confine(path, origin);
    if (!resolved) {
        return core::fail(std::move(resolved.error())
                              .context(fmt::format("Failed to write file at {}",
                                                   core::quoted_path(resolve_path(path)))));
    }
    // Putting a new file in place by rename needs rights on the folder, not on the old file, so a
    // read-only file has to be refused before the write.
    if (auto refused = core::refuse_read_only_file(*resolved); !refused) {
        return core::fail(
            std::move(refused.error())
                .context(fmt::format("Failed to write file at {}", core::quoted_path(*resolved))));
    }
    if (resolved->has_parent_path()) {
        if (auto made = core::create_dirs(resolved->parent_path()); !made) return made;
    }
    if (auto written = core::write_file_atomic(*resolved, text); !written) {
        return core::fail(
            std::move(written.error())
                .context(fmt::format("Failed to write file at {}", core::quoted_path(*resolved))));
    }
    // Reached only after the write has succeeded; a failed one returns above and leaves the old
    // entry. The tree is not touched: unlike `write_bytes`, this does not enter a new file in it.
    if (node_type_from_path(*resolved) == NodeType::Markdown) {
        store_cached(*resolved, CachedNoteEntry::from_text(std::string(text)));
    } else {
        drop_cached(*resolved);
    }
    return {};
}

core::Result<fs::path> Vault::write_bytes(const fs::path& path, std::string_view bytes) {
    auto resolved = confine(path);
    if (!resolved) {
        return core::fail(std::move(resolved.error())
                              .context(fmt::format("Failed to write binary file at {}",
                                                   core::quoted_path(resolve_path(path)))));
    }
    if (resolved->has_parent_path()) {
        if (auto made = core::create_dirs(resolved->parent_path()); !made) {
            return core::fail(made.error());
        }
    }
    if (auto written = core::write_file_atomic(*resolved, bytes); !written) {
        return core::fail(std::move(written.error())
                              .context(fmt::format("Failed to write binary file at {}",
                                                   core::quoted_path(*resolved))));
    }
    put_in_tree(*resolved);
    return *resolved;
}

core::Result<fs::path> Vault::add_written_file(const fs::path& path) {
    auto resolved = confine(path);
    if (!resolved) {
        return core::fail(std::move(resolved.error())
                              .context(fmt::format("Failed to add the file at {}",
                                                   core::quoted_path(resolve_path(path)))));
    }
    std::error_code ec;
    const fs::file_status status = fs::status(*resolved, ec);
    if (status.type() != fs::file_type::regular) {
        // A missing file can set `ec` as well, so `not_found` is tested first and keeps its own
        // error kind.
        core::Error error = status.type() == fs::file_type::not_found
                                ? core::Error(core::ErrorKind::NotFound, "no such file")
                            : ec ? core::Error::from_error_code(ec)
                                 : core::Error(core::ErrorKind::Invalid, "not a regular file");
        return core::fail(std::move(error).context(
            fmt::format("Failed to add the file at {}", core::quoted_path(*resolved))));
    }
    // The file was written by other code, so an entry cached for this path may hold its former
    // text.
    drop_cached(*resolved);
    put_in_tree(*resolved);
    return *resolved;
}

void Vault::put_in_tree(const fs::path& resolved) {
    // The file is added to the tree in place where that works, and otherwise the whole folder is
    // read again. Both ways bump the generation once, as `rescan_tree_only` does so itself.
    if (file_tree::add_file(tree_, root_, resolved) == file_tree::AddedFile::NeedsScan) {
        rescan_tree_only();
    } else {
        bump_generation();
    }
}

namespace {

// `path` with the prefix `from` replaced by `to` when it lies at or under
// `from` (compared as text at a separator; both are tree paths).
std::optional<std::string> relocated_text(std::string_view path, std::string_view from,
                                          std::string_view to) {
    if (!path.starts_with(from)) return std::nullopt;
    // With `from` "/v/a" and `to` "/v/b", "/v/a/x.md" becomes "/v/b/x.md" and "/v/a" becomes
    // "/v/b", but "/v/ab.md" is left alone because the character after the prefix is not a slash.
    if (path.size() != from.size() && path[from.size()] != '/') return std::nullopt;
    std::string out(to);
    out.append(path.substr(from.size()));
    return out;
}

// Gives every path of the set at or under `from` its place under `to`.
void relocate_paths(PathSet& set, const std::string& from, const std::string& to) {
    // The new paths are inserted after the loop, since one added during it could be met again or
    // disturb the iterator.
    std::vector<fs::path> moved;
    for (auto it = set.begin(); it != set.end();) {
        if (auto now = relocated_text(it->native(), from, to)) {
            moved.emplace_back(std::move(*now));
            it = set.erase(it);
        } else {
            ++it;
        }
    }
    for (fs::path& path : moved) set.insert(std::move(path));
}

}  // namespace

// Carries a move over to the tree, the cache, the encrypted sets and the resolver without reading
// the vault again. The move must already be done on disk, because the fallback scans it, and both
// paths must be spelled as the tree spells them, because they are compared as text.
void Vault::relocate_in_tree(const fs::path& from, const fs::path& to) {
    // The resolver of the tree before the move, when one was made for it.
    std::shared_ptr<const LinkResolver> resolver;
    {
        std::lock_guard lock(locked_->tree_notes_mutex);
        if (locked_->link_resolver && locked_->link_resolver_generation == tree_generation()) {
            resolver = locked_->link_resolver;
        }
    }
    if (file_tree::move_node(tree_, root_, from, to) == file_tree::MovedNode::NeedsScan) {
        refresh_tree();
        return;
    }
    // It follows the moved files instead of being made again over the whole
    // tree; after many such layers it is made again when next asked for.
    constexpr size_t kMaxResolverLayers = 32;
    std::optional<LinkResolver> moved_resolver;
    const FileTreeNode* moved = file_tree::find_node(tree_, root_, to);
    if (resolver && moved && resolver->layers() < kMaxResolverLayers) {
        std::vector<LinkResolver::Moved> files;
        detail::for_each_file(*moved, [&](const FileTreeNode& file) {
            const auto rest = core::strip_path_prefix(file.path, to);
            // Works back to the old path: with `to` "/v/b", the file "/v/b/x.md" leaves "x.md" and
            // came from `from` / "x.md". When the moved node is itself a file nothing is left, and
            // joining an empty path would add a trailing slash, so `from` is used alone.
            files.push_back({!rest || rest->empty() ? from : from / *rest, file.path});
            return true;
        });
        moved_resolver = LinkResolver::with_moved(resolver, root_, files);
    }
    const std::string& old_text = from.native();
    const std::string& new_text = to.native();
    if (watcher_) moved_away_.insert(old_text);
    {
        // The notes keep their cached texts under their new paths; a file
        // is looked up, a folder's notes are looked for.
        std::unique_lock lock(locked_->cache_mutex);
        // When the moved node was not found the general form runs, which handles a single file
        // too.
        if (moved && !moved->is_folder()) {
            locked_->cache.relocate_one(old_text, new_text);
        } else {
            locked_->cache.relocate(
                [&](const std::string& path) { return relocated_text(path, old_text, new_text); });
        }
        ++locked_->cache_revision;
    }
    {
        std::unique_lock lock(locked_->encrypted_mutex);
        relocate_paths(locked_->encrypted, old_text, new_text);
        relocate_paths(locked_->marked_while_pending, old_text, new_text);
        relocate_paths(locked_->unmarked_while_pending, old_text, new_text);
    }
    bump_generation();
    if (moved_resolver) {
        // Has to follow the bump: `adopt_link_resolver` takes only a resolver for the current
        // generation, and this one describes the tree after the move.
        adopt_link_resolver(tree_generation(),
                            std::make_shared<const LinkResolver>(std::move(*moved_resolver)));
    }
}

// Leaves the cache and the encrypted set as they are. The assignment replaces the nodes, so node
// pointers taken earlier, such as those in the lists of `cached_notes_in_tree_order`, must not be
// followed afterwards.
void Vault::rescan_tree_only() {
    tree_ = file_tree::scan(root_);
    bump_generation();
}

void Vault::rebuild_encrypted_set() {
    {
        std::unique_lock lock(locked_->encrypted_mutex);
        if (locked_->defer_encrypted_rescans) {
            // Files the set names stay encrypted and any other file answers
            // from its own first bytes until `finish_encrypted_scan` brings
            // the scan of this tree; the marks made since count from now.
            if (!locked_->encrypted_pending) {
                // Only a new wait starts without marks. One already under way keeps them, as they
                // are still to be applied to the result of the scan.
                locked_->marked_while_pending.clear();
                locked_->unmarked_while_pending.clear();
            }
            locked_->encrypted_pending = true;
            return;
        }
    }
    // Scanned without holding the lock, so readers go on using the old set until the swap.
    PathSet fresh;
    scan_encrypted_files_in_tree(tree_, fresh);
    swap_encrypted_set(std::move(fresh));
}

void Vault::swap_encrypted_set(PathSet fresh) {
    std::unique_lock lock(locked_->encrypted_mutex);
    // The parameter takes over the old set and outlives `lock`, so the old set is freed only after
    // the mutex is released.
    locked_->encrypted.swap(fresh);
    locked_->encrypted_pending = false;
    locked_->marked_while_pending.clear();
    locked_->unmarked_while_pending.clear();
}

bool Vault::encrypted_scan_pending() const {
    std::shared_lock lock(locked_->encrypted_mutex);
    return locked_->encrypted_pending;
}

// Returns false and changes nothing when no scan is awaited or when the tree has changed since the
// scan began; in the second case the set stays pending and a scan of the new tree is needed.
bool Vault::finish_encrypted_scan(uint64_t generation, PathSet found) {
    std::unique_lock lock(locked_->encrypted_mutex);
    if (!locked_->encrypted_pending || generation != tree_generation()) return false;
    // Marks made during the wait are newer than what the scan read. If it saw a note as encrypted
    // and `remove_encrypted` was called afterwards, the note is taken out again here.
    for (const fs::path& p : locked_->unmarked_while_pending) found.erase(p);
    for (const fs::path& p : locked_->marked_while_pending) found.insert(p);
    locked_->encrypted.swap(found);
    locked_->encrypted_pending = false;
    locked_->marked_while_pending.clear();
    locked_->unmarked_while_pending.clear();
    return true;
}

void Vault::rescan_tree_and_encrypted() {
    tree_ = file_tree::scan(root_);
    // The new generation also makes `finish_encrypted_scan` turn away a scan begun on the old
    // tree.
    bump_generation();
    rebuild_encrypted_set();
}

void Vault::recount_trash() {
    trash_count_ = count_trash_items(root_);
}

void Vault::refresh_tree() {
    rescan_tree_and_encrypted();
    clear_cache();
    recount_trash();
}

namespace {

void walk_files(const FileTreeNode& node, std::vector<FileTreeNode>& out) {
    if (!node.is_folder()) {
        out.push_back(node);
        return;
    }
    for (const auto& child : node.children) walk_files(child, out);
}

void walk_folders(const FileTreeNode& node, std::vector<fs::path>& out) {
    if (!node.is_folder()) return;
    out.push_back(node.path);
    for (const auto& child : node.children) walk_folders(child, out);
}

}  // namespace

// Returns copies of the nodes, which stay valid when the tree changes; `detail::for_each_file`
// visits the same nodes in the same order without copying.
std::vector<FileTreeNode> Vault::collect_files() const {
    std::vector<FileTreeNode> out;
    walk_files(tree_, out);
    return out;
}

// The root comes first, and each folder comes before the folders inside it.
std::vector<fs::path> Vault::collect_folders() const {
    std::vector<fs::path> out;
    walk_folders(tree_, out);
    return out;
}

bool Vault::is_in_encrypted_set(const fs::path& path) const {
    fs::path resolved = resolve_path(path);
    {
        // The lock ends with this block, so nobody waits for it while the file is read below.
        std::shared_lock lock(locked_->encrypted_mutex);
        if (locked_->encrypted.contains(resolved)) return true;
        // Without a pending scan, absence from the set is the final answer. While one is pending,
        // only a path unmarked since then is answered without opening the file.
        if (!locked_->encrypted_pending || locked_->unmarked_while_pending.contains(resolved)) {
            return false;
        }
    }
    // The scan has not landed: the file itself tells.
    return detail::starts_with_encrypted_magic(resolved);
}

void Vault::add_encrypted(const fs::path& path) {
    fs::path resolved = resolve_path(path);
    std::unique_lock lock(locked_->encrypted_mutex);
    locked_->encrypted.insert(resolved);
    // The awaited scan will replace the whole set, so the mark is also noted for
    // `finish_encrypted_scan` to apply on top. Taking the path out of the opposite list lets the
    // latest call win.
    if (locked_->encrypted_pending) {
        locked_->unmarked_while_pending.erase(resolved);
        locked_->marked_while_pending.insert(resolved);
    }
}

void Vault::remove_encrypted(const fs::path& path) {
    fs::path resolved = resolve_path(path);
    std::unique_lock lock(locked_->encrypted_mutex);
    locked_->encrypted.erase(resolved);
    if (locked_->encrypted_pending) {
        locked_->marked_while_pending.erase(resolved);
        locked_->unmarked_while_pending.insert(resolved);
    }
}

PathSet Vault::encrypted_files() const {
    std::shared_lock lock(locked_->encrypted_mutex);
    return locked_->encrypted;
}

size_t Vault::encrypted_count() const {
    std::shared_lock lock(locked_->encrypted_mutex);
    return locked_->encrypted.size();
}

void Vault::drop_cached(const fs::path& path) {
    std::unique_lock lock(locked_->cache_mutex);
    locked_->cache.erase(path.native());
    ++locked_->cache_revision;
}

void Vault::drop_cached_under(const fs::path& resolved) {
    std::unique_lock lock(locked_->cache_mutex);
    const std::string& prefix = resolved.native();
    locked_->cache.erase_if([&](const std::string& path) {
        // The text test settles most paths cheaply. With `resolved` as "/v/a/", the path
        // "/v/a/x.md" has an "x" after the prefix, not a slash, and needs the comparison by path
        // below.
        if (!path.starts_with(prefix)) return false;
        if (path.size() == prefix.size() || path[prefix.size()] == '/') return true;
        // Another spelling of the same place (a trailing separator).
        return core::path_starts_with(fs::path(path), resolved);
    });
    ++locked_->cache_revision;
}

void Vault::clear_cache() {
    std::unique_lock lock(locked_->cache_mutex);
    locked_->cache.clear();
    ++locked_->cache_revision;
}

namespace {

size_t count_markdown_notes(const FileTreeNode& node) {
    if (!node.is_folder()) return node.node_type == NodeType::Markdown ? 1 : 0;
    size_t count = 0;
    for (const auto& child : node.children) count += count_markdown_notes(child);
    return count;
}

}  // namespace

void Vault::store_cached(const fs::path& resolved, CachedNoteEntry entry) {
    std::unique_lock lock(locked_->cache_mutex);
    // The first note of a tree gives the table room for every note of it:
    // growing a table of tens of thousands of notes note by note would stop
    // one insertion (one frame of a cache fill) for as long as it takes to
    // move all of them.
    if (const uint64_t generation = tree_generation();
        locked_->cache_sized_generation != generation) {
        locked_->cache_sized_generation = generation;
        // Counts directly instead of calling `markdown_notes_in_tree`, which takes
        // `tree_notes_mutex`: `cached_notes_in_tree_order` locks that one before `cache_mutex`,
        // and taking them here in the opposite order could deadlock.
        locked_->cache.reserve(std::max(locked_->cache.size(), count_markdown_notes(tree_)));
    }
    locked_->cache.insert_or_assign(resolved.native(), std::move(entry));
    ++locked_->cache_revision;
}

size_t Vault::markdown_notes_in_tree() const {
    const uint64_t generation = tree_generation();
    std::lock_guard lock(locked_->tree_notes_mutex);
    // The flag forces a count on the first call, whatever value the stored generation starts with.
    if (!locked_->note_count_known || locked_->note_count_generation != generation) {
        locked_->note_count = count_markdown_notes(tree_);
        locked_->note_count_generation = generation;
        locked_->note_count_known = true;
    }
    return locked_->note_count;
}

std::optional<CachedNoteEntry> Vault::cached(const fs::path& resolved) const {
    std::shared_lock lock(locked_->cache_mutex);
    const auto& cache = locked_->cache.map();
    auto it = cache.find(resolved.native());
    if (it == cache.end()) return std::nullopt;
    // Returns a copy, because a reference into the map would no longer be protected once the lock
    // is released.
    return it->second;
}

// False means that nothing was visited and the caller has to read the notes another way. `visit`
// runs on several threads at once, with `part` telling them apart, and under the cache lock, so it
// must not store or drop cached notes.
bool Vault::visit_cached_notes_when_complete(
    size_t parts,
    const std::function<void(size_t part, std::string_view path, const CachedNoteEntry& entry)>&
        visit) const {
    // Asked before the cache lock is taken, to keep to the order of the two mutexes.
    const size_t notes = markdown_notes_in_tree();
    std::shared_lock lock(locked_->cache_mutex);
    const auto& cache = locked_->cache.map();
    if (cache.size() != notes) return false;
    const size_t buckets = cache.bucket_count();
    parts = std::clamp<size_t>(parts, 1, buckets);
    detail::run_parts(parts, [&](size_t part) {
        // Neighbouring parts share a bound, so no bucket is missed or visited twice: 10 buckets in
        // 3 parts give 0 to 2, 3 to 5 and 6 to 9.
        for (size_t b = buckets * part / parts; b < buckets * (part + 1) / parts; ++b) {
            for (auto it = cache.begin(b); it != cache.end(b); ++it)
                visit(part, it->first, it->second);
        }
    });
    return true;
}

// Here too `visit` runs under the cache lock and must not store or drop cached notes, and false
// means that nothing was visited.
bool Vault::visit_cached_notes_linking_when_complete(
    const std::vector<std::string_view>& file_paths,
    const std::function<void(std::string_view path, const CachedNoteEntry& entry)>& visit) const {
    const size_t notes = markdown_notes_in_tree();
    std::shared_lock lock(locked_->cache_mutex);
    if (locked_->cache.size() != notes) return false;
    locked_->cache.visit_may_link_to(
        file_paths, [&](const detail::NoteCache::Item& item) { visit(item.first, item.second); });
    return true;
}

std::shared_ptr<const std::vector<TreeNoteEntry>> Vault::cached_notes_in_tree_order() const {
    const uint64_t generation = tree_generation();
    std::lock_guard notes_lock(locked_->tree_notes_mutex);
    std::shared_lock lock(locked_->cache_mutex);
    // The list depends on both the tree and the cache, so both numbers must match. That is why
    // each change of the cache has to raise `cache_revision`: without it this would go on handing
    // out old texts.
    if (locked_->tree_notes && locked_->tree_notes_generation == generation &&
        locked_->tree_notes_revision == locked_->cache_revision) {
        return locked_->tree_notes;
    }
    // A new vector is filled instead of the old one being changed, since callers may still be
    // reading the old one through their shared pointer. Notes that are not cached are listed with
    // an empty entry.
    auto notes = std::make_shared<std::vector<TreeNoteEntry>>();
    notes->reserve(locked_->cache.size());
    detail::for_each_file(tree_, [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Markdown) return true;
        auto it = locked_->cache.map().find(node.path.native());
        notes->push_back({&node, it == locked_->cache.map().end()
                                     ? std::nullopt
                                     : std::optional<CachedNoteEntry>(it->second)});
        return true;
    });
    locked_->tree_notes = notes;
    locked_->tree_notes_generation = generation;
    locked_->tree_notes_revision = locked_->cache_revision;
    return notes;
}

std::shared_ptr<const TreeFileNames> Vault::file_names_in_tree_order() const {
    const uint64_t generation = tree_generation();
    std::lock_guard lock(locked_->tree_notes_mutex);
    // Names depend on the tree alone, so the cache revision plays no part. Building under the lock
    // makes other callers wait for this result instead of building their own.
    if (!locked_->file_names || locked_->file_names_generation != generation) {
        locked_->file_names = std::make_shared<const TreeFileNames>(TreeFileNames::build(tree_));
        locked_->file_names_generation = generation;
    }
    return locked_->file_names;
}

std::shared_ptr<const LinkResolver> Vault::link_resolver() const {
    const uint64_t generation = tree_generation();
    std::lock_guard lock(locked_->tree_notes_mutex);
    if (!locked_->link_resolver || locked_->link_resolver_generation != generation) {
        locked_->link_resolver = std::make_shared<const LinkResolver>(LinkResolver::build(tree_));
        locked_->link_resolver_generation = generation;
    }
    return locked_->link_resolver;
}

// A null resolver or one made for another generation is ignored, and one already held for this
// generation stays.
void Vault::adopt_link_resolver(uint64_t generation, std::shared_ptr<const LinkResolver> resolver) {
    if (!resolver || generation != tree_generation()) return;
    std::lock_guard lock(locked_->tree_notes_mutex);
    if (locked_->link_resolver && locked_->link_resolver_generation == generation) return;
    locked_->link_resolver = std::move(resolver);
    locked_->link_resolver_generation = generation;
}

size_t Vault::cache_size() const {
    std::shared_lock lock(locked_->cache_mutex);
    return locked_->cache.size();
}

// Counts direct entries only, so a folder in the trash is one item however much it holds. A trash
// folder that is missing or cannot be opened gives 0.
size_t count_trash_items(const fs::path& root) {
    fs::path trash = root / ".trash";
    if (!detail::trash_folder(root)) return 0;
    DIR* dir = ::opendir(trash.c_str());
    if (!dir) return 0;
    size_t count = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    ::closedir(dir);
    return count;
}

namespace {

void collect_file_nodes(const FileTreeNode& node, std::vector<const FileTreeNode*>& out) {
    if (!node.is_folder()) {
        out.push_back(&node);
        return;
    }
    for (const auto& child : node.children) collect_file_nodes(child, out);
}

}  // namespace

// Adds to `out` without clearing it. The threads only fill `hits`; the set itself is written by
// the calling thread after they have finished.
void scan_encrypted_files_in_tree(const FileTreeNode& node, PathSet& out) {
    std::vector<const FileTreeNode*> files;
    collect_file_nodes(node, files);
    // One open and one small read per file: on a large vault that is mostly
    // waiting on the system, so the files are split over a few threads.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // One thread per 512 files, rounded up past each full step: 500 files get one and 1024 get
    // three, if the machine has that many. The count is never 0, even where the hardware reports
    // 0.
    threads = std::min<unsigned>(threads, static_cast<unsigned>(files.size() / 512 + 1));
    // Chars and not bools, because vector<bool> packs several flags into one byte and threads
    // writing neighbouring flags would race.
    std::vector<char> hits(files.size(), 0);
    const detail::FolderHandles folders(files);
    auto work = [&](unsigned slot) {
        // Each slot takes every `threads`-th file: of three, slot 1 reads files 1, 4, 7 and so on.
        // No two slots share an index, so no lock is needed.
        for (size_t i = slot; i < files.size(); i += threads) {
            hits[i] = opened_file_has_encrypted_magic(folders.open(i, kMagicOpenFlags)) ? 1 : 0;
        }
    };
    if (threads == 1) {
        work(0);
    } else {
        // Declared inside this branch so that its jthreads are joined at the closing brace, before
        // `hits` is read.
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
        work(0);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (hits[i]) out.insert(files[i]->path);
    }
}

}  // namespace ombrix::vault
