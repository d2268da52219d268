/*
 * Gives the window one handler for each role its editors play, from the note editor to the dialog
 * and panel inputs. They share one signature: the window whose state changes, the event to
 * examine, and the context used for redraws and for reaching the entities. They return nothing,
 * and a handler passes over event kinds it has no use for without reporting them.
 */
#pragma once

// What the window does with the events of its editors and inputs.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

// A declaration is enough for the references and the alias below, so this header does not pull in
// the window's full definition.
class AppWindow;

using WindowCx = ui::Context<AppWindow>;

void handle_note_editor_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_find_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_replace_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_property_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_tag_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
// Tied to no particular input: it stores nothing and requests a redraw on a change or a submit.
void handle_redraw_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_password_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_quick_capture_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_agent_prompt_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_terminal_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);
void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx);

}  // namespace ombrix::app
