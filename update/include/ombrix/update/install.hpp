#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/update/download.hpp"
#include "ombrix/update/install_folder.hpp"
#include "ombrix/update/release.hpp"
#include "ombrix/update/version.hpp"

namespace ombrix::update {

struct InstallOptions {
    // The install folder to replace. Default: `locate_install_folder` on
    // this process.
    std::optional<std::filesystem::path> install_root;
    // The version that runs now. Default `APP_VERSION`.
    std::string running_version = std::string(APP_VERSION);
    // How the archive is fetched.
    DownloadOptions download;
    // The renames of the swap. Default: the system's.
    SwapOps swap = SwapOps::system();
    // The language of the reasons an install that finds no install folder
    // or gets an archive of another format fails with: Chinese, else English.
    bool chinese = true;
};

enum class InstallOutcome {
    Installed,  // the new tree is in place; it runs after a restart
    NotNewer,   // nothing fetched: the release is not newer than the running
                // version or than a release already installed
};

// Downloads, verifies, extracts and installs a release into the install
// folder. Work folders left by killed updates are removed first. The work
// happens in "<parent>/.ombrix-update-<uuid>" beside the
// install folder: the archive is streamed through SHA-256, every member is
// checked before anything is extracted, the extracted tree must hold the
// marker (up to 3 levels down) and an executable `bin/ombrix`, and only then
// is the install folder swapped. Any failure leaves the install folder as it
// was and removes the work folder. A release installed but not yet running
// (the marker's version) counts, so the same release is never fetched twice.
// Only ".tar.gz" and ".tgz" addresses: "仅支持 .tar.gz 或 .tgz 格式的更新包".
// Other failures: those of `download_release_asset`,
// `extract_release_archive` and `swap_install_folder`, "无法创建更新工作目录: {}",
// "在解压后的更新包中未找到 Ombrix 安装目录". Blocks.
core::Result<InstallOutcome> download_and_install_release(const JsonRelease& release,
                                                          const InstallOptions& options = {});

struct RelaunchOptions {
    // Where to look for the install folder. Default: this process.
    LocateInputs locate = LocateInputs::current();
    // Arguments after the program name. Default: none.
    std::vector<std::string> args;
};

// Starts `<install folder>/bin/ombrix` in a session of its own (posix_spawn
// with setsid), or, when there is no install folder, the running executable
// itself; does not wait and does not end this process. Failures:
// "无法重启可执行文件: {}", "无法定位当前可执行文件".
core::VoidResult spawn_relaunch_process(const RelaunchOptions& options = {});

}  // namespace ombrix::update
