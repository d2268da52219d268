#pragma once

// The one-line field of a dialog (search, filter, name, password): the box
// around the dialog's input, and what the input's keys mean to a result
// list under it. The input itself (its text, focus and events) stays with
// the dialog that owns it.

#include <cstdint>
#include <optional>
#include <string>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app::widgets {

// How wide the field is in its row.
enum class FieldWidth : uint8_t {
    Full,  // the whole row
    Grow,  // what the row leaves beside its other children (a submit button)
};

struct SearchFieldOptions {
    // Element id of the box ("search-input-box").
    std::string id;
    // Height in px; none for the input's own height and the padding.
    std::optional<float> height = 40;
    // Space between the edge and the input in px, left and right and top
    // and bottom (with an icon or a trailing control, 10 px left and right
    // unless given).
    float padding_x = 0;
    float padding_y = 0;
    // Edge colour; none for the theme's emphasised border.
    std::optional<ui::Rgba> border;
    FieldWidth width = FieldWidth::Full;
    // A faint glyph before the input ("🔍"); none for no glyph.
    std::optional<std::string> icon;
    // A control after the input (a clear button); none for none.
    std::optional<ui::Div> trailing;
};

// A rounded box on the panel colour holding `input`'s editor; with an icon
// or a trailing control, a row of them 8 px apart, 10 px in from the edges.
ui::Div search_field(SearchFieldOptions options, const EditorInput& input, const ThemeRoles& roles);

// What a key in the field asks of the list under it.
enum class FieldKey : uint8_t {
    Edited,    // the text changed: filter again, highlight the first row
    Previous,  // Up: highlight the row above (wrapping)
    Next,      // Down: highlight the row below (wrapping)
    Accept,    // Enter (or accepting a completion): run the highlighted row
};

// The field key an input event stands for; none for other events (cursor
// moves, pastes, …).
std::optional<FieldKey> field_key(const MarkdownEditorEvent& event);

}  // namespace ombrix::app::widgets
