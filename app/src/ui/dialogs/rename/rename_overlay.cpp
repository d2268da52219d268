/*
 * Draws the rename dialog and describes it to the overlay code. One optional path, the rename
 * target, decides whether it is shown: it is open while the target is set, and cancelling or
 * closing resets it. The confirm button calls `confirm_rename`, as Enter in the input does.
 */
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/overlay_input.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/search_field.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Labels are looked up at each render, so a change of language shows the next time the card is
// drawn. They are copied into strings that the widgets then own.
ui::AnyElement render_rename(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    ui::Div card =
        widgets::modal_card({.id = "rename-modal-card",
                             .width = 380,
                             .radius = 8,
                             .border = r.accent,
                             .shadow = widgets::CardShadow::None},
                            r)
            .child(widgets::modal_title(std::string(t.t("modal.rename.title")), r.accent_alt))
            .child(widgets::search_field({.id = "rename-input-box"}, w.rename->rename_input, r))
            .child(widgets::confirm_row(
                {.hint = std::string(t.t("modal.common.enter_esc_hint")),
                 .cancel = {.id = "rename-cancel-btn",
                            .label = std::string(t.t("modal.common.cancel")),
                            .on_click = cx.listener(
                                [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                    // Dropping the target is what closes the dialog; the input
                                    // keeps its text, and no file is touched.
                                    self.rename->rename_target.reset();
                                    c.notify();
                                })},
                 .confirm = {.id = "rename-confirm-btn",
                             .label = std::string(t.t("modal.common.confirm")),
                             .color = r.success,
                             .on_click = cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                        ui::Window&,
                                                        Cx& c) { confirm_rename(self, c); })}},
                r));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

// `is_open` asks whether a target is set, not what it holds, so even an empty path would count as
// open. Code that opens the dialog has to set the target, and code that finishes the rename has to
// reset it.
Overlay rename_overlay() {
    return with_input(
        Overlay{
            .id = "rename-modal",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.rename->rename_target.has_value(); },
            .close = [](AppWindow& w, Overlay::Cx&) { w.rename->rename_target.reset(); },
            .render = &render_rename,
            .escape_priority = 11,
        },
        FocusSlot::RenameInput, 4);
}

}  // namespace ombrix::app
