// The slide presentation: the note's body cut at "---" lines, the current
// slide drawn with the preview's block renderer, full screen or as a card.

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/overlays.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "note_text/note_text.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The presentation's own texts in the interface language.
struct SlideTexts {
    // `title` and `counter` are format patterns, filled in by the functions of the same names; the
    // other members are shown as they stand.
    std::string_view empty_slide, title, counter, windowed, full_screen, exit, exit_short;
    std::string_view prev_key, next_key, prev, next, hint;
};

// Returns a reference to one of two function-local statics, so a Deck can keep a pointer to it for
// as long as it likes. A translation must keep the placeholders: one in `title`, two in `counter`.
// They are parsed while drawing, not at compile time, and a pattern asking for more arguments than
// it is given makes fmt throw.
const SlideTexts& slide_texts(bool chinese) {
    // "▣" stands for the window frame: the bundled fonts all have it.
    static const SlideTexts kChinese{
        .empty_slide = "(空白幻灯片)",
        .title = "🎞️ 演示模式 · {}",
        .counter = "第 {} / {} 页",
        .windowed = "▣ 窗口化 (F)",
        .full_screen = "▣ 全屏演示 (F)",
        .exit = "✕ 退出 (Esc)",
        .exit_short = "Esc 退出",
        .prev_key = "← 上一页 (Left)",
        .next_key = "下一页 → (Right / Space)",
        .prev = "← 上一页",
        .next = "下一页 →",
        .hint = "快捷键：← / → 翻页 · 空格下一页 · F 切换全屏 · Esc 退出"};
    static const SlideTexts kEnglish{
        .empty_slide = "(空白幻灯片)",  // the deck's own placeholder, as the splitter writes it
        .title = "🎞️ Slides · {}",
        .counter = "Slide {} / {}",
        .windowed = "▣ Windowed (F)",
        .full_screen = "▣ Full Screen (F)",
        .exit = "✕ Exit (Esc)",
        .exit_short = "Esc Exit",
        .prev_key = "← Previous (Left)",
        .next_key = "Next → (Right / Space)",
        .prev = "← Previous",
        .next = "Next →",
        .hint = "Keys: ← / → page · Space next · F full screen · Esc exit"};
    return chinese ? kChinese : kEnglish;
}

// What one frame of the presentation shows.
struct Deck {
    // At least 1, even for an empty note, so `count - 1` and a division by `count` are valid.
    size_t count = 1;
    // Zero-based and less than `count`; the texts on screen add 1.
    size_t current = 0;
    std::string text;
    // Set by current_deck before the deck is handed on; the drawing functions read through it
    // without a null check.
    const SlideTexts* tx = nullptr;
};

// Works out what to show from the note's present text and the stored slide index. It runs for each
// frame, so edits to the note and a change of language appear at the next drawing.
Deck current_deck(const AppWindow& w) {
    std::vector<std::string> slides = split_markdown_slides(w.doc->raw_text);
    Deck d;
    // An empty result counts as one slide. Without this the unsigned `d.count - 1` below would
    // wrap round to a huge number.
    d.count = std::max<size_t>(slides.size(), 1);
    // The note may have lost slides since the index was stored. With 3 slides and a stored index
    // of 7, slide 2 is shown, the last one. The stored index itself is not corrected here.
    d.current = std::min(w.slides->slide_index, d.count - 1);
    d.tx = &slide_texts(prefers_chinese(w.appearance->locale));
    // False only when the splitter returned nothing: then `current` is 0 and `size()` is 0, and
    // the placeholder stands in for the slide.
    d.text = d.current < slides.size() ? slides[d.current] : std::string(d.tx->empty_slide);
    return d;
}

// Ends wheel events at the presentation, so that they do not go on to scroll the window behind it.
// Both the full-screen view and the card's backdrop use it.
void stop_wheel(const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
    app.stop_propagation();
}

// A styled button without any action: the caller chains on the click handler, and a border if it
// wants one. The hover colour is captured by value because the callback outlives this call.
ui::Div text_button(std::string id, std::string label, ui::Rgba bg, ui::Rgba hover,
                    ui::Rgba color) {
    return ui::div()
        .id(std::move(id))
        .py(ui::rems(0.25))
        .px(ui::rems(0.625))
        .rounded(ui::px(6))
        .bg(bg)
        .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(color)
        .child(ui::text(std::move(label)));
}

