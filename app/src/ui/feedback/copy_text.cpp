// Copies made by the window itself (paths, links, note text, preview
// blocks): through the system clipboard, confirmed only once it holds them.

#include <fmt/core.h>

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

// The reason goes into both languages, so the status text can be said again after the language
// changes.
void report_copy_failure(AppWindow& w, const core::Error& error, WindowCx& cx) {
    const std::string reason = error.full_message();
    show_toast(
        w, LocalText{fmt::format("复制失败: {}", reason), fmt::format("Copy failed: {}", reason)},
        ToastKind::Error, cx);
}

// A missing clipboard comes back as an ordinary error, so callers have one failure path to handle.
core::VoidResult write_text_to_clipboard(AppWindow& w, std::string text) {
    if (!w.env.clipboard) return core::fail("No clipboard is available");
    return w.env.clipboard->write(ClipboardItem::plain_text(std::move(text)));
}

// False means that the user has already been told; the caller has only to stop.
bool copy_to_clipboard(AppWindow& w, std::string text, WindowCx& cx) {
    core::VoidResult written = write_text_to_clipboard(w, std::move(text));
    if (!written) {
        report_copy_failure(w, written.error(), cx);
        return false;
    }
    return true;
}

void copy_text_with_toast(AppWindow& w, std::string text, std::string_view zh, std::string_view en,
                          WindowCx& cx) {
    // Empty text leaves the clipboard as it was and shows no toast. Success is announced only
    // after the write, so a failed copy shows the error toast alone.
    if (text.empty()) return;
    if (!copy_to_clipboard(w, std::move(text), cx)) return;
    show_toast(w, LocalText{std::string(zh), std::string(en)}, ToastKind::Success, cx);
}

}  // namespace ombrix::app
