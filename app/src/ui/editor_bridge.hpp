#pragma once

// Runs editor operations as updates of the editor entity: the editor's
// events go to its subscribers, its redraw requests to the windows.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class EntityEditorContext final : public EditorContext {
public:
    explicit EntityEditorContext(ui::Context<MarkdownEditor>& cx) : cx_(cx) {}
    void emit(MarkdownEditorEvent event) override { cx_.emit(std::move(event)); }
    void notify() override { cx_.notify(); }

private:
    ui::Context<MarkdownEditor>& cx_;
};

}  // namespace ombrix::app
