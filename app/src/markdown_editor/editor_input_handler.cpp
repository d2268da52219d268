/*
 * Translates text-input requests between the platform's UTF-16 positions and the editor's byte
 * offsets. Each request runs inside `editor_.update`, and the conversion happens there too, so it
 * is measured against the content the operation then works on. Queries hand their result out
 * through a local optional that stays empty unless the callback fills it. The two replacing calls
 * also build a `ViewEditorContext`, through which the editor reports events and asks for redraws.
 */
#include "markdown_editor/editor_input_handler.hpp"

#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/utf16_offsets.hpp"
#include "markdown_editor/view_editor_context.hpp"

namespace ombrix::app {

namespace {

// Both ends are counted in `text`, so it must be the string the range refers to. In "a😀b" the
// emoji takes two UTF-16 units and four bytes, so units {1, 3} become bytes {1, 5}. The ends are
// not put in order here.
ByteRange to_bytes(std::string_view text, ui::Utf16Range range) {
    return {byte_offset_at_utf16(text, range.start), byte_offset_at_utf16(text, range.end)};
}

}  // namespace

std::optional<std::string> EditorInputHandler::text_for_range(ui::Utf16Range range,
                                                              ui::Utf16Range& adjusted, ui::Window&,
                                                              ui::App& app) {
    std::optional<std::string> out;
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        const std::string& text = e.content();
        ByteRange b = to_bytes(text, range);
        // A range may arrive with its ends reversed. Without the ordering, `end - start` would
        // wrap around and `substr` would run to the end of the text.
        const size_t start = std::min(b.start, b.end);
        const size_t end = std::max(b.start, b.end);
        // Reports the range that was really read, counted back from the byte offsets, as it can
        // differ from the requested one: {5, 2} comes back as {2, 5}.
        adjusted = {utf16_units_before(text, start), utf16_units_before(text, end)};
        out = text.substr(start, end - start);
    });
    return out;
}

std::optional<ui::Utf16Selection> EditorInputHandler::selected_text_range(ui::Window&,
                                                                          ui::App& app) {
    std::optional<ui::Utf16Selection> out;
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        const std::string& text = e.content();
        // The range goes out as the editor stores it, start before end, and the flag tells which
        // end the cursor is on.
        out = ui::Utf16Selection{{utf16_units_before(text, e.selected_range.start),
                                  utf16_units_before(text, e.selected_range.end)},
                                 e.selection_reversed};
    });
    return out;
}

std::optional<ui::Utf16Range> EditorInputHandler::marked_text_range(ui::Window&, ui::App& app) {
    std::optional<ui::Utf16Range> out;
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        // With no composition in progress the result stays empty, which differs from an empty
        // range.
        if (const auto& m = e.marked_range()) {
            out = ui::Utf16Range{utf16_units_before(e.content(), m->start),
                                 utf16_units_before(e.content(), m->end)};
        }
    });
    return out;
}

void EditorInputHandler::unmark_text(ui::Window&, ui::App& app) {
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& cx) {
        e.unmark_text();
        // `unmark_text` is given no context and so can't ask for a redraw itself.
        cx.notify();
    });
}

void EditorInputHandler::replace_text_in_range(std::optional<ui::Utf16Range> range,
                                               std::string_view text, ui::Window& window,
                                               ui::App& app) {
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& cx) {
        // Wraps the `cx` of this very update, so it is built inside the callback and must not
        // outlive it.
        ViewEditorContext vc(cx, &window, focus_);
        std::optional<ByteRange> bytes;
        // A missing range is passed on as missing, which leaves the choice of what to replace to
        // the editor.
        if (range) bytes = to_bytes(e.content(), *range);
        e.replace_text_in_range(bytes, text, vc);
    });
}

void EditorInputHandler::replace_and_mark_text_in_range(
    std::optional<ui::Utf16Range> range, std::string_view text,
    std::optional<ui::Utf16Range> selected_in_text, ui::Window& window, ui::App& app) {
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& cx) {
        ViewEditorContext vc(cx, &window, focus_);
        std::optional<ByteRange> bytes;
        if (range) bytes = to_bytes(e.content(), *range);
        std::optional<ByteRange> inner;
        // This selection counts from the start of the new text, not of the document, so it is
        // converted against `text`. For "né", units {1, 2} become bytes {1, 3}.
        if (selected_in_text) inner = to_bytes(text, *selected_in_text);
        e.replace_and_mark_text_in_range(bytes, text, inner, vc);
    });
}

std::optional<ui::Bounds> EditorInputHandler::bounds_for_range(ui::Utf16Range range, ui::Window&,
                                                               ui::App& app) {
    std::optional<ui::Bounds> out;
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        ByteRange b = to_bytes(e.content(), range);
        // The editor gets the element's rectangle as it was when this handler was constructed.
        EditorBounds element{element_.origin.x, element_.origin.y, element_.size.width,
                             element_.size.height};
        if (auto r = e.bounds_for_byte_range(b.start, b.end, element)) {
            out = ui::Bounds{{r->x, r->y}, {r->width, r->height}};
        }
    });
    return out;
}

std::optional<std::size_t> EditorInputHandler::character_index_for_point(ui::Point point,
                                                                         ui::Window&,
                                                                         ui::App& app) {
    std::optional<std::size_t> out;
    editor_.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        // The editor answers with a byte offset, which is turned into UTF-16 units for the
        // platform.
        out = utf16_units_before(e.content(), e.index_for_mouse_position(point.x, point.y));
    });
    return out;
}

}  // namespace ombrix::app
