// Tells the user about links found where the program keeps its own files.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "ombrix/core/kept_file.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// The path as the user knows it: below the vault when it is there.
std::string shown_kept_path(const AppWindow& w, const fs::path& path) {
    // An entry outside the vault is shown by its full path, and so is the root itself, for which
    // nothing remains below. `shown` may refer into `below`, so both must live until the return.
    auto below = core::strip_path_prefix(path, w.vault.root());
    const fs::path& shown = below && !below->empty() ? *below : path;
    return core::to_valid_utf8(shown.native());
}

}  // namespace

void report_moved_kept_links(AppWindow& w, WindowCx& cx) {
    const std::vector<core::MovedLink> moved = core::take_moved_kept_links();
    if (moved.empty()) return;
    // The log names every link with both full paths; the toast names only the first.
    for (const core::MovedLink& link : moved) {
        spdlog::warn("{} was a symbolic link; it was not followed and was moved to {}",
                     core::quoted_path(link.from), core::quoted_path(link.to));
    }
    const core::MovedLink& first = moved.front();
    const std::string from = shown_kept_path(w, first.from);
    // The message speaks of a renaming, so the new file name is enough. Native paths need not be
    // valid UTF-8, hence the conversion before they are shown.
    const std::string to = core::to_valid_utf8(first.to.filename().native());
    std::string zh =
        fmt::format("「{}」是符号链接，未跟随，已改名为「{}」；改用默认设置", from, to);
    std::string en = fmt::format(
        "\"{}\" was a symbolic link; it was not followed and was renamed \"{}\". Defaults are used",
        from, to);
    // The first link is already named, so the count leaves it out: three moved links give "(2
    // more)".
    if (moved.size() > 1) {
        zh += fmt::format("（另有 {} 个）", moved.size() - 1);
        en += fmt::format(" ({} more)", moved.size() - 1);
    }
    show_toast(w, LocalText{std::move(zh), std::move(en)}, ToastKind::Warning, cx);
}

}  // namespace ombrix::app
