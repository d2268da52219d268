/*
 * Draws the move dialog as an overlay whose open state is simply whether move_target holds a path:
 * setting it opens the dialog, and both Cancel and the overlay's close reset it. Each render takes
 * the folder list from the cache in the dialog state, puts it in a scrolling list of equal rows
 * under a title naming the entry, and wraps the card in the modal backdrop. A click on a row
 * passes that row's folder to confirm_move.
 */
#include <algorithm>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The list height and every row's outer height come from this one value; the row's bottom padding
// is the pitch less 32, so a changed pitch alters the gap and keeps the 32 px face.
constexpr float kRowPitch = 36;  // a 32 px row and a 4 px gap
constexpr float kListHeight = 280;

// One destination; a click moves the dialog's entry there.
ui::AnyElement destination_row(const MoveDestination& d, const ThemeRoles& r,
                               const ui::WeakEntity<AppWindow>& weak) {
    // The gap is padding inside the row and not a margin, so each row measures exactly kRowPitch,
    // as a list of uniform rows needs. The id is built from the full path because labels are only
    // display text.
    return ui::AnyElement(
        ui::div()
            .w_full()
            .h(ui::px(kRowPitch))
            .pb(ui::px(kRowPitch - 32))
            .child(ui::div()
                       .id("move-dest-" + core::to_valid_utf8(d.folder.native()))
                       .size_full()
                       .flex()
                       .items_center()
                       .px(ui::px(12))
                       .rounded(ui::px(6))
                       .bg(r.chrome)
                       .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                       .cursor_pointer()
                       .text_size(ui::px(12))
                       .text_color(r.text)
                       .whitespace_nowrap()
                       .overflow_hidden()
                       .child(ui::text("📁 " + d.label))
                       .on_click([weak, folder = d.folder](const ui::ClickEvent&, ui::Window&,
                                                           ui::App& app) {
                           // The handler owns a copy of the folder, since `d` refers into a list
                           // that may be gone by the time of the click, and it reaches the window
                           // through a weak handle so that a row does not keep the window alive.
                           weak.update(
                               app, [&](AppWindow& self, Cx& c) { confirm_move(self, folder, c); });
                       })));
}

// Runs for each drawing of the dialog, so whatever must outlast a frame (the cached list, the
// scroll position, the entry last listed) lives in move_dialog and not in locals.
ui::AnyElement render_move(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    const std::string item(pick_text(w.appearance->locale, "条目", "item"));
    // The generic word stands in when there is no target or its path yields no file name, so the
    // title always has something to show.
    std::string name = w.move_dialog->move_target
                           ? core::file_name_utf8(*w.move_dialog->move_target).value_or(item)
                           : item;
    // Only the rows in view are built: a vault may hold thousands of folders.
    MoveDestinations folders = w.move_dialog->destinations.get(w.vault, t.t("modal.move.root"));
    // Scrolling goes back to the top only when the target differs from the one last listed.
    // Redraws for the same entry leave the offset alone; without this test each frame would undo
    // the user's scrolling.
    if (w.move_dialog->listed_for != w.move_dialog->move_target) {
        w.move_dialog->listed_for = w.move_dialog->move_target;
        w.move_dialog->destinations_scroll.set_offset({0, 0});
    }
    auto weak = cx.weak_entity();
    ThemeRoles roles = r;
    // The row builder captures by value: its shared pointer keeps this list alive even if the
    // cache replaces its own, and `roles` is a copy because `r` is only a reference.
    auto list =
        ui::uniform_list("move-folders-scroll", folders->size(),
                         [folders, roles, weak](size_t first, size_t last, ui::Window&, ui::App&) {
                             std::vector<ui::AnyElement> out;
                             // The requested range is half-open, and the size check keeps the
                             // index inside the list even if `last` reaches past its end.
                             for (size_t i = first; i < last && i < folders->size(); ++i) {
                                 out.emplace_back(destination_row((*folders)[i], roles, weak));
                             }
                             return out;
                         })
            .w_full()
            .h(ui::px(std::min(kListHeight, kRowPitch * static_cast<float>(folders->size()))))
            .track_scroll(w.move_dialog->destinations_scroll);
    // The list is shrunk to fit when short and capped when long: 3 folders give 3 * 36 = 108 px,
    // while 8 would need 288 and get 280, with the rest reached by scrolling.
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
                                       // Resetting the target is what closes the dialog; notify
                                       // asks for the redraw that shows it gone. The cached
                                       // folders and listed_for stay for the next opening.
                                       self.move_dialog->move_target.reset();
                                       c.notify();
                                   }))));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

// is_open and close work on the same optional that render_move reads, so there is no separate open
// flag to keep in step.
Overlay move_overlay() {
    return Overlay{
        .id = "move-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.move_dialog->move_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.move_dialog->move_target.reset(); },
        .render = &render_move,
        .escape_priority = 12,
    };
}

}  // namespace ombrix::app
