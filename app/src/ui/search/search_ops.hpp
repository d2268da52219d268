#pragma once

// The search dialog's operations.

#include <optional>
#include <string>
#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Opens the search dialog on `query`, limited to folder `scope` when given,
// with the current options, and lists the hits.
void open_search_modal_with_query(AppWindow& w, std::string_view query,
                                  std::optional<std::string> scope, ui::Window* window,
                                  ui::Context<AppWindow>& cx);

// Searches again for the input's text with the current options and scope.
void refresh_search_results(AppWindow& w, ui::Context<AppWindow>& cx);

void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
