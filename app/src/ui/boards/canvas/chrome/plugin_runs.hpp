#pragma once

// Canvas plugin runs started by the window: the engine works on the
// background pool, so a slow or looping plugin never holds the window (the
// engines bound each run themselves); the answer is applied when it comes
// back.

#include <functional>
#include <string>
#include <string_view>

#include "ombrix/plugins/canvas_run.hpp"
#include "ombrix/plugins/engine.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

// What the window's plugin runs are given: the vault's plugin folder and
// root, the URL fetcher, and the user's network approvals of that folder.
plugins::PluginEngineOptions plugin_engine_options(const AppWindow& w);

// Called on the interface thread once a run has ended (NotFound when no
// plugin has the id), with the failure's text when it failed.
using PluginRunDone = std::function<void(AppWindow&, plugins::CanvasPluginRun,
                                         const std::string& failure, WindowCx&)>;

// Runs the plugin `id` of the vault's plugin folder with `input` on the
// window's canvas board. The status says a run is under way; when it
// ends, its changes go onto the board as one undo step and are written, as
// long as the board still holds the canvas the run started on. A failure
// shows as an error in the status bar (and in the asset library's notice),
// and so does an answer that came back for a canvas no longer open.
void start_canvas_plugin_run(AppWindow& w, std::string_view id, std::string input, WindowCx& cx,
                             PluginRunDone done = {});

}  // namespace ombrix::app
