/*
 * Holds the colours of the six themes and a table that translates Mocha colours into the others. A
 * caller gets a palette by id and light flag, then passes Mocha colours through `map_hex`, which
 * picks a table column from the palette's own flag and id. Palettes and table are separate
 * constants with nothing derived between them, so a changed theme colour may need editing in both.
 */
#include "theme/theme_palette.hpp"

#include <algorithm>
#include <array>

namespace ombrix::app {

namespace {

// The values fill the fields of ThemePalette by position. Nearly all are plain integers, so a
// swapped pair or a reordered field still compiles and shows up only as wrong colours. The three
// values before the final flag are tints with alpha in the low byte: 0x89b4fa44 is the accent
// 0x89b4fa at alpha 0x44.
constexpr ThemePalette kMocha{"catppuccin-mocha", 0x11111b,   0x181825,   0x1e1e2e,   0x313244,
                              0x45475a,           0xcdd6f4,   0xa6adc8,   0x6c7086,   0x89b4fa,
                              0xcba6f7,           0xa6e3a1,   0xf38ba8,   0xf9e2af,   0xf5e0dc,
                              0x94e2d5,           0x11111baa, 0x282a36aa, 0x89b4fa44, false};
constexpr ThemePalette kLatte{"catppuccin-latte", 0xdce0e8,   0xe6e9ef,   0xeff1f5,   0xccd0da,
                              0xbcc0cc,           0x4c4f69,   0x6c6f85,   0x8c8fa1,   0x1e66f5,
                              0x8839ef,           0x40a02b,   0xd20f39,   0xdf8e1d,   0x2d2f45,
                              0x179299,           0x4c4f6966, 0xccd0da88, 0x1e66f533, true};
constexpr ThemePalette kNord{"nord",   0x1e222a,   0x242933,   0x2e3440,   0x3b4252,
                             0x4c566a, 0xe5e9f0,   0xd8dee9,   0x4c566a,   0x88c0d0,
                             0xb48ead, 0xa3be8c,   0xbf616a,   0xebcb8b,   0xe5e9f0,
                             0x8fbcbb, 0x242933cc, 0x3b425288, 0x88c0d033, false};
constexpr ThemePalette kDracula{"dracula", 0x191a21,   0x21222c,   0x282a36,   0x44475a,
                                0x6272a4,  0xf8f8f2,   0xbd93f9,   0x6272a4,   0x8be9fd,
                                0xbd93f9,  0x50fa7b,   0xff5555,   0xf1fa8c,   0xf8f8f2,
                                0x8be9fd,  0x21222ccc, 0x44475a88, 0xbd93f933, false};
constexpr ThemePalette kOneDark{"one-dark", 0x18181b,   0x1e1e24,   0x282c34,   0x353b45,
                                0x4f5666,   0xabb2bf,   0x828997,   0x5c6370,   0x61afef,
                                0xc678dd,   0x98c379,   0xe06c75,   0xe5c07b,   0xabb2bf,
                                0x56b6c2,   0x1e1e24cc, 0x353b4588, 0x61afef33, false};
constexpr ThemePalette kTokyoNight{"tokyo-night", 0x13131a,   0x16161e,   0x1a1b26,   0x24283b,
                                   0x414868,      0xc0caf5,   0x9aa5ce,   0x565f89,   0x7aa2f7,
                                   0xbb9af7,      0x9ece6a,   0xf7768e,   0xe0af68,   0xc0caf5,
                                   0x7dcfff,      0x16161ecc, 0x24283b88, 0x7aa2f733, false};

// One row of the remapping table; 0 marks a colour a dark theme leaves alone
// (no base colour maps to black).
struct MapRow {
    uint32_t base;
    // Filled in each row, unlike the dark columns, so a light palette remaps every listed colour.
    uint32_t light;
    uint32_t nord;
    uint32_t dracula;
    uint32_t one_dark;
    uint32_t tokyo_night;
};

// Sorted by base colour for a binary search.
constexpr std::array<MapRow, 22> kMap{{
    {0x11111b, 0xdce0e8, 0x2e3440, 0x282a36, 0x282c34, 0x1a1b26},
    {0x141420, 0xe0e3eb, 0x242933, 0x21222c, 0x1e1e24, 0x16161e},
    {0x181825, 0xe6e9ef, 0x242933, 0x21222c, 0x1e1e24, 0x16161e},
    {0x1e1e2e, 0xeff1f5, 0x2e3440, 0x282a36, 0x282c34, 0x1a1b26},
    {0x252536, 0xe2e5ec, 0x333a47, 0x2e303e, 0x2f343e, 0x1f2335},
    {0x262637, 0xdce0ea, 0, 0, 0, 0},
    {0x282a36, 0xdbe0ec, 0x333a47, 0x2e303e, 0x2f343e, 0x1f2335},
    {0x313244, 0xccd0da, 0x3b4252, 0x44475a, 0x353b45, 0x24283b},
    {0x45475a, 0xbcc0cc, 0x4c566a, 0x6272a4, 0x4f5666, 0x414868},
    {0x585b70, 0xacb0be, 0, 0, 0, 0},
    {0x6c7086, 0x8c8fa1, 0, 0, 0, 0},
    {0x89b4fa, 0x1e66f5, 0x88c0d0, 0x8be9fd, 0x61afef, 0x7aa2f7},
    {0x94e2d5, 0x179299, 0, 0, 0, 0},
    {0xa6adc8, 0x6c6f85, 0xd8dee9, 0xbd93f9, 0x828997, 0x9aa5ce},
    {0xa6e3a1, 0x40a02b, 0xa3be8c, 0x50fa7b, 0x98c379, 0x9ece6a},
    {0xb4befe, 0x7287fd, 0x88c0d0, 0x8be9fd, 0x61afef, 0x7aa2f7},
    {0xbac2de, 0x5c5f77, 0xd8dee9, 0xbd93f9, 0x828997, 0x9aa5ce},
    {0xcba6f7, 0x8839ef, 0xb48ead, 0xbd93f9, 0xc678dd, 0xbb9af7},
    {0xcdd6f4, 0x4c4f69, 0xe5e9f0, 0xf8f8f2, 0xabb2bf, 0xc0caf5},
    {0xf38ba8, 0xd20f39, 0xbf616a, 0xff5555, 0xe06c75, 0xf7768e},
    {0xf5e0dc, 0x2d2f45, 0, 0, 0, 0},
    {0xf9e2af, 0xdf8e1d, 0xebcb8b, 0xf1fa8c, 0xe5c07b, 0xe0af68},
}};

// Stops the build when a row is out of order, which would make the binary search miss entries. It
// also catches an array size larger than the number of rows, as the zero-filled rest would follow
// 0xf9e2af. Equal bases pass, and the search then finds the first.
static_assert(std::is_sorted(kMap.begin(), kMap.end(),
                             [](const MapRow& a, const MapRow& b) { return a.base < b.base; }));

// One value for each theme column of MapRow, plus None for dark Mocha, whose colours are the
// table's keys.
enum class Column : uint8_t { Light, Nord, Dracula, OneDark, TokyoNight, None };

}  // namespace

// The five ids tested here ignore `light` and keep the flag of their constant, so "nord" with
// `light` set is still dark. For an unknown id the result carries the id "catppuccin-mocha", not
// the one passed.
ThemePalette ThemePalette::for_theme(std::string_view theme_id, bool light) {
    if (theme_id == "nord") return kNord;
    if (theme_id == "dracula") return kDracula;
    if (theme_id == "one-dark") return kOneDark;
    if (theme_id == "tokyo-night") return kTokyoNight;
    if (theme_id == "catppuccin-latte") return kLatte;
    ThemePalette mocha = kMocha;
    // Only the flag changes; the fields keep Mocha's dark colours. `map_hex` on such a palette
    // does use the light column.
    mocha.light = light;
    return mocha;
}

// Apply this once, to a Mocha colour. Some results are themselves keys: for Dracula 0x1e1e2e gives
// 0x282a36, and mapping that again gives 0x2e303e.
uint32_t ThemePalette::map_hex(uint32_t rgb) const {
    Column column = Column::None;
    // The flag is tested before the id, because a Mocha palette with `light` set has to take the
    // light column too.
    if (light) {
        column = Column::Light;
    } else if (id == "nord") {
        column = Column::Nord;
    } else if (id == "dracula") {
        column = Column::Dracula;
    } else if (id == "one-dark") {
        column = Column::OneDark;
    } else if (id == "tokyo-night") {
        column = Column::TokyoNight;
    }
    if (column == Column::None) return rgb;
    // Finds the first row whose base is not below `rgb`, which may be a different colour or the
    // end; hence the exact comparison after it. For Nord, 0x89b4fa finds its row and gives
    // 0x88c0d0.
    auto it = std::lower_bound(kMap.begin(), kMap.end(), rgb,
                               [](const MapRow& row, uint32_t value) { return row.base < value; });
    if (it == kMap.end() || it->base != rgb) return rgb;
    uint32_t mapped = 0;
    switch (column) {
        case Column::Light:
            mapped = it->light;
            break;
        case Column::Nord:
            mapped = it->nord;
            break;
        case Column::Dracula:
            mapped = it->dracula;
            break;
        case Column::OneDark:
            mapped = it->one_dark;
            break;
        case Column::TokyoNight:
            mapped = it->tokyo_night;
            break;
        case Column::None:
            break;
    }
    // A 0 entry falls back to the input: 0x585b70 stays as it is under Nord but becomes 0xacb0be
    // in a light palette.
    return mapped == 0 ? rgb : mapped;
}

// Differs from `for_theme` in light mode: "catppuccin-mocha" or an unknown id yields the real
// Latte colours here, not Mocha with its flag set. A new theme id has to be added to this list as
// well, or it is replaced by Latte or Mocha.
ThemePalette window_palette(std::string_view theme_id, bool light_mode) {
    if (theme_id == "nord" || theme_id == "dracula" || theme_id == "one-dark" ||
        theme_id == "tokyo-night" || theme_id == "catppuccin-latte") {
        return ThemePalette::for_theme(theme_id, light_mode);
    }
    return ThemePalette::for_theme(light_mode ? "catppuccin-latte" : "catppuccin-mocha",
                                   light_mode);
}

}  // namespace ombrix::app
