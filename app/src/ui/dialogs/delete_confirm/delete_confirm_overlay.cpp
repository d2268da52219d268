/*
 * Asks before a folder is deleted and starts the deletion once the user agrees. The optional
 * delete target is the only state: a value opens the dialog and names the folder, and emptying it
 * closes the dialog. The confirm button and the overlay's confirm action both take the target out
 * of the state before they run the deletion, while cancelling just drops it.
 */
#include "ombrix/core/path.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_delete_confirm(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    // The fallbacks let the card be built even without a target: the path is then empty, and a
    // path with no usable file name is shown as "Folder".
    fs::path folder = w.delete_confirm->delete_target.value_or(fs::path());
    std::string name = core::file_name_utf8(folder).value_or("Folder");
    // Counted anew at each render from the tree in memory, so the number reflects the files listed
    // there and not a fresh look at the disk.
    size_t count = count_files_under(w.vault.tree(), folder);
    ui::Div card =
        widgets::modal_card(
            {.id = "delete-confirm-card", .width = 420, .padding = 20, .border = r.danger}, r)
            .child(widgets::modal_title(std::string(t.t("modal.delete_folder.title")), r.danger))
            .child(ui::div()
                       .id("delete-confirm-desc")
                       .text_size(ui::px(12))
                       .line_height(ui::px(19))
                       .text_color(r.text)
                       .child(ui::text(t.tf("modal.delete_folder.desc",
                                            {{"name", name}, {"count", std::to_string(count)}}))))
            .child(widgets::confirm_row(
                {.hint = std::string(t.t("modal.delete_folder.hint")),
                 .cancel = {.id = "delete-confirm-cancel-btn",
                            .label = std::string(t.t("modal.common.cancel")),
                            .on_click = cx.listener(
                                [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                    // Dropping the target is all that cancelling does; the folder
                                    // is not touched.
                                    self.delete_confirm->delete_target.reset();
                                    c.notify();
                                })},
                 .confirm = {.id = "delete-confirm-ok-btn",
                             .label = std::string(t.t("modal.delete_folder.confirm")),
                             .color = r.danger,
                             .on_click = cx.listener(
                                 [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                     // The exchange empties the state and keeps a local copy of
                                     // the path. The dialog is thus closed before the deletion
                                     // starts, and a second click finds no target and does
                                     // nothing.
                                     if (auto target = std::exchange(
                                             self.delete_confirm->delete_target, std::nullopt)) {
                                         execute_delete_path(self, *target, c);
                                     }
                                 })},
                 .top_padding = 4},
                r));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

// Descends into every folder, even those outside the target, and applies the path test to files
// only, so folders themselves are not counted. For target "a" and the files a/x.md, a/b/y.md and
// c/z.md the result is 2.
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
                      const ui::App&) { return w.delete_confirm->delete_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.delete_confirm->delete_target.reset(); },
        .render = &render_delete_confirm,
        // Its hint says "Press Enter to confirm".
        .confirm =
            [](AppWindow& w, Overlay::Cx& cx) {
                // Same steps as a click on the confirm button, so a change to one must be made to
                // the other. Whichever runs first takes the target, and the folder is deleted
                // once.
                if (auto target = std::exchange(w.delete_confirm->delete_target, std::nullopt)) {
                    execute_delete_path(w, *target, cx);
                }
            },
        .escape_priority = 10,
    };
}

}  // namespace ombrix::app
