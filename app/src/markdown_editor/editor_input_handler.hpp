/*
 * Declares the adapter through which the platform's text-input calls reach one editor. It holds a
 * handle to the editor, the rectangle the editor was painted in and the focus handle for editing
 * calls, and no text or selection of its own. Each call reads the editor's current state, so
 * nothing here has to be kept in step with edits.
 */
#pragma once

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/input_handler.hpp"

namespace ombrix::app {

// The platform text-input protocol for one painted editor: UTF-16 ranges
// in, byte offsets to the editor's operations. Typed characters, input-
// method compositions and the candidate window's position pass through it.
class EditorInputHandler final : public ui::InputHandler {
public:
    // The rectangle is taken once and has no setter, so an element that moves or changes size
    // needs a new handler.
    EditorInputHandler(ui::WeakEntity<MarkdownEditor> editor, ui::Bounds element,
                       ui::FocusHandle focus)
        : editor_(std::move(editor)), element_(element), focus_(focus) {}

    // `adjusted` is written only when the editor is reached, so read it only when a string is
    // returned.
    std::optional<std::string> text_for_range(ui::Utf16Range range, ui::Utf16Range& adjusted,
                                              ui::Window& window, ui::App& app) override;
    std::optional<ui::Utf16Selection> selected_text_range(ui::Window& window,
                                                          ui::App& app) override;
    std::optional<ui::Utf16Range> marked_text_range(ui::Window& window, ui::App& app) override;
    void unmark_text(ui::Window& window, ui::App& app) override;
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                               ui::Window& window, ui::App& app) override;
    // `range` refers to the document, `selected_in_text` to the new text.
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                        std::optional<ui::Utf16Range> selected_in_text,
                                        ui::Window& window, ui::App& app) override;
    std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range range, ui::Window& window,
                                               ui::App& app) override;
    std::optional<std::size_t> character_index_for_point(ui::Point point, ui::Window& window,
                                                         ui::App& app) override;

private:
    // A weak handle, so the handler doesn't keep the editor alive.
    ui::WeakEntity<MarkdownEditor> editor_;
    ui::Bounds element_;
    ui::FocusHandle focus_;
};

}  // namespace ombrix::app
