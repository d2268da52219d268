/*
 * Builds the framed box around an input its caller supplies, and reduces the input's events to the
 * few keys a result list reacts to. The two functions share no state. The box is put together in a
 * fixed order, with the row layout first and the caller's size and padding after it, so that given
 * values win over the row's defaults.
 */
#include "ui/widgets/search_field.hpp"

#include <utility>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"

namespace ombrix::app::widgets {

ui::Div search_field(SearchFieldOptions o, const EditorInput& input, const ThemeRoles& r) {
    ui::Div box = ui::div()
                      .id(std::move(o.id))
                      .rounded(ui::px(6))
                      .border_1()
                      .border_color(o.border.value_or(r.border_strong))
                      .bg(r.panel)
                      .overflow_hidden();
    if (o.icon || o.trailing) {
        box.px(ui::px(10)).flex_row().items_center().gap(ui::px(8));
        if (o.icon) {
            box.child(ui::div()
                          .text_size(ui::px(12))
                          .text_color(r.text_faint)
                          .child(ui::text(std::move(*o.icon))));
        }
        // The wrapper takes the width left between glyph and control and clips the editor there,
        // so long text does not push the control out.
        box.child(ui::div().flex_1().h_full().overflow_hidden().child(input.entity));
        if (o.trailing) box.child(std::move(*o.trailing));
    } else {
        box.child(input.entity);
    }
    if (o.height) box.h(ui::px(*o.height));
    // Runs after the row's own 10 px and replaces it: padding_x = 4 with an icon gives 4, while 0
    // keeps the 10.
    if (o.padding_x > 0) box.px(ui::px(o.padding_x));
    if (o.padding_y > 0) box.py(ui::px(o.padding_y));
    switch (o.width) {
        case FieldWidth::Full:
            box.w_full();
            break;
        case FieldWidth::Grow:
            box.flex_1();
            break;
    }
    return box;
}

std::optional<FieldKey> field_key(const MarkdownEditorEvent& e) {
    if (e.is<MarkdownEditorEvent::Changed>()) return FieldKey::Edited;
    if (e.is<MarkdownEditorEvent::CompletionPrev>()) return FieldKey::Previous;
    if (e.is<MarkdownEditorEvent::CompletionNext>()) return FieldKey::Next;
    if (e.is<MarkdownEditorEvent::Submitted>() || e.is<MarkdownEditorEvent::CompletionAccept>())
        return FieldKey::Accept;
    return std::nullopt;
}

}  // namespace ombrix::app::widgets
