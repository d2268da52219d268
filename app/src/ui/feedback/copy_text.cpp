#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void copy_text_with_toast(AppWindow& w, std::string text, std::string_view zh, std::string_view en,
                          WindowCx& cx) {
    if (text.empty()) return;
    if (w.env.clipboard) w.env.clipboard->write(ClipboardItem::plain_text(std::move(text)));
    show_toast(w, LocalText{std::string(zh), std::string(en)}, ToastKind::Success, cx);
}

}  // namespace ombrix::app
