// Running operations on the window's editors as updates of their entities.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/editor_bridge.hpp"

namespace ombrix::app {

// Runs `f` inside one update of the entity. The context lives on this stack frame, so `f` must not
// keep it or the editor reference.
void AppWindow::update_editor(const EditorInput& input, ui::App& app,
                              const std::function<void(MarkdownEditor&, EditorContext&)>& f) const {
    input.entity.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
        EntityEditorContext ctx(ecx);
        f(e, ctx);
    });
}

// Returns a copy, which stays valid through later edits.
std::string AppWindow::editor_text(const EditorInput& input, const ui::App& app) const {
    return input.entity.read(app).content();
}

}  // namespace ombrix::app
