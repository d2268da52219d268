// The tag rename dialog: the tag, what the rename touches, the new name and
// the two buttons, in the interface language.

#include <fmt/core.h>

#include "i18n/pick_text.hpp"

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

// Builds the card from the state in `w.tag_rename` on each call and hands it to the modal
// backdrop. The text field is an entity kept in that state, so the card only places it and what
// was typed outlives a redraw. Cancel is handled here; the confirm button passes on to
// `confirm_tag_rename`.
ui::AnyElement render_tag_rename(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                 ui::Context<AppWindow>& cx) {
    using Cx = ui::Context<AppWindow>;
    // Holds the shape both buttons share and leaves out colours and click handler, which each call
    // adds to the returned element. Each call passes its own id.
    auto button = [](std::string id, std::string label) {
        return ui::div()
            .id(std::move(id))
            .py(ui::px(4))
            .px(ui::px(12))
            .rounded(ui::px(6))
            .text_size(ui::px(12))
            .cursor_pointer()
            .child(ui::text(std::move(label)));
    };
    // With no source set the tag is empty and the title still builds, as "Rename Tag #
    // Everywhere"; with "work" it reads "Rename Tag #work Everywhere". The title's format string
    // is picked at run time, hence `fmt::runtime`: no compile-time check covers it, so a changed
    // translation must keep a single `{}` for the tag.
    const std::string tag = w.tag_rename->tag_rename_source.value_or("");
    // A view used only while the card is built; neither click handler captures it.
    const std::string_view locale = w.appearance->locale;
    ui::Div card =
        ui::div()
            .id("tag-rename-card")
            .w(ui::px(380))
            .p(ui::px(20))
            .rounded(ui::px(12))
            .bg(r.surface)
            .border_1()
            .border_color(r.warning)
            .shadow_lg()
            .flex_col()
            .gap(ui::px(12))
            .child(ui::div()
                       .id("tag-rename-title")
                       .text_size(ui::px(14))
                       .font_weight(uint16_t{700})
                       .text_color(r.warning)
                       .child(ui::text(fmt::format(
                           fmt::runtime(pick_text(locale, "✏️ 全局重命名标签 #{}",
                                                  "✏️ Rename Tag #{} Everywhere")),
                           tag))))
            .child(ui::div()
                       .text_size(ui::px(12))
                       .text_color(r.text_muted)
                       .child(ui::text(std::string(pick_text(
                           locale, "将同步修改全库所有笔记的 YAML frontmatter tags 与正文 #标签：",
                           "Changes the YAML frontmatter tags and the #tags in the text of "
                           "every note in the vault:")))))
            .child(ui::div()
                       .id("tag-rename-input-box")
                       .py(ui::px(8))
                       .px(ui::px(12))
                       .rounded(ui::px(6))
                       .bg(r.panel)
                       .border_1()
                       .border_color(r.border_strong)
                       .child(w.tag_rename->tag_rename_input.entity))
            .child(
                ui::div()
                    .flex_row()
                    .justify_end()
                    .gap(ui::px(8))
                    .child(button("tag-rename-cancel",
                                  std::string(pick_text(locale, "取消", "Cancel")))
                               .bg(r.border)
                               .text_color(r.text)
                               .on_click(cx.listener(
                                   [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                       // The handlers capture nothing and get the window as
                                       // `self`, so they act on the state at the time of the
                                       // click, not on the `tag` copied above. Cancelling clears
                                       // the source alone and leaves the input's text as it is.
                                       self.tag_rename->tag_rename_source.reset();
                                       // Resetting the field is a plain write, so the change has
                                       // to be announced for the window to be drawn again.
                                       c.notify();
                                   })))
                    .child(button("tag-rename-confirm",
                                  std::string(pick_text(locale, "全库替换", "Rename Everywhere")))
                               .bg(r.warning)
                               .text_color(r.panel)
                               .font_weight(uint16_t{700})
                               .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                        ui::Window&,
                                                        Cx& c) { confirm_tag_rename(self, c); }))));
    // The card is moved away here, so anything added to it must come before this line.
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
