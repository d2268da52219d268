#pragma once

// Self-update settings the window keeps.

#include <optional>
#include <string>
#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Writes the automatic-update flag and the feed address to the global
// state. A blank address is written as the default feed address (the
// window's own field stays as typed); write failures are logged only.
void persist_update_settings(AppWindow& w);

// Whether `feed` names no release server: blank, or one of the built-in
// addresses that stand in until a release server exists.
bool is_placeholder_update_feed(std::string_view feed);

// The feed update checks read: OMBRIX_UPDATE_URL (of the window's update
// services) when set, else the settings' address; none while that is a
// placeholder.
std::optional<std::string> effective_update_feed(const AppWindow& w);

// Flips automatic update checks, saves them with the feed address and says
// so in the status text.
void toggle_auto_update(AppWindow& w, ui::Context<AppWindow>& cx);

// Every change of the feed input is saved to the global state at once
// (surrounding blanks dropped); Enter starts an update check. The input
// starts empty while no feed is set.
void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                    ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
