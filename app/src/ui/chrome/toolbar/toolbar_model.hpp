#pragma once

// Which controls the document toolbar shows and which view-mode button is
// active, by the open document's kind and the graph view.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ombrix::app {

struct ToolbarControls {
    bool source_preview_split = false;  // the three note modes in the segment
    bool note_actions = false;          // template, slides and the exports
    bool right_group = false;           // encryption, auto-save, save, status, splits
    friend bool operator==(const ToolbarControls&, const ToolbarControls&) = default;
};

// A Markdown note shows the three note modes; its note actions and the right
// group go while the graph view is open. Every other kind shows Graph only,
// with the right group while the graph view is closed.
ToolbarControls toolbar_controls(bool markdown_note, bool graph_view);

struct ModeButtons {
    bool source = false;
    bool preview = false;
    bool split = false;
    bool graph = false;
    friend bool operator==(const ModeButtons&, const ModeButtons&) = default;
};
ModeButtons active_mode(bool markdown_note, bool graph_view, bool is_editing, bool split_preview);

// How one control of the toolbar's right group is shown.
enum class ControlFit : uint8_t {
    Labelled,  // glyph and words
    Icon,      // the glyph alone
    Overflow,  // not on the bar: an entry of its "»" menu
};

// A control's widths in px as labelled and as an icon; an icon width of 0
// means the control has no icon form and leaves the bar (it is not listed
// in the menu either) once labels give way.
struct FitItem {
    float labelled = 0;
    float icon = 0;
};

// Fits the controls (left to right) into `available` px with `gap` px
// between neighbours. All labelled when they fit; else labels give way to
// icons from the last control backwards; then controls move to the "»"
// menu from the last backwards, leaving `menu_button` px (plus a gap) for
// its button. No `available` means "not measured yet": all labelled; none
// left over (zero or less) sends every control to the menu.
std::vector<ControlFit> fit_toolbar_controls(std::span<const FitItem> items,
                                             std::optional<float> available, float gap,
                                             float menu_button);

// The glyph of a label: its first word when that word is not plain ASCII
// ("💾 Save" → "💾"); else the whole label.
std::string_view label_glyph(std::string_view label);

// The toolbar's controls that give way when the bar is narrow: the note
// actions, then the right group's; each can move to the "»" menu.
enum class ToolbarControl : uint8_t {
    Template,
    Slides,
    ExportHtml,
    ExportPdf,
    ShareCard,
    Encrypt,
    AutoSave,
    Save,
    SplitRight,
    SplitDown,
    SplitAi,
    SplitTerminal,
};

// Widths the toolbar measured in its last frame (0 until measured): the
// bar's inner width and its left group's natural width. Shared with the
// elements that measure them.
struct ToolbarMeasure {
    float bar = 0;
    float left = 0;
};

}  // namespace ombrix::app
