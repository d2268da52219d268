// The source editor's tools in the window: the insert toolbar, the find
// and replace bar and the completion panel.

#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/editor_area/editor_area_fixture.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/find/find_state.hpp"

namespace edit_mode_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Adds nothing to the fixture; the name keeps these tests in a suite apart from CompletionTest,
// whose SetUp writes extra notes.
class EditModeTest : public EditorAreaFixture {};

// Five matches for "cat" in three letter cases, at bytes 0, 8, 22, 26 and 40. The tests below rely
// on these offsets and on the count, so a change to the text has to be carried into both.
const std::string kCats = "cat one\nCat two\nthree cat\ncat four\nfive CAT\n";

TEST_F(EditModeTest, ToolbarButtonsEditTheNoteAndMarkItUnsaved) {
    open_large();
    edit_note("Draft.md", "make this loud");
    // Bytes 10 to 14 are "loud"; the end is exclusive.
    set_editor("make this loud", 10, 14);
    ASSERT_TRUE(tw->click("wrap-btn-bold"));
    tw->draw();
    EXPECT_EQ(editor_text(), "make this **loud**");
    // The document keeps its own copy of the text. An edit that reached the editor but not
    // raw_text would be lost on saving, so both are compared.
    EXPECT_EQ(w().doc->raw_text, "make this **loud**");
    EXPECT_TRUE(w().doc->note_dirty);
    // The bold wrap leaves the inner word selected, so the snippet takes the place of "loud" and
    // the stars stay around it.
    ASSERT_TRUE(tw->click("snippet-btn-toc"));
    tw->draw();
    EXPECT_EQ(editor_text(), "make this **[TOC]\n**");
    EXPECT_EQ(text_of("snippet-btn-h1"), "H1");
    EXPECT_EQ(text_of("wrap-btn-wikilink"), "双链");
    shot("toolbar");
}

TEST_F(EditModeTest, FindBarCountsStepsWrapsAndReplacesAll) {
    open_large();
    edit_note("Cats.md", kCats);
    update([](AppWindow& win, auto& cx) { open_find_bar(win, nullptr, cx); });
    // The query goes in as typed text, so the input reports the change and the search runs by
    // itself. Five hits mean that letter case is ignored.
    set_find_query("cat");
    EXPECT_EQ(w().find->find_matches.size(), 5u);
    EXPECT_EQ(text_of("find-match-counter"), "1 / 5");
    EXPECT_EQ(editor().match_ranges.size(), 5u);
    // Typing the query already makes the first match current and selects it, before any step is
    // taken.
    EXPECT_EQ(editor().selected_range, (ByteRange{0, 3}));

    ASSERT_TRUE(tw->click("find-next-btn"));
    tw->draw();
    EXPECT_EQ(text_of("find-match-counter"), "2 / 5");
    EXPECT_EQ(editor().selected_range, (ByteRange{8, 11}));
    shot("find_bar");

    // Backwards from the first wraps to the last, forwards from it to the first.
    ASSERT_TRUE(tw->click("find-prev-btn"));
    // Two clicks from 2 / 5: the first reaches 1 / 5, the second wraps to 5 / 5.
    ASSERT_TRUE(tw->click("find-prev-btn"));
    tw->draw();
    EXPECT_EQ(text_of("find-match-counter"), "5 / 5");
    ASSERT_TRUE(tw->click("find-next-btn"));
    tw->draw();
    EXPECT_EQ(text_of("find-match-counter"), "1 / 5");

    set_replacement("dog");
    ASSERT_TRUE(tw->click("replace-all-btn"));
    tw->draw();
    // "Cat" and "CAT" become plain "dog" too: the replacement goes in as typed and does not take
    // on the case of what it replaces.
    const std::string dogs = "dog one\ndog two\nthree dog\ndog four\nfive dog\n";
    EXPECT_EQ(editor_text(), dogs);
    EXPECT_EQ(w().doc->raw_text, dogs);
    EXPECT_TRUE(w().doc->note_dirty);
    EXPECT_EQ(w().feedback->status_message, "已替换 5 处 *");
    // The matches are searched again in the new text, which holds no "cat", so the counter falls
    // to zero instead of keeping the old five.
    EXPECT_EQ(text_of("find-match-counter"), "0 匹配");

    // One undo step takes the whole replacement back.
    update([](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
    });
    EXPECT_EQ(editor_text(), kCats);
    EXPECT_EQ(w().doc->raw_text, kCats);
    // The edit refreshed the matches without moving the caret to them.
    EXPECT_EQ(w().find->find_matches.size(), 5u);

    // Closing the bar drops the highlights only.
    ASSERT_TRUE(tw->click("find-close-btn"));
    tw->draw();
    EXPECT_FALSE(w().find->find_bar_open);
    EXPECT_FALSE(tw->find("find-bar"));
    EXPECT_TRUE(editor().match_ranges.empty());
    EXPECT_FALSE(editor().active_match);
    // The find state's list outlives the bar, while the editor's match_ranges is emptied. With the
    // bar closed the two differ, so one can't stand in for the other.
    EXPECT_EQ(w().find->find_matches.size(), 5u);
    EXPECT_EQ(editor_text(), kCats);
}

