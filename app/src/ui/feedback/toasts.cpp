/*
 * Keeps the toasts in a plain vector, oldest first, and reads no clock: the caller passes the time
 * in. New toasts go in at the back, and a full stack loses its front one; the rest leave by age or
 * by id.
 */
#include "ui/feedback/toasts.hpp"

#include <algorithm>

namespace ombrix::app {

uint64_t push_toast(std::vector<ToastNotification>& toasts, uint64_t& next_id, std::string message,
                    ToastKind kind, std::chrono::nanoseconds now) {
    // Ids only count up, so a late click cannot hit a newer toast.
    uint64_t id = next_id++;
    toasts.push_back(ToastNotification{std::move(message), now, kToastLifetime, id, kind});
    while (toasts.size() > kMaxToasts) toasts.erase(toasts.begin());
    return id;
}

bool remove_expired_toasts(std::vector<ToastNotification>& toasts, std::chrono::nanoseconds now) {
    // Reaching the lifetime is enough: a toast made at 10 s goes at 13 s sharp, which suits a
    // timer of just that length.
    auto removed = std::erase_if(
        toasts, [&](const ToastNotification& t) { return now - t.created_at >= t.lifetime; });
    return removed > 0;
}

bool dismiss_toast(std::vector<ToastNotification>& toasts, uint64_t id) {
    return std::erase_if(toasts, [&](const ToastNotification& t) { return t.id == id; }) > 0;
}

ToastLook toast_look(ToastKind kind, const ThemeRoles& r) {
    switch (kind) {
        case ToastKind::Info:
            return {"\u2139\uFE0F", r.accent, r.info_background, r.text};
        case ToastKind::Success:
            return {"\u2713", r.success, r.success_background, r.success};
        case ToastKind::Warning:
            return {"\u26A0\uFE0F", r.warning, r.warning_background, r.warning};
        case ToastKind::Error:
            break;
    }
    // Errors, and any value outside the enum, get the danger look.
    return {"\u2715", r.danger, r.error_background, r.danger};
}

}  // namespace ombrix::app
