#pragma once

// Short notices stacked in the lower right corner: at most four, each gone
// three seconds after it was shown.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "theme/theme_roles.hpp"

namespace ombrix::app {

enum class ToastKind : uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

inline constexpr std::chrono::nanoseconds kToastLifetime = std::chrono::seconds(3);
inline constexpr size_t kMaxToasts = 4;

struct ToastNotification {
    std::string message;
    std::chrono::nanoseconds created_at{0};  // on the window's clock
    std::chrono::nanoseconds lifetime = kToastLifetime;
    uint64_t id = 0;
    ToastKind kind = ToastKind::Info;

    friend bool operator==(const ToastNotification&, const ToastNotification&) = default;
};

// Appends a toast with id `next_id` (then increased), dropping the oldest
// when a fifth arrives. Returns the new toast's id.
uint64_t push_toast(std::vector<ToastNotification>& toasts, uint64_t& next_id, std::string message,
                    ToastKind kind, std::chrono::nanoseconds now);

// Removes every toast whose age reached its lifetime; true when any went.
bool remove_expired_toasts(std::vector<ToastNotification>& toasts, std::chrono::nanoseconds now);

// Removes the toasts with this id; true when any went.
bool dismiss_toast(std::vector<ToastNotification>& toasts, uint64_t id);

// How a toast of `kind` looks: its glyph and colour roles.
struct ToastLook {
    const char* glyph;
    ui::Rgba accent;
    ui::Rgba background;
    ui::Rgba text;
};
ToastLook toast_look(ToastKind kind, const ThemeRoles& roles);

}  // namespace ombrix::app