// Previous or next: enabled buttons step, disabled ones are inert.
ui::Div step_button(std::string id, std::string label, int step, bool enabled, const ThemeRoles& r,
                    Cx& cx) {
    // Both states share this shape and size, so the row does not shift when a button is switched
    // off at either end of the deck.
    ui::Div b = ui::div()
                    .id(std::move(id))
                    .py(ui::rems(0.375))
                    .px(ui::rems(0.75))
                    .rounded(ui::rems(0.375))
                    .text_size(ui::px(12))
                    .bg(enabled ? r.border : r.chrome)
                    .text_color(enabled ? r.text : r.border_muted)
                    .child(ui::text(std::move(label)));
    // Stops before the hover style, pointer cursor and click handler are added, which is what
    // makes a disabled button inert.
    if (!enabled) return b;
    return std::move(b)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .on_click(cx.listener([step](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
            // `step` is -1 or 1. The stored index is changed by step_slide, not here, so the
            // button holds no position of its own.
            step_slide(w, step, c);
        }));
}

// One numbered button per slide, the current one highlighted. `prefix` keeps the element ids of
// the full-screen row ("slide-dot-0") apart from those of the card ("slide-card-dot-0"). As
// `count` is at least 1, the row is never empty.
ui::Div dot_row(std::string_view prefix, const Deck& d, const ThemeRoles& r, Cx& cx) {
    ui::Div row = ui::div().flex_row().gap(ui::rems(0.25));
    for (size_t i = 0; i < d.count; ++i) {
        bool current = i == d.current;
        row.child(
            ui::div()
                .id(fmt::format("{}-{}", prefix, i))
                .py(ui::rems(0.125))
                .px(ui::rems(0.5))
                .rounded(ui::rems(0.25))
                .text_size(ui::px(12))
                .cursor_pointer()
                .bg(current ? r.accent_alt : r.chrome)
                .text_color(current ? r.panel : r.text_faint)
                .font_weight(current ? 700 : 400)
                .on_click(cx.listener([i](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                    // Jumps straight to the slide. `i` was in range when the row was drawn; if the
                    // note has been shortened since, current_deck clamps it at the next drawing.
                    w.slides->slide_index = i;
                    c.notify();
                }))
                .child(ui::text(fmt::format("{}", i + 1))));
    }
    return row;
}

// The note's title goes in as an argument and not as part of the pattern, so braces in a title are
// printed as they are. fmt::runtime is needed because the pattern depends on the language.
ui::Div title(const AppWindow& w, const Deck& d, const ThemeRoles& r) {
    return ui::div()
        .text_size(ui::rems(0.875))
        .font_weight(700)
        .text_color(r.accent_alt)
        .child(ui::text(fmt::format(fmt::runtime(d.tx->title), w.doc->title)));
}

// Shows the position counted from 1: `current` 1 of `count` 5 reads "Slide 2 / 5" in English. The
// full-screen header asks for bold, the card does not.
ui::Div counter(const Deck& d, const ThemeRoles& r, bool bold) {
    return ui::div()
        .id("slides-counter")
        .text_size(ui::px(12))
        .font_weight(bold ? 700 : 400)
        .text_color(r.teal)
        .bg(r.border)
        .py(ui::rems(0.125))
        .px(ui::rems(0.5))
        .rounded(ui::rems(0.375))
        .child(ui::text(fmt::format(fmt::runtime(d.tx->counter), d.current + 1, d.count)));
}

// The slide's blocks, each drawn as the preview draws it; indices count
// within the slide. Each keeps its own height as in the preview: a slide
// taller than its stage scrolls rather than squeezing its blocks.
std::vector<ui::AnyElement> slide_blocks(AppWindow& w, const Deck& d, Cx& cx) {
    // Only this slide's text is parsed, so Markdown defined on another slide, such as a link
    // reference, is not known here. The note's path is passed along with it.
    markdown::DocumentTree tree = markdown::DocumentTree::from_markdown(d.text, w.doc->path);
    std::vector<ui::AnyElement> out;
    out.reserve(tree.blocks.size());
    for (size_t k = 0; k < tree.blocks.size(); ++k) {
        // `k` restarts at 0 on each slide and so is not the block's index in the whole note.
        // BlockHost::Slide tells the shared renderer where the block is being drawn. The tree is
        // destroyed on return, so the elements must not hold references into it.
        out.push_back(ui::AnyElement(ui::div().w_full().flex_shrink_0().child(
            render_preview_block(w, k, tree.blocks[k], 0, BlockHost::Slide, cx))));
    }
    return out;
}

