/*
 * Finds, inspects, replaces and cleans up install folders on disk. A folder counts as an install
 * folder when it holds the marker file, whose JSON also carries the installed version. The swap
 * prefers one atomic exchange and falls back to two renames, with its system calls passed in as
 * SwapOps. The two cleanup functions look beside the install folder for names with the work or
 * retired prefix and delete those trees.
 */
#include "ombrix/update/install_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::update {

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a marker that is a symbolic link does not count. A
// missing marker gives false, not an error.
bool holds_marker(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(folder / INSTALL_MARKER, ec));
}

// Needs a regular file, not a link, with the owner's execute bit set. It tells a usable unpacked
// tree from one that merely has a marker.
bool has_executable(const fs::path& root) {
    struct stat st {};
    fs::path exe = root / "bin" / "ombrix";
    return ::lstat(exe.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

}  // namespace

LocateInputs LocateInputs::current() {
    LocateInputs inputs;
    if (const char* env = std::getenv("OMBRIX_APP_BUNDLE_PATH")) inputs.bundle_path_env = env;
    std::error_code ec;
    // On Linux this link names the running binary. If it cannot be read, the path stays empty and
    // locate_install_folder reports that.
    inputs.executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) inputs.executable.clear();
    return inputs;
}

// The path from the environment wins, but only if it holds the marker; otherwise it is passed over
// silently and the search goes up from the executable.
core::Result<fs::path> locate_install_folder(const LocateInputs& inputs) {
    if (inputs.bundle_path_env && core::is_valid_utf8(*inputs.bundle_path_env)) {
        fs::path path(std::string(core::trim(*inputs.bundle_path_env)));
        if (!path.empty() && holds_marker(path)) return path;
    }
    if (inputs.executable.empty()) {
        return core::fail(inputs.chinese ? "无法获取当前可执行文件路径"
                                         : "The running program's path is unknown");
    }
    // Climbs from the program towards the root: /opt/x/bin/ombrix, then /opt/x/bin, then /opt/x,
    // where the marker would be found.
    for (fs::path at = inputs.executable; !at.empty(); at = at.parent_path()) {
        if (holds_marker(at)) return at;
        // The parent of "/" is "/" itself, so without this test the loop would never end.
        if (at == at.parent_path()) break;
    }
    if (!inputs.chinese) {
        return core::fail("This Ombrix does not run from an install folder (" +
                          inputs.executable.string() +
                          "); only a packaged Ombrix can update itself in place");
    }
    return core::fail("当前并非从 Ombrix 安装目录运行 (" + inputs.executable.string() +
                      ")，请使用打包后的 Ombrix 进行原地自更新");
}

// An unreadable marker, broken JSON or a version that is not a string all give nullopt, so callers
// see one case: version unknown.
std::optional<std::string> read_install_version(const fs::path& root) {
    auto text = core::read_file_utf8(root / INSTALL_MARKER);
    if (!text) return std::nullopt;
    auto doc = core::parse_json_strict(*text);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto it = doc->find("version");
    if (it == doc->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Searches depth-first and returns the first match. The starting folder itself is not tested, only
// what lies below it, and depth counts the levels still allowed.
std::optional<fs::path> find_install_root(const fs::path& folder, int depth) {
    if (depth <= 0) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        std::error_code status_ec;
        // Linked directories are skipped, which keeps the search inside the unpacked tree and free
        // of link loops.
        if (!it->is_directory(status_ec) || it->is_symlink(status_ec)) continue;
        const fs::path& child = it->path();
        if (holds_marker(child) && has_executable(child)) return child;
        if (auto found = find_install_root(child, depth - 1)) return found;
    }
    return std::nullopt;
}

// The real system calls behind the swap. Each returns 0 or an errno value, and replacements must
// keep to that.
SwapOps SwapOps::system() {
    return {
        .exchange =
            [](const fs::path& a, const fs::path& b) {
                // RENAME_EXCHANGE trades the two paths in one step, so the install path always
                // names a complete tree.
                return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0
                           ? 0
                           : errno;
            },
        .rename =
            [](const fs::path& from, const fs::path& to) {
                return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
            },
    };
}

// On success new_root's tree stands at install_root. All three paths should be on one file system,
// as rename cannot cross between them.
core::VoidResult swap_install_folder(const fs::path& install_root, const fs::path& new_root,
                                     const fs::path& retired, const SwapOps& ops) {
    auto failed = [&](int err) {
        return std::unexpected(core::Error::from_errno(err).context(
            "替换安装目录失败（请检查对 " + install_root.string() + " 是否有写入权限）"));
    };
    int err = ops.exchange(new_root, install_root);
    if (err == 0) {
        // The old tree now sits at `new_root`; keep it until the next start.
        // If it cannot move, it goes with the work folder, which is harmless.
        ops.rename(new_root, retired);
        return {};
    }
    // These three codes mean that the kernel or file system cannot exchange paths, so two plain
    // renames are tried. Others, such as EACCES, are real failures and nothing has moved yet.
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return failed(err);

    // Between this rename and the next one, nothing exists at install_root.
    if (int moved = ops.rename(install_root, retired); moved != 0) return failed(moved);
    if (int placed = ops.rename(new_root, install_root); placed != 0) {
        // Puts the old tree back. If that fails too, the message names the retired folder, so the
        // user can still find the old version; the error code stays that of the failed placement.
        if (int back = ops.rename(retired, install_root); back != 0) {
            return std::unexpected(core::Error::from_errno(placed).context(
                "替换安装目录失败，旧版本保留在 " + retired.string()));
        }
        return failed(placed);
    }
    return {};
}

// Returns how many folders were removed. One that cannot be opened, locked or fully deleted is
// left for a later run.
size_t remove_stale_work_folders(const fs::path& install_root) {
    std::error_code ec;
    size_t removed = 0;
    fs::directory_iterator it(install_root.parent_path(), ec);
    if (ec) return 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->path().filename().string().starts_with(WORK_PREFIX)) continue;
        if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
        // An update at work holds the lock; a killed one released it.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // LOCK_NB makes a held lock fail at once instead of waiting for the other update to
        // finish. When obtained, the lock is kept during the deletion and ends with the close.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code rm_ec;
            if (fs::remove_all(it->path(), rm_ec) != static_cast<uintmax_t>(-1) && !rm_ec) {
                ++removed;
            }
        }
        ::close(fd);
    }
    return removed;
}

// Deletes old trees that swap_install_folder set aside. No lock is tested here, so the caller must
// choose a moment when they are no longer needed.
size_t remove_retired_trees(const fs::path& install_root) {
    std::error_code ec;
    fs::path parent = install_root.parent_path();
    size_t removed = 0;
    fs::directory_iterator it(parent, ec);
    if (ec) return 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        auto name = it->path().filename().string();
        if (!name.starts_with(RETIRED_PREFIX)) continue;
        std::error_code rm_ec;
        // remove_all signals an error by returning the largest uintmax_t, so both that and the
        // error code are checked before counting.
        if (fs::remove_all(it->path(), rm_ec) != static_cast<uintmax_t>(-1) && !rm_ec) ++removed;
    }
    return removed;
}

}  // namespace ombrix::update
