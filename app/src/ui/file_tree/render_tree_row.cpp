/*
 * Builds the element for a single file-tree row from a cached row, its index and its look. Small
 * helpers pick the glyph, the badge and the button shape from the row's type and the theme; the
 * render function then assembles a left part that may shrink and a right part that may not, and
 * hangs the input handlers on the result. The handlers run after the row is built, so they carry
 * their own copies of path, index and type, and reach the window's shared tree state through a
 * weak handle.
 */
#include "ui/file_tree/render_tree_row.hpp"

#include <fmt/core.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using vault::NodeType;

// The text is a bare pointer that owns nothing, so it must point at a string literal; the
// characters of a temporary string would be gone before the row is drawn.
struct Glyph {
    const char* text;
    ui::Rgba colour;
};

// Encryption is tested before the type, so an encrypted row shows the lock whatever it is. Each
// text ends in a space that sets it off from the name, and a folder's arrow follows its collapsed
// flag.
Glyph glyph_for(const VisibleTreeRow& row, const ThemeRoles& r) {
    if (row.encrypted) return {"🔒 ", r.warning};
    switch (row.node_type) {
        case NodeType::Folder:
            return {row.collapsed ? "▸ 📁 " : "▾ 📁 ", r.warning};
        case NodeType::Markdown:
            return {"📄 ", r.accent};
        case NodeType::Canvas:
            return {"🧩 ", r.accent_alt};
        case NodeType::Drawing:
            return {"🎨 ", r.danger};
        case NodeType::Base:
            return {"📊 ", r.teal};
        case NodeType::Image:
            return {"🖼️ ", r.text_muted};
        case NodeType::Pdf:
            return {"📑 ", r.danger};
        case NodeType::Other:
            // Leaves the switch for the paperclip below, which thus also serves as the fallback
            // for a type without a case.
            break;
    }
    return {"📎 ", r.text_muted};
}

// Markdown, image and other files get no badge, and a type added later gets none until it has a
// case here. Encryption is not looked at: an encrypted canvas shows the lock on the left and still
// "canvas" on the right.
std::optional<Glyph> badge_for(NodeType type, const ThemeRoles& r) {
    switch (type) {
        case NodeType::Canvas:
            return Glyph{"canvas", r.accent_alt};
        case NodeType::Drawing:
            return Glyph{"draw", r.danger};
        case NodeType::Base:
            return Glyph{"base", r.teal};
        case NodeType::Pdf:
            return Glyph{"pdf", r.danger};
        default:
            return std::nullopt;
    }
}

// The caller adds the click handler and supplies an id that differs from row to row. The hover
// callback copies its colours because it runs later, when the theme reference may no longer be
// valid.
ui::Div create_button(std::string id, const char* label, ui::Rgba hover_text, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .py(ui::px(2))
        .px(ui::px(4))
        .rounded(ui::px(4))
        .text_size(ui::px(12))
        .text_color(r.text_faint)
        .cursor_pointer()
        .hover([bg = r.border_strong, hover_text](ui::StyleBuilder& s) {
            s.bg(bg).text_color(hover_text);
        })
        .child(ui::text(label));
}

// An input handler that updates the window, built without its context (rows
// are built by the list while the frame is being laid out).
template <typename F>
auto listen(const ui::WeakEntity<AppWindow>& weak, F f) {
    // The event type is left generic so that one wrapper serves both clicks and mouse presses. The
    // weak handle is copied into the handler, so a row that is still around does not keep the
    // window alive.
    return [weak, f = std::move(f)](const auto& event, ui::Window& window, ui::App& app) mutable {
        weak.update(app, [&](AppWindow& w, Cx& cx) { f(w, event, window, cx); });
    };
}

}  // namespace

