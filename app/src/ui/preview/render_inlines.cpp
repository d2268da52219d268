/*
 * Turns a block's inline spans into one flowing rich text. The entry function visits the spans in
 * order, and a short-lived visitor maps each span kind to a styled run, adding press, click or
 * hover handlers where that kind reacts. Handlers run long after building, so they capture their
 * own strings instead of views into the spans, and they reach the window through the listener or a
 * weak handle. The index of a span goes into the names of its link and footnote runs, which keeps
 * those names apart within one list.
 */
#include "ui/preview/render_inlines.hpp"

#include <fmt/core.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/rich_text.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

using markdown::InlineSpan;
using Cx = ui::Context<AppWindow>;

constexpr float kChipText = 12;

// With `hover` false the hover colour stays unset, so the chip looks inert under the pointer. Tags
// use that, as they have no handler.
ui::RunChip chip(const ThemeRoles& r, ui::Rgba background, bool hover) {
    return {.background = background,
            .hover_background = hover ? std::optional<ui::Rgba>(r.border_strong) : std::nullopt,
            .corner_radius = 4};
}

// A run that copies `copied` on a left press (inline code and math). The
// press stops there, so the block under it neither clears the snippet nor
// starts a block selection.
ui::TextSpan copy_run(ui::TextSpan run, std::string copied, const char* zh, const char* en,
                      Cx& cx) {
    // `zh` and `en` are captured as bare pointers, so they must outlive the run; the callers pass
    // string literals. `copied` is moved in and owned by the handler.
    return std::move(run).pointer().on_left_mouse_down(
        cx.listener([copied = std::move(copied), zh, en](AppWindow& w, const ui::MouseDownEvent&,
                                                         ui::Window&, Cx& c) {
            c.stop_propagation();
            w.preview->preview_selected_text = copied;
            copy_text_with_toast(w, copied, zh, en, c);
            c.notify();
        }));
}

// Lives for a single visit and holds references, so no handler may capture `this`, `r` or `cx`;
// each one copies the strings it needs.
struct RunBuilder {
    const ThemeRoles& r;
    Cx& cx;
    size_t position;
    LinkOpener open_link;

    ui::TextSpan operator()(const InlineSpan::Text& s) const {
        return ui::span(std::string(s.text));
    }
    ui::TextSpan operator()(const InlineSpan::Bold& s) const {
        return ui::span(std::string(s.text)).weight(ui::FontWeight{700}).color(r.text_strong);
    }
    ui::TextSpan operator()(const InlineSpan::Italic& s) const {
        return ui::span(std::string(s.text)).italic();
    }
    ui::TextSpan operator()(const InlineSpan::Code& s) const {
        return copy_run(ui::span(std::string(s.text))
                            .family("DejaVu Sans Mono")
                            .size(kChipText)
                            .color(r.success)
                            .on_chip(chip(r, r.border, true)),
                        std::string(s.text), "📋 已复制行内代码", "📋 Copied inline code", cx);
    }
    // Shown with dollar signs but copied without them: text `x^2` displays as `$x^2$` and puts
    // `x^2` on the clipboard.
    ui::TextSpan operator()(const InlineSpan::Math& s) const {
        return copy_run(ui::span(fmt::format("${}$", s.text))
                            .size(kChipText)
                            .color(r.warning)
                            .on_chip(chip(r, r.border, true)),
                        std::string(s.text), "📋 已复制行内公式", "📋 Copied inline formula", cx);
    }
    // The alias is only for display. With target "Plan" and alias "next steps" the run reads "next
    // steps", while its name, hover card and click all use "Plan".
    ui::TextSpan operator()(const InlineSpan::WikiLink& s) const {
        std::string target(s.target);
        return ui::span(std::string(s.alias.value_or(s.target)))
            .named(fmt::format("wikilink-{}-{}", s.target, position))
            .color(r.accent_alt)
            .underline(r.accent_alt)
            .pointer()
            .hover_text_color(r.text_strong)
            .on_hover([target, weak = cx.weak_entity()](bool hovered, ui::Window&, ui::App& app) {
                // Called on leaving too; only entering asks for the card.
                if (!hovered) return;
                // The hover callback receives the app, not the window, and the weak handle does
                // not keep the window alive.
                weak.update(app, [&](AppWindow& w, Cx& c) { show_hover_preview(w, target, c); });
            })
            .on_click(cx.listener([target](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                           Cx& c) { open_note_link(w, target, c); }));
    }
    ui::TextSpan operator()(const InlineSpan::Link& s) const {
        ui::TextSpan run = ui::span(std::string(s.text)).color(r.accent).underline(r.accent);
        // Without an opener the link keeps its colour and underline but gets no name, pointer or
        // click handler.
        if (!open_link) return run;
        return std::move(run)
            .named(fmt::format("link-{}", position))
            .pointer()
            .hover_text_color(r.text_strong)
            .on_click(cx.listener(
                [url = std::string(s.url), open = open_link](
                    AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) { open(w, url, c); }));
    }
    ui::TextSpan operator()(const InlineSpan::Tag& s) const {
        return ui::span(fmt::format("#{}", s.text))
            .size(kChipText)
            .color(r.accent)
            .on_chip(chip(r, r.border_strong, false));
    }
    // A note may cite one footnote twice, so the position joins the id: spans 0 and 4 citing "a"
    // become "fn-ref-a-0" and "fn-ref-a-4".
    ui::TextSpan operator()(const InlineSpan::FootnoteRef& s) const {
        std::string id(s.id);
        return ui::span(fmt::format("[^{}]", s.id))
            .named(fmt::format("fn-ref-{}-{}", s.id, position))
            .size(kChipText)
            .weight(ui::FontWeight{700})
            .color(r.accent_alt)
            .on_chip(chip(r, r.border, true))
            .pointer()
            .on_click(cx.listener([id](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                jump_to_footnote(w, id, c);
            }));
    }
};

}  // namespace

ui::Div render_inlines(AppWindow&, std::span<const InlineSpan> spans, const ThemeRoles& roles,
                       Cx& cx, LinkOpener open_link) {
    std::vector<ui::TextSpan> runs;
    runs.reserve(spans.size());
    for (size_t k = 0; k < spans.size(); ++k)
        runs.push_back(std::visit(RunBuilder{roles, cx, k, open_link}, spans[k].value));
    return ui::div().child(ui::rich_text(std::move(runs)));
}

}  // namespace ombrix::app
