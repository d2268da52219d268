#pragma once

// The template picker.

#include <optional>
#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct TemplatePickerState {
    bool template_modal_open = false;
};

// Its entry in the overlay table.
Overlay templates_overlay();

// Closes the tree's context menu, the search dialog and the palette, and
// opens the picker.
void open_template_modal(AppWindow& w, ui::Context<AppWindow>& cx);

// Closes the picker and applies a template: {{title}}, {{date}} and
// {{time}} are filled (today from the clock; "Today" and "09:00" without
// one). With a note open its text goes in at the editor's selection (source
// mode, left unsaved) or after the note's text (preview, saved at once),
// and a note without a header takes the template's; otherwise a new note
// "模板笔记 N" is made from it at the vault root and opened.
void insert_template(AppWindow& w, std::string_view content, ui::Window* window,
                     ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
