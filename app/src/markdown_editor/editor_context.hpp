#pragma once

#include "markdown_editor/markdown_editor_event.hpp"

namespace ombrix::app {

// What an editor operation may do beyond its own state: tell the owner
// (events), ask for a redraw, sound the bell and take focus. The view wraps
// the UI kit's update context in one of these; tests record the calls.
class EditorContext {
public:
    virtual ~EditorContext() = default;

    virtual void emit(MarkdownEditorEvent event) = 0;
    virtual void notify() = 0;
    virtual void beep() {}
    virtual void focus_editor() {}
};

}  // namespace ombrix::app
