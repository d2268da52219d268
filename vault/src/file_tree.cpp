#include "ombrix/vault/file_tree.hpp"

#include "file_tree_internal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <string_view>
#include <utility>

#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

bool ends_with_ascii_ci(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return core::ascii_iequals(name.substr(name.size() - suffix.size()), suffix);
}

NodeType type_from_extension(std::string_view ext) {
    std::string lower = core::ascii_lower(ext);
    if (lower == "md" || lower == "markdown") return NodeType::Markdown;
    if (lower == "canvas") return NodeType::Canvas;
    if (lower == "base") return NodeType::Base;
    if (lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "gif" || lower == "svg" ||
        lower == "webp") {
        return NodeType::Image;
    }
    if (lower == "pdf") return NodeType::Pdf;
    return NodeType::Other;
}

bool is_directory_followed(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using FolderId = std::pair<dev_t, ino_t>;

// A folder whose children are still to be made; `via_link` when its entry
// is a symbolic link (followed only inside the vault, and only after every
// plain folder is listed, so the plain path to a folder is the one listed).
struct FolderTask {
    FileTreeNode* node = nullptr;
    bool via_link = false;
};

// What all threads of one scan share: the real folders listed so far (each
// is listed once, however many links lead to it), the folder links left
// for after the plain folders, and the vault's real place, which no link is
// followed out of.
struct ScanShared {
    std::string real_root;
    std::mutex mutex;
    std::set<FolderId> listed;      // guarded by `mutex`
    std::vector<FolderTask> links;  // guarded by `mutex`
};

// The real place of `path`, "" when it has none.
std::string real_path_of(const fs::path& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

// True when `real` is `root` or lies under it.
bool real_path_inside(std::string_view real, std::string_view root) {
    if (real.empty() || root.empty()) return false;
    if (root == "/") return true;
    return real.starts_with(root) && (real.size() == root.size() || real[root.size()] == '/');
}

constexpr char kEncryptedMagic[4] = {'V', 'T', 'G', 'E'};

// What one scanning thread gathers besides the nodes.
struct ScanContext {
    file_tree::ScanExtras extras;
    const detail::BeforeListing* before_listing = nullptr;
    ScanShared* shared = nullptr;
};

bool starts_with_magic_at(int dir_fd, const char* name) {
    // Non-blocking: should a pipe take the file's place meanwhile, the read
    // fails instead of waiting.
    int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    char head[4];
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == 4 && std::memcmp(head, kEncryptedMagic, 4) == 0;
}

// One entry of a folder listing, before it becomes a node.
struct Listed {
    std::string raw;       // the name's bytes
    std::string sort_key;  // the lower-cased name ("" when not UTF-8)
    bool valid_name = false;
    bool folder = false;
    bool link = false;       // a folder reached through a link
    bool leads_out = false;  // a file link whose real place is not in the vault
};

// `base` joined with `name` by one '/', as `fs::path::operator/` joins a
// plain name: built as one text, so the path is parsed once.
fs::path joined(const std::string& base, std::string_view name) {
    std::string text;
    text.reserve(base.size() + 1 + name.size());
    text += base;
    if (!base.empty() && base.back() != '/') text += '/';
    text += name;
    return fs::path(std::move(text));
}

// Lists the folder's entries into `listed`, gathering the extras on the
// way; false when the folder cannot be listed.
bool list_folder(const FileTreeNode& node, ScanContext& ctx, std::vector<Listed>& listed) {
    DIR* dir = ::opendir(node.path.c_str());
    if (!dir) return false;
    const int dir_fd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..") continue;
        // Hidden names are judged on the text with invalid bytes replaced,
        // which keeps the leading dot either way.
        if (!raw.empty() && raw.front() == '.') {
            if (ctx.extras.temp_files && core::is_temp_file_name(raw)) {
                ctx.extras.temp_files->push_back(node.path / raw);
            }
            continue;
        }
        // Pipes, sockets and devices are left out: nothing may open them.
        if (entry->d_type == DT_FIFO || entry->d_type == DT_SOCK || entry->d_type == DT_CHR ||
            entry->d_type == DT_BLK) {
            continue;
        }
        bool folder;
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_DIR) {
            folder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (entry->d_type == DT_UNKNOWN) {
                struct stat own {};
                link = ::fstatat(dir_fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISLNK(own.st_mode);
            }
            struct stat st {};
            bool seen = ::fstatat(dir_fd, entry->d_name, &st, 0) == 0;
            // A broken link stays in the tree as a file; a link to a pipe or
            // a device is left out like the thing itself.
            if (seen && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            folder = seen && S_ISDIR(st.st_mode);
        } else {
            folder = false;
        }
        // A file link is shown like a folder link out of the vault, but
        // nothing reads it: its kind becomes Other, which no scan opens.
        const bool leads_out =
            !folder && link &&
            !real_path_inside(real_path_of(node.path / raw), ctx.shared->real_root);
        if (!folder && !leads_out && ctx.extras.encrypted &&
            starts_with_magic_at(dir_fd, entry->d_name)) {
            ctx.extras.encrypted->push_back(node.path / raw);
        }
        Listed& item = listed.emplace_back();
        item.raw = raw;
        item.valid_name = core::is_valid_utf8(raw);
        item.folder = folder;
        item.link = folder && link;
        item.leads_out = leads_out;
    }
    ::closedir(dir);
    return true;
}

// Makes the folder's children, sorted as `FileTreeNode::sort` sorts them,
// and hands each subfolder to `more` as a task of its own. Each child is
// made once, in its place: the listing is sorted first, so no node is moved
// and no path is copied to make another.
template <typename More>
void populate_one(FolderTask task, ScanContext& ctx, More&& more) {
    FileTreeNode& node = *task.node;
    ScanShared& shared = *ctx.shared;
    // A link is followed only while its real place stays in the vault: a
    // link to "/" or to a folder elsewhere shows as an empty folder.
    if (task.via_link && !real_path_inside(real_path_of(node.path), shared.real_root)) return;
    struct stat self {};
    if (::stat(node.path.c_str(), &self) != 0) return;
    {
        // Each real folder is listed once per scan: a second way in (a link
        // cycle, links to one folder from many places) shows empty.
        std::lock_guard lock(shared.mutex);
        if (!shared.listed.insert(FolderId{self.st_dev, self.st_ino}).second) return;
    }
    if (ctx.before_listing && *ctx.before_listing) (*ctx.before_listing)(node.path);

    std::vector<Listed> listed;
    if (!list_folder(node, ctx, listed)) return;
    std::vector<uint32_t> order(listed.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        Listed& item = listed[i];
        if (item.valid_name) item.sort_key = core::to_lower(item.raw);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (listed[a].folder != listed[b].folder) return listed[a].folder;
        return listed[a].sort_key < listed[b].sort_key;
    });

    const std::string& base = node.path.native();
    const std::string& rel_base = node.rel_path.native();
    node.children.reserve(node.children.size() + listed.size());
    const size_t first_new = node.children.size();
    for (uint32_t i : order) {
        Listed& item = listed[i];
        FileTreeNode& child = node.children.emplace_back();
        child.path = joined(base, item.raw);
        child.rel_path = rel_base.empty() ? fs::path(item.raw) : joined(rel_base, item.raw);
        child.node_type = item.folder      ? NodeType::Folder
                          : item.leads_out ? NodeType::Other
                                           : node_type_from_file_name(item.raw);
        if (item.valid_name) child.name = std::move(item.raw);
    }
    std::vector<FolderTask> links;
    for (size_t k = 0; k < order.size(); ++k) {
        FileTreeNode& child = node.children[first_new + k];
        if (!child.is_folder()) continue;
        if (listed[order[k]].link) {
            links.push_back(FolderTask{&child, true});
        } else {
            more(FolderTask{&child, false});
        }
    }
    if (!links.empty()) {
        std::lock_guard lock(shared.mutex);
        for (FolderTask& link : links) shared.links.push_back(link);
    }
}

// Populates the folders of `tasks` and everything under them on this
// thread, depth first.
void populate_here(std::vector<FolderTask> tasks, ScanContext& ctx) {
    while (!tasks.empty()) {
        FolderTask task = tasks.back();
        tasks.pop_back();
        populate_one(task, ctx, [&](FolderTask more) { tasks.push_back(more); });
    }
}

// Follows the folder links the scan met, once every plain folder is
// listed, on this thread and in the order of their paths, so the same tree
// gives the same result; links met inside a followed link come after.
void populate_links(ScanContext& ctx) {
    ScanShared& shared = *ctx.shared;
    while (true) {
        std::vector<FolderTask> round;
        {
            std::lock_guard lock(shared.mutex);
            round.swap(shared.links);
        }
        if (round.empty()) return;
        std::ranges::sort(round, [](const FolderTask& a, const FolderTask& b) {
            return a.node->path < b.node->path;
        });
        for (const FolderTask& task : round) populate_here({task}, ctx);
    }
}

// The threads a large tree is scanned on. Listing folders and making nodes
// is mostly system calls and allocation, so a few threads pay; each folder
// is one task, so a tree of one folder stays on the calling thread.
constexpr unsigned kMaxScanThreads = 4;

// Populates the tree below `root` (a folder node) with its folders shared
// out among a few threads. The nodes of different folders are made by
// different threads, never the same vector by two: a folder's children are
// all made before any of them is handed on, and never move after.
void populate_tree(FileTreeNode& root, const file_tree::ScanExtras& extras,
                   const detail::BeforeListing* before_listing) {
    ScanShared shared;
    shared.real_root = real_path_of(root.path);
    ScanContext main_ctx{extras, before_listing, &shared};
    std::vector<FolderTask> first;
    populate_one(FolderTask{&root, false}, main_ctx,
                 [&](FolderTask more) { first.push_back(more); });
    const unsigned threads =
        std::min<unsigned>({kMaxScanThreads, std::max(1u, std::thread::hardware_concurrency()),
                            static_cast<unsigned>(first.size())});
    if (threads <= 1) {
        populate_here(std::move(first), main_ctx);
        populate_links(main_ctx);
        return;
    }

    // Guarded by `mutex`: the folders waiting and how many threads work.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FolderTask> waiting = std::move(first);
    unsigned working = 0;
    auto work = [&](ScanContext& ctx) {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return !waiting.empty() || working == 0; });
            if (waiting.empty()) return;
            FolderTask task = waiting.back();
            waiting.pop_back();
            ++working;
            lock.unlock();
            std::vector<FolderTask> found;
            populate_one(task, ctx, [&](FolderTask more) { found.push_back(more); });
            lock.lock();
            --working;
            for (FolderTask& more : found) waiting.push_back(std::move(more));
            changed.notify_all();
        }
    };
    // Each helper gathers its extras apart; they join the caller's after.
    std::vector<std::vector<fs::path>> encrypted(threads);
    std::vector<std::vector<fs::path>> temps(threads);
    std::vector<ScanContext> contexts;
    for (unsigned t = 1; t < threads; ++t) {
        contexts.push_back(ScanContext{{.encrypted = extras.encrypted ? &encrypted[t] : nullptr,
                                        .temp_files = extras.temp_files ? &temps[t] : nullptr},
                                       before_listing,
                                       &shared});
    }
    {
        std::vector<std::jthread> helpers;
        for (ScanContext& ctx : contexts) helpers.emplace_back([&work, &ctx] { work(ctx); });
        work(main_ctx);
    }
    populate_links(main_ctx);
    for (unsigned t = 1; t < threads; ++t) {
        if (extras.encrypted)
            extras.encrypted->insert(extras.encrypted->end(), encrypted[t].begin(),
                                     encrypted[t].end());
        if (extras.temp_files)
            extras.temp_files->insert(extras.temp_files->end(), temps[t].begin(), temps[t].end());
    }
}

