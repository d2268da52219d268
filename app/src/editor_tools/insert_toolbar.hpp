#pragma once

// The source editor's insert toolbar: eleven buttons that either put a
// snippet in place of the selection or toggle a pair of markers around it.

#include <span>
#include <string_view>
#include <variant>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app {

class MarkdownEditor;
class EditorContext;

// Replaces the selection with `text`; the caret lands after it.
struct InsertSnippet {
    std::string_view text;
};
// Toggles `open` and `close` around the selection, or puts them around the
// selected `placeholder` when nothing is selected.
struct WrapSelection {
    std::string_view open;
    std::string_view close;
    std::string_view placeholder;
};
using ToolbarEdit = std::variant<InsertSnippet, WrapSelection>;

struct ToolbarButton {
    std::string_view id;  // element id
    std::string_view label_zh;
    std::string_view label_en;
    ToolbarEdit edit_zh;  // what it writes in a Chinese interface
    ToolbarEdit edit_en;  // what it writes in any other
};

// The edit of `button` in the interface language of `locale_code`.
const ToolbarEdit& toolbar_edit(const ToolbarButton& button, std::string_view locale_code);

// The buttons in toolbar order.
std::span<const ToolbarButton> insert_toolbar_buttons();

// Performs a button's edit on the editor as one undo step.
void apply_toolbar_edit(MarkdownEditor& editor, const ToolbarEdit& edit, EditorContext& cx);

}  // namespace ombrix::app
