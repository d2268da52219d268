/*
 * Deletes, restores, moves, renames, creates and duplicates vault entries on disk and brings the
 * vault's tree up to date afterwards. An operation first confines the paths it was given, then
 * settles on a target name, then acts through a call that refuses to replace what is there. That
 * refusal matters because the name was tested earlier and may have been taken since. The one
 * exception is a rename that changes just the letter case. Deleting is a move into ".trash", and
 * restoring moves an item from there back to the root. When an operation fails, the tree is left
 * alone.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fmt/format.h>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/file_ops.hpp"
#include "ombrix/vault/vault.hpp"
#include "file_ops_internal.hpp"

namespace ombrix::vault {

namespace detail {

// Follows links, so a link to a folder counts as a folder; a missing path or a broken link does
// not.
bool is_folder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The stem goes into names built as UTF-8 text, so one that is missing or not valid UTF-8 is
// replaced by `fallback`.
std::string stem_or(const fs::path& path, std::string_view fallback) {
    auto stem = core::file_stem(path);
    if (!stem || !core::is_valid_utf8(*stem)) return std::string(fallback);
    return *stem;
}

// An extension that is not valid UTF-8 is dropped, so the new name goes without one.
std::optional<std::string> utf8_extension(const fs::path& path) {
    auto ext = core::file_extension(path);
    if (!ext || !core::is_valid_utf8(*ext)) return std::nullopt;
    return ext;
}

core::Error outside_vault(const fs::path& path) {
    return core::Error(core::ErrorKind::Invalid,
                       fmt::format("Path {} is outside the vault", core::quoted_path(path)));
}

// Yields nothing when ".trash" is missing, is no folder or leads out of the vault, and otherwise
// its real location with links resolved.
std::optional<fs::path> trash_folder(const fs::path& root) {
    auto confined = core::confine_to_root(root, ".trash");
    if (!confined || !is_folder(*confined)) return std::nullopt;
    return core::real_location(*confined);
}

// Expects `resolved` to be confined already and not to be the root; delete_entry checks both. The
// entry keeps its name in the trash, or gets a number if that name is taken there.
core::VoidResult move_to_trash(const fs::path& root, const fs::path& resolved) {
    if (auto made = core::create_dirs_inside(root, ".trash"); !made) {
        return core::fail(std::move(made.error())
                              .context(fmt::format("Failed to move {} to the trash",
                                                   core::quoted_path(resolved))));
    }
    // The real folder, found after the checks: the rename goes there and
    // never through a link put in meanwhile.
    auto real_trash = trash_folder(root);
    if (!real_trash) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("The trash folder {} is not in the vault; {} stays",
                        core::quoted_path(root / ".trash"), core::quoted_path(resolved)));
    }
    const fs::path& trash = *real_trash;
    // A folder keeps no extension: "a.b" becomes "a".
    std::string stem = stem_or(resolved, "deleted");
    std::optional<std::string> ext = is_folder(resolved) ? std::nullopt : utf8_extension(resolved);
    fs::path target = unique_path_in(trash, stem, ext);
    // If the name was taken after unique_path_in tested it, this fails and the entry stays where
    // it was.
    if (auto moved = core::rename_no_replace(resolved, target); !moved) {
        return core::fail(
            std::move(moved.error())
                .context(fmt::format("Failed to move {} to trash {}", core::quoted_path(resolved),
                                     core::quoted_path(target))));
    }
    return {};
}

}  // namespace detail

using detail::is_folder;
using detail::outside_vault;
using detail::stem_or;
using detail::utf8_extension;

// Tries "note.md", then "note 1.md" up to "note 999.md", and returns the first that does not
// exist. The result is not reserved, so a caller has to create it with a call that refuses a taken
// name.
fs::path unique_path_in(const fs::path& folder, std::string_view stem,
                        std::optional<std::string_view> extension) {
    auto candidate = [&](std::optional<int> n) {
        std::string name(stem);
        if (n) name += fmt::format(" {}", *n);
        // A missing extension adds nothing, while an empty one still adds the dot. The extension
        // is passed without its dot.
        if (extension) {
            name += '.';
            name += *extension;
        }
        return folder / name;
    };
    fs::path first = candidate(std::nullopt);
    if (!core::entry_exists(first)) return first;
    for (int n = 1; n <= 999; ++n) {
        fs::path next = candidate(n);
        if (!core::entry_exists(next)) return next;
    }
    // Returned without a test once a thousand names are taken; if this one exists too, the
    // caller's own create or rename step has to refuse it.
    return candidate(9999);
}

namespace {

// The root itself, however it is written ("root", "root/", "root/.").
bool same_as(const fs::path& resolved, const fs::path& root) {
    // Compares the paths as text and resolves no links. No remainder at all means `resolved` is
    // not under the root; an empty one means it is the root.
    auto rest = core::strip_path_prefix(resolved.lexically_normal(), root);
    return rest && rest->empty();
}

std::string exists_message(const fs::path& path) {
    return fmt::format("Target already exists: {}", core::quoted_path(path));
}

// Lets a name that was taken between the test and the rename be reported like one that was taken
// from the start.
bool is_taken(const core::Error& error) {
    return error.code() == std::errc::file_exists;
}

// Uses lstat, so a link is compared as itself and not as the file it points to. If either path is
// missing the answer is false.
bool same_inode(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

fs::path Vault::unique_path(const fs::path& folder, std::string_view stem,
                            std::optional<std::string_view> extension) const {
    return unique_path_in(resolve_path(folder), stem, extension);
}

core::VoidResult Vault::delete_entry(const fs::path& path) {
    auto checked = confine(path, PathOrigin::Outside, PathUse::Entry);
    if (!checked) return core::fail(checked.error());
    const fs::path& resolved = *checked;
    // Moving the root into its own trash cannot work, so it is refused by name before anything is
    // touched.
    if (same_as(resolved, root_))
        return core::fail(core::ErrorKind::Invalid, "Cannot delete vault root");
    // Something already gone counts as deleted, so a repeated delete succeeds and makes no trash
    // folder.
    if (!core::entry_exists(resolved)) return {};
    if (auto moved = detail::move_to_trash(root_, resolved); !moved) return moved;
    refresh_tree();
    return {};
}

std::vector<fs::path> Vault::list_trash() const {
    std::vector<fs::path> out;
    fs::path trash = root_ / ".trash";
    // Covers a vault without a trash folder and a ".trash" that links elsewhere; both give an
    // empty list, as does a folder that cannot be opened.
    if (!detail::trash_folder(root_)) return out;
    DIR* dir = ::opendir(trash.c_str());
    if (!dir) return out;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Spelled under the vault root, not under the trash's real location, because
        // restore_from_trash compares an item's parent with exactly this path.
        out.push_back(trash / std::string(name));
    }
    ::closedir(dir);
    // readdir gives no particular order.
    std::sort(out.begin(), out.end());
    return out;
}

core::Result<fs::path> Vault::restore_from_trash(const fs::path& path) {
    auto checked = confine(path, PathOrigin::Outside, PathUse::Entry);
    if (!checked) return core::fail(checked.error());
    const fs::path& resolved = *checked;
    if (!core::entry_exists(resolved)) {
        return core::fail(core::ErrorKind::NotFound, fmt::format("Trash item does not exist: {}",
                                                                 core::quoted_path(resolved)));
    }
    // Only what lies directly in the trash comes back from it.
    if (resolved.parent_path() != root_ / ".trash") {
        // A file inside a deleted folder, such as ".trash/a/b.md", has ".trash/a" as its parent
        // and is refused; the folder "a" has to be restored as a whole.
        return core::fail(fmt::format("Not an item of the trash: {}", core::quoted_path(resolved)));
    }
    std::string stem = stem_or(resolved, "restored");
    std::optional<std::string> ext = is_folder(resolved) ? std::nullopt : utf8_extension(resolved);
    // Always into the root: the trash does not remember where things were.
    fs::path target = unique_path_in(root_, stem, ext);
    if (auto moved = core::rename_no_replace(resolved, target); !moved) {
        return core::fail(
            std::move(moved.error())
                .context(fmt::format("Failed to restore {} to {}", core::quoted_path(resolved),
                                     core::quoted_path(target))));
    }
    refresh_tree();
    return target;
}

// The entry keeps its name. A taken name is an error here, where deleting and restoring would pick
// a numbered one.
core::Result<fs::path> Vault::move_entry(const fs::path& path, const fs::path& target_folder) {
    auto checked_source = confine(path, PathOrigin::Outside, PathUse::Entry);
    if (!checked_source) return core::fail(checked_source.error());
    // The folder's real place must be in the vault: moving into a folder
    // linked from elsewhere would move the entry out.
    auto checked_folder = confine(target_folder);
    if (!checked_folder) return core::fail(checked_folder.error());
    const fs::path& source = *checked_source;
    const fs::path& folder = *checked_folder;
    if (same_as(source, root_))
        return core::fail(core::ErrorKind::Invalid, "Cannot move vault root");
    // Tested before the target folder is created: moving "a" into a new "a/b" would otherwise make
    // "b" inside "a" and then fail at the rename.
    if (is_folder(source) &&
        core::path_starts_with(folder.lexically_normal(), source.lexically_normal())) {
        return core::fail(core::ErrorKind::Invalid, "Cannot move a folder into itself");
    }
    auto name = core::file_name_utf8(source);
    if (!name) return core::fail(core::ErrorKind::Invalid, "Invalid file name");

    fs::path target = folder / *name;
    // Moving an entry to the folder it is in succeeds without doing anything. This has to come
    // before the next test, which would find the entry itself and call the name taken.
    if (target.lexically_normal() == source.lexically_normal()) return target;
    if (core::entry_exists(target))
        return core::fail(core::ErrorKind::AlreadyExists, exists_message(target));
    // A target folder that does not exist yet is created, but not before the checks above have
    // passed.
    if (auto made = core::create_dirs(folder); !made) return core::fail(made.error());
    if (auto moved = core::rename_no_replace(source, target); !moved) {
        if (is_taken(moved.error()))
            return core::fail(core::ErrorKind::AlreadyExists, exists_message(target));
        return core::fail(
            std::move(moved.error())
                .context(fmt::format("Failed to move {} to {}", core::quoted_path(source),
                                     core::quoted_path(target))));
    }
    // Done after the rename has succeeded, so the tree does not show a move that did not happen.
    relocate_in_tree(source, target);
    return target;
}

// Changes the last part of the path and leaves the entry in its folder. A slash would move it
// elsewhere, and a zero byte would cut the name short in the system calls, so both are refused.
core::Result<fs::path> Vault::rename_entry(const fs::path& path, std::string_view new_name) {
    // One name, nothing that walks elsewhere.
    if (new_name.empty() || new_name == "." || new_name == ".." ||
        new_name.find('/') != std::string_view::npos ||
        new_name.find('\0') != std::string_view::npos) {
        return core::fail(core::ErrorKind::Invalid,
                          fmt::format("Invalid file name: {}",
                                      core::quoted_path(fs::path(std::string(new_name)))));
    }
    auto checked = confine(path, PathOrigin::Outside, PathUse::Entry);
    if (!checked) return core::fail(checked.error());
    const fs::path& source = *checked;
    // The root's new name would lie beside the vault, not in it.
    if (same_as(source, root_)) return core::fail(outside_vault(source));
    fs::path parent = source.has_parent_path() ? source.parent_path() : root_;
    auto checked_target =
        confine(parent / std::string(new_name), PathOrigin::Outside, PathUse::Entry);
    if (!checked_target) return core::fail(checked_target.error());
    const fs::path& target = *checked_target;

    core::VoidResult renamed;
    // On a volume that ignores case, renaming "Note.md" to "note.md" finds the source under the
    // new name, which must not count as a clash. An unchanged name takes this branch as well.
    if (core::entry_exists(target)) {
        // Only the source itself may be there: a change of letter case on
        // a volume that ignores case.
        bool itself =
            same_inode(source, target) &&
            core::to_lower(core::file_name_utf8(source).value_or("")) == core::to_lower(new_name);
        // The inode alone is not enough: hard links "a.md" and "b.md" share one, and rename() does
        // nothing for two links to the same file, so the names have to agree apart from case.
        if (!itself) return core::fail(core::ErrorKind::AlreadyExists, exists_message(target));
        // The plain call is needed here, as the one that refuses a taken name would stumble over
        // the source itself.
        if (::rename(source.c_str(), target.c_str()) != 0) {
            renamed = core::fail(core::Error::from_errno(errno));
        }
    } else {
        renamed = core::rename_no_replace(source, target);
        if (!renamed && is_taken(renamed.error()))
            return core::fail(core::ErrorKind::AlreadyExists, exists_message(target));
    }
    if (!renamed) {
        return core::fail(
            std::move(renamed.error())
                .context(fmt::format("Failed to rename {} to {}", core::quoted_path(source),
                                     core::quoted_path(target))));
    }
    relocate_in_tree(source, target);
    return target;
}

core::Result<fs::path> Vault::create_folder(const std::optional<fs::path>& parent,
                                            std::string_view name) {
    // A failed check is held back until `failed` exists; meanwhile the root stands in, so that the
    // message can name a folder.
    auto base = parent ? confine(*parent) : core::Result<fs::path>(root_);
    fs::path folder = unique_path_in(base.value_or(root_), name, std::nullopt);
    // Captures `folder` by reference, so later messages show the confined path once it has been
    // assigned.
    auto failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to create folder at {}", core::quoted_path(folder))));
    };
    if (!base) return failed(base.error());
    // Checked again with the name added, since a name with ".." in it could lead out of a parent
    // that was fine.
    auto checked = confine(folder);
    // An empty name would first give the parent itself, which exists, and then a folder called "
    // 1", so it is refused.
    if (name.empty() || !checked || same_as(*checked, root_)) {
        return failed(checked ? outside_vault(folder) : checked.error());
    }
    folder = std::move(*checked);
    // Creates the parents alone; the last step is left to mkdir, which reports an existing folder
    // as an error.
    if (auto made = core::create_dirs(folder.parent_path()); !made) return failed(made.error());
    // mkdir itself refuses a name that is taken (the untested 9999 name).
    if (::mkdir(folder.c_str(), 0777) != 0) return failed(core::Error::from_errno(errno));
    refresh_tree();
    return folder;
}

core::Result<fs::path> Vault::create_file_with_ext(const std::optional<fs::path>& folder,
                                                   std::string_view stem,
                                                   std::optional<std::string_view> extension,
                                                   std::string_view content) {
    auto base = folder ? confine(*folder) : core::Result<fs::path>(root_);
    // A taken name is numbered and not refused, so the returned path can differ from the one asked
    // for.
    fs::path path = unique_path_in(base.value_or(root_), stem, extension);
    auto failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to write file at {}", core::quoted_path(path))));
    };
    if (!base) return failed(base.error());
    // The stem may hold separators or "..", so the finished path is confined as well as the
    // folder; it must not come out as the root either.
    auto checked = confine(path);
    if (!checked || same_as(*checked, root_)) {
        return failed(checked ? outside_vault(path) : checked.error());
    }
    path = std::move(*checked);
    if (auto made = core::create_dirs(path.parent_path()); !made) return core::fail(made.error());
    // Written whole and put in place without replacing anything.
    if (auto written = core::write_new_file_atomic(path, content); !written) {
        return failed(written.error());
    }
    refresh_tree();
    return path;
}

// With the suffix "copy", "note.md" becomes "note copy.md" and the next duplicate "note copy
// 1.md". The copy is placed in the folder of the confined source.
core::Result<fs::path> Vault::duplicate_file(const fs::path& path, std::string_view suffix) {
    auto checked = confine(path);
    // Falls back to the unconfined path so the message can name it; nothing is read or written
    // before `checked` is tested below.
    fs::path source = checked.value_or(resolve_path(path));
    fs::path folder = source.has_parent_path() ? source.parent_path() : root_;
    std::string stem = fmt::format("{} {}", stem_or(source, "copy"), suffix);
    std::optional<std::string> ext = utf8_extension(source);
    fs::path target = unique_path_in(folder, stem, ext);
    auto failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to duplicate {}", core::quoted_path(source))));
    };
    if (!checked) return failed(checked.error());
    auto checked_target = confine(target);
    if (!checked_target) return failed(checked_target.error());
    target = std::move(*checked_target);
    // The whole file is held in memory, then written under a name that must still be free.
    auto bytes = core::read_file_bytes(source);
    if (!bytes) return failed(bytes.error());
    if (auto written = core::write_new_file_atomic(target, *bytes); !written) {
        return failed(written.error());
    }
    refresh_tree();
    return target;
}

}  // namespace ombrix::vault
