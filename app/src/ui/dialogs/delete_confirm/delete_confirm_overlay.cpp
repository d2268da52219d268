#include "ombrix/core/path.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/file_tree/file_commands.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_delete_confirm(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    fs::path folder = w.delete_confirm.delete_target.value_or(fs::path());
    std::string name = core::file_name_utf8(folder).value_or("Folder");
    size_t count = count_files_under(w.vault.tree(), folder);
    auto button = [&](std::string id, std::string label) {
        return ui::div()
            .id(std::move(id))
            .py(ui::px(4))
            .px(ui::px(12))
            .rounded(ui::px(6))
            .text_size(ui::px(12))
            .cursor_pointer()
            .child(ui::text(std::move(label)));
    };
    ui::Div card =
        ui::div()
            .id("delete-confirm-card")
            .w(ui::px(420))
            .rounded(ui::px(12))
            .bg(r.surface)
            .border_1()
            .border_color(r.danger)
            .shadow_lg()
            .p(ui::px(20))
            .flex_col()
            .gap(ui::px(12))
            .child(ui::div()
                       .text_size(ui::px(14))
                       .font_weight(uint16_t{700})
                       .text_color(r.danger)
                       .child(ui::text(std::string(t.t("modal.delete_folder.title")))))
            .child(ui::div()
                       .id("delete-confirm-desc")
                       .text_size(ui::px(12))
                       .line_height(ui::px(19))
                       .text_color(r.text)
                       .child(ui::text(t.tf("modal.delete_folder.desc",
                                            {{"name", name}, {"count", std::to_string(count)}}))))
            .child(ui::div()
                       .pt(ui::px(4))
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text(std::string(t.t("modal.delete_folder.hint")))))
                       .child(ui::div()
                                  .flex_row()
                                  .gap(ui::px(8))
                                  .child(button("delete-confirm-cancel-btn",
                                                std::string(t.t("modal.common.cancel")))
                                             .bg(r.border)
                                             .text_color(r.text)
                                             .hover([bg = r.border_strong](ui::StyleBuilder& s) {
                                                 s.bg(bg);
                                             })
                                             .on_click(cx.listener([](AppWindow& self,
                                                                      const ui::ClickEvent&,
                                                                      ui::Window&, Cx& c) {
                                                 self.delete_confirm.delete_target.reset();
                                                 c.notify();
                                             })))
                                  .child(button("delete-confirm-ok-btn",
                                                std::string(t.t("modal.delete_folder.confirm")))
                                             .bg(r.danger)
                                             .text_color(r.panel)
                                             .font_weight(uint16_t{700})
                                             .on_click(cx.listener([](AppWindow& self,
                                                                      const ui::ClickEvent&,
                                                                      ui::Window&, Cx& c) {
                                                 if (auto target = std::exchange(
                                                         self.delete_confirm.delete_target,
                                                         std::nullopt)) {
                                                     execute_delete_path(self, *target, c);
                                                 }
                                             })))));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

size_t count_files_under(const vault::FileTreeNode& node, const fs::path& folder) {
    size_t count = 0;
    for (const auto& child : node.children) {
        if (child.is_folder()) {
            count += count_files_under(child, folder);
        } else if (core::path_starts_with(child.path, folder)) {
            ++count;
        }
    }
    return count;
}

Overlay delete_confirm_overlay() {
    return Overlay{
        .id = "delete-confirm",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.delete_confirm.delete_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.delete_confirm.delete_target.reset(); },
        .render = &render_delete_confirm,
        .escape_priority = 10,
    };
}

}  // namespace ombrix::app
