/*
 * Builds each message from a fixed pattern, choosing only the words by language, so the parts keep
 * the same order in Chinese and English.
 */
#include "ui/update/update_texts.hpp"

#include <fmt/core.h>

namespace ombrix::app::update_texts {

std::string check_started(bool zh) {
    return zh ? "🔄 正在检查更新..." : "🔄 Checking for updates...";
}

std::string fetch_failed(bool zh, std::string_view error) {
    // The error goes in as an argument, not as part of the pattern, so braces in it are printed as
    // they stand.
    return fmt::format("{}: {}", zh ? "检查更新失败" : "Update check failed", error);
}

std::string no_feed(bool zh) {
    return zh ? "未设置发布源：在设置中填写更新源地址，或设置环境变量 OMBRIX_UPDATE_URL"
              : "No release feed is set: enter a feed address in Settings or set "
                "OMBRIX_UPDATE_URL";
}

std::string downloading(bool zh, std::string_view version) {
    // The "v" is added here, so pass the bare number: "1.2.0" gives "⬇ Downloading update
    // v1.2.0...", while "v1.2.0" would show "vv1.2.0".
    return fmt::format("⬇ {} v{}...", zh ? "正在下载并安装新版本" : "Downloading update", version);
}

std::string installed(bool zh, std::string_view version) {
    return fmt::format(
        "✨ v{} {}", version,
        zh ? "已就绪，点击底部状态栏重启更新" : "ready — click status bar to restart");
}

std::string install_failed(bool zh, std::string_view error) {
    return fmt::format("{}: {}", zh ? "安装更新失败" : "Update install failed", error);
}

std::string up_to_date(bool zh, std::string_view running_version) {
    return fmt::format("{} (v{})", zh ? "当前已是最新版本" : "Ombrix is up to date",
                       running_version);
}

std::string relaunch_failed(bool zh, std::string_view error) {
    return fmt::format("{}: {}", zh ? "重启更新失败" : "Failed to relaunch", error);
}

}  // namespace ombrix::app::update_texts
