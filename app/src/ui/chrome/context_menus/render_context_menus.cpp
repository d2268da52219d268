// The tab and preview context menus: rows by their conditions, placed at
// the pointer inside the window.

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "commands/chord_table.hpp"
#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/context_menus/menu_placement.hpp"
#include "ui/chrome/context_menus/menu_rows.hpp"
#include "ui/chrome/context_menus/render_context_menus.hpp"
#include "ui/document/document_state.hpp"
#include "ui/overlays.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/widgets/key_chip.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using RowAction = std::function<void(AppWindow&, ui::Window&, Cx&)>;

// Builds one clickable row: the label on the left, the key chips on the right when there are any.
// The gap, side padding and text size set here are also counted in MenuRows, which works out the
// menu's width, so a change to them belongs in both places.
ui::Div menu_row(std::string id, std::string label, std::string_view chip, ui::Rgba colour,
                 RowAction act, const ThemeRoles& r, Cx& cx) {
    // Taken before `id` is moved into the row below; afterwards `id` can no longer be relied on to
    // hold its text.
    std::string label_id = id + "-label";
    ui::Div row =
        ui::div()
            .id(std::move(id))
            .flex_row()
            .items_center()
            .justify_between()
            .gap(ui::px(8))
            .py(ui::px(6))
            .px(ui::px(10))
            .rounded(ui::px(4))
            .text_size(ui::px(12))
            .text_color(colour)
            .cursor_pointer()
            .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
            .on_click(cx.listener([act = std::move(act)](AppWindow& s, const ui::ClickEvent&,
                                                         ui::Window& win, Cx& c) {
                act(s, win, c);
                // Asks for a redraw after every row's action, so an action that only changes a
                // field still shows its effect, and the closed menu disappears.
                c.notify();
            }))
            .child(ui::div()
                       .id(std::move(label_id))
                       .flex_shrink()
                       .min_w(ui::px(0))
                       .truncate()
                       .child(ui::text(std::move(label))));
    // The chip keeps its size; a long label gives way with an ellipsis.
    if (!chip.empty()) row.child(widgets::key_chips(chip, r).flex_shrink_0());
    return row;
}

ui::Div menu_separator(const ThemeRoles& r) {
    return ui::div().w_full().h(ui::px(1)).my(ui::px(4)).bg(r.border);
}

// The rows of a menu as they are made, and the width its widest row asks
// for: the menu is as wide as its labels and key chips need.
class MenuRows {
public:
    explicit MenuRows(ui::TextSystem& text) : text_(text) {}

    // Takes the finished row together with the texts it was made from, because the width is
    // measured from the texts and not read back from the element.
    void add(ui::Div row, std::string_view label, std::string_view chip) {
        // Size 12 is the text size menu_row sets; measuring at another size would give a menu too
        // narrow or too wide for its labels.
        float width = text_.shape_line(label, ui::Font{}, 12).width();
        // The 8 is the gap menu_row leaves between label and chips, needed only when chips are
        // drawn.
        if (!chip.empty()) width += 8 + widgets::key_chips_width(chip, text_);
        widest_ = std::max(widest_, width);
        rows_.push_back(std::move(row));
    }
    // Separators take the menu's full width, so they have no say in how wide it becomes.
    void add_separator(ui::Div separator) { rows_.push_back(std::move(separator)); }

    // `box` widened to the widest row (its padding, the menu's padding and
    // border, and a little room included), at most 480 px.
    MenuBox fitted(MenuBox box) const {
        // In order: the row's side padding of 10 twice, the menu's padding of 6 twice, its 1 px
        // border twice, and 6 px to spare, 40 in all.
        constexpr float kAround = 20 + 12 + 2 + 6;
        // The given width is the lower bound. With 320, a widest row of 200 gives 240 and stays at
        // 320, one of 300 gives 340, and one of 500 gives 540 and is cut to 480. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
        box.width = std::clamp(widest_ + kAround, box.width, std::max(box.width, 480.0f));
        return box;
    }
    // Moves the rows into `menu`.
    ui::Div fill(ui::Div menu) {
        // The rows are moved out and the list emptied, so a MenuRows fills one menu only; a second
        // call would add nothing.
        for (ui::Div& row : rows_) menu.child(std::move(row));
        rows_.clear();
        return menu;
    }

private:
    ui::TextSystem& text_;
    std::vector<ui::Div> rows_;
    float widest_ = 0;
};

