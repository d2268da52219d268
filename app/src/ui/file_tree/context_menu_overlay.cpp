// The file tree's context menu: the rows for the vault root, a folder or a
// file, each calling one window operation, placed inside the window.

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
// Used both to draw the box and to place it, so the two cannot disagree.
constexpr float kMenuWidth = 230;

// Both fields are cleared together. The overlay counts as open while the first holds a value, so
// this is all that closing takes.
void close_menu(AppWindow& w) {
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
}

// Primary is a filled row that ignores the colour it is given; Danger differs from Ordinary only
// in a stronger hover background.
enum class RowStyle : uint8_t { Ordinary, Primary, Danger };

// One row: its id, label, colour and what a click does.
ui::Div menu_row(std::string id, std::string label, ui::Rgba colour, RowStyle style,
                 const ThemeRoles& r, std::function<void(AppWindow&, ui::Window&, Cx&)> act,
                 Cx& cx) {
    ui::Div row = ui::div()
                      .id(std::move(id))
                      .py(ui::px(6))
                      .px(ui::px(12))
                      .rounded(ui::px(6))
                      .text_size(ui::px(12))
                      .cursor_pointer()
                      .whitespace_nowrap()
                      .flex_shrink_0();
    if (style == RowStyle::Primary) {
        row.bg(r.accent).text_color(r.panel).font_weight(uint16_t{700});
    } else {
        row.text_color(colour).hover([bg = style == RowStyle::Danger ? r.border_strong : r.border](
                                         ui::StyleBuilder& s) { s.bg(bg); });
    }
    // The row is a local that the chain goes on building, so it is moved into it. `act` moves into
    // the listener, which keeps it for as long as the row can be clicked.
    return std::move(row)
        .child(ui::text(std::move(label)))
        .on_click(cx.listener([act = std::move(act)](AppWindow& self, const ui::ClickEvent&,
                                                     ui::Window& window,
                                                     Cx& c) { act(self, window, c); }));
}

ui::Div separator(const ThemeRoles& r) {
    return ui::div().my(ui::px(4)).h(ui::px(1)).w_full().flex_shrink_0().bg(r.border);
}