FileTreeNode scan_tree(const fs::path& root, file_tree::ScanExtras extras,
                       const detail::BeforeListing* before_listing) {
    FileTreeNode node = FileTreeNode::make(root, root);
    node.expanded = true;
    if (node.is_folder()) {
        populate_tree(node, extras, before_listing);
    } else if (extras.encrypted) {
        if (starts_with_magic_at(AT_FDCWD, root.c_str())) extras.encrypted->push_back(root);
    }
    return node;
}

}  // namespace

NodeType node_type_from_file_name(std::string_view name) {
    if (core::is_valid_utf8(name) &&
        (ends_with_ascii_ci(name, ".excalidraw.md") || ends_with_ascii_ci(name, ".draw"))) {
        return NodeType::Drawing;
    }
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return NodeType::Other;
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || !core::is_valid_utf8(ext)) return NodeType::Other;
    return type_from_extension(ext);
}

NodeType node_type_from_name(const fs::path& path) {
    auto name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        // "dir/" names its last real component.
        name = path.parent_path().filename();
    }
    return node_type_from_file_name(name.native());
}

NodeType node_type_from_path(const fs::path& path) {
    if (is_directory_followed(path)) return NodeType::Folder;
    return node_type_from_name(path);
}

FileTreeNode FileTreeNode::make(const fs::path& root, const fs::path& path) {
    FileTreeNode node;
    node.path = path;
    node.rel_path = core::strip_path_prefix(path, root).value_or(path);
    node.name = core::file_name_utf8(path).value_or("");
    node.node_type = node_type_from_path(path);
    return node;
}