ui::Div render_file_tree_row(const VisibleTreeRow& row, size_t index, TreeRowLook look,
                             const ThemeRoles& r, const ui::WeakEntity<AppWindow>& weak) {
    const bool folder = row.is_folder();
    // Folders are never drawn as open documents, even if the caller sets the flag for one.
    const bool open = look.open && !folder;
    Glyph glyph = glyph_for(row, r);

    // A zero basis with grow and shrink gives this part exactly the width the right part leaves
    // over, however long the name is.
    ui::Div left = ui::div()
                       .flex_grow()
                       .flex_shrink()
                       .flex_basis(ui::px(0))
                       .h_full()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(4))
                       .overflow_hidden();
    // One guide per level: a 1 px line in the middle of a 14 px cell.
    for (uint32_t level = 0; level < row.depth; ++level) {
        // The cell is 6.5 + 1 + 6.5 = 14 px, and the parent's gap adds 4, so each level moves the
        // name 18 px: depth 3 indents it by 54 px.
        left.child(
            ui::div().w(ui::px(1)).mx(ui::px(6.5f)).h_full().flex_shrink_0().bg(r.tree_guide));
    }
    // The glyph keeps its width and the name gives way. The name's minimum width of 0 is needed
    // because a flex item otherwise refuses to get narrower than its text, and the truncation
    // would not take effect.
    left.child(ui::div()
                   .flex_shrink_0()
                   .text_size(ui::px(12))
                   .text_color(glyph.colour)
                   .whitespace_nowrap()
                   .child(ui::text(glyph.text)))
        .child(ui::div()
                   .text_size(ui::px(14))
                   .font_weight(folder ? uint16_t{500} : uint16_t{400})
                   .text_color(open     ? r.text_strong
                               : folder ? r.text
                                        : r.text_soft)
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .truncate()  // a long name ends in "…" before the buttons
                   .child(ui::text(*row.name)));

    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(4)).flex_shrink_0();
    // Folders have their buttons at the right end in any case; a file sets this only once a badge
    // is found.
    bool has_right = folder;
    if (folder) {
        right
            .child(create_button(fmt::format("folder-add-note-{}", index), "+📄", r.success, r)
                       .on_click(listen(weak,
                                        [path = row.path](AppWindow& w, const ui::ClickEvent&,
                                                          ui::Window& window, Cx& c) {
                                            // The button lies inside the row, so without this the
                                            // same click would go on to the row's handler and fold
                                            // or unfold the folder as well.
                                            c.stop_propagation();
                                            create_new_note_in(w, path, &window, c);
                                        })))
            .child(create_button(fmt::format("folder-add-dir-{}", index), "+📁", r.accent, r)
                       .on_click(listen(weak, [path = row.path](AppWindow& w, const ui::ClickEvent&,
                                                                ui::Window&, Cx& c) {
                           c.stop_propagation();
                           (void)create_folder_in(w, path, c);
                       })));
        // An empty folder shows no count rather than a 0.
        if (row.child_count > 0) {
            right.child(ui::div()
                            .id(fmt::format("folder-count-{}", index))
                            .text_size(ui::px(12))
                            .text_color(r.text_faint)
                            .child(ui::text(std::to_string(row.child_count))));
        }
    } else if (auto badge = badge_for(row.node_type, r)) {
        has_right = true;
        right.child(ui::div()
                        .py(ui::px(2))
                        .px(ui::px(4))
                        .rounded(ui::px(4))
                        .bg(r.chrome)
                        .text_size(ui::px(12))
                        .text_color(badge->colour)
                        .child(ui::text(badge->text)));
    }

    ui::Div d = ui::div()
                    .id(fmt::format("tree-row-{}", index))
                    .w_full()
                    .h(ui::px(26))
                    .flex_row()
                    .items_center()
                    .justify_between()
                    // The right end keeps clear of the list's overlay
                    // scrollbar, even while the bar is widened under the
                    // pointer.
                    .pl(ui::px(6))
                    .pr(ui::px(12))
                    .rounded(ui::px(6))
                    .cursor_pointer();
    // Open wins over selected: a row that is both gets the open background and no accent border.
    if (open) {
        d.bg(r.tree_row_open).text_color(r.text_strong);
    } else if (look.selected) {
        d.bg(r.tree_row_selected).border_1().border_color(r.accent);
    }
    ui::Div out =
        std::move(d)
            .hover([bg = r.tree_row_hover](ui::StyleBuilder& s) { s.bg(bg); })
            .on_click(listen(weak,
                             [path = row.path, index, type = row.node_type](
                                 AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                 // A plain click on any row dismisses the context menu, including
                                 // one opened on another row. Menu and target are reset as a pair,
                                 // just as the right-click handler sets them.
                                 w.tree->tree_context_menu.reset();
                                 w.tree->tree_context_target.reset();
                                 // Index and path describe the same row and are written together
                                 // here and on right-click; changing one alone would leave the
                                 // selection pointing at two different rows.
                                 w.tree->selected_tree_row = index;
                                 w.tree->selected_tree_path = path;
                                 if (type == NodeType::Folder) {
                                     toggle_folder(w, path, c);
                                 } else {
                                     open_file_by_path_internal(w, path, type, c);
                                     c.notify();
                                 }
                             }))
            .on_mouse_down(
                ui::MouseButton::Right,
                listen(weak,
                       [path = row.path, index, folder](AppWindow& w, const ui::MouseDownEvent& e,
                                                        ui::Window& window, Cx& c) {
                           // Keeps the press from also reaching a right-click handler on an
                           // element around the row.
                           c.stop_propagation();
                           w.tree->selected_tree_row = index;
                           w.tree->selected_tree_path = path;
                           // The pointer position and the viewport size are taken at the same
                           // moment, so the stored menu state is consistent in itself. A
                           // right-click selects the row too, but neither opens nor folds it.
                           w.tree->tree_context_menu = TreeContextMenuState{
                               .target = path,
                               .x = e.position.x,
                               .y = e.position.y,
                               .target_is_folder = folder,
                               .root_menu = false,
                               .viewport_width = window.viewport_size().width,
                               .viewport_height = window.viewport_size().height,
                           };
                           w.tree->tree_context_target = path;
                           c.notify();
                       }))
            .child(std::move(left));
    // A file without a badge has nothing on the right.
    if (has_right) out.child(std::move(right));
    return out;
}

}  // namespace ombrix::app
