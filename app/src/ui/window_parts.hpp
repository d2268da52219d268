#pragma once

// The window's large parts (the header, the left sidebar, the editor column
// and the right sidebar) are kept between frames: a frame that changed
// nothing they show puts back their last drawing instead of building,
// laying out and painting them again.
//
// What they show is the window's state, so each part is drawn again when
// the window notified; on top of that the UI kit draws a part again when a
// view inside it (an editor, a board) notified, when the pointer's hover
// inside it changed, when it moved or changed size, on a refresh from
// outside a frame (a scroll, a timer, a resize) and on a focus change.
// A change that only an overlay shows (the command palette's filter text
// or highlighted row) asks for its frame without notifying the window
// (`redraw_overlay_input`), so the parts are kept.

#include <functional>
#include <string_view>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct EditorInput;

// A part of the window kept under `key` between frames; `build` draws it
// (during layout, only when it is not kept) from the window's state.
using BuildWindowPart =
    std::function<ui::AnyElement(AppWindow&, ui::Window&, ui::Context<AppWindow>&)>;
ui::AnyElement window_part(std::string_view key, ui::Context<AppWindow>& cx, BuildWindowPart build);

// Asks for a frame after a change that only the overlay holding `input`
// shows: the input is drawn again, with the overlay around it, and the
// window's parts are kept. A change of anything else must still notify the
// window.
void redraw_overlay_input(const AppWindow& w, const EditorInput& input, ui::App& app);

}  // namespace ombrix::app
