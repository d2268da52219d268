#pragma once

// Which tabs of a long strip are built: only those in or next to the
// visible part; the others are stood in for by two blank spaces of their
// width, so the strip scrolls as if all were there.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ombrix::app {

// The tabs [first, last) are built; `lead_width` and `trail_width` are the
// blank spaces before and after them (0 when none is needed). Each space,
// as a child of the strip, is followed or preceded by one gap.
struct TabWindow {
    size_t first = 0;
    size_t last = 0;
    float lead_width = 0;
    float trail_width = 0;
    friend bool operator==(const TabWindow&, const TabWindow&) = default;
};

struct TabWindowInput {
    // Each tab's width, in strip order.
    std::span<const float> widths;
    // Space between neighbouring children of the strip.
    float gap = 0;
    // How far the strip is scrolled towards its end.
    float scroll_offset = 0;
    // Width of the strip's visible part; 0 or less builds every tab (its
    // size is not known yet).
    float viewport_width = 0;
    // Extra width built on each side, so a small scroll or a width guessed
    // wrong shows no blank.
    float margin = 0;
};

// The tabs that meet [offset - margin, offset + viewport + margin).
TabWindow visible_tab_window(const TabWindowInput& in);

// Widths of tabs measured in earlier frames, keyed by what decides them
// (title, glyph, buttons, look, text size). Bounded: it starts over once it
// holds `kMaxEntries` widths.
class TabWidthCache {
public:
    static constexpr size_t kMaxEntries = 4096;
    // The key of a tab of `title` with `glyph`, its button flags packed in
    // `buttons`, bold when `active`, at `text_size`.
    static std::string key(std::string_view title, std::string_view glyph, uint32_t buttons,
                           bool active, float text_size);
    // The measured width, else an estimate from the title's length.
    float width(const std::string& key, std::string_view title, uint32_t buttons) const;
    bool measured(const std::string& key) const { return widths_.contains(key); }
    void remember(const std::string& key, float width);
    size_t size() const { return widths_.size(); }

private:
    std::unordered_map<std::string, float> widths_;
};

}  // namespace ombrix::app
