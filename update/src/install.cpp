/*
 * Runs a whole self-update: finds the install folder, decides whether the release is wanted, then
 * downloads, unpacks and swaps it in. Everything temporary lives in a uniquely named work folder
 * beside the install folder, locked and later removed by WorkFolder. The swap comes last, so a
 * failure in an earlier step leaves the installed tree untouched. The release must already be
 * parsed; its digest is checked during the download.
 */
#include "ombrix/update/install.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ombrix/core/uuid.hpp"
#include "ombrix/update/archive.hpp"

namespace ombrix::update {

namespace fs = std::filesystem;

namespace {

// Holds the work folder's lock while the update works, so a cleanup
// elsewhere leaves it alone, and removes it whatever happened inside it.
class WorkFolder {
public:
    // Waits for an exclusive flock on the folder itself. The kernel drops the lock when the
    // process dies, which is how remove_stale_work_folders tells an abandoned folder from one in
    // use.
    explicit WorkFolder(fs::path path)
        : path_(std::move(path)),
          lock_(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    }
    ~WorkFolder() {
        std::error_code ignored;
        // Removal comes before the close, so the lock is still held while the tree is being
        // deleted.
        fs::remove_all(path_, ignored);
        if (lock_ >= 0) ::close(lock_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    int lock_;
};

}  // namespace

core::Result<InstallOutcome> download_and_install_release(const JsonRelease& release,
                                                          const InstallOptions& options) {
    fs::path root;
    if (options.install_root) {
        root = *options.install_root;
    } else {
        LocateInputs inputs = LocateInputs::current();
        inputs.chinese = options.chinese;
        auto located = locate_install_folder(inputs);
        if (!located) return std::unexpected(located.error());
        root = *located;
    }

    // Work folders of updates that were killed go first.
    remove_stale_work_folders(root);
    // The version on disk can differ from the running one, for instance when an update was
    // installed but the program has not restarted. Both go into the decision.
    std::optional<std::string> pending = read_install_version(root);
    if (!release_wanted(options.running_version, pending, release.version)) {
        return InstallOutcome::NotNewer;
    }
    // The test looks at the end of the whole address, so one with a query after ".tar.gz" is
    // refused.
    if (!release.url.ends_with(".tar.gz") && !release.url.ends_with(".tgz")) {
        return core::fail(core::ErrorKind::Invalid,
                          options.chinese ? "仅支持 .tar.gz 或 .tgz 格式的更新包"
                                          : "Only .tar.gz or .tgz update archives are supported");
    }

    core::UuidGenerator uuids;
    // Being a sibling of the install folder normally puts the new tree on the same file system,
    // which the renames in the swap need.
    fs::path parent = root.parent_path();
    fs::path work_path = parent / (std::string(WORK_PREFIX) + uuids.next());
    std::error_code ec;
    if (!fs::create_directory(work_path, ec) || ec) {
        // create_directory returns false without an error when the folder already exists; that
        // case is turned into file_exists so that a folder is never shared.
        if (!ec) ec = std::make_error_code(std::errc::file_exists);
        return std::unexpected(core::Error::from_error_code(ec).context("无法创建更新工作目录: " +
                                                                        work_path.string()));
    }
    // From here on, each return path removes the work folder through the destructor.
    WorkFolder work(work_path);

    fs::path archive = work.path() / "Ombrix-update.tar.gz";
    if (auto downloaded = download_release_asset(release, archive, options.download); !downloaded) {
        return std::unexpected(downloaded.error());
    }
    fs::path extracted = work.path() / "extracted";
    if (!fs::create_directory(extracted, ec) || ec) {
        if (!ec) ec = std::make_error_code(std::errc::file_exists);
        return std::unexpected(core::Error::from_error_code(ec).context("无法创建更新工作目录: " +
                                                                        extracted.string()));
    }
    if (auto unpacked = extract_release_archive(archive, extracted); !unpacked) {
        return std::unexpected(unpacked.error());
    }
    // A depth of 3 finds an install folder at extracted/a, extracted/a/b or extracted/a/b/c, but
    // no deeper.
    auto new_root = find_install_root(extracted, 3);
    if (!new_root)
        return core::fail(core::ErrorKind::NotFound, "在解压后的更新包中未找到 Ombrix 安装目录");

    // Placed outside the work folder, so the old tree is not deleted when this function returns.
    fs::path retired = parent / (std::string(RETIRED_PREFIX) + uuids.next());
    if (auto swapped = swap_install_folder(root, *new_root, retired, options.swap); !swapped) {
        return std::unexpected(swapped.error());
    }
    return InstallOutcome::Installed;
}

}  // namespace ombrix::update
