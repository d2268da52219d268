#pragma once

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/focus.hpp"

namespace ombrix::app {

// Runs editor operations inside an update of the editor entity: events go
// to the entity's subscribers, redraws to the windows that show it.
class ViewEditorContext final : public EditorContext {
public:
    ViewEditorContext(ui::Context<MarkdownEditor>& cx, ui::Window* window, ui::FocusHandle focus)
        : cx_(cx), window_(window), focus_(focus) {}

    void emit(MarkdownEditorEvent event) override { cx_.emit(std::move(event)); }
    void notify() override { cx_.notify(); }
    // The kit has no system bell; the refusal shows as nothing happening.
    void beep() override {}
    void focus_editor() override {
        if (window_ && focus_.valid()) focus_.focus(*window_);
    }

private:
    ui::Context<MarkdownEditor>& cx_;
    ui::Window* window_;
    ui::FocusHandle focus_;
};

}  // namespace ombrix::app
