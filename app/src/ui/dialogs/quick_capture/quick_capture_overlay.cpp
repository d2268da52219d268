// The quick-capture dialog's drawing and its overlay entry.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/overlay_input.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/search_field.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Builds the card afresh from the window's state at each render. The click handlers capture
// nothing and work on the `self` they are handed, since they run long after this call has returned
// and its references are gone.
ui::AnyElement render_quick_capture(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                    Cx& cx) {
    bool zh = prefers_chinese(w.appearance->locale);
    // The chip takes its name from the same function the capture uses, so it shows where the line
    // will go; without a clock reading it says "→ Daily/Today.md". The date is worked out again
    // when the user submits, so a dialog left open past midnight writes to the new day's note.
    std::string date = today_daily_note_date(w);
    ui::Div header = widgets::modal_header(
        {.title = zh ? "⚡ 闪念速记 (Quick Capture)" : "⚡ Quick Capture",
         .title_color = r.warning,
         .beside_title = widgets::text_chip(fmt::format("→ Daily/{}.md", date), r.text_muted, r)
                             .id("quick-capture-target"),
         .close =
             widgets::ModalClose{.id = "quick-capture-close-btn",
                                 .label = "Esc ✕",
                                 .look = widgets::CloseLook::Plain,
                                 .on_click = cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                            ui::Window&, Cx& c) {
                                     // Nothing is written and the typed text is not cleared here;
                                     // `open_quick_capture` empties the input next time. The
                                     // notify asks for the redraw that takes the dialog away.
                                     self.quick_capture->quick_capture_open = false;
                                     c.notify();
                                 })}},
        r);
    // The field grows to fill the row beside the button. A click on the button runs the same
    // `submit_quick_capture` as Enter does, so with a blank input it too just closes the dialog.
    ui::Div input_row =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(8))
            .child(widgets::search_field({.id = "quick-capture-input-box",
                                          .height = 36,
                                          .border = r.warning,
                                          .width = widgets::FieldWidth::Grow},
                                         w.quick_capture->quick_capture_input, r))
            .child(ui::div()
                       .id("quick-capture-submit-btn")
                       .h(ui::px(36))
                       .px(ui::px(12))
                       .rounded(ui::px(6))
                       .bg(r.warning)
                       .hover([hover = r.text_strong](ui::StyleBuilder& s) { s.bg(hover); })
                       .flex_row()
                       .items_center()
                       .text_size(ui::px(12))
                       .font_weight(uint16_t{700})
                       .text_color(r.panel)
                       .cursor_pointer()
                       .child(ui::text(zh ? "✓ 记入日记" : "✓ Capture"))
                       .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { submit_quick_capture(self, c); })));
    // `header` and `input_row` are moved into the card and must be complete by this point; neither
    // can be used afterwards.
    ui::Div card =
        widgets::modal_card(
            {.id = "quick-capture-card", .width = 540, .radius = 8, .border = r.warning}, r)
            .child(std::move(header))
            .child(std::move(input_row))
            .child(ui::div()
                       .text_size(ui::px(12))
                       .text_color(r.text_faint)
                       .child(ui::text(
                           zh ? "提示：输入内容后按 Enter "
                                "即可自动带当前时间追加到今日日记（以 [] 开头自动生成待办复选框）"
                              : "Tip: Press Enter to append a timestamped entry to today's Daily "
                                "Note (prefix with [] for a task)")));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace

// Describes the dialog to the overlay code through plain callbacks. Visibility is read from
// `quick_capture_open` each time, so whoever clears that flag closes the dialog, be it the close
// button, a finished capture or the `close` callback here. The callback clears the flag without
// submitting, so dismissing the dialog writes nothing to the note.
Overlay quick_capture_overlay() {
    return with_input(
        Overlay{
            .id = "quick-capture",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.quick_capture->quick_capture_open; },
            .close = [](AppWindow& w,
                        Overlay::Cx&) { w.quick_capture->quick_capture_open = false; },
            .render = &render_quick_capture,
            .escape_priority = 16,
        },
        FocusSlot::QuickCaptureInput, 7);
}

}  // namespace ombrix::app
