/*
 * Keeps a caller-owned list of toasts, oldest first, cut by count, age or id, with ids drawn from
 * the caller's counter.
 */
#include "ui/toasts.hpp"

#include <algorithm>

namespace ombrix::app {

uint64_t push_toast(std::vector<ToastNotification>& toasts, uint64_t& next_id, std::string message,
                    uint8_t kind, std::chrono::nanoseconds now) {
    uint64_t id = next_id++;
    // Trimming follows the append and erases from the front, so the oldest toasts go first,
    // whatever lifetime they have left.
    toasts.push_back(ToastNotification{std::move(message), now, kToastLifetime, id, kind});
    while (toasts.size() > kMaxToasts) toasts.erase(toasts.begin());
    return id;
}

bool remove_expired_toasts(std::vector<ToastNotification>& toasts, std::chrono::nanoseconds now) {
    // The limit is inclusive: created at 2 s with a 3 s lifetime, a toast goes at 5 s.
    auto removed = std::erase_if(
        toasts, [&](const ToastNotification& t) { return now - t.created_at >= t.lifetime; });
    return removed > 0;
}

bool dismiss_toast(std::vector<ToastNotification>& toasts, uint64_t id) {
    // False when expiry or the size limit already removed that id.
    return std::erase_if(toasts, [&](const ToastNotification& t) { return t.id == id; }) > 0;
}

ToastLook toast_look(uint8_t kind) {
    switch (kind) {
        case 0:
            return {"\u2139\uFE0F", 0x89b4fa, 0x181e28, 0xcdd6f4};
        case 1:
            return {"\u2713", 0xa6e3a1, 0x18241c, 0xa6e3a1};
        case 2:
            return {"\u26A0\uFE0F", 0xf9e2af, 0x282318, 0xf9e2af};
        // Every kind from 3 up shares this look.
        default:
            return {"\u2715", 0xf38ba8, 0x28181c, 0xf38ba8};
    }
}

}  // namespace ombrix::app