// Called only while the menu is open: the state is read without a check. The rows are gathered in
// a list first and go into the box at the end, with the separators between them.
ui::AnyElement render_context_menu(const Overlay&, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // A copy, so that nothing below depends on the stored state, which the rows' own actions
    // reset.
    const TreeContextMenuState menu = *w.tree->tree_context_menu;
    const I18nRegistry& t = w.appearance->i18n;
    auto text = [&](std::string_view key) { return std::string(t.t(key)); };
    const fs::path path = menu.target;
    // New entries go into the clicked folder, or beside the clicked file: for "notes/a.md" that is
    // "notes". A path without a parent falls back to the vault root.
    fs::path folder = menu.target_is_folder ? path : path.parent_path();
    if (folder.empty()) folder = w.vault.root();
    const bool bookmarked = std::find(w.tree->bookmarks.begin(), w.tree->bookmarks.end(), path) !=
                            w.tree->bookmarks.end();

    std::vector<ui::Div> rows;
    auto add = [&](std::string id, std::string label, ui::Rgba colour, RowStyle style,
                   std::function<void(AppWindow&, ui::Window&, Cx&)> act) {
        rows.push_back(
            menu_row(std::move(id), std::move(label), colour, style, r, std::move(act), cx));
    };
    // The create rows appear in every menu. The first one stands out on a folder or the root,
    // where creating is the likely wish, and is an ordinary row on a file. The actions capture
    // `folder` by value, since they run after this function has returned.
    auto add_create_rows = [&](RowStyle note_style) {
        add("ctx-new-note", text("ctx.new_note"), r.text, note_style,
            [folder](AppWindow& s, ui::Window& win, Cx& c) {
                // Creating a note does not close the menu itself, unlike creating a folder, so it
                // is closed here.
                close_menu(s);
                create_new_note_in(s, folder, &win, c);
            });
        // The result is dropped because a failure has already been put in the status text.
        add("ctx-new-folder", text("ctx.new_folder"), r.text, RowStyle::Ordinary,
            [folder](AppWindow& s, ui::Window&, Cx& c) { (void)create_folder_in(s, folder, c); });
        add("ctx-new-canvas", text("ctx.new_canvas"), r.accent_alt, RowStyle::Ordinary,
            [folder](AppWindow& s, ui::Window&, Cx& c) { create_canvas_in(s, folder, c); });
        add("ctx-new-base", text("ctx.new_base"), r.teal, RowStyle::Ordinary,
            [folder](AppWindow& s, ui::Window&, Cx& c) { create_base_in(s, folder, c); });
        add("ctx-new-drawing", text("ctx.new_drawing"), r.danger, RowStyle::Ordinary,
            [folder](AppWindow& s, ui::Window&, Cx& c) { create_drawing_in(s, folder, c); });
    };
    auto add_entry_rows = [&] {
        // The menu is closed by start_rename, which then shows the name for editing.
        add("ctx-rename", text("ctx.rename"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window& win, Cx& c) { start_rename(s, path, &win, c); });
    };
    auto add_move_bookmark = [&] {
        add("ctx-move", text("ctx.move"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) {
                close_menu(s);
                // Nothing moves yet: setting the target opens the choice of a destination, and
                // confirm_move takes the target from there.
                s.move_dialog->move_target = path;
                c.notify();
            });
        // The label follows the state found when the menu was drawn; the action itself only
        // toggles.
        add("ctx-bookmark", text(bookmarked ? "ctx.bookmark.remove" : "ctx.bookmark.add"),
            r.warning, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) { toggle_bookmark(s, path, c); });
    };
    auto add_delete = [&] {
        // The menu is closed on both ways through delete_target: a file is deleted at once, a
        // folder waits for a confirmation.
        add("ctx-delete", text("ctx.delete"), r.danger, RowStyle::Danger,
            [path](AppWindow& s, ui::Window&, Cx& c) { delete_target(s, path, c); });
    };
    auto add_path_rows = [&] {
        add("ctx-copy-rel-path", text("ctx.copy_rel_path"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) {
                copy_path(s, path, PathForm::Relative, c);
            });
        add("ctx-copy-abs-path", text("ctx.copy_abs_path"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) {
                copy_path(s, path, PathForm::Absolute, c);
            });
        add("ctx-reveal", text("ctx.reveal_in_finder"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) {
                reveal_in_finder(path);
                close_menu(s);
                c.notify();
            });
    };

    ui::Div box = ui::div()
                      .id("vault-context-menu")
                      .absolute()
                      .w(ui::px(kMenuWidth))
                      .bg(r.surface)
                      .border_1()
                      .border_color(r.border_strong)
                      .rounded(ui::px(8))
                      .shadow_lg()
                      .p(ui::px(4))
                      .flex_col()
                      .gap(ui::px(2))
                      .overflow_y_scroll();
    // The height is capped to the room at the chosen place; rows that do not fit are reached by
    // scrolling.
    ContextMenuPlacement place = place_context_menu(menu);
    box.left(ui::px(place.left)).top(ui::px(place.top)).max_h(ui::px(place.max_height));

    // In a folder's menu the create rows are 0 to 4, so the lines come before row 5 (find in
    // folder) and row 10 (the path rows). In a file's menu they come before row 7 (the path rows)
    // and row 10 (the create rows). An index is noted just before its row is added, so the order
    // of the calls matters.
    std::vector<size_t> separators_before;  // row indexes a separator precedes
    if (menu.target_is_folder || menu.root_menu) {
        add_create_rows(RowStyle::Primary);
        // The vault root gets the create rows alone: it cannot be renamed, moved or deleted from
        // here.
        if (!menu.root_menu) {
            separators_before.push_back(rows.size());
            add("ctx-find-in-folder", text("ctx.find_in_folder"), r.accent, RowStyle::Ordinary,
                [folder](AppWindow& s, ui::Window& win, Cx& c) {
                    close_menu(s);
                    // The search opens with an empty query, limited to this folder.
                    open_search_modal_with_query(s, "", folder.string(), &win, c);
                });
            add_entry_rows();
            add_move_bookmark();
            add_delete();
            separators_before.push_back(rows.size());
            add_path_rows();
        }
    } else {
        bool encrypted = w.vault.is_file_encrypted(path);
        // Built directly and not through `add`, since the row still gets its own border, weight
        // and background before it joins the list. Label and colours show the present state, the
        // label by naming the opposite action.
        ui::Div e2ee = menu_row(
            "ctx-toggle-e2ee", text(encrypted ? "ctx.e2ee.decrypt" : "ctx.e2ee.encrypt"),
            encrypted ? r.warning : r.accent, RowStyle::Ordinary, r,
            [path](AppWindow& s, ui::Window&, Cx& c) {
                close_menu(s);
                toggle_file_encryption(s, path, c);
            },
            cx);
        e2ee.font_weight(uint16_t{700})
            .border_1()
            .border_color(encrypted ? r.warning : r.border_strong)
            .bg(encrypted ? r.encrypted_row : r.surface);
        rows.push_back(std::move(e2ee));
        add_entry_rows();
        add("ctx-duplicate", text("ctx.duplicate"), r.text, RowStyle::Ordinary,
            [path](AppWindow& s, ui::Window&, Cx& c) { (void)duplicate_target(s, path, c); });
        add_move_bookmark();
        add("ctx-add-to-canvas",
            prefers_chinese(w.appearance->locale) ? "🧩 添加至当前白板 (Add to Canvas)"
                                                  : "🧩 Add to Canvas",
            r.accent, RowStyle::Ordinary, [path](AppWindow& s, ui::Window&, Cx& c) {
                close_menu(s);
                add_note_to_canvas(s, path, c);
            });
        add_delete();
        separators_before.push_back(rows.size());
        add_path_rows();
        separators_before.push_back(rows.size());
        add_create_rows(RowStyle::Ordinary);
    }
    // The separators are put in only now, so the indexes noted above count rows alone.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (std::find(separators_before.begin(), separators_before.end(), i) !=
            separators_before.end()) {
            box.child(separator(r));
        }
        box.child(std::move(rows[i]));
    }
    // Presses and scrolling inside the box stop here, so they do not reach the file tree beneath
    // it.
    return ui::AnyElement(
        std::move(box)
            .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                     ui::App& app) { app.stop_propagation(); })
            .on_scroll_wheel([](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
                app.stop_propagation();
            }));
}

}  // namespace

