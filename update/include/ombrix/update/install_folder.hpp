#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"

namespace ombrix::update {

// An installed copy of the program is a folder holding `bin/ombrix`,
// `share/ombrix` and the marker file `ombrix-install.json`
// ({"version": "<version>"}). Release archives hold one such folder.
inline constexpr std::string_view INSTALL_MARKER = "ombrix-install.json";

// Where to look for the install folder.
struct LocateInputs {
    // The OMBRIX_APP_BUNDLE_PATH variable: used (trimmed) only when it names
    // a folder holding the marker.
    std::optional<std::string> bundle_path_env;
    // The running executable; the install folder is its nearest ancestor
    // (the path itself first) holding the marker. Empty: unknown.
    std::filesystem::path executable;
    // The language of the failure messages: Chinese, else English.
    bool chinese = true;

    // The process's own values (/proc/self/exe).
    static LocateInputs current();
};

// The install folder the program runs from. Failures: "无法获取当前可执行文件路径",
// "当前并非从 Ombrix 安装目录运行 ({})，请使用打包后的 Ombrix 进行原地自更新"
// (in English when not `inputs.chinese`).
core::Result<std::filesystem::path> locate_install_folder(const LocateInputs& inputs);

// The version recorded in a folder's marker, when it can be read.
std::optional<std::string> read_install_version(const std::filesystem::path& root);

// Finds a folder holding the marker up to `depth` levels below `folder`
// (children are level 1), depth first; links are neither taken nor entered.
// The found folder must hold `bin/ombrix` as an executable regular file.
std::optional<std::filesystem::path> find_install_root(const std::filesystem::path& folder,
                                                       int depth);

// The renames the swap is made of, replaceable so tests can make them fail.
// Each returns 0 or an errno value.
struct SwapOps {
    // Exchanges two paths atomically (renameat2 with RENAME_EXCHANGE).
    std::function<int(const std::filesystem::path&, const std::filesystem::path&)> exchange;
    // Plain rename(2).
    std::function<int(const std::filesystem::path&, const std::filesystem::path&)> rename;

    static SwapOps system();
};

// Puts `new_root` in place of `install_root` and moves the old tree to
// `retired` (both siblings of `install_root`, same file system). Uses one
// atomic exchange; when the file system cannot exchange, falls back to two
// renames and puts the old tree back when the second one fails. On failure
// `install_root` holds the old tree: "替换安装目录失败（请检查对 {} 是否有写入权限）".
core::VoidResult swap_install_folder(const std::filesystem::path& install_root,
                                     const std::filesystem::path& new_root,
                                     const std::filesystem::path& retired,
                                     const SwapOps& ops = SwapOps::system());

// The name prefix of trees replaced by an update; they stay until the next
// start because the running program may still read them.
inline constexpr std::string_view RETIRED_PREFIX = ".ombrix-old-";
// The name prefix of update work folders. An update holds an exclusive
// `flock` on its work folder while it works.
inline constexpr std::string_view WORK_PREFIX = ".ombrix-update-";

// At start: deletes the retired trees beside `install_root`. Returns how
// many were removed; failures are skipped.
size_t remove_retired_trees(const std::filesystem::path& install_root);

// At start and before an update: deletes the work folders beside
// `install_root` that no update holds (left by one that was killed). Returns
// how many were removed; failures are skipped.
size_t remove_stale_work_folders(const std::filesystem::path& install_root);

}  // namespace ombrix::update
