// The template picker's drawing and its overlay entry.

#include <fmt/core.h>

#include <vector>

#include "i18n/locale.hpp"
#include "note_text/template_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/vault/templates.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// One clickable template: its name, a badge for where it comes from and a preview line. The click
// handler keeps its own copy of the content, since entry belongs to a vector that is gone once
// render_templates returns, and a weak handle, so that a row does not keep the window object
// alive.
ui::Div render_template_row(size_t index, const vault::TemplateEntry& entry, bool zh,
                            const ThemeRoles& r, const ui::WeakEntity<AppWindow>& weak) {
    return widgets::result_row(
               fmt::format("template-entry-{}", index), false,
               {.highlight_border = r.accent, .rest_background = r.chrome, .rest_border = r.border},
               r)
        .py(ui::px(8))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .flex_col()
        .gap(ui::px(2))
        .child(widgets::row_head(
            entry.name, r.text_strong,
            ui::div()
                .text_size(ui::px(12))
                .text_color(entry.builtin ? r.accent : r.success)
                .child(ui::text(entry.builtin ? (zh ? "内置模板" : "Built-in") : "Templates/"))))
        .child(ui::div()
                   .text_size(ui::px(12))
                   .text_color(r.text_faint)
                   .child(ui::text(template_preview_line(entry.content))))
        .on_click([weak, content = entry.content](const ui::ClickEvent&, ui::Window& window,
                                                  ui::App& app) {
            // insert_template also clears template_modal_open, so the row need not close the
            // picker itself. The window is passed on so that the editor can take the focus.
            weak.update(
                app, [&](AppWindow& self, Cx& c) { insert_template(self, content, &window, c); });
        });
}

// Why a file of "Templates" is not in the list, in the interface language.
std::string skipped_template_text(const vault::SkippedTemplate& skipped, bool zh) {
    // Link and TooLarge name the file concerned. FolderOut is about the whole folder, so
    // skipped.name is not used and control leaves the switch for the general message at the end.
    switch (skipped.why) {
        case vault::TemplateSkip::Link:
            return zh ? fmt::format("未列出 Templates/{}：符号链接不读取", skipped.name)
                      : fmt::format("Templates/{} is not listed: symbolic links are not read",
                                    skipped.name);
        // The limit is held in bytes and shown in whole KiB by integer division: 2048 would read
        // as 2, and 2500 also as 2.
        case vault::TemplateSkip::TooLarge:
            return zh ? fmt::format("未列出 Templates/{}：超过 {} KiB", skipped.name,
                                    vault::kMaxTemplateBytes / 1024)
                      : fmt::format("Templates/{} is not listed: larger than {} KiB", skipped.name,
                                    vault::kMaxTemplateBytes / 1024);
        case vault::TemplateSkip::FolderOut:
            break;
    }
    return zh ? std::string("Templates 文件夹链接到仓库之外，不读取其中的模板")
              : std::string("The Templates folder links outside the vault; its files are not read");
}

ui::AnyElement render_templates(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Read afresh each frame, so templates added meanwhile show up. A few
    // rows: all are built.
    const bool zh = prefers_chinese(w.appearance->locale);
    std::vector<vault::SkippedTemplate> skipped;
    // One call gives both lists: the usable templates are returned, and the files left out come
    // back through the pointer.
    std::vector<vault::TemplateEntry> entries = vault::list_templates(
        w.vault, zh ? vault::TemplateLanguage::Chinese : vault::TemplateLanguage::English,
        &skipped);
    // Only the rows scroll: the list stops at 340 px, inside a card limited to 460, so the header
    // and the notes stay outside the scrolled part.
    ui::Div list = ui::div()
                       .id("template-list-scroll")
                       .max_h(ui::px(340))
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(6));
    // Rows and notes take their ids from the position in this frame's lists. That keeps them
    // distinct within a frame but does not tie an id to a given template.
    for (size_t i = 0; i < entries.size(); ++i) {
        list.child(render_template_row(i, entries[i], zh, r, cx.weak_entity()));
    }
    // Above the list, so they show without scrolling.
    ui::Div notes = ui::div().flex_col().gap(ui::px(2));
    for (size_t i = 0; i < skipped.size(); ++i) {
        notes.child(ui::div()
                        .id(fmt::format("template-skipped-{}", i))
                        .text_size(ui::px(12))
                        .text_color(r.warning)
                        .child(ui::text(skipped_template_text(skipped[i], zh))));
    }
    // The hint is a plain string here, not an fmt pattern, so the doubled braces of {{date}} are
    // kept as written, the way a template has to spell them.
    ui::Div card =
        widgets::modal_card(
            {.id = "template-modal-card", .width = 500, .max_height = 460, .border = r.accent_alt},
            r)
            .child(widgets::modal_header(
                {.title = zh ? "📑 选择并插入笔记模板 (Templates)" : "📑 Insert a Note Template",
                 .title_color = r.accent_alt,
                 .hint = zh ? "支持 Templates/*.md 与 {{date}}/{{title}}"
                            : "Your Templates/*.md too; fills {{date}}/{{title}}"},
                r))
            .child(std::move(notes))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace

// The open state is the single flag template_modal_open: open_template_modal sets it, and
// insert_template or the close entry here clears it.
Overlay templates_overlay() {
    return Overlay{
        .id = "template-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.templates->template_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.templates->template_modal_open = false; },
        .render = &render_templates,
        .escape_priority = 17,
    };
}

}  // namespace ombrix::app