// Stacks a progress strip, a header, the slide and a footer over the whole window. Header and
// footer refuse to shrink, while the middle takes the remaining height and may become smaller than
// its content (`min_h` 0); that lets the stage inside it scroll instead of pushing the footer out.
// Left presses stop at this element, and unlike in the card view a press beside the slide does not
// close anything.
ui::AnyElement fullscreen(AppWindow& w, const Deck& d, const ThemeRoles& r, Cx& cx) {
    // The share of slides reached, counting the current one: with 4 slides and `current` 1 it is 2
    // / 4 = 0.5, and the last slide fills the strip. `count` is never 0, so the division is valid.
    // In a long deck the fill's minimum width of 4 px keeps the first slides visible.
    float progress =
        std::min(1.0f, static_cast<float>(d.current + 1) / static_cast<float>(d.count));
    return ui::div()
        .id("slides-presentation-fullscreen")
        .absolute()
        .inset_0()
        .size_full()
        .flex_col()
        .bg(r.panel)
        .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                 ui::App& app) { app.stop_propagation(); })
        .on_scroll_wheel(&stop_wheel)
        .child(ui::div()
                   .id("slides-progress")
                   .w_full()
                   .h(ui::px(3))
                   .bg(r.chrome)
                   .child(ui::div()
                              .id("slides-progress-fill")
                              .h_full()
                              .w(ui::relative(progress))
                              .min_w(ui::px(4))
                              .bg(r.accent_alt)))
        .child(
            ui::div()
                .w_full()
                .h(ui::px(46))
                .flex_shrink_0()
                .px(ui::rems(1.5))
                .flex_row()
                .items_center()
                .justify_between()
                .bg(r.chrome)
                .border_b_1()
                .border_color(r.surface)
                .child(ui::div()
                           .flex_row()
                           .items_center()
                           .gap(ui::rems(0.75))
                           .child(title(w, d, r))
                           .child(counter(d, r, true)))
                .child(
                    ui::div()
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.5))
                        .child(text_button("slides-toggle-fullscreen", std::string(d.tx->windowed),
                                           r.surface_raised, r.border, r.accent_alt)
                                   .border_1()
                                   .border_color(r.border)
                                   .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&,
                                                            ui::Window&, Cx& c) {
                                       // render_slides_modal picks the card at the next drawing.
                                       // The slide index is untouched, so the same slide stays up.
                                       win.slides->slides_fullscreen = false;
                                       c.notify();
                                   })))
                        .child(text_button("slides-exit-btn", std::string(d.tx->exit), r.border,
                                           r.border_strong, r.text)
                                   .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&,
                                                            ui::Window&, Cx& c) {
                                       // Clears the open flag alone; the slide index and the
                                       // choice of full screen or card are left as they are.
                                       win.slides->slides_open = false;
                                       c.notify();
                                   })))))
        .child(ui::div()
                   .flex_1()
                   .min_h(ui::px(0))
                   .w_full()
                   .flex()
                   .items_center()
                   .justify_center()
                   .overflow_hidden()
                   .child(ui::div()
                              .id("slides-fullscreen-stage")
                              .max_w(ui::px(1080))
                              .size_full()
                              .py(ui::rems(2))
                              .px(ui::rems(2.5))
                              .flex_col()
                              .gap(ui::rems(1))
                              .overflow_y_scroll()
                              .children(slide_blocks(w, d, cx))))
        .child(ui::div()
                   .w_full()
                   .h(ui::px(52))
                   .flex_shrink_0()
                   .px(ui::rems(2))
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .bg(r.chrome)
                   .border_t_1()
                   .border_color(r.surface)
                   .child(step_button("slides-prev-btn", std::string(d.tx->prev_key), -1,
                                      d.current > 0, r, cx))
                   .child(ui::div()
                              .flex_col()
                              .items_center()
                              .gap(ui::rems(0.25))
                              .child(dot_row("slide-dot", d, r, cx))
                              .child(ui::div()
                                         .text_size(ui::px(12))
                                         .text_color(r.text_faint)
                                         .child(ui::text(std::string(d.tx->hint)))))
                   .child(step_button("slides-next-btn", std::string(d.tx->next_key), 1,
                                      d.current + 1 < d.count, r, cx)));
}

