#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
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

std::optional<FolderId> folder_id(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// Copies an outside folder's contents into the vault, counting notes and
// attachments. Never replaces a file of the vault: a taken name gets the
// next free one. Folders of the same name are merged.
class ImportCopy {
public:
    ImportCopy(const fs::path& root, FolderId vault_root, ImportSummary& summary)
        : root_(root), vault_root_(vault_root), summary_(summary) {}

    core::VoidResult copy(const fs::path& from, const fs::path& to) {
        auto id = folder_id(from);
        if (!id) return core::fail(core::Error::from_errno(ENOTDIR));
        if (!descends(*id)) return {};
        ancestors_.insert(*id);
        auto copied = copy_entries(from, to);
        ancestors_.erase(*id);
        return copied;
    }

private:
    // A link back to a folder on the way down, or the vault itself inside
    // the imported folder, would copy without end.
    bool descends(const FolderId& id) const {
        return !(id == vault_root_) && !ancestors_.contains(id);
    }

    core::VoidResult copy_entries(const fs::path& from, const fs::path& to) {
        // The listing is taken whole first: what the copy creates must not
        // show up in it.
        DIR* dir = ::opendir(from.c_str());
        if (!dir) return core::fail(core::Error::from_errno(errno));
        std::vector<std::string> names;
        errno = 0;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        int err = errno;
        ::closedir(dir);
        if (err != 0) return core::fail(core::Error::from_errno(err));
        std::sort(names.begin(), names.end());

        for (const auto& raw : names) {
            std::string name = core::to_valid_utf8(raw);
            if ((!name.empty() && name.front() == '.') || name == "node_modules") continue;
            fs::path source = from / raw;
            // A folder of the vault that links elsewhere is not written
            // through.
            auto checked = core::confine_to_root(root_, to / strip_notion_export_id(name));
            if (!checked) return core::fail(checked.error());
            fs::path target = std::move(*checked);
            struct stat st {};
            if (::stat(source.c_str(), &st) != 0) continue;  // a broken link
            if (S_ISDIR(st.st_mode)) {
                if (!descends(FolderId{st.st_dev, st.st_ino})) continue;
                if (core::entry_exists(target) && !detail::is_folder(target)) {
                    target = unique_path_in(to, target.filename().string(), std::nullopt);
                }
                if (auto made = core::create_dirs(target); !made) return made;
                if (auto copied = copy(source, target); !copied) return copied;
            } else if (S_ISREG(st.st_mode)) {
                if (auto copied = copy_file(source, target); !copied) return copied;
            }
        }
        return {};
    }

    core::VoidResult copy_file(const fs::path& source, fs::path target) {
        std::string ext = core::lower_extension(source);
        bool note = ext == "md" || ext == "markdown";
        auto bytes = core::read_file_bytes(source);
        if (!bytes) return core::fail(bytes.error());
        std::string content = std::move(*bytes);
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
        return {};
    }

    fs::path root_;
    FolderId vault_root_;
    ImportSummary& summary_;
    std::set<FolderId> ancestors_;
};

}  // namespace

std::string strip_notion_export_id(std::string_view name) {
    std::string_view stem = name;
    std::optional<std::string_view> ext;
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0) {
        std::string_view after = name.substr(dot + 1);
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
    if (!hex_id || base.empty()) return std::string(name);
    if (ext) return fmt::format("{}.{}", base, *ext);
    return std::string(base);
}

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
        if (target.find('\n') != std::string_view::npos || target.starts_with("http://") ||
            target.starts_with("https://") || target.starts_with("mailto:") ||
            target.starts_with("#")) {
            out.append(target);
        } else {
            std::string decoded = core::percent_decode(target);
            if (!core::is_valid_utf8(decoded)) decoded = std::string(target);
            out += strip_segments(decoded);
        }
        out.push_back(')');
        pos = close + 1;
    }
    return out;
}

core::Result<ImportSummary> Vault::import_folder(const fs::path& source) {
    auto source_id = folder_id(source);
    if (!source_id) {
        return core::fail(core::ErrorKind::NotFound,
                          fmt::format("源路径不是有效的文件夹: {}", core::quoted_path(source)));
    }
    auto root_id = folder_id(root_);
    if (root_id && *root_id == *source_id) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("Cannot import the vault {} into itself", core::quoted_path(source)));
    }
    ImportSummary summary;
    summary.destination = root_;
    ImportCopy copy(root_, root_id.value_or(FolderId{}), summary);
    if (auto copied = copy.copy(source, root_); !copied) return core::fail(copied.error());
    refresh_tree();
    return summary;
}

}  // namespace ombrix::vault
