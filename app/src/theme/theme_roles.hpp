#pragma once

// The colours views draw with, named by what they are for. Every view takes
// its colours from here: each role is one colour of the base (Catppuccin
// Mocha) design, mapped through the active palette, so every theme recolours
// it. A hex literal in a view escapes the theme; add a role instead.

#include <cstdint>

#include "ombrix/ui/color.hpp"
#include "theme/theme_palette.hpp"

namespace ombrix::app {

// Base-design colours of the roles (Mocha, 0xRRGGBB). Views never use these
// directly; they are the single place a role's design colour is written.
namespace base_hex {
inline constexpr uint32_t kCrust = 0x11111b;
inline constexpr uint32_t kCrustDeep = 0x141420;
inline constexpr uint32_t kMantle = 0x181825;
inline constexpr uint32_t kBase = 0x1e1e2e;
inline constexpr uint32_t kBaseRaised = 0x252536;
inline constexpr uint32_t kBaseRaisedAlt = 0x262637;
inline constexpr uint32_t kBaseHover = 0x282a36;
inline constexpr uint32_t kTreeGuide = 0x28293d;
inline constexpr uint32_t kTreeRowHover = 0x2a2b3d;
inline constexpr uint32_t kTreeRowSelected = 0x252638;
inline constexpr uint32_t kTreeRowOpen = 0x3e4058;
inline constexpr uint32_t kChip = 0x24283b;
inline constexpr uint32_t kEncryptedRow = 0x31241a;
inline constexpr uint32_t kSelectionTint = 0x232538;
inline constexpr uint32_t kTableCellHover = 0x25273a;
inline constexpr uint32_t kDivider = 0x27273a;  // no theme remaps it
inline constexpr uint32_t kSurface0 = 0x313244;
inline constexpr uint32_t kSurface1 = 0x45475a;
inline constexpr uint32_t kSurface2 = 0x585b70;
inline constexpr uint32_t kOverlay0 = 0x6c7086;
inline constexpr uint32_t kBlue = 0x89b4fa;
inline constexpr uint32_t kTeal = 0x94e2d5;
inline constexpr uint32_t kSubtext0 = 0xa6adc8;
inline constexpr uint32_t kGreen = 0xa6e3a1;
inline constexpr uint32_t kLavender = 0xb4befe;
inline constexpr uint32_t kSubtext1 = 0xbac2de;
inline constexpr uint32_t kMauve = 0xcba6f7;
inline constexpr uint32_t kText = 0xcdd6f4;
inline constexpr uint32_t kRed = 0xf38ba8;
inline constexpr uint32_t kRosewater = 0xf5e0dc;
inline constexpr uint32_t kYellow = 0xf9e2af;
inline constexpr uint32_t kPeach = 0xfab387;
inline constexpr uint32_t kPink = 0xf5c2e7;
inline constexpr uint32_t kSky = 0x89dceb;
inline constexpr uint32_t kWhite = 0xffffff;
// Terminal header tints: the branch chip and the stop button.
inline constexpr uint32_t kBranchTint = 0x182a24;
inline constexpr uint32_t kStopTint = 0x45222e;
inline constexpr uint32_t kStopTintHover = 0x5a2d3c;
// Dark tinted toast backgrounds; no theme remaps them.
inline constexpr uint32_t kInfoBackground = 0x181e28;
inline constexpr uint32_t kSuccessBackground = 0x18241c;
inline constexpr uint32_t kWarningBackground = 0x282318;
inline constexpr uint32_t kErrorBackground = 0x28181c;
// Find highlights (0xRRGGBBAA): the same in every theme.
inline constexpr uint32_t kFindMatchTint = 0xf9e2af3d;
inline constexpr uint32_t kFindMatchActiveTint = 0xfab38788;
}  // namespace base_hex

// One frame's colours by role. Build once per frame with `theme_roles`.
struct ThemeRoles {
    // ---- surfaces, darkest first ----
    ui::Rgba panel;               // header, sidebars, tab strip, status bar (#11111b)
    ui::Rgba panel_deep;          // sunken rows inside panels (#141420)
    ui::Rgba chrome;              // window background, toolbar, resizers (#181825)
    ui::Rgba surface;             // editor column, dialog cards (#1e1e2e)
    ui::Rgba surface_raised;      // raised rows and fields (#252536)
    ui::Rgba surface_raised_alt;  // alternate raised rows (#262637)
    ui::Rgba surface_hover;       // hovered rows (#282a36)
    ui::Rgba tree_row_hover;      // hovered file-tree rows (#2a2b3d)
    ui::Rgba tree_row_selected;   // the file tree's keyboard selection (#252638)
    ui::Rgba tree_row_open;       // the file tree's row of the open document (#3e4058)
    ui::Rgba tree_guide;          // the file tree's indentation guides (#28293d)
    ui::Rgba encrypted_row;       // menu rows about an encrypted note (#31241a)
    ui::Rgba selection_tint;      // selected preview blocks (#232538)
    ui::Rgba table_cell_hover;    // hovered cells of preview tables (#25273a)
    ui::Rgba chip;                // unselected choice pills, e.g. theme presets (#24283b)
    // ---- lines ----
    ui::Rgba border;         // hairlines and separators; also hovered buttons (#313244)
    ui::Rgba border_strong;  // emphasised borders, scrollbar thumbs (#45475a)
    ui::Rgba border_muted;   // inactive markers (#585b70)
    ui::Rgba divider;        // split dividers between panes (#27273a)
    // ---- text ----
    ui::Rgba text;         // body text (#cdd6f4)
    ui::Rgba text_strong;  // headings on light chips (#f5e0dc)
    ui::Rgba text_muted;   // secondary text (#a6adc8)
    ui::Rgba text_soft;    // tertiary text between muted and body (#bac2de)
    ui::Rgba text_faint;   // hints, status text, placeholders (#6c7086)
    ui::Rgba heading;      // headings in outlines and placeholders (#f38ba8)
    // ---- accents ----
    ui::Rgba accent;      // focus, selection, links, primary buttons (#89b4fa)
    ui::Rgba accent_alt;  // secondary accent: tags, right-side resizer (#cba6f7)
    ui::Rgba lavender;    // wiki-links (#b4befe)
    ui::Rgba teal;        // code and inline markers (#94e2d5)
    ui::Rgba success;     // (#a6e3a1)
    ui::Rgba warning;     // (#f9e2af)
    ui::Rgba peach;       // tasks: the right sidebar's Tasks tab (#fab387)
    ui::Rgba pink;        // hovered reading-note button of the PDF card (#f5c2e7)
    ui::Rgba danger;      // errors, destructive actions (#f38ba8)
    ui::Rgba sky;         // terminal notices and cyan output (#89dceb)
    // ---- terminal header tints ----
    ui::Rgba branch_tint;      // the git branch chip (#182a24)
    ui::Rgba stop_tint;        // the stop button (#45222e)
    ui::Rgba stop_tint_hover;  // the hovered stop button (#5a2d3c)
    // ---- toast backgrounds ----
    ui::Rgba info_background;
    ui::Rgba success_background;
    ui::Rgba warning_background;
    ui::Rgba error_background;
    // ---- translucent ----
    ui::Rgba backdrop;           // behind modal dialogs: the palette's own shadow tint
    ui::Rgba find_match;         // every find match but the active one; fixed in all themes
    ui::Rgba find_match_active;  // the active find match; fixed in all themes
};

// The roles of `palette`.
ThemeRoles theme_roles(const ThemePalette& palette);

}  // namespace ombrix::app