// Draws the presentation as a card of fixed size on a dimmed backdrop. The backdrop closes the
// presentation on a left press, so the card stops such presses from reaching it; without that,
// pressing anywhere on the slide would end the presentation. Header and step buttons sit outside
// the scrolling area and stay in view for a tall slide.
ui::AnyElement card(const Overlay& overlay, AppWindow& w, const Deck& d, const ThemeRoles& r,
                    Cx& cx) {
    // The alpha is passed as the whole colour number, so 0xaa becomes 0x000000aa with the higher
    // bytes zero. An overlay without a value gets 0.
    ui::Rgba backdrop = ui::rgba(static_cast<uint32_t>(overlay.black_backdrop_alpha.value_or(0)));
    return ui::div()
        .id("slides-modal-backdrop")
        .absolute()
        .inset_0()
        .flex()
        .items_center()
        .justify_center()
        .bg(backdrop)
        .on_scroll_wheel(&stop_wheel)
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([](AppWindow& win, const ui::MouseDownEvent&, ui::Window&, Cx& c) {
                // Reached by presses beside the card only, because the card ends its own.
                win.slides->slides_open = false;
                c.notify();
            }))
        .child(
            ui::div()
                .id("slides-modal-card")
                .w(ui::px(880))
                .h(ui::px(600))
                .p(ui::rems(1.5))
                .rounded(ui::rems(0.75))
                .bg(r.surface)
                .border_1()
                .border_color(r.accent_alt)
                .shadow_lg()
                .flex_col()
                .gap(ui::rems(1))
                .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                         ui::App& app) { app.stop_propagation(); })
                .child(ui::div()
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .border_b_1()
                           .border_color(r.border)
                           .pb(ui::rems(0.75))
                           .child(ui::div()
                                      .flex_row()
                                      .items_center()
                                      .gap(ui::px(8))
                                      .child(title(w, d, r))
                                      .child(counter(d, r, false)))
                           .child(ui::div()
                                      .flex_row()
                                      .items_center()
                                      .gap(ui::px(8))
                                      .child(text_button("slides-card-toggle-fullscreen",
                                                         std::string(d.tx->full_screen),
                                                         r.surface_raised, r.border, r.accent_alt)
                                                 .rounded(ui::rems(0.25))
                                                 .border_1()
                                                 .border_color(r.border)
                                                 .on_click(cx.listener([](AppWindow& win,
                                                                          const ui::ClickEvent&,
                                                                          ui::Window&, Cx& c) {
                                                     // The counterpart of the windowed button in the
                                                     // full-screen view: the same deck and slide, drawn
                                                     // by the other function from the next frame on.
                                                     win.slides->slides_fullscreen = true;
                                                     c.notify();
                                                 })))
                                      .child(text_button("slides-modal-close",
                                                         std::string(d.tx->exit_short), r.border,
                                                         r.border_strong, r.text)
                                                 .rounded(ui::px(4))
                                                 .on_click(cx.listener([](AppWindow& win,
                                                                          const ui::ClickEvent&,
                                                                          ui::Window&, Cx& c) {
                                                     // Same effect as a press on the backdrop.
                                                     win.slides->slides_open = false;
                                                     c.notify();
                                                 })))))
                .child(ui::div()
                           .id("slides-content-scroll")
                           .flex_1()
                           .min_h(ui::px(0))
                           .overflow_y_scroll()
                           .py(ui::rems(0.5))
                           .px(ui::rems(1))
                           .flex_col()
                           .gap(ui::rems(0.75))
                           .children(slide_blocks(w, d, cx)))
                .child(ui::div()
                           .pt(ui::rems(0.75))
                           .border_t_1()
                           .border_color(r.border)
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .child(step_button("slides-card-prev-btn", std::string(d.tx->prev), -1,
                                              d.current > 0, r, cx))
                           .child(dot_row("slide-card-dot", d, r, cx))
                           .child(step_button("slides-card-next-btn", std::string(d.tx->next), 1,
                                              d.current + 1 < d.count, r, cx))));
}

}  // namespace

// The overlay's drawing entry point. The deck is built once and handed to whichever view is
// active, so title, counter, dots and blocks agree within a frame.
ui::AnyElement render_slides_modal(const Overlay& overlay, AppWindow& w, const ThemeRoles& roles,
                                   Cx& cx) {
    // Lives only for this call. The click handlers therefore capture plain numbers, a step or a
    // slide index, and never the deck itself.
    Deck d = current_deck(w);
    // Only the card needs `overlay`, for its backdrop; full screen covers everything with its own
    // background.
    if (w.slides->slides_fullscreen) return fullscreen(w, d, roles, cx);
    return card(overlay, w, d, roles, cx);
}

}  // namespace ombrix::app
