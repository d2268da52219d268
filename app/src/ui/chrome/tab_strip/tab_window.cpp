#include "ui/chrome/tab_strip/tab_window.hpp"

#include <bit>

#include <fmt/core.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

TabWindow visible_tab_window(const TabWindowInput& in) {
    const size_t n = in.widths.size();
    if (in.viewport_width <= 0) return {.first = 0, .last = n};
    const float from = in.scroll_offset - in.margin;
    const float to = in.scroll_offset + in.viewport_width + in.margin;
    TabWindow out{.first = n, .last = n};
    float x = 0;
    float before = 0;  // width of the tabs before `first` with their gaps
    for (size_t i = 0; i < n; ++i) {
        const float start = x;
        const float end = start + in.widths[i];
        if (end > from && start < to) {
            if (out.first == n) {
                out.first = i;
                before = start;
            }
            out.last = i + 1;
        } else if (start >= to) {
            break;
        }
        x = end + in.gap;
    }
    if (out.first == n) {
        // Scrolled past every tab (the strip shrank): build the last one.
        out.first = n == 0 ? 0 : n - 1;
        out.last = n;
        before = 0;
        for (size_t i = 0; i < out.first; ++i) before += in.widths[i] + in.gap;
    }
    // The lead space stands for the tabs before `first` and the gaps between
    // them; the strip's own gap follows it.
    if (out.first > 0) out.lead_width = before - in.gap;
    float after = 0;
    for (size_t i = out.last; i < n; ++i) after += in.widths[i] + in.gap;
    if (out.last < n) out.trail_width = after - in.gap;
    return out;
}

std::string TabWidthCache::key(std::string_view title, std::string_view glyph, uint32_t buttons,
                               bool active, float text_size) {
    return fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}", title, glyph, buttons, active ? 1 : 0,
                       std::bit_cast<uint32_t>(text_size));
}

float TabWidthCache::width(const std::string& key, std::string_view title, uint32_t buttons) const {
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    // Padding, border, glyph and gap, then the title and 22 px a button.
    constexpr float kFrame = 24 + 2 + 16 + 6;
    constexpr float kPerChar = 7;
    constexpr float kPerButton = 22;
    return kFrame + kPerChar * static_cast<float>(core::char_count(title)) +
           kPerButton * static_cast<float>(std::popcount(buttons));
}

void TabWidthCache::remember(const std::string& key, float width) {
    if (widths_.size() >= kMaxEntries && !widths_.contains(key)) widths_.clear();
    widths_[key] = width;
}

}  // namespace ombrix::app
