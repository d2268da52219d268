// The About card: the program's name, version and purpose, with a way on
// to the shortcut sheet.

#include <fmt/core.h>

#include "commands/chord_table.hpp"
#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/update/version.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/modal_card.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_about(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The card picks between two built-in texts by locale instead of asking the locale packs, so
    // new wording must be given in both languages here.
    const bool zh = prefers_chinese(w.appearance->locale);
    auto pick = [zh](std::string_view chinese, std::string_view english) {
        return std::string(zh ? chinese : english);
    };
    // Takes the text by value and moves it into the element, so the temporary strings built by
    // pick and fmt::format can be passed directly.
    auto line = [](std::string text, ui::Rgba colour) {
        return ui::div().text_size(ui::px(12)).text_color(colour).child(ui::text(std::move(text)));
    };
    // The shortcut in brackets comes from the chord table, so it follows a change there without an
    // edit here. The hover colour is copied into the lambda because the theme reference need not
    // outlive this call.
    ui::Div sheet_button =
        ui::div()
            .id("about-shortcuts-btn")
            .self_start()
            .py(ui::px(4))
            .px(ui::px(10))
            .rounded(ui::px(6))
            .bg(r.border)
            .hover([h = r.border_strong](ui::StyleBuilder& s) { s.bg(h); })
            .cursor_pointer()
            .text_size(ui::px(12))
            .text_color(r.text)
            .child(ui::text(fmt::format("{} ({})",
                                        pick("⌨️ 快捷键速查", "⌨️ Keyboard Shortcuts"),
                                        chord_display_text(ChordCommand::Shortcuts))))
            .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window& win,
                                     Cx& c) { open_shortcuts_modal(self, &win, c); }));
    // The builder calls add children from top to bottom: header, version, purpose, the note on
    // plain files, then the button. The version line gets its id after line() returns, which works
    // because that helper hands back the element itself.
    ui::Div card =
        widgets::modal_card(
            {.id = "about-modal-card", .width = 420, .padding = 20, .border = r.accent}, r)
            .child(widgets::modal_header(
                {.title = pick("🪐 关于 Ombrix", "🪐 About Ombrix"),
                 .title_color = r.accent,
                 .title_id = "about-modal-title",
                 .close = widgets::ModalClose{.id = "about-modal-close",
                                              .label = "Esc",
                                              .on_click = cx.listener([](AppWindow& self,
                                                                         const ui::ClickEvent&,
                                                                         ui::Window&, Cx& c) {
                                                  // Clears the same flag that the overlay's own close
                                                  // function clears, then asks for a redraw, since
                                                  // changing the flag alone does not request one.
                                                  self.about->about_open = false;
                                                  c.notify();
                                              })}},
                r))
            .child(line(fmt::format("{} {}", pick("版本", "Version"), update::APP_VERSION), r.text)
                       .id("about-version"))
            .child(
                line(pick("本地优先的 Markdown 知识库：笔记、双向链接、图谱、白板、画板与数据库。",
                          "A local-first Markdown knowledge base: notes, links, graph, "
                          "canvases, drawings and bases."),
                     r.text_muted))
            .child(line(pick("所有内容都是你自己文件夹里的普通文件。",
                             "Everything is plain files in a folder of your own."),
                        r.text_faint))
            .child(std::move(sheet_button));
    // The card is moved into the backdrop, so it must be complete by this point.
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

// Ties the card to the overlay table through one flag: is_open reads it and close clears it. The
// backdrop alpha 0x99 is 153 of 255, so the black behind the card is 60 percent opaque.
Overlay about_overlay() {
    return Overlay{
        .id = "about-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.about->about_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.about->about_open = false; },
        .render = &render_about,
        .escape_priority = 29,
        .black_backdrop_alpha = 0x99,
    };
}

// The flag is set after the other dialogs are closed. In the reverse order, a closing pass that
// also covers this card would hide it again at once.
void open_about_dialog(AppWindow& w, ui::Context<AppWindow>& cx) {
    close_all_modals(w, cx);
    w.about->about_open = true;
    cx.notify();
}

}  // namespace ombrix::app