// Adds rows to `box`, each closing its menu (`close`) before it acts:
// `row(id, label, chip, colour, act)`.
auto closing_rows(MenuRows& box, void (*close)(AppWindow&), const ThemeRoles& r, Cx& cx) {
    // The returned function holds references to the box, the theme and the context, so it may be
    // used only while the menu is being built. The click handler made inside it runs later and
    // therefore holds just `close` and `act`, both by value.
    return [&box, close, &r, &cx](std::string id, std::string label, std::string_view chip,
                                  ui::Rgba colour, RowAction act) {
        // A copy for measuring: `label` is moved into menu_row within the same call that needs its
        // text, and the order in which arguments are evaluated is not fixed.
        std::string shown = label;
        box.add(menu_row(
                    std::move(id), std::move(label), chip, colour,
                    [close, act = std::move(act)](AppWindow& s, ui::Window& win, Cx& c) {
                        // The menu's state is already gone when the action runs, so an action must
                        // bring its own copies of anything it needs from it.
                        close(s);
                        act(s, win, c);
                    },
                    r, cx),
                shown, chip);
    };
}

// Builds the popup's empty frame; the caller fills it with rows. It needs the final width, since
// that decides whether the menu still fits to the right of the pointer.
ui::Div menu_box(std::string_view id, const MenuBox& box, ui::Point at, const AppWindow& w,
                 const ThemeRoles& r) {
    // The placed top also limits the height. In a viewport 800 high, a click at y 600 with an
    // upward figure of 260 passes 780, so the top becomes 340 and the menu may be at most 800 -
    // 340 - 8 = 452 high.
    ui::Point p = place_menu(box, at, w.chrome->viewport);
    // Keeps a press inside the menu, on a row or between rows, from travelling on to mouse-down
    // handlers beyond it. It is set for both buttons, as a right press would otherwise get through
    // as well.
    auto swallow = [](const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
        app.stop_propagation();
    };
    return ui::div()
        .id(std::string(id))
        .absolute()
        .left(ui::px(p.x))
        .top(ui::px(p.y))
        .w(ui::px(box.width))
        // Rows that do not fit below the placed top scroll inside the menu.
        .max_h(ui::px(std::max(w.chrome->viewport.height - p.y - 8, 40.0f)))
        .overflow_y_scroll()
        .rounded(ui::px(8))
        .bg(r.surface)
        .border_1()
        .border_color(r.border_strong)
        .shadow_lg()
        .p(ui::px(6))
        .flex_col()
        .gap(ui::px(2))
        .on_mouse_down(ui::MouseButton::Left, swallow)
        .on_mouse_down(ui::MouseButton::Right, swallow);
}

// ---- the tab menu ----

size_t active_tab_count(const AppWindow& w) {
    const workspace::Pane* pane = w.panes->workspace.active_pane();
    // With a count of 1, tab_menu_rows leaves out the rows that need a neighbour on the right or
    // other tabs to close.
    return pane ? pane->items.size() : 1;
}