TEST_F(EditModeTest, ReplaceCurrentTakesTheNextMatchAndUndoesInOneStep) {
    open_large();
    edit_note("Cats.md", "a cat, a cat");
    update([](AppWindow& win, auto& cx) { open_find_bar(win, nullptr, cx); });
    set_find_query("cat");
    set_replacement("cat cat");  // holds the query itself
    ASSERT_TRUE(tw->click("replace-one-btn"));
    tw->draw();
    // Only the match at bytes 2 to 5 is replaced. The inserted text is not replaced in turn, which
    // would never end with a replacement that holds the query.
    EXPECT_EQ(editor_text(), "a cat cat, a cat");
    EXPECT_EQ(w().feedback->status_message, "未保存 *");
    EXPECT_TRUE(w().doc->note_dirty);
    // The first match of the new text (inside the inserted text) is current.
    EXPECT_EQ(w().find->find_match_index, 0u);
    // The new text has matches at bytes 2, 6 and 13, two of them inside what was just inserted.
    EXPECT_EQ(text_of("find-match-counter"), "1 / 3");
    update([](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
    });
    EXPECT_EQ(editor_text(), "a cat, a cat");
}

TEST_F(EditModeTest, OpeningTheBarFromThePreviewSeedsTheQuery) {
    open_large();
    edit_note("Seed.md", "alpha beta\ngamma");
    set_editor("alpha beta\ngamma", 5, 13);  // " beta\nga": spans two lines
    update([](AppWindow& win, auto& cx) {
        // Leaves the source view, so that opening the bar has to bring it back; is_editing is
        // checked for that below.
        set_markdown_view_mode(win, false, false, nullptr, cx);
        open_find_bar(win, nullptr, cx);
    });
    EXPECT_TRUE(w().doc->is_editing);
    // A selection across a line break is not taken as a query: the input stays empty and nothing
    // is counted.
    EXPECT_EQ(w().editor_text(w().find->find_input, *app), "");
    EXPECT_EQ(text_of("find-match-counter"), "0 匹配");
    update([](AppWindow& win, auto& cx) { close_find_bar(win, cx); });
    set_editor("alpha beta\ngamma", 5, 10);  // " beta"
    update([](AppWindow& win, auto& cx) { open_find_bar(win, nullptr, cx); });
    // The selected " beta" loses its leading blank on the way into the query.
    EXPECT_EQ(w().editor_text(w().find->find_input, *app), "beta");
    EXPECT_EQ(text_of("find-match-counter"), "1 / 1");
    EXPECT_EQ(editor_text(), "alpha beta\ngamma");
}

// Seeds the vault so that the candidates have an order to show: "#table" stands in two notes,
// "#tasks" and "#meta" in one each, and two notes in different folders share the name "Same".
class CompletionTest : public EditorAreaFixture {
protected:
    void SetUp() override {
        EditorAreaFixture::SetUp();
        write_text(vault_dir / "a/Same.md", "#table #tasks\n");
        write_text(vault_dir / "b/Same.md", "#table\n");
        write_text(vault_dir / "Note.md", "# Heading One\n\n## help wanted\n\n### Other\n");
        write_text(vault_dir / "zeta.md", "#meta\n");
    }
};

// Reads the chips by counting ids up from 0 until one is missing, so the ids have to run without a
// gap. With no panel on screen the result is empty.
std::vector<std::string> chip_labels(ui::TestWindow& tw) {
    std::vector<std::string> out;
    for (size_t i = 0;; ++i) {
        auto chip = tw.find(fmt::format("ac-candidate-{}", i));
        if (!chip) return out;
        out.push_back(chip->text);
    }
}

