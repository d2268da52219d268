/*
 * Holds a fixed table of toolbar buttons and carries out the edit behind a chosen one. A caller
 * takes a button from the table, has toolbar_edit pick the variant for the interface language, and
 * passes that to apply_toolbar_edit. The edit is either a fixed snippet or a pair of markers with
 * a placeholder, and its type alone decides which editor call is made.
 */
#include "editor_tools/insert_toolbar.hpp"

#include <array>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app {

namespace {

constexpr std::string_view kCodeSnippet = "```rust\n\n```";
constexpr std::string_view kTocSnippet = "[TOC]\n";

// In each row the Chinese label and edit come before the English ones. Both edits are given even
// when they are the same, since the choice between them looks only at the locale.
constexpr std::array<ToolbarButton, 11> kButtons{{
    {"snippet-btn-h1", "H1", "H1", InsertSnippet{"# "}, InsertSnippet{"# "}},
    {"snippet-btn-h2", "H2", "H2", InsertSnippet{"## "}, InsertSnippet{"## "}},
    {"snippet-btn-todo", "待办", "Todo", InsertSnippet{"- [ ] "}, InsertSnippet{"- [ ] "}},
    {"wrap-btn-bold", "粗体", "Bold", WrapSelection{"**", "**", "重点"},
     WrapSelection{"**", "**", "key point"}},
    {"wrap-btn-wikilink", "双链", "WikiLink", WrapSelection{"[[", "]]", "笔记名"},
     WrapSelection{"[[", "]]", "Note name"}},
    {"snippet-btn-code", "代码块", "Code", InsertSnippet{kCodeSnippet},
     InsertSnippet{kCodeSnippet}},
    {"wrap-btn-math", "公式", "Math", WrapSelection{"$$", "$$", "E=mc^2"},
     WrapSelection{"$$", "$$", "E=mc^2"}},
    {"snippet-btn-callout", "引用", "Callout", InsertSnippet{"> [!NOTE] 提示\n> "},
     InsertSnippet{"> [!NOTE] Note\n> "}},
    {"snippet-btn-table", "表格", "Table",
     InsertSnippet{"| 列1 | 列2 |\n| --- | --- |\n| 内容 | 内容 |\n"},
     InsertSnippet{"| Column 1 | Column 2 |\n| --- | --- |\n| Content | Content |\n"}},
    {"snippet-btn-mermaid", "流程图", "Mermaid",
     InsertSnippet{"```mermaid\nflowchart LR\n  A[输入] --> B[输出]\n```\n"},
     InsertSnippet{"```mermaid\nflowchart LR\n  A[Input] --> B[Output]\n```\n"}},
    {"snippet-btn-toc", "目录", "TOC", InsertSnippet{kTocSnippet}, InsertSnippet{kTocSnippet}},
}};
}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ToolbarButton> insert_toolbar_buttons() {
    return kButtons;
}

// Returns a reference into `button`, which must outlive its use; a temporary copy of a button
// would leave it dangling.
const ToolbarEdit& toolbar_edit(const ToolbarButton& button, std::string_view locale_code) {
    return prefers_chinese(locale_code) ? button.edit_zh : button.edit_en;
}

void apply_toolbar_edit(MarkdownEditor& editor, const ToolbarEdit& edit, EditorContext& cx) {
    if (const auto* insert = std::get_if<InsertSnippet>(&edit)) {
        // The selection's bounds are copied before the edit call, which is handed the editor
        // itself.
        ByteRange sel = editor.selected_range;
        editor.apply_text_edit(sel.start, sel.end, insert->text, cx);
    } else {
        // Relies on the edit having just two alternatives; with a third, std::get would throw
        // here.
        const auto& wrap = std::get<WrapSelection>(edit);
        editor.wrap_selection(wrap.open, wrap.close, wrap.placeholder, cx, true);
    }
}

}  // namespace ombrix::app