// Must be called only while `tab_context_menu` is set, as it is dereferenced at once. The facts
// are gathered first, tab_menu_rows picks the rows from them, and the switch gives each row its
// label, key chips, colour and action.
ui::Div render_tab_menu(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const TabContextMenuState& m = *w.panes->tab_context_menu;
    const I18nRegistry& i18n = w.appearance->i18n;
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    bool zh = prefers_chinese(w.appearance->locale);
    const auto& ws = w.panes->workspace;
    std::vector<workspace::Uuid> others = ws.other_pane_ids(ws.active_pane_id);
    size_t count = active_tab_count(w);
    // The index and path are copied out of `m` because the row handlers capture them, and `m` ends
    // when closing_rows resets the state before the action.
    size_t index = m.index;
    std::optional<fs::path> path = m.path;

    MenuRows box(cx.app().text_system());
    // Every row closes the menu first.
    auto row = closing_rows(
        box, [](AppWindow& s) { s.panes->tab_context_menu.reset(); }, r, cx);
    for (TabMenuRow kind : tab_menu_rows({.index = index,
                           .tab_count = count,
                           .pinned = m.pinned,
                           .has_path = path.has_value(),
                           .other_pane = !others.empty()})) {
        switch (kind) {
            case TabMenuRow::Pin:
                // One toggle serves both labels; `pinned` changes only the wording here, while
                // tab_menu_rows uses it to leave out the Close row.
                row("tab-ctx-pin", t(m.pinned ? "ctx.tab.unpin" : "ctx.tab.pin"), "", r.warning,
                    [index](AppWindow& s, ui::Window&, Cx& c) { toggle_pin_tab(s, index, c); });
                break;
            case TabMenuRow::SplitRight:
                row("tab-ctx-split-right", t("ctx.tab.split_right"), "", r.success,
                    [path](AppWindow& s, ui::Window&, Cx& c) {
                        // The split comes before the file is opened. A tab without a path gets the
                        // split alone.
                        split_active_pane(s, workspace::SplitDirection::Horizontal, c);
                        if (path) {
                            open_file_by_path_internal(s, *path, vault::node_type_from_path(*path),
                                                       c);
                        }
                    });
                break;
            case TabMenuRow::MoveToOtherPane:
                row("tab-ctx-move-to-other-pane",
                    zh ? "⇋ 移动标签页至另一个窗格" : "⇋ Move Tab to Other Pane", "", r.accent_alt,
                    [index, target = others.front()](AppWindow& s, ui::Window&, Cx& c) {
                        move_tab_to_pane(s, index, target, c);
                    });
                break;
            case TabMenuRow::MoveLeft:
                row("tab-ctx-move-left", t("ctx.tab.move_left"),
                    chord_display_text(ChordCommand::MoveTabLeft), r.text,
                    [index](AppWindow& s, ui::Window&, Cx& c) {
                        // Cannot wrap below zero: the row is offered only for an index above 0.
                        move_tab(s, index, index - 1, c);
                    });
                break;
            case TabMenuRow::MoveRight:
                row("tab-ctx-move-right", t("ctx.tab.move_right"),
                    chord_display_text(ChordCommand::MoveTabRight), r.text,
                    [index](AppWindow& s, ui::Window&, Cx& c) {
                        move_tab(s, index, index + 1, c);
                    });
                break;
            case TabMenuRow::CopyPath:
                row("tab-ctx-copy-path", t("ctx.tab.copy_path"), "", r.accent,
                    [path, zh](AppWindow& s, ui::Window&, Cx& c) {
                        // Dereferencing the path is allowed because this row and the reveal row
                        // appear only when `has_path` is true. The vault root is read at the
                        // click, not when the menu is drawn.
                        std::string text = path_for_copy(s.vault.root(), *path);
                        // When the copy fails, the message that claims success is skipped.
                        if (!copy_to_clipboard(s, text, c)) return;
                        set_status(s, LocalText{fmt::format("已复制路径: {}", text),
                                                fmt::format("Copied path: {}", text)});
                    });
                break;
            case TabMenuRow::RevealInTree:
                // The right-clicked tab's own file is revealed, whichever
                // document is open.
                row("tab-ctx-reveal-tree", t("ctx.tab.reveal_tree"), "", r.accent_alt,
                    [path](AppWindow& s, ui::Window&, Cx& c) {
                        // The tree lives in the left sidebar, which may be hidden, so it is opened
                        // before the file is revealed.
                        s.chrome->left_sidebar_open = true;
                        reveal_file_in_tree(s, *path, c);
                    });
                break;
            case TabMenuRow::Separator:
                box.add_separator(menu_separator(r));
                break;
            case TabMenuRow::Close:
                row("tab-ctx-close", t("ctx.tab.close"), chord_display_text(ChordCommand::CloseTab),
                    r.danger,
                    [index](AppWindow& s, ui::Window&, Cx& c) { close_tab(s, index, c); });
                break;
            case TabMenuRow::CloseOther:
                row("tab-ctx-close-other", t("ctx.tab.close_other"), "", r.text_faint,
                    [index](AppWindow& s, ui::Window&, Cx& c) {
                        // close_other_tabs takes no index, so the right-clicked tab is made the
                        // active one first; otherwise the clicked tab would have no bearing on
                        // which one is kept.
                        switch_tab(s, index, c);
                        close_other_tabs(s, c);
                    });
                break;
            case TabMenuRow::CloseRight:
                row("tab-ctx-close-right", t("ctx.tab.close_right"), "", r.text_faint,
                    [index](AppWindow& s, ui::Window&, Cx& c) {
                        // The index is passed along, so no switch of tabs is needed beforehand,
                        // unlike in the row above.
                        close_tabs_to_right(s, index, c);
                    });
                break;
        }
    }
    // The width is fitted only now, after the loop, because every row must have been measured by
    // then.
    return box.fill(menu_box("tab-context-menu-popup", box.fitted(kTabMenuBox), {m.x, m.y}, w, r));
}

// ---- the preview menu ----