// Works from the pointer and the window size alone, without measuring the rows, so it gives the
// same place for the same state.
ContextMenuPlacement place_context_menu(const TreeContextMenuState& menu) {
    const float width = menu.viewport_width;
    const float height = menu.viewport_height;
    ContextMenuPlacement p;
    // A menu that would come within 12 px of the right edge is pushed left. In a window 1000 wide
    // a click at 800 would end at 1030, so left becomes 1000 - 230 - 12 = 758. The left edge stays
    // at 8 or more, even in a window narrower than the menu.
    p.left = menu.x + kMenuWidth > width - 12 ? std::max(width - kMenuWidth - 12, 8.0f)
                                              : std::max(menu.x, 8.0f);
    // Rough heights of the three menus, used to choose a side. When rows are added or removed,
    // these should be looked at again.
    float estimate = menu.root_menu ? 200 : menu.target_is_folder ? 360 : 380;
    float available = 0;
    // The menu opens upwards from the pointer when the click is below 52% of the height or the
    // estimate would not fit beneath it. For a file in a window 800 high, a click at 450 is past
    // 416, so top is 450 - 380 = 70 and the room is 380. A click at 300 passes both tests and
    // opens downwards with 800 - 300 - 16 = 484.
    if (menu.y > 0.52f * height || menu.y + estimate > height - 24) {
        p.top = std::max(menu.y - estimate, 12.0f);
        available = menu.y - p.top;
    } else {
        p.top = std::max(menu.y, 12.0f);
        available = height - p.top - 16;
    }
    // However little room was found, the box may be 160 high, so some rows can be seen and the
    // rest scrolled to.
    p.max_height = std::max(available, 160.0f);
    return p;
}

// The overlay keeps no state of its own: it is open while the tree holds a context menu, and
// closing clears that. This is also what lets render_context_menu read the menu without a check.
Overlay tree_context_menu_overlay() {
    return Overlay{
        .id = "file-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.tree->tree_context_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { close_menu(w); },
        .render = &render_context_menu,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

}  // namespace ombrix::app
