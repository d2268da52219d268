#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "markdown_editor/editor_layout.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/text_system.hpp"

namespace ombrix::app {

// A filled rectangle with square corners.
struct EditorQuad {
    ui::Bounds bounds;
    ui::Rgba color;
};

// One line near the visible rows, ready to paint.
struct PaintedLine {
    LineLayoutInfo layout;
    std::optional<ui::ShapedLine> label;  // its line number
};

// What prepaint hands to paint.
struct EditorPrepaintState {
    std::vector<PaintedLine> lines;
    std::vector<EditorQuad> backgrounds;  // in paint order
    std::optional<EditorQuad> caret;
    size_t visual_rows = 1;
    size_t estimated_rows = 1;
};

// Lays out and paints one editor: highlighted, shaped and soft-wrapped
// rows of the lines on screen, the gutter with line numbers, the current
// line, find matches, the selection and the caret. Every state between
// frames lives in the editor.
class MarkdownEditorElement final : public ui::Element {
public:
    explicit MarkdownEditorElement(ui::Entity<MarkdownEditor> editor)
        : editor_(std::move(editor)) {}

    ui::LayoutId request_layout(ui::Window& window) override;
    void prepaint(ui::Bounds bounds, ui::Window& window) override;
    void paint(ui::Bounds bounds, ui::Window& window) override;
    std::string_view debug_name() const override { return "markdown_editor"; }

private:
    ui::Entity<MarkdownEditor> editor_;
    ui::Font font_;  // the inherited text style, read during layout
    float font_size_ = 14;
    size_t estimated_rows_ = 1;
    EditorPrepaintState state_;
};

}  // namespace ombrix::app
