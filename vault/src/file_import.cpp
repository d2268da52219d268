/*
 * Copies an outside folder into the vault, dropping export ids from names and rewriting Markdown
 * links to match. After the source is checked, plain folders are walked depth first while links to
 * folders are queued, and the queue is worked off at the end. File names and link targets pass
 * through the same id-stripping function, which is what keeps links and copies in step. The
 * summary is shared by reference: its counters feed the limits, and a set stopped_at ends the
 * walk. Reaching a limit is a success with a partial summary, and neither a limit nor an error
 * removes what was already copied.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "file_ops_internal.hpp"
#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/percent_encoding.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/file_ops.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Cleans each path part by itself and keeps the slashes, so empty parts survive: "a//b" stays
// "a//b".
std::string strip_segments(std::string_view target) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t slash = target.find('/', start);
        std::string_view segment = target.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        out += strip_notion_export_id(segment);
        if (slash == std::string_view::npos) break;
        out.push_back('/');
        start = slash + 1;
    }
    return out;
}

using FolderId = std::pair<dev_t, ino_t>;

// The device and inode pair names a folder whatever path leads to it. stat follows links, so a
// link and the folder behind it give the same id.
std::optional<FolderId> folder_id(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// The real place of `path`, "" when it has none.
std::string import_real_path(const fs::path& path) {
    // With a null buffer realpath allocates the result, which has to be freed here.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

// True when `real` is `root` or lies under it.
bool import_path_inside(std::string_view real, std::string_view root) {
    // An empty path means realpath failed, which counts as outside.
    if (real.empty() || root.empty()) return false;
    // The general test below expects a slash right after the root, which "/" already contains.
    if (root == "/") return true;
    // The next character must end the name: "/data/notes2" starts with "/data/notes", but has '2'
    // at index 11 and so lies outside.
    return real.starts_with(root) && (real.size() == root.size() || real[root.size()] == '/');
}

// Copies an outside folder's contents into the vault, counting notes and
// attachments. Never replaces a file of the vault: a taken name gets the
// next free one. Folders of the same name are merged. Each real folder is
// copied once; folder links wait until every plain folder is copied.
class ImportCopy {
public:
    // `options` and `summary` are kept as references and must outlive this object.
    ImportCopy(const fs::path& root, FolderId vault_root, std::string real_source,
               const ImportOptions& options, ImportSummary& summary)
        : root_(root),
          vault_root_(vault_root),
          real_source_(std::move(real_source)),
          options_(options),
          summary_(summary) {}

    core::VoidResult run(const fs::path& from, const fs::path& to) {
        if (auto copied = copy(from, to); !copied || stopped()) return copied;
        // Links to folders, in the order they were met; links met inside a
        // followed link come after.
        for (size_t i = 0; i < links_.size() && !stopped(); ++i) {
            // Copied out of the list, not referenced: copy() below can append to links_ and move
            // its elements.
            const fs::path link = links_[i].first;
            fs::path target = links_[i].second;
            // Tested again although copy_entries did so when it queued the link, since the link
            // may have been changed while other folders were copied.
            if (!import_path_inside(import_real_path(link), real_source_)) continue;
            auto id = folder_id(link);
            // Tested before make_folder, so a link whose folder has already been copied leaves no
            // empty folder behind.
            if (!id || *id == vault_root_ || listed_.contains(*id)) continue;
            if (auto made = make_folder(target); !made) return core::fail(made.error());
            if (auto copied = copy(link, target); !copied) return copied;
        }
        return {};
    }

private:
    bool stopped() const { return summary_.stopped_at != ImportLimit::None; }

    // The folder `target` made in the vault (a file of that name gets a
    // folder of the next free name); where it is.
    core::Result<fs::path> make_folder(fs::path& target) {
        // Changes the caller's `target` too, so the contents go where the folder really is. If a
        // file "v1.0" is in the way, the folder becomes "v1.0 1"; the whole name serves as the
        // stem.
        if (core::entry_exists(target) && !detail::is_folder(target)) {
            target = unique_path_in(target.parent_path(), target.filename().string(), std::nullopt);
        }
        if (auto made = core::create_dirs(target); !made) return core::fail(made.error());
        return target;
    }

    // The id is recorded before the contents are walked, so a cycle leading back here finds it and
    // ends.
    core::VoidResult copy(const fs::path& from, const fs::path& to) {
        auto id = folder_id(from);
        if (!id) return core::fail(core::Error::from_errno(ENOTDIR));
        // The vault inside the imported folder, or a folder already copied
        // (a link cycle, many links to one folder), is not copied again.
        if (*id == vault_root_ || !listed_.insert(*id).second) return {};
        return copy_entries(from, to);
    }

    core::VoidResult copy_entries(const fs::path& from, const fs::path& to) {
        // The listing is taken whole first: what the copy creates must not
        // show up in it.
        DIR* dir = ::opendir(from.c_str());
        if (!dir) return core::fail(core::Error::from_errno(errno));
        std::vector<std::string> names;
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // has to be zero beforehand.
        errno = 0;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        // Saved before closedir, which may overwrite it.
        int err = errno;
        ::closedir(dir);
        if (err != 0) return core::fail(core::Error::from_errno(err));
        // A fixed order makes it repeatable which of two clashing names gets a number and where a
        // limit cuts the import off.
        std::sort(names.begin(), names.end());

        for (const auto& raw : names) {
            if (stopped()) return {};
            // The cleaned name is for the copy; the source is opened with the raw bytes, which may
            // not be valid UTF-8.
            std::string name = core::to_valid_utf8(raw);
            if ((!name.empty() && name.front() == '.') || name == "node_modules") continue;
            fs::path source = from / raw;
            // A folder of the vault that links elsewhere is not written
            // through.
            auto checked = core::confine_to_root(root_, to / strip_notion_export_id(name));
            if (!checked) return core::fail(checked.error());
            // Two sources can share a target, as when two pages differ only in their id; copy_file
            // then numbers the second.
            fs::path target = std::move(*checked);
            struct stat own {};
            // An entry that has vanished since the listing is skipped, not treated as a failure.
            if (::lstat(source.c_str(), &own) != 0) continue;
            const bool link = S_ISLNK(own.st_mode);
            struct stat st {};
            if (::stat(source.c_str(), &st) != 0) continue;  // a broken link
            // No link is followed out of the imported folder.
            if (link && !import_path_inside(import_real_path(source), real_source_)) continue;
            // What is neither a folder nor a regular file falls through both branches; opening a
            // named pipe, for one, could block.
            if (S_ISDIR(st.st_mode)) {
                if (link) {
                    // No folder is made yet, as run() may still decide not to follow the link.
                    links_.emplace_back(source, target);
                    continue;
                }
                if (FolderId{st.st_dev, st.st_ino} == vault_root_ ||
                    listed_.contains(FolderId{st.st_dev, st.st_ino}))
                    continue;
                if (auto made = make_folder(target); !made) return core::fail(made.error());
                if (auto copied = copy(source, target); !copied) return copied;
            } else if (S_ISREG(st.st_mode)) {
                if (auto copied = copy_file(source, target, st); !copied) return copied;
            }
        }
        return {};
    }

    core::VoidResult copy_file(const fs::path& source, fs::path target, const struct stat& st) {
        // Tested before the file is copied, so the import stops with exactly max_files copied.
        if (summary_.files() >= options_.max_files) {
            summary_.stopped_at = ImportLimit::Files;
            return {};
        }
        const auto size = static_cast<uint64_t>(st.st_size);
        // Written as a subtraction because a sum could overflow, and the first test keeps it from
        // going below zero. With a limit of 100 and 70 used, a file of 40 stops the import (70 >
        // 60), while one of 30 still fits (70 > 70 is false).
        if (size > options_.max_bytes || summary_.bytes > options_.max_bytes - size) {
            summary_.stopped_at = ImportLimit::Bytes;
            return {};
        }
        std::string ext = core::lower_extension(source);
        bool note = ext == "md" || ext == "markdown";
        auto bytes = core::read_file_bytes(source);
        if (!bytes) return core::fail(bytes.error());
        std::string content = std::move(*bytes);
        // The file may have grown since it was looked at.
        if (content.size() > options_.max_bytes - summary_.bytes) {
            summary_.stopped_at = ImportLimit::Bytes;
            return {};
        }
        // Counts what was read, before link rewriting changes the length. The total stays within
        // max_bytes, which the subtraction for the next file relies on.
        summary_.bytes += content.size();
        // A note that is not valid UTF-8 is copied byte for byte, yet still counted as a note.
        if (note && core::is_valid_utf8(content)) content = rewrite_imported_links(content);
        if (core::entry_exists(target)) {
            target = unique_path_in(target.parent_path(), detail::stem_or(target, "imported"),
                                    detail::utf8_extension(target));
        }
        if (auto written = core::write_new_file_atomic(target, content); !written) return written;
        if (note) {
            summary_.notes += 1;
        } else {
            summary_.attachments += 1;
        }
        // Called after the counters, so the callback sees this file included.
        if (options_.on_progress) options_.on_progress(summary_);
        return {};
    }

    fs::path root_;
    FolderId vault_root_;
    std::string real_source_;
    const ImportOptions& options_;
    ImportSummary& summary_;
    std::set<FolderId> listed_;
    // Folder links met, with where their copy goes.
    std::vector<std::pair<fs::path, fs::path>> links_;
};

}  // namespace

// "Plan 0123456789abcdef0123456789abcdef.md" becomes "Plan.md". A name without a 32-digit hex word
// at its end comes back unchanged, trailing blanks included.
std::string strip_notion_export_id(std::string_view name) {
    std::string_view stem = name;
    std::optional<std::string_view> ext;
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0) {
        std::string_view after = name.substr(dot + 1);
        // Keeps a dot inside a title from passing as an extension: in "1. Intro" followed by an
        // id, the part after the dot holds blanks, so the whole name is the stem and the result is
        // "1. Intro".
        if (after.size() <= 10 && after.find(' ') == std::string_view::npos) {
            ext = after;
            stem = name.substr(0, dot);
        }
    }
    stem = core::trim_end(stem);
    size_t blank = stem.rfind(' ');
    if (blank == std::string_view::npos) return std::string(name);
    std::string_view id = stem.substr(blank + 1);
    std::string_view base = core::trim_end(stem.substr(0, blank));
    bool hex_id = id.size() == 32 && std::all_of(id.begin(), id.end(), is_hex);
    // A name made of nothing but the id keeps it, as there would be no name left.
    if (!hex_id || base.empty()) return std::string(name);
    if (ext) return fmt::format("{}.{}", base, *ext);
    return std::string(base);
}

// Looks for "](" and the next ")" and replaces what lies between; the rest is copied as it is.
// After an opening without a closing bracket the remaining text is taken over unchanged.
std::string rewrite_imported_links(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t open = text.find("](", pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        size_t start = open + 2;
        out.append(text.substr(pos, start - pos));
        size_t close = text.find(')', start);
        if (close == std::string_view::npos) {
            out.append(text.substr(start));
            break;
        }
        std::string_view target = text.substr(start, close - start);
        // Web and mail addresses, links within the page and anything spanning lines do not name an
        // imported file.
        if (target.find('\n') != std::string_view::npos || target.starts_with("http://") ||
            target.starts_with("https://") || target.starts_with("mailto:") ||
            target.starts_with("#")) {
            out.append(target);
        } else {
            std::string decoded = core::percent_decode(target);
            // Percent codes can decode to broken UTF-8; the target is then used as written, so a
            // valid text stays valid.
            if (!core::is_valid_utf8(decoded)) decoded = std::string(target);
            out += strip_segments(decoded);
        }
        out.push_back(')');
        pos = close + 1;
    }
    return out;
}

// Compares folder ids, not paths, so a link to the vault is recognised as the vault itself. A
// vault root that does not exist passes.
core::VoidResult check_import_source(const fs::path& vault_root, const fs::path& source) {
    auto source_id = folder_id(source);
    if (!source_id) {
        return core::fail(core::ErrorKind::NotFound,
                          fmt::format("源路径不是有效的文件夹: {}", core::quoted_path(source)));
    }
    auto root_id = folder_id(vault_root);
    if (root_id && *root_id == *source_id) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("Cannot import the vault {} into itself", core::quoted_path(source)));
    }
    return {};
}

core::Result<ImportSummary> import_folder_into(const fs::path& vault_root, const fs::path& source,
                                               const ImportOptions& options) {
    if (auto checked = check_import_source(vault_root, source); !checked)
        return core::fail(checked.error());
    auto root_id = folder_id(vault_root);
    ImportSummary summary;
    summary.destination = vault_root;
    // The source's real path is resolved once here and is the boundary that links are later
    // measured against.
    ImportCopy copy(vault_root, root_id.value_or(FolderId{}), import_real_path(source), options,
                    summary);
    if (auto copied = copy.run(source, vault_root); !copied) return core::fail(copied.error());
    return summary;
}

core::Result<ImportSummary> Vault::import_folder(const fs::path& source,
                                                 const ImportOptions& options) {
    auto summary = import_folder_into(root_, source, options);
    // Runs after a failure as well, because files copied before it remain in the vault.
    refresh_tree();
    return summary;
}

}  // namespace ombrix::vault
