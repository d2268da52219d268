/*
 * Builds the note editor's context menu as a tree of clickable rows, from a copy of the menu state
 * taken when rendering starts. Most rows carry an action made by `editor_command`, which runs one
 * operation on the main editor and gives it focus again; the link and selection rows call window
 * operations instead. `item` clears the menu state before it runs the action, so actions hold what
 * they need by value and read the editor afresh at click time. The state's link target and its two
 * selection flags decide which groups of rows appear.
 */
#include <fmt/core.h>

#include <functional>
#include <string>

#include "commands/chord_table.hpp"
#include "commands/command_filter.hpp"
#include "commands/editor_menu_placement.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/editor_menu/editor_menu.hpp"
#include "ui/find/find_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using Action = std::function<void(AppWindow&, ui::Window&, Cx&)>;

// The selection's first line, trimmed: what the search and find rows look for.
std::string selection_query(const AppWindow& w, const ui::App& app) {
    // Cuts at the first newline, drops the carriage return that a CRLF ending leaves there, then
    // trims: "  foo \r\nbar" gives "foo". A selection that begins with a newline gives an empty
    // query even when later lines have text, so callers must cope with an empty result.
    std::string text = w.doc->editor.entity.read(app).selected_text();
    if (size_t nl = text.find('\n'); nl != std::string::npos) {
        text.resize(nl);
        if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return std::string(core::trim(text));
}

// An editor command on the main editor, then focus back to it.
Action editor_command(std::function<void(MarkdownEditor&, EditorContext&, Clipboard*)> f) {
    // Nothing runs here: the returned action looks up the editor and the clipboard when it is
    // clicked, from the window it is handed. `clip` is a borrowed pointer, owned by the
    // environment, and is null when there is no clipboard, so commands that use it must test it.
    return [f = std::move(f)](AppWindow& w, ui::Window& window, Cx& cx) {
        Clipboard* clip = w.env.clipboard.get();
        w.update_editor(w.doc->editor, cx.app(),
                        [&](MarkdownEditor& e, EditorContext& ecx) { f(e, ecx, clip); });
        w.doc->editor.focus.focus(window);
    };
}

// One row of the menu. The hover colour and the action are captured by value because both
// callbacks run after this call has returned, when references to the arguments would dangle.
ui::Div item(std::string id, std::string label, ui::Rgba colour, const ThemeRoles& r, Cx& cx,
             Action action) {
    return ui::div()
        .id(std::move(id))
        .py(ui::px(6))
        .px(ui::px(10))
        .rounded(ui::px(6))
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(colour)
        .hover([h = r.border](ui::StyleBuilder& s) { s.bg(h); })
        .on_click(cx.listener([action = std::move(action)](AppWindow& w, const ui::ClickEvent&,
                                                           ui::Window& window, Cx& c) {
            // The state goes first, so the action runs with the menu already closed and may not
            // read it. The notify afterwards makes the menu disappear from the screen even when
            // the action itself requests no redraw.
            w.doc->editor_context_menu.reset();
            action(w, window, c);
            c.notify();
        }))
        .child(ui::text(std::move(label)));
}

// Adds a faint hint, such as a key chord, at the far end of a row. An empty chip returns the row
// unchanged. The row is moved through, which keeps the id and click listener that `item` gave it,
// and the chip text is copied, so the view only has to last for this call.
ui::Div row_with_chip(ui::Div row, std::string_view chip, const ThemeRoles& r) {
    if (chip.empty()) return row;
    return std::move(row).flex_row().items_center().justify_between().child(
        ui::div().text_color(r.text_faint).child(ui::text(std::string(chip))));
}

// Puts several items on one line. `flex_1` gives them equal shares of the width, and the side
// padding of 2 set here follows the 10 set by `item`, leaving the unwrapped labels more room.
ui::Div strip(std::vector<ui::Div> buttons) {
    ui::Div s = ui::div().flex_row().gap(ui::px(2));
    for (auto& b : buttons) {
        s.child(
            std::move(b).flex_1().px(ui::px(2)).whitespace_nowrap().flex_row().justify_center());
    }
    return s;
}

ui::Div separator(const ThemeRoles& r) {
    return ui::div().w_full().h(ui::px(1)).my(ui::px(4)).bg(r.border);
}

// A formatting button: element id, Chinese and English label, and the marks put before and after
// the selection. The pointers refer to string literals, so entries own nothing and can sit in a
// constexpr table.
struct Format {
    const char* id;
    const char* zh;
    const char* en;
    const char* before;
    const char* after;
};

// The order is the layout: entries 0 to 3 fill the first strip and 4 to 7 the second. The render
// loop has its bounds of 2 and 4 written out, so a change in the number of entries needs those
// bounds changed too; with fewer than eight it would read past the end.
constexpr Format kFormats[] = {
    {"ed-fmt-bold", "B 加粗", "B Bold", "**", "**"},
    {"ed-fmt-italic", "I 斜体", "I Italic", "*", "*"},
    {"ed-fmt-strike", "S 删除", "S Strike", "~~", "~~"},
    {"ed-fmt-hl", "== 高亮", "== Mark", "==", "=="},
    {"ed-fmt-code", "<> 代码", "<> Code", "`", "`"},
    {"ed-fmt-wl", "[[ 双链", "[[ Wiki", "[[", "]]"},
    {"ed-fmt-link", "🔗 链接", "🔗 Link", "[", "](https://)"},
    {"ed-fmt-math", "∑ 公式", "∑ Math", "$", "$"},
};

}  // namespace

