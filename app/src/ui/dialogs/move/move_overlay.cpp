#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/file_tree/file_commands.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_move(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    const fs::path& root = w.vault.root();
    std::string name = w.move_dialog.move_target
                           ? core::file_name_utf8(*w.move_dialog.move_target).value_or("条目")
                           : "条目";
    ui::Div list = ui::div()
                       .id("move-folders-scroll")
                       .max_h(ui::px(280))
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(4));
    std::string root_label(t.t("modal.move.root"));
    for (const fs::path& folder : w.vault.collect_folders()) {
        std::string label = root_label;
        if (auto rel = core::strip_path_prefix(folder, root); rel && !rel->empty()) {
            label = core::to_valid_utf8(rel->native());
        }
        list.child(
            ui::div()
                .id("move-dest-" + core::to_valid_utf8(folder.native()))
                .py(ui::px(8))
                .px(ui::px(12))
                .rounded(ui::px(6))
                .bg(r.chrome)
                .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                .cursor_pointer()
                .flex_shrink_0()
                .text_size(ui::px(12))
                .text_color(r.text)
                .whitespace_nowrap()
                .child(ui::text("📁 " + label))
                .on_click(cx.listener([folder](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                               Cx& c) { confirm_move(self, folder, c); })));
    }
    ui::Div card = ui::div()
                       .id("move-modal-card")
                       .w(ui::px(400))
                       .max_h(ui::px(420))
                       .rounded(ui::px(12))
                       .bg(r.surface)
                       .border_1()
                       .border_color(r.accent)
                       .shadow_lg()
                       .p(ui::px(16))
                       .flex_col()
                       .gap(ui::px(12))
                       .child(ui::div()
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.accent)
                                  .child(ui::text(t.tf("modal.move.title", {{"name", name}}))))
                       .child(std::move(list))
                       .child(ui::div().flex_row().justify_end().child(
                           ui::div()
                               .id("move-cancel-btn")
                               .py(ui::px(4))
                               .px(ui::px(12))
                               .rounded(ui::px(6))
                               .bg(r.border)
                               .text_size(ui::px(12))
                               .cursor_pointer()
                               .child(ui::text(std::string(t.t("modal.common.cancel"))))
                               .on_click(cx.listener(
                                   [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                       self.move_dialog.move_target.reset();
                                       c.notify();
                                   }))));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

Overlay move_overlay() {
    return Overlay{
        .id = "move-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.move_dialog.move_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.move_dialog.move_target.reset(); },
        .render = &render_move,
        .escape_priority = 12,
    };
}

}  // namespace ombrix::app
