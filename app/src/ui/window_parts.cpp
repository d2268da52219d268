/*
 * Wraps a part's builder in the UI kit's cached subtree, and lets an overlay ask for a frame
 * through its own editor.
 */
#include "ui/window_parts.hpp"

#include <utility>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/cached_subtree.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

ui::AnyElement window_part(std::string_view key, ui::Context<AppWindow>& cx,
                           BuildWindowPart build) {
    return ui::AnyElement(ui::cached_subtree(
        key, {cx.entity_id()},
        [entity = cx.entity(), build = std::move(build)](ui::Window& window, ui::App& app) {
            // Building may happen after window_part has returned, so the window is reached through
            // the captured entity, and the builder gets the context of this update, not the
            // caller's.
            return entity.update(app, [&](AppWindow& self, ui::Context<AppWindow>& wcx) {
                return build(self, window, wcx);
            });
        }));
}

void redraw_overlay_input(const AppWindow& w, const EditorInput& input, ui::App& app) {
    w.update_editor(input, app, [](MarkdownEditor&, EditorContext& ecx) { ecx.notify(); });
}

}  // namespace ombrix::app