// May only be called while `editor_context_menu` holds a value, as it is dereferenced without a
// test. The overlay supplies just the element id of the box.
ui::AnyElement render_editor_context_menu(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                          Cx& cx) {
    const EditorContextMenuState menu = *w.doc->editor_context_menu;
    const bool zh = prefers_chinese_texts(w.appearance->locale);
    auto tr = [zh](const char* zh_text, const char* en_text) {
        return std::string(zh ? zh_text : en_text);
    };
    // The placement is told about the selection because the selection rows and the case strip are
    // added only then, which makes the menu taller.
    const EditorMenuPlacement place = place_editor_menu(
        menu.x, menu.y, w.chrome->viewport.width, w.chrome->viewport.height, menu.has_selection);

    // Rows beyond `max_height` are reached by scrolling. Left presses stop at the box, so a press
    // on its padding or on a separator does not travel on to handlers outside the menu.
    ui::Div box =
        ui::div()
            .id(std::string(overlay.id))
            .absolute()
            .left(ui::px(place.left))
            .top(ui::px(place.top))
            .w(ui::px(kEditorMenuWidth))
            .max_h(ui::px(place.max_height))
            .overflow_y_scroll()
            .bg(r.surface)
            .border_1()
            .border_color(r.border_strong)
            .rounded(ui::px(8))
            .shadow_lg()
            .p(ui::px(6))
            .flex_col()
            .gap(ui::px(2))
            .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                     ui::App& app) { app.stop_propagation(); });

    if (menu.link_target) {
        // Copied out so that the click listeners can own it: by the time they run, `item` has
        // already reset the state the target came from.
        const std::string target = *menu.link_target;
        box.child(
            row_with_chip(item("ed-ctx-open-wikilink",
                               fmt::format("{} [[{}]]", tr("🔗 打开双链", "🔗 Open Link"), target),
                               r.accent_alt, r, cx,
                               [target](AppWindow& self, ui::Window&, Cx& c) {
                                   open_note(self, std::string_view(target), c);
                               })
                              .font_weight(uint16_t{600})
                              .overflow_hidden(),
                          "Alt+Enter", r));
        box.child(
            item("ed-ctx-split-wikilink",
                 fmt::format("{} [[{}]]", tr("🪟 分栏打开", "🪟 Open in Split"), target),
                 r.accent, r, cx, [target](AppWindow& self, ui::Window&, Cx& c) {
                     // The split has to come first: it acts on the pane active at the click, and
                     // the note is then opened in the layout the split leaves behind. Swapped, the
                     // note would open before there was a second pane.
                     split_active_pane(self, workspace::SplitDirection::Horizontal, c);
                     open_note(self, std::string_view(target), c);
                 }));
        box.child(separator(r));
    }
    if (menu.has_selection) {
        // The chord chips here are looked up by command in the chord table, so they follow it;
        // "Alt+Enter" above and "[[...]]" below are fixed text and must be edited by hand.
        box.child(row_with_chip(
            item("ed-ctx-ask-agent",
                 tr("💬 向 ACP Agent 提问/改写选区", "💬 Ask Agent / Rewrite Selection"), r.teal, r,
                 cx,
                 [](AppWindow& self, ui::Window& win, Cx& c) {
                     ask_agent_with_selection(self, &win, c);
                 })
                .font_weight(uint16_t{600}),
            chord_display_text(ChordCommand::AskAgent), r));
        box.child(row_with_chip(
            item("ed-ctx-extract-note", tr("📄 提取选区为新笔记", "📄 Extract Selection to Note"),
                 r.success, r, cx,
                 [](AppWindow& self, ui::Window& win, Cx& c) {
                     extract_selection_to_note(self, &win, c);
                 })
                .font_weight(uint16_t{600}),
            "[[...]]", r));
        box.child(row_with_chip(
            item("ed-ctx-search-vault", tr("🔍 在全库中搜索选区", "🔍 Search Selection in Vault"),
                 r.text, r, cx,
                 [](AppWindow& self, ui::Window& window, Cx& c) {
                     // The query is taken from the editor at the click, not from the menu state.
                     // It can be empty although something is selected, for instance when the first
                     // selected line is blank.
                     open_content_search(self, selection_query(self, c.app()), &window, c);
                 }),
            chord_display_text(ChordCommand::SearchAll), r));
        box.child(row_with_chip(
            item("ed-ctx-find-in-note", tr("🔎 在当前笔记查找选区", "🔎 Find Selection in Note"),
                 r.text, r, cx,
                 [](AppWindow& self, ui::Window& window, Cx& c) {
                     std::string q = selection_query(self, c.app());
                     // With an empty query the find input keeps its earlier text and the bar still
                     // opens. Otherwise the input is filled before the bar opens, so the bar
                     // starts with the new query.
                     if (!q.empty()) {
                         self.update_editor(
                             self.find->find_input, c.app(),
                             [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(q, ecx); });
                     }
                     open_find_bar(self, &window, c);
                 }),
            chord_display_text(ChordCommand::FindInNote), r));
        box.child(separator(r));
    }
    for (int line = 0; line < 2; ++line) {
        std::vector<ui::Div> buttons;
        for (int i = 0; i < 4; ++i) {
            const Format& f = kFormats[line * 4 + i];
            std::string before = f.before;
            std::string after = f.after;
            buttons.push_back(item(
                f.id, tr(f.zh, f.en), r.text, r, cx,
                editor_command([before, after](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                    e.wrap_selection(before, after, "text", ecx);
                })));
        }
        box.child(strip(std::move(buttons)));
    }
    box.child(separator(r));
    // From here the block commands are offered with or without a selection; the editor decides
    // which lines they act on.
    box.child(item("ed-ctx-checkbox", tr("☑️ 切换待办复选框", "☑️ Toggle Checklist"),
                   r.text, r, cx,
                   editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                       e.trigger_toggle_checkbox(ecx);
                   })));
    box.child(item("ed-ctx-blockquote", tr("💬 切换引用块 (> )", "💬 Toggle Blockquote (> )"), r.text,
                   r, cx, editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                       e.trigger_toggle_blockquote(ecx);
                   })));
    box.child(item("ed-ctx-callout", tr("💡 转为 Callout 标注块", "💡 Convert to Callout"), r.text, r,
                   cx, editor_command([zh](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                       // `zh` is captured by value, so the words inserted into the note match the
                       // language the menu was drawn in.
                       e.trigger_wrap_callout(
                           zh ? CalloutWords{"提示", "内容"} : CalloutWords{"Note", "Content"},
                           ecx);
                   })));
    box.child(item("ed-ctx-codeblock", tr("💻 包裹为代码块 (```)", "💻 Wrap in Code Block (```)"),
                   r.text, r, cx,
                   editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                       e.trigger_wrap_code_block(ecx);
                   })));
    {
        std::vector<ui::Div> b;
        b.push_back(item("ed-ctx-heading-inc", tr("🔼 提升标题 (#+)", "🔼 Heading (#+)"), r.text, r,
                         cx, editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_heading_level(HeadingStep::Raise, ecx);
                         })));
        b.push_back(item("ed-ctx-heading-dec", tr("🔽 降低标题 (#-)", "🔽 Heading (#-)"), r.text, r,
                         cx, editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_heading_level(HeadingStep::Lower, ecx);
                         })));
        box.child(strip(std::move(b)));
    }
    if (menu.has_selection) {
        std::vector<ui::Div> b;
        b.push_back(item("ed-ctx-case-upper", tr("🔤 转为大写 (AA)", "🔤 UPPERCASE"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_case_transform(LetterCase::Upper, ecx);
                         })));
        b.push_back(item("ed-ctx-case-lower", tr("🔤 转为小写 (aa)", "🔤 lowercase"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_case_transform(LetterCase::Lower, ecx);
                         })));
        box.child(strip(std::move(b)));
    }
    // `multi_line` means the selected text contains a newline, so it implies a selection. "b\na"
    // shows the sort buttons; a single line leaves nothing to reorder and does not.
    if (menu.multi_line) {
        std::vector<ui::Div> b;
        b.push_back(item("ed-ctx-sort-asc", tr("🔃 行排序 A→Z", "🔃 Sort A→Z"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_sort_lines(SortOrder::Ascending, ecx);
                         })));
        b.push_back(item("ed-ctx-sort-desc", tr("🔃 行排序 Z→A", "🔃 Sort Z→A"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             e.trigger_sort_lines(SortOrder::Descending, ecx);
                         })));
        box.child(strip(std::move(b)));
    }
    box.child(item("ed-ctx-format-table", tr("📐 格式化 Markdown 表格", "📐 Format Markdown Tables"),
                   r.text, r, cx,
                   editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                       e.trigger_format_tables(ecx);
                   })));
    box.child(separator(r));
    {
        // Only the colour of cut and copy depends on the selection. Both rows stay clickable, so
        // `trigger_cut` and `trigger_copy` can be called with nothing selected.
        const ui::Rgba needs_selection = menu.has_selection ? r.text : r.border_muted;
        std::vector<ui::Div> b;
        b.push_back(item("ed-ctx-cut", tr("✂️ 剪切", "✂️ Cut"), needs_selection, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard* c) {
                             // Without a clipboard the note stays untouched, but the click still
                             // closes the menu and returns focus to the editor.
                             if (c) e.trigger_cut(*c, ecx);
                         })));
        b.push_back(item("ed-ctx-copy", tr("📋 复制", "📋 Copy"), needs_selection, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard* c) {
                             if (c) e.trigger_copy(*c, ecx);
                         })));
        b.push_back(item("ed-ctx-paste", tr("📥 粘贴", "📥 Paste"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard* c) {
                             if (c) e.trigger_paste(*c, ecx);
                         })));
        b.push_back(item("ed-ctx-select-all", tr("🔲 全选", "🔲 All"), r.text, r, cx,
                         editor_command([](MarkdownEditor& e, EditorContext& ecx, Clipboard*) {
                             // The range counts bytes, not characters: "né" is three bytes long
                             // and gives 0 to 3. The fields are set directly instead of through a
                             // trigger, so the reversed flag of an earlier selection has to be
                             // cleared and the redraw requested here.
                             e.selected_range = ByteRange{0, e.content().size()};
                             e.selection_reversed = false;
                             ecx.notify();
                         })));
        box.child(strip(std::move(b)));
    }
    return box;
}

}  // namespace ombrix::app
