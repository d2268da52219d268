// Encrypting and decrypting notes from the file tree. The password dialog
// that asks for the password is not part of the window yet, so this says
// so instead of changing the file.

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_file_encryption(AppWindow& w, const std::filesystem::path&, WindowCx& cx) {
    show_toast(w,
               prefers_chinese(w.appearance.locale) ? "笔记加密尚不可用"
                                                    : "Note encryption is not available yet",
               ToastKind::Warning, cx);
    cx.notify();
}

}  // namespace ombrix::app
