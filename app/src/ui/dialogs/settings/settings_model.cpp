/*
 * Turns the theme and locale settings and the auto-update status into the marks and texts the
 * settings dialog shows. The functions keep no state: each answer depends on its arguments alone,
 * so it can be asked for again at every drawing. The update status is a variant, and the status
 * line, the button choice and the button label each read it separately; a new state has to be
 * considered in all three.
 */
#include "ui/dialogs/settings/settings_model.hpp"

#include <fmt/core.h>

#include "ombrix/core/unicode.hpp"
#include "i18n/locale.hpp"
#include "ombrix/update/version.hpp"
#include "ui/update/update_state.hpp"
#include "ui/update/update_texts.hpp"

namespace ombrix::app {

bool is_active_locale_pack(std::string_view pack_code, std::string_view locale) {
    // Whole strings are compared, so a pack "en" is not marked for a locale "en-US".
    return core::ascii_iequals(pack_code, locale.empty() ? "zh-CN" : locale);
}

bool is_active_theme_preset(std::string_view preset_id, std::string_view theme_id) {
    // A plain comparison would match no named preset here, and an unset theme would leave every
    // pill unmarked.
    if (theme_id.empty()) return preset_id == "catppuccin-mocha";
    return preset_id == theme_id;
}

UpdateStatusLine update_status_line(const AutoUpdateStatus& status, std::string_view locale,
                                    bool feed_set) {
    using S = AutoUpdateStatus;
    const bool zh = prefers_chinese(locale);
    using T = UpdateLineTone;
    auto pick = [zh](std::string_view c, std::string_view e) { return zh ? c : e; };
    return std::visit(
        [&](const auto& s) -> UpdateStatusLine {
            using V = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<V, S::Idle>) {
                // The missing feed matters in this state only; a check or download under way still
                // reports its progress.
                if (!feed_set) return {update_texts::no_feed(zh), T::Warning};
                return {
                    std::string(pick("状态: 就绪（启动后自动静默检查，发现新版自动替换安装目录）",
                                     "Status: Idle (checks silently in background and "
                                     "updates the installed copy in-place)")),
                    T::Faint};
            } else if constexpr (std::is_same_v<V, S::Checking>) {
                return {
                    std::string(pick("🔄 正在请求更新清单...", "🔄 Fetching release manifest...")),
                    T::Accent};
            } else if constexpr (std::is_same_v<V, S::Downloading>) {
                // The "v" is added here, so the stored version has to come without one.
                return {fmt::format("⬇ {} v{}...",
                                    pick("正在下载并校验安装包", "Downloading and verifying"),
                                    s.version),
                        T::Accent};
            } else if constexpr (std::is_same_v<V, S::Installing>) {
                return {
                    fmt::format("⚙️ {} v{}...",
                                pick("正在原地更新安装目录", "Installing into the installed copy"),
                                s.version),
                    T::Warning};
            } else if constexpr (std::is_same_v<V, S::Installed>) {
                std::string suffix;
                if (s.notes) {
                    // Notes are looked up by the locale itself, not by the Chinese-or-English
                    // choice used for the rest of the line. When nothing resolves, the suffix
                    // stays empty and no dash is printed.
                    if (auto notes = s.notes->resolve(locale)) {
                        suffix = fmt::format(" — {}", *notes);
                    }
                }
                return {fmt::format("✨ v{} {}{}", s.version,
                                    pick("已安装完毕，点击重启即可生效",
                                         "installed — click Restart to apply"),
                                    suffix),
                        T::Success};
            } else if constexpr (std::is_same_v<V, S::UpToDate>) {
                return {fmt::format("✅ {} (v{})", pick("当前已是最新版本", "Ombrix is up to date"),
                                    s.version),
                        T::Success};
            } else {
                // Takes whatever alternative is left over. A new state with a `message` member
                // would compile and show up here as an error; one without it fails to compile.
                return {fmt::format("⚠️ {}", s.message), T::Danger};
            }
        },
        status.value);
}

// Restart is offered only once a release is installed; a running or failed update keeps the check
// button.
UpdateButton update_button(const AutoUpdateStatus& status) {
    return std::holds_alternative<AutoUpdateStatus::Installed>(status.value) ? UpdateButton::Restart
                                                                             : UpdateButton::Check;
}

std::string update_check_label(const AutoUpdateStatus& status, bool zh) {
    if (status.busy()) return zh ? "检查中..." : "Checking...";
    return zh ? "立即检查更新" : "Check Now";
}

}  // namespace ombrix::app