void FileTreeNode::sort() {
    if (children.empty()) return;
    // Lower-case each name once rather than on every comparison.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        keys.emplace_back(core::to_lower(children[i].name), i);
    std::stable_sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) {
        bool a_folder = children[a.second].is_folder();
        bool b_folder = children[b.second].is_folder();
        if (a_folder != b_folder) return a_folder;
        return a.first < b.first;
    });
    std::vector<FileTreeNode> sorted;
    sorted.reserve(children.size());
    for (auto& [key, index] : keys) sorted.push_back(std::move(children[index]));
    children = std::move(sorted);
    for (auto& child : children) {
        if (child.is_folder()) child.sort();
    }
}

namespace file_tree {

AddedFile add_file(FileTreeNode& tree, const fs::path& root, const fs::path& file) {
    auto rel = core::strip_path_prefix(file, root);
    if (!rel || rel->empty()) return AddedFile::NeedsScan;
    std::vector<std::string> parts;
    for (const fs::path& part : *rel) parts.push_back(part.string());
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") return AddedFile::NeedsScan;
        if (part.front() == '.') return AddedFile::Unchanged;  // hidden: never listed
        if (!core::is_valid_utf8(part)) return AddedFile::NeedsScan;
    }
    FileTreeNode* node = &tree;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto found = std::ranges::find_if(node->children, [&](const FileTreeNode& child) {
            return child.is_folder() && child.name == parts[i];
        });
        // A folder the tree has not seen may hold more than this file.
        if (found == node->children.end()) return AddedFile::NeedsScan;
        node = &*found;
    }
    const std::string& name = parts.back();
    for (const FileTreeNode& child : node->children) {
        if (child.name != name) continue;
        return child.is_folder() ? AddedFile::NeedsScan : AddedFile::Unchanged;
    }
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AddedFile::NeedsScan;

    FileTreeNode child;
    child.path = node->path / name;
    child.rel_path = node->rel_path.empty() ? fs::path(name) : node->rel_path / name;
    child.name = name;
    child.node_type = node_type_from_file_name(name);
    // Folders first, then files by lower-cased name; a tie goes after its
    // equals, as a later listing would.
    const std::string key = core::to_lower(name);
    auto place = std::ranges::find_if(node->children, [&](const FileTreeNode& other) {
        return !other.is_folder() && key < core::to_lower(other.name);
    });
    node->children.insert(place, std::move(child));
    return AddedFile::Added;
}

void populate_children(FileTreeNode& node, const fs::path& root) {
    // Children's relative paths are built from the parent's.
    node.rel_path = core::strip_path_prefix(node.path, root).value_or(node.path);
    ScanShared shared;
    shared.real_root = real_path_of(root);
    ScanContext ctx{{}, nullptr, &shared};
    struct stat own {};
    const bool via_link = ::lstat(node.path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    populate_here({FolderTask{&node, via_link}}, ctx);
    populate_links(ctx);
}

FileTreeNode scan(const fs::path& root) {
    return scan_with(root, {});
}

FileTreeNode scan_with_encrypted(const fs::path& root, std::vector<fs::path>* encrypted) {
    return scan_with(root, {.encrypted = encrypted});
}

FileTreeNode scan_with(const fs::path& root, ScanExtras extras) {
    return scan_tree(root, extras, nullptr);
}

}  // namespace file_tree

FileTreeNode detail::scan_watching(const fs::path& root, file_tree::ScanExtras extras,
                                   const BeforeListing& before_listing) {
    return scan_tree(root, extras, &before_listing);
}

}  // namespace ombrix::vault