ui::Div render_preview_menu(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Needs `preview_context_menu` to be set, just as the tab menu needs its own state.
    const PreviewContextMenuState& m = *w.preview->preview_context_menu;
    const I18nRegistry& i18n = w.appearance->i18n;
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    bool zh = prefers_chinese(w.appearance->locale);
    const auto& blocks = w.doc->document.blocks;
    // An index past the last block gives an empty text instead of reading out of range. The
    // snippet is then empty too, and the search row is left out.
    std::string block_text = m.block_index < blocks.size() ? blocks[m.block_index].text : "";
    // Selected preview text goes before the clicked block. The fallback applies only when no
    // selection is stored; a stored empty string would still be used.
    std::string agent_text = w.preview->preview_selected_text.value_or(block_text);
    // Taken from the block even when there is a selection, so the search row looks for the clicked
    // block's first line that is not blank.
    std::string snippet = search_snippet(block_text);

    MenuRows box(cx.app().text_system());
    auto row = closing_rows(
        box, [](AppWindow& s) { s.preview->preview_context_menu.reset(); }, r, cx);
    for (PreviewMenuRow kind : preview_menu_rows(snippet)) {
        switch (kind) {
            case PreviewMenuRow::CopyBlock:
                row("prev-ctx-copy-block", t("ctx.preview.copy_block"),
                    chord_display_text(ChordCommand::CopyPreview), r.success,
                    [](AppWindow& s, ui::Window&, Cx& c) { copy_preview_selection(s, c); });
                break;
            case PreviewMenuRow::AskAgent:
                row("prev-ctx-ask-agent", t("ctx.preview.ask_agent"),
                    chord_display_text(ChordCommand::AskAgent), r.teal,
                    [agent_text](AppWindow& s, ui::Window& win, Cx& c) {
                        // Sends the text as it stood when the menu was drawn, since the handler
                        // holds a copy.
                        send_text_to_acp_agent(s, agent_text, &win, c);
                    });
                break;
            case PreviewMenuRow::ShareCard:
                row("prev-ctx-share-card", t("ctx.preview.share_card"),
                    chord_display_text(ChordCommand::ShareCard), r.accent_alt,
                    [](AppWindow& s, ui::Window&, Cx& c) { export_current_note_share_card(s, c); });
                break;
            case PreviewMenuRow::CopyAll:
                row("prev-ctx-copy-all", t("ctx.preview.copy_all"), "", r.text,
                    [](AppWindow& s, ui::Window&, Cx& c) {
                        // Read at the click, unlike the block text. The raw text is preferred
                        // because it is the note as written; Markdown is produced from the parsed
                        // document only when the raw text is empty.
                        std::string text = !s.doc->raw_text.empty() ? s.doc->raw_text
                                                                    : s.doc->document.to_markdown();
                        copy_text_with_toast(s, std::move(text), "📋 已复制当前笔记全文",
                                             "📋 Copied entire note content", c);
                    });
                break;
            case PreviewMenuRow::SelectAll:
                row("prev-ctx-select-all", t("ctx.preview.select_all"),
                    chord_display_text(ChordCommand::SelectAllPreview), r.text,
                    [](AppWindow& s, ui::Window&, Cx& c) { select_all_preview(s, c); });
                break;
            case PreviewMenuRow::Separator:
                box.add_separator(menu_separator(r));
                break;
            case PreviewMenuRow::EditHere:
                // The chip names a mouse gesture, which has no entry in the chord table, so its
                // text is chosen by locale here.
                row("prev-ctx-edit-here", t("ctx.preview.edit_here"), zh ? "双击" : "DblClick",
                    r.accent, [block_text](AppWindow& s, ui::Window& win, Cx& c) {
                        edit_at_block_text(s, block_text, &win, c);
                    });
                break;
            case PreviewMenuRow::SearchVault:
                row("prev-ctx-search-vault", t("ctx.preview.search_vault"), "", r.warning,
                    [snippet](AppWindow& s, ui::Window& win, Cx& c) {
                        // Both options are set before the modal opens, so that what an earlier
                        // search left in them does not affect this one.
                        s.search->search_file_names_only = false;
                        s.search->search_grouped = true;
                        open_search_modal_with_query(s, snippet, std::nullopt, &win, c);
                    });
                break;
        }
    }
    return box.fill(
        menu_box("preview-context-menu-popup", box.fitted(kPreviewMenuBox), {m.x, m.y}, w, r));
}

}  // namespace

// The overlay entry is not used; the menu is drawn wholly from the window's state.
ui::AnyElement render_tab_context_menu(const Overlay&, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    return ui::AnyElement(render_tab_menu(w, r, cx));
}

ui::AnyElement render_preview_context_menu(const Overlay&, AppWindow& w, const ThemeRoles& r,
                                           Cx& cx) {
    return ui::AnyElement(render_preview_menu(w, r, cx));
}

}  // namespace ombrix::app