TEST_F(CompletionTest, CandidatesByPrefix) {
    open_large();
    // These headings are what "[[#" offers below, although set_editor has by then replaced the
    // buffer. They can't come from the text on screen.
    edit_note("Open.md", "# Mine\n## Second\n");
    struct Case {
        std::string text;
        // Without a selection the caret goes to the end of the text, as after typing it.
        std::optional<std::pair<size_t, size_t>> selection;
        std::string header;  // empty: no panel
        std::vector<std::string> chips;
    };
    // The header repeats what was typed from the trigger on. For "he" the heading "Other" counts
    // as well, through the letters inside it, and an unknown note such as "Nobody" gives no panel
    // at all.
    const std::vector<Case> cases = {
        // Byte order, upper case first; of two notes named "Same" the
        // second is offered by the path that opens it.
        {"see [[",
         {},
         "🔗 双链补全 ([[):",
         {"[[Alpha]]", "[[Beta]]", "[[Note]]", "[[Open]]", "[[Same]]", "[[b/Same]]", "[[zeta]]"}},
        {"see [[Note#he",
         {},
         "🔗 双链补全 ([[Note#he):",
         {"[[Note#Heading One]]", "[[Note#help wanted]]", "[[Note#Other]]"}},
        {"[[#", {}, "🔗 双链补全 ([[#):", {"[[#Mine]]", "[[#Second]]"}},
        {"[[Nobody#x", {}, "", {}},
        // Most used first, then by name; "ta" inside "meta" counts.
        {"x #ta", {}, "🏷️ 标签补全 (#ta):", {"#table", "#meta", "#tasks"}},
        {"/tab", {}, "⚡ 斜杠命令 (/tab):", {"📊 表格"}},
        {"text /tab", std::pair<size_t, size_t>{5, 9}, "", {}},  // a selection: nothing
        {"plain", {}, "", {}},
    };
    // The cases share one window, so a case without a panel also shows that the panel of the case
    // before it has gone.
    for (const Case& c : cases) {
        if (c.selection) {
            set_editor(c.text, c.selection->first, c.selection->second);
        } else {
            set_editor(c.text);
        }
        if (c.header.empty()) {
            EXPECT_FALSE(tw->find("inline-completion-panel")) << c.text;
            EXPECT_FALSE(editor().completion_active) << c.text;
            continue;
        }
        EXPECT_TRUE(editor().completion_active) << c.text;
        EXPECT_EQ(text_of("ac-header"), c.header) << c.text;
        EXPECT_EQ(chip_labels(*tw), c.chips) << c.text;
    }
    // With nothing typed after the slash 20 rows are expected, against the single one that "/tab"
    // leaves.
    set_editor("/");
    EXPECT_EQ(chip_labels(*tw).size(), 20u);
    EXPECT_EQ(text_of("ac-footer"), "↑↓ 切换 · Tab 补全 · Esc 取消");
    shot("completion_slash");
}

TEST_F(CompletionTest, StepsWrapAndAcceptInserts) {
    open_large();
    edit_note("Open.md", "");
    // Gives three candidates, rows 0 to 2, as in the table of the test above.
    set_editor("x #ta");
    // Up from the first row highlights the last.
    update([](AppWindow& win, auto& cx) { step_autocomplete_selection(win, -1, cx); });
    EXPECT_EQ(w().doc->completion_selected, 2u);
    EXPECT_EQ(tw->find("ac-candidate-2")->style.text.font_weight->value, 700);
    shot("completion_tags");
    update([](AppWindow& win, auto& cx) { step_autocomplete_selection(win, 1, cx); });
    EXPECT_EQ(w().doc->completion_selected, 0u);
    // Accepting replaces the typed "#ta", not just the part after it, and adds a blank so that
    // typing can go on.
    update([](AppWindow& win, auto& cx) { apply_selected_inline_completion(win, cx); });
    EXPECT_EQ(editor_text(), "x #table ");  // the first row
    EXPECT_FALSE(editor().completion_active);
    EXPECT_EQ(w().doc->completion_selected, 0u);

    // "date" inserts the clock's date and a blank.
    set_editor("when /date");
    EXPECT_EQ(chip_labels(*tw), std::vector<std::string>{"📅 今日日期"});
    ASSERT_TRUE(tw->click("ac-candidate-0"));
    tw->draw();
    // The fixed date holds only while the fixture's clock stands on that day.
    EXPECT_EQ(editor_text(), "when 2025-03-14 ");
    EXPECT_TRUE(w().doc->note_dirty);

    // A wiki-link closes its brackets.
    set_editor("see [[No");
    update([](AppWindow& win, auto& cx) { apply_selected_inline_completion(win, cx); });
    // Unlike a tag, a finished link gets no blank after it.
    EXPECT_EQ(editor_text(), "see [[Note]]");
}

}  // namespace
}  // namespace edit_mode_test
