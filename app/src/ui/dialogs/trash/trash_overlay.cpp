/*
 * Draws the trash dialog and describes it to the overlay table. While trash_modal_open is set,
 * render_trash asks the vault for its trash entries and builds a row for each, with a restore
 * button that hands the entry's path to restore_trash_entry. The list is read again on each
 * drawing and no copy is kept in the dialog's state, so a redraw is enough to show a change. The
 * flag is cleared both by the overlay's close entry and by the button in the header.
 */
#include <fmt/core.h>

#include "i18n/count_text.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/modal_card.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_trash(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    std::vector<fs::path> items = w.vault.list_trash();
    ui::Div body = ui::div();
    // The empty case has its own id and a plain message. Either way the result is in body, so the
    // card below needs no branch.
    if (items.empty()) {
        body.id("trash-empty")
            .py(ui::px(24))
            .text_size(ui::px(12))
            .text_color(r.text_faint)
            .child(ui::text(std::string(t.t("modal.trash.empty"))));
    } else {
        // Past 320 px the list scrolls. The rows refuse to shrink, as a flex column could
        // otherwise squeeze them to fit.
        body.id("trash-items-list")
            .max_h(ui::px(320))
            .overflow_y_scroll()
            .flex_col()
            .gap(ui::px(6));
        for (size_t i = 0; i < items.size(); ++i) {
            std::error_code ec;
            // The error_code form does not throw on a file system error. If the entry has vanished
            // or cannot be read, is_directory gives false and the row shows the file glyph.
            const char* glyph = fs::is_directory(items[i], ec) ? "📁" : "📄";
            // The fallback affects the label alone: the restore button works with the path, not
            // with this name.
            std::string name = core::file_name_utf8(items[i]).value_or("unknown");
            // The button's handler captures a copy of the path, since items is a local that is
            // gone by the time of a click.
            body.child(ui::div()
                           .id(fmt::format("trash-item-{}", i))
                           .flex_shrink_0()
                           .py(ui::px(8))
                           .px(ui::px(12))
                           .rounded(ui::px(6))
                           .bg(r.chrome)
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .child(ui::div()
                                      .text_size(ui::px(12))
                                      .text_color(r.text)
                                      .whitespace_nowrap()
                                      .overflow_hidden()
                                      .child(ui::text(fmt::format("{} {}", glyph, name))))
                           .child(ui::div()
                                      .id(fmt::format("trash-restore-{}", i))
                                      .flex_shrink_0()
                                      .py(ui::px(4))
                                      .px(ui::px(10))
                                      .rounded(ui::px(6))
                                      .bg(r.success)
                                      .text_color(r.panel)
                                      .font_weight(uint16_t{700})
                                      .text_size(ui::px(12))
                                      .cursor_pointer()
                                      .child(ui::text(std::string(t.t("modal.trash.restore"))))
                                      .on_click(cx.listener([item = items[i]](AppWindow& self,
                                                                              const ui::ClickEvent&,
                                                                              ui::Window&, Cx& c) {
                                          restore_trash_entry(self, item, c);
                                      }))));
        }
    }
    // The count in the title comes from the same list as the rows, so the two agree within a
    // drawing; an empty trash counts 0.
    ui::Div card =
        widgets::modal_card(
            {.id = "trash-modal-card", .width = 500, .padding = 20, .border = r.danger}, r)
            .child(widgets::modal_header(
                {.title = count_text(t, "modal.trash.title", items.size()),
                 .title_color = r.danger,
                 .title_id = "trash-modal-title",
                 .close = widgets::ModalClose{.id = "trash-modal-close",
                                              .label = "Esc",
                                              .on_click = cx.listener([](AppWindow& self,
                                                                         const ui::ClickEvent&,
                                                                         ui::Window&, Cx& c) {
                                                  // Clearing the flag alone draws nothing; notify asks
                                                  // for the redraw that takes the dialog away.
                                                  self.trash->trash_modal_open = false;
                                                  c.notify();
                                              })}},
                r))
            .child(std::move(body));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace

Overlay trash_overlay() {
    return Overlay{
        .id = "trash-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.trash->trash_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.trash->trash_modal_open = false; },
        .render = &render_trash,
        .escape_priority = 21,
        .black_backdrop_alpha = 0x99,
    };
}

}  // namespace ombrix::app
