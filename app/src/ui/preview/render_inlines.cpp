#include "ui/preview/render_inlines.hpp"

#include <fmt/format.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"

namespace ombrix::app {

namespace {

using markdown::InlineSpan;
using Cx = ui::Context<AppWindow>;

// A chip that copies `text` on a left press (inline code and math).
ui::Div copy_chip(std::string shown, std::string copied, const char* zh, const char* en, Cx& cx) {
    return ui::div()
        .px(ui::px(4))
        .rounded(ui::px(4))
        .cursor_pointer()
        .text_size(ui::px(12))
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([copied = std::move(copied), zh, en](
                            AppWindow& w, const ui::MouseDownEvent&, ui::Window&, Cx& c) {
                c.stop_propagation();
                w.preview.preview_selected_text = copied;
                copy_text_with_toast(w, copied, zh, en, c);
                c.notify();
            }))
        .child(ui::text(std::move(shown)));
}

struct RunBuilder {
    const ThemeRoles& r;
    Cx& cx;
    size_t position;

    ui::Div operator()(const InlineSpan::Text& s) const {
        return ui::div().child(ui::text(s.text));
    }
    ui::Div operator()(const InlineSpan::Bold& s) const {
        return ui::div().font_weight(700).text_color(r.text_strong).child(ui::text(s.text));
    }
    ui::Div operator()(const InlineSpan::Italic& s) const {
        return ui::div().italic().child(ui::text(s.text));
    }
    ui::Div operator()(const InlineSpan::Code& s) const {
        return copy_chip(s.text, s.text, "📋 已复制行内代码", "📋 Copied inline code", cx)
            .bg(r.border)
            .hover([c = r.border_strong](ui::StyleBuilder& st) { st.bg(c); })
            .font_family("DejaVu Sans Mono")
            .text_color(r.success);
    }
    ui::Div operator()(const InlineSpan::Math& s) const {
        return copy_chip(fmt::format("${}$", s.text), s.text, "📋 已复制行内公式",
                         "📋 Copied inline formula", cx)
            .bg(r.border)
            .hover([c = r.border_strong](ui::StyleBuilder& st) { st.bg(c); })
            .text_color(r.warning);
    }
    ui::Div operator()(const InlineSpan::WikiLink& s) const {
        std::string target = s.target;
        return ui::div()
            .id(fmt::format("wikilink-{}-{}", s.target, position))
            .text_color(r.accent_alt)
            .underline()
            .cursor_pointer()
            .hover([c = r.text_strong](ui::StyleBuilder& st) { st.text_color(c); })
            .on_hover([target, weak = cx.weak_entity()](bool hovered, ui::Window&, ui::App& app) {
                if (!hovered) return;
                weak.update(app, [&](AppWindow& w, Cx& c) { show_hover_preview(w, target, c); });
            })
            .on_click(cx.listener([target](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                           Cx& c) { open_note_link(w, target, c); }))
            .child(ui::text(s.alias.value_or(s.target)));
    }
    ui::Div operator()(const InlineSpan::Link& s) const {
        return ui::div().text_color(r.accent).underline().child(ui::text(s.text));
    }
    ui::Div operator()(const InlineSpan::Tag& s) const {
        return ui::div()
            .px(ui::px(4))
            .rounded(ui::px(4))
            .bg(r.border_strong)
            .text_size(ui::px(12))
            .text_color(r.accent)
            .child(ui::text("#" + s.text));
    }
    ui::Div operator()(const InlineSpan::FootnoteRef& s) const {
        std::string id = s.id;
        return ui::div()
            .id(fmt::format("fn-ref-{}-{}", s.id, position))
            .px(ui::px(4))
            .rounded(ui::px(4))
            .bg(r.border)
            .hover([c = r.border_strong](ui::StyleBuilder& st) { st.bg(c); })
            .cursor_pointer()
            .text_size(ui::px(12))
            .font_weight(700)
            .text_color(r.accent_alt)
            .on_click(cx.listener([id](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                jump_to_footnote(w, id, c);
            }))
            .child(ui::text(fmt::format("[^{}]", s.id)));
    }
};

}  // namespace

ui::Div render_inlines(AppWindow&, const std::vector<InlineSpan>& spans, const ThemeRoles& roles,
                       Cx& cx) {
    ui::Div row = ui::div().flex_row().flex_wrap().gap(ui::px(4)).items_center();
    for (size_t k = 0; k < spans.size(); ++k) {
        row.child(std::visit(RunBuilder{roles, cx, k}, spans[k].value));
    }
    return row;
}

}  // namespace ombrix::app
