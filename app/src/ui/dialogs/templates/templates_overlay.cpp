// The template picker's drawing and its overlay entry.

#include <fmt/format.h>

#include "note_text/template_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/vault/templates.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/templates/templates_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::Div render_template_row(size_t index, const vault::TemplateEntry& entry, const ThemeRoles& r,
                            Cx& cx) {
    return ui::div()
        .id(fmt::format("template-entry-{}", index))
        .py(ui::px(8))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .hover([hover = r.border](ui::StyleBuilder& s) { s.bg(hover); })
        .cursor_pointer()
        .flex_col()
        .gap(ui::px(2))
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .text_size(ui::px(12))
                              .font_weight(uint16_t{700})
                              .text_color(r.text_strong)
                              .child(ui::text(entry.name)))
                   .child(ui::div()
                              .text_size(ui::px(12))
                              .text_color(entry.builtin ? r.accent : r.success)
                              .child(ui::text(entry.builtin ? "内置模板" : "Templates/"))))
        .child(ui::div()
                   .text_size(ui::px(12))
                   .text_color(r.text_faint)
                   .child(ui::text(template_preview_line(entry.content))))
        .on_click(cx.listener(
            [content = entry.content](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                      Cx& c) { insert_template(self, content, &window, c); }));
}

ui::AnyElement render_templates(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Read afresh each frame, so templates added meanwhile show up.
    std::vector<vault::TemplateEntry> entries = vault::list_templates(w.vault);
    ui::Div list = ui::div()
                       .id("template-list-scroll")
                       .max_h(ui::px(340))
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(6));
    for (size_t i = 0; i < entries.size(); ++i) {
        list.child(render_template_row(i, entries[i], r, cx));
    }
    ui::Div card =
        ui::div()
            .id("template-modal-card")
            .w(ui::px(500))
            .max_h(ui::px(460))
            .rounded(ui::px(12))
            .bg(r.surface)
            .border_1()
            .border_color(r.accent_alt)
            .shadow_lg()
            .p(ui::px(16))
            .flex_col()
            .gap(ui::px(12))
            .on_scroll_wheel([](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
                app.stop_propagation();
            })
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.accent_alt)
                                  .child(ui::text("📑 选择并插入笔记模板 (Templates)")))
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text("支持 Templates/*.md 与 {{date}}/{{title}}"))))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace

Overlay templates_overlay() {
    return Overlay{
        .id = "template-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.templates.template_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.templates.template_modal_open = false; },
        .render = &render_templates,
        .escape_priority = 17,
    };
}

}  // namespace ombrix::app
