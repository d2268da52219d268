#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::bases {

// The status vocabulary of a base. Every function first trims Unicode white
// space from both ends of the status and lower-cases it.

// Sort rank: "todo" 0; "doing", "in_progress" and "in-progress" 1; "done"
// 2; empty 3; anything else 4.
uint8_t status_sort_rank(std::string_view status);

// The status a click moves to: "todo" → "doing" → "done" → "todo"; every
// other status (empty, custom, in progress) moves to "todo".
std::string_view next_status_cycle(std::string_view status);

// What a status cell shows: the badge text and its fixed colour (0xRRGGBB).
struct StatusBadge {
    std::string text;
    uint32_t color = 0;

    friend bool operator==(const StatusBadge&, const StatusBadge&) = default;
};

// "📝 todo" f9e2af, "🚧 doing" 89b4fa, "✅ done" a6e3a1, "○ 未设置" 6c7086 for
// an empty status; any other status (in progress included) shows its
// trimmed text as written in cba6f7.
StatusBadge status_badge_style(std::string_view status);

}  // namespace ombrix::bases
