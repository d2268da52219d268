// The breadcrumb row of the document toolbar.

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/breadcrumbs/breadcrumb_trail.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The separator does not shrink, so the arrows stay whole while the crumbs around them are cut
// short.
ui::Div crumb_separator(const ThemeRoles& r) {
    return ui::div()
        .flex_shrink_0()
        .text_size(ui::px(12))
        .text_color(r.border_strong)
        .child(ui::text("›"));
}

// A crumb too long for the row gives way with an ellipsis, the vault's and
// the folders' first (they shrink four times as fast as the note's), so the
// note's name, its rename mark and the link button stay in view.
constexpr float kFolderCrumbShrink = 4;

// Goes through `tree.blocks` once on each call and does not look inside a block, so the cost grows
// with the number of blocks in the note.
size_t heading_count(const markdown::DocumentTree& tree) {
    return static_cast<size_t>(std::ranges::count_if(tree.blocks, [](const markdown::Block& b) {
        return b.kind.is<markdown::BlockKind::Heading>();
    }));
}

}  // namespace

// Builds the row anew from the window's state on each call: vault crumb, folder crumbs, document
// crumb, encrypted badge, link button and outline button, in that order. The click handlers run
// after this call has returned, so they capture copies of what they need or read the window they
// are given.
ui::Div render_breadcrumbs(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    bool zh = prefers_chinese(w.appearance->locale);
    ui::Div row = ui::div()
                      .id("breadcrumbs")
                      .flex_row()
                      .items_center()
                      .text_size(ui::px(12))
                      .flex_shrink()
                      .min_w(ui::px(0));
    // The graph view takes the row over with a single badge and returns before any document state
    // is read.
    if (w.graph_view->show_graph_view) {
        return std::move(row).gap(ui::px(6)).child(
            ui::div()
                .py(ui::px(2))
                .px(ui::px(8))
                .rounded(ui::px(4))
                .bg(r.surface_raised)
                .text_color(r.accent_alt)
                .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                .whitespace_nowrap()
                .child(ui::text(zh ? "🌌 知识网络全景图谱" : "🌌 Vault Knowledge Graph")));
    }
    // The width cap is what makes long crumbs shrink; what still does not fit at their minimum
    // widths is clipped.
    row.gap(ui::px(4)).max_w(ui::px(340)).overflow_hidden();

    const fs::path& root = w.vault.root();
    const DocumentState& d = *w.doc;
    // The vault is asked only about a document that has a path; one without counts as not
    // encrypted.
    bool encrypted = !d.path.empty() && w.vault.is_file_encrypted(d.path);

    // `chrome_chip` turns shrinking off, so the shrink factor has to be set after it. The 28 px
    // minimum keeps a piece of the crumb to see and click.
    row.child(chrome_chip("breadcrumb-vault-root", r.text_muted, {.bg = r.border, .text = r.text},
                          6, 2, 4)
                  .flex_shrink(kFolderCrumbShrink)
                  .min_w(ui::px(28))
                  .truncate()
                  .on_click(on_chrome_click(
                      cx, [](AppWindow& s, ui::Window&, Cx& c) { open_vault_switcher(s, c); }))
                  .child(ui::text("🪐 " + vault_display_name(root, "Vault"))));
    for (const FolderCrumb& crumb : folder_crumbs(root, d.path)) {
        row.child(crumb_separator(r));
        // The component's number goes into the id, so folders of the same name stay apart: `a/a`
        // gives `breadcrumb-folder-0` and `breadcrumb-folder-1`.
        row.child(chrome_chip(fmt::format("breadcrumb-folder-{}", crumb.number), r.accent,
                              {.bg = r.border, .text = r.lavender}, 6, 2, 4)
                      .flex_shrink(kFolderCrumbShrink)
                      .min_w(ui::px(28))
                      .truncate()
                      .on_click(on_chrome_click(
                          cx,
                          [folder = crumb.folder](AppWindow& s, ui::Window&, Cx& c) {
                              // A click takes the folder out of the collapsed set and opens the
                              // sidebar, so the tree can show it; the open document stays as it
                              // is.
                              s.tree->collapsed_folders.erase(folder);
                              s.chrome->left_sidebar_open = true;
                              c.notify();
                          }))
                      .child(ui::text(crumb.text)));
    }
    // Added outside the loop, so a note in the vault root, which has no folder crumbs, still gets
    // a separator after the vault's name.
    row.child(crumb_separator(r));
    std::string label = fmt::format("{} {}", document_glyph(d.view_kind, encrypted), d.title);
    bool can_rename = d.view_kind != ViewKind::AgentChat && d.view_kind != ViewKind::Terminal;
    // The title may shrink to nothing and is truncated, while the rename mark keeps its width, so
    // a long title never pushes the mark out of the crumb. The border is there from the start and
    // hovering only recolours it, so the crumb does not change size under the pointer.
    ui::Div doc =
        chrome_chip("breadcrumb-active-doc", r.text, {.bg = r.border, .border = r.border_strong}, 6,
                    2, 4)
            .flex_row()
            .items_center()
            .gap(ui::px(4))
            .flex_shrink()
            .min_w(ui::px(48))
            .bg(r.surface)
            .border_1()
            .border_color(r.border)
            .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
            .child(ui::div()
                       .id("breadcrumb-active-title")
                       .flex_shrink()
                       .min_w(ui::px(0))
                       .truncate()
                       .child(ui::text(std::move(label))))
            .child(ui::div()
                       .id("breadcrumb-rename-mark")
                       .flex_shrink_0()
                       .text_color(r.text_faint)
                       .hover([accent = r.accent](ui::StyleBuilder& s) { s.text_color(accent); })
                       .child(ui::text("✎")));
    // In the agent and terminal views the crumb would rename a note that is
    // not on screen, so it renames nothing there.
    if (can_rename) {
        // The path is copied when the row is built, so the click renames the note the crumb was
        // showing. It is empty for a document without a file, and then the click does nothing.
        doc.on_click(on_chrome_click(cx, [path = d.path](AppWindow& s, ui::Window& win, Cx& c) {
            if (!path.empty()) start_rename(s, path, &win, c);
        }));
    }
    row.child(std::move(doc));
    if (encrypted) {
        row.child(ui::div()
                      .py(ui::px(2))
                      .px(ui::px(6))
                      .rounded(ui::px(4))
                      .bg(r.encrypted_row)
                      .border_1()
                      .border_color(r.warning)
                      .text_color(r.warning)
                      .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                      .whitespace_nowrap()
                      .flex_shrink_0()
                      .child(ui::text(zh ? "🔒 已加密" : "🔒 Encrypted")));
    }
    // Unlike the rename handler, this one carries no path: it works on whatever the window holds
    // at the time of the click.
    row.child(chrome_chip("breadcrumb-copy-link-btn", r.text_faint,
                          {.bg = r.border, .text = r.success}, 4, 2, 4)
                  .on_click(on_chrome_click(
                      cx, [](AppWindow& s, ui::Window&, Cx& c) { copy_current_wikilink(s, c); }))
                  .child(ui::text("🔗")));
    if (d.view_kind == ViewKind::Markdown) {
        // A note without headings gets no outline button, so the button never shows a zero.
        if (size_t headings = heading_count(d.document); headings > 0) {
            row.child(chrome_chip("breadcrumb-outline-jump-btn", r.text_muted,
                                  {.bg = r.border, .border = r.accent_alt}, 6, 2, 4)
                          .bg(r.chrome)
                          .border_1()
                          .border_color(r.border)
                          .on_click(on_chrome_click(cx,
                                                    [](AppWindow& s, ui::Window& win, Cx& c) {
                                                        // The search opens with `@` as its query, not with
                                                        // an empty field.
                                                        open_search_modal_with_query(
                                                            s, "@", std::nullopt, &win, c);
                                                    }))
                          .child(ui::text(fmt::format("📑 {}", headings))));
        }
    }
    return row;
}

}  // namespace ombrix::app
