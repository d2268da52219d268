/*
 * Builds the hover card's elements from the window's HoverPreviewState and the theme's colours.
 * Title, word count and excerpt are turned into text while the tree is built, so a later change of
 * the state needs a redraw to show. The two buttons act through listeners that are handed the
 * window at click time: one opens the note, the other clears the state the card is drawn from.
 */
#include "ui/navigation/render_hover_card.hpp"

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

ui::Div render_hover_card(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    using Cx = ui::Context<AppWindow>;
    // Dereferenced without a check, so hover_preview must hold a value here. The reference points
    // into the window's state and is used only while the tree is built; no listener keeps it.
    const HoverPreviewState& card = *w.nav->hover_preview;
    bool zh = prefers_chinese(w.appearance->locale);
    // The body is a string of its own in either case, so it can be moved into the text element
    // below while the state keeps its excerpt for the next draw.
    std::string body =
        card.excerpt.empty() ? std::string(zh ? "（空白笔记）" : "(Empty note)") : card.excerpt;
    ui::Div header =
        ui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .pb(ui::px(6))
            .border_b_1()
            .border_color(r.border)
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.accent_alt)
                                  .child(ui::text(fmt::format("🔍 {}", card.title))))
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text(
                                      fmt::format("{} {}", card.word_count, zh ? "词" : "words")))))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(4))
                       .child(ui::div()
                                  .id("hover-preview-open-btn")
                                  .px(ui::px(8))
                                  .py(ui::px(2))
                                  .rounded(ui::px(4))
                                  .bg(r.border)
                                  .hover([bg = r.accent_alt, fg = r.panel](ui::StyleBuilder& s) {
                                      // The colours are captured by value, so this callback does
                                      // not depend on r still being there when it runs.
                                      s.bg(bg).text_color(fg);
                                  })
                                  .cursor_pointer()
                                  .text_size(ui::px(12))
                                  .text_color(r.accent_alt)
                                  .child(ui::text(zh ? "打开 ↗" : "Open ↗"))
                                  .on_click(cx.listener([path = card.path](AppWindow& self,
                                                                           const ui::ClickEvent&,
                                                                           ui::Window&, Cx& c) {
                                      // The path was copied into the listener when the card was
                                      // drawn, so a click opens the note this card showed even if
                                      // hover_preview has changed since. The default push records
                                      // the open in the history, so go_back can return from it.
                                      open_file_by_path_internal(self, path,
                                                                 vault::NodeType::Markdown, c);
                                  })))
                       .child(ui::div()
                                  .id("hover-preview-close-btn")
                                  .px(ui::px(6))
                                  .py(ui::px(2))
                                  .rounded(ui::px(4))
                                  .cursor_pointer()
                                  .text_size(ui::px(12))
                                  .text_color(r.danger)
                                  .child(ui::text("✕"))
                                  .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                           ui::Window&, Cx& c) {
                                      // Emptying the optional is what closes the card, as the
                                      // overlay's own close does; the notify then asks for the
                                      // redraw without it.
                                      self.nav->hover_preview.reset();
                                      c.notify();
                                  }))));
    // The height is capped, so a long excerpt has to scroll: a minimum height of 0 lets the body
    // shrink below the height of its text, and the header stays in view above it.
    return ui::div()
        .id("wikilink-hover-preview-card")
        .absolute()
        .right(ui::px(20))
        .bottom(ui::px(20))
        .w(ui::px(360))
        .max_h(ui::px(260))
        .p(ui::px(16))
        .rounded(ui::px(12))
        .bg(r.chrome)
        .border_1()
        .border_color(r.accent_alt)
        .shadow_lg()
        .flex_col()
        .gap(ui::px(8))
        .child(std::move(header))
        .child(ui::div()
                   .id("hover-preview-body")
                   .flex_1()
                   .min_h(ui::px(0))
                   .overflow_y_scroll()
                   .text_size(ui::px(12))
                   .line_height(ui::px(18))
                   .text_color(r.text_soft)
                   .child(ui::text(std::move(body))));
}

}  // namespace ombrix::app
