/*
 * Drives the insert toolbar from button to text: toolbar_edit turns a button and a language into
 * an edit, and apply_toolbar_edit carries it out on an editor holding "a word b". The first test
 * goes through the buttons in toolbar order with Chinese texts, once with "word" selected and once
 * with a bare caret, and undoes each edit. The second repeats some of them in English on a caret.
 */
#include "editor_tools/insert_toolbar.hpp"

#include <gtest/gtest.h>

#include <string>

#include "markdown_editor/editor_test_support.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app::insert_toolbar_test {
namespace {

// Each button once on the selection "word" of "a word b" and once on a
// bare caret after "a ": the text after it and the selection left.
struct Case {
    std::string_view id;
    std::string on_selection;
    // Ranges count bytes, not characters: the placeholder "重点" takes six bytes in UTF-8, so after
    // "a **" its selection is {4, 10}.
    ByteRange selection_after;
    std::string on_caret;
    ByteRange caret_after;
};

TEST(InsertToolbar, ElevenButtonsOnASelectionAndOnABareCaret) {
    const std::string code = "```rust\n\n```";
    const std::string table = "| 列1 | 列2 |\n| --- | --- |\n| 内容 | 内容 |\n";
    const std::string callout = "> [!NOTE] 提示\n> ";
    const std::string mermaid = "```mermaid\nflowchart LR\n  A[输入] --> B[输出]\n```\n";
    auto at = [](size_t n) { return ByteRange{n, n}; };
    // Snippet buttons replace the selection and leave the caret behind the snippet: "# " in place
    // of "word" gives "a #  b" with the caret at 2 + 2 = 4. Wrap buttons keep the word between
    // their marks and still selected; on a bare caret they insert a placeholder and select it.
    std::vector<Case> cases = {
        {"snippet-btn-h1", "a #  b", at(4), "a # word b", at(4)},
        {"snippet-btn-h2", "a ##  b", at(5), "a ## word b", at(5)},
        {"snippet-btn-todo", "a - [ ]  b", at(8), "a - [ ] word b", at(8)},
        {"wrap-btn-bold", "a **word** b", {4, 8}, "a **重点**word b", {4, 10}},
        {"wrap-btn-wikilink", "a [[word]] b", {4, 8}, "a [[笔记名]]word b", {4, 13}},
        {"snippet-btn-code", "a " + code + " b", at(2 + code.size()), "a " + code + "word b",
         at(2 + code.size())},
        {"wrap-btn-math", "a $$word$$ b", {4, 8}, "a $$E=mc^2$$word b", {4, 10}},
        {"snippet-btn-callout", "a " + callout + " b", at(2 + callout.size()),
         "a " + callout + "word b", at(2 + callout.size())},
        {"snippet-btn-table", "a " + table + " b", at(2 + table.size()), "a " + table + "word b",
         at(2 + table.size())},
        {"snippet-btn-mermaid", "a " + mermaid + " b", at(2 + mermaid.size()),
         "a " + mermaid + "word b", at(2 + mermaid.size())},
        {"snippet-btn-toc", "a [TOC]\n b", at(8), "a [TOC]\nword b", at(8)},
    };
    auto buttons = insert_toolbar_buttons();
    // Buttons and cases are paired by index, so a difference in count or order has to stop the
    // test before a button is judged by another's case.
    ASSERT_EQ(buttons.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(buttons[i].id, c.id);
        for (bool selection : {true, false}) {
            // A new editor for each run keeps the text, selection and undo history of the run
            // before out of this one; bytes 2 to 6 are "word".
            MarkdownEditor editor = testing::editor_with("a word b", 2, selection ? 6 : 2);
            testing::RecordingContext cx;
            apply_toolbar_edit(editor, toolbar_edit(buttons[i], "zh-CN"), cx);
            EXPECT_EQ(editor.content(), selection ? c.on_selection : c.on_caret)
                << c.id << (selection ? " on a selection" : " on a caret");
            EXPECT_EQ(editor.selected_range, selection ? c.selection_after : c.caret_after)
                << c.id << (selection ? " on a selection" : " on a caret");
            // One undo step brings the text back.
            editor.undo(cx);
            EXPECT_EQ(editor.content(), "a word b") << c.id;
        }
    }
}

// In English the snippets and placeholders are English, on a caret.
TEST(InsertToolbar, EnglishSnippetsAndPlaceholders) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"wrap-btn-bold", "a **key point**word b"},
        {"wrap-btn-wikilink", "a [[Note name]]word b"},
        {"snippet-btn-callout", "a > [!NOTE] Note\n> word b"},
        {"snippet-btn-table",
         "a | Column 1 | Column 2 |\n| --- | --- |\n| Content | Content |\nword b"},
        {"snippet-btn-mermaid",
         "a ```mermaid\nflowchart LR\n  A[Input] --> B[Output]\n```\nword b"},
        {"snippet-btn-todo", "a - [ ] word b"},
    };
    for (const auto& [id, want] : cases) {
        const ToolbarButton* button = nullptr;
        for (const ToolbarButton& b : insert_toolbar_buttons()) {
            if (b.id == id) button = &b;
        }
        // Buttons are found by id, so the order of this table is free; an unknown id stops here,
        // before the pointer is dereferenced.
        ASSERT_TRUE(button) << id;
        MarkdownEditor editor = testing::editor_with("a word b", 2, 2);
        testing::RecordingContext cx;
        apply_toolbar_edit(editor, toolbar_edit(*button, "en-US"), cx);
        EXPECT_EQ(editor.content(), want) << id;
    }
}

}  // namespace
}  // namespace ombrix::app::insert_toolbar_test
