// The quick-capture dialog's drawing and its overlay entry.

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_quick_capture(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                    Cx& cx) {
    bool zh = prefers_chinese(w.appearance.locale);
    std::string date = today_daily_note_date(w);
    ui::Div header =
        ui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .child(ui::div()
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.warning)
                                  .child(ui::text(zh ? "⚡ 闪念速记 (Quick Capture)"
                                                     : "⚡ Quick Capture")))
                       .child(ui::div()
                                  .id("quick-capture-target")
                                  .py(ui::px(2))
                                  .px(ui::px(8))
                                  .rounded(ui::px(4))
                                  .bg(r.border)
                                  .text_size(ui::px(12))
                                  .text_color(r.text_muted)
                                  .child(ui::text(fmt::format("→ Daily/{}.md", date)))))
            .child(ui::div()
                       .id("quick-capture-close-btn")
                       .py(ui::px(2))
                       .px(ui::px(8))
                       .rounded(ui::px(4))
                       .cursor_pointer()
                       .text_size(ui::px(12))
                       .text_color(r.danger)
                       .child(ui::text("Esc ✕"))
                       .on_click(cx.listener(
                           [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                               self.quick_capture.quick_capture_open = false;
                               c.notify();
                           })));
    ui::Div input_row =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(8))
            .child(ui::div()
                       .id("quick-capture-input-box")
                       .flex_1()
                       .h(ui::px(36))
                       .rounded(ui::px(6))
                       .border_1()
                       .border_color(r.warning)
                       .bg(r.panel)
                       .overflow_hidden()
                       .child(w.quick_capture.quick_capture_input.entity))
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
    ui::Div card =
        ui::div()
            .id("quick-capture-card")
            .w(ui::px(540))
            .bg(r.surface)
            .rounded(ui::px(8))
            .border_1()
            .border_color(r.warning)
            .shadow_lg()
            .p(ui::px(16))
            .flex_col()
            .gap(ui::px(12))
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

Overlay quick_capture_overlay() {
    return Overlay{
        .id = "quick-capture",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.quick_capture.quick_capture_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.quick_capture.quick_capture_open = false; },
        .render = &render_quick_capture,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::QuickCaptureInput,
        .focus_rank = 7,
        .input = FocusSlot::QuickCaptureInput,
        .escape_priority = 16,
    };
}

}  // namespace ombrix::app
