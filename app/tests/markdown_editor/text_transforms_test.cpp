#include <gtest/gtest.h>

#include "markdown_editor/text_transforms.hpp"

namespace ombrix::app::text_transforms_test {
namespace {

// Applies an edit to the text and returns the result with the new
// selection marked as [ and ] (or | for a cursor), so cases read at a glance.
std::string render(std::string text, const std::optional<TextEdit>& edit) {
    if (!edit) return "<none>";
    // The edit replaces the bytes from start up to end. Its selection offsets refer to the text
    // after the replacement, which is why they are applied to `out`.
    std::string out = text.substr(0, edit->start) + edit->text + text.substr(edit->end);
    // Clamping keeps substr from throwing when an offset lies beyond the end.
    size_t s = std::min(edit->selection_start, out.size());
    size_t e = std::min(edit->selection_end, out.size());
    if (s == e) return out.substr(0, s) + "|" + out.substr(s);
    return out.substr(0, s) + "[" + out.substr(s, e - s) + "]" + out.substr(e);
}

// Parses a text with the selection marked as [..] or a cursor as |.
struct Marked {
    std::string text;
    size_t a = 0;
    size_t b = 0;
};
Marked parse(const std::string& marked) {
    Marked m;
    // The bar is looked for first, so brackets in a cursor case stay plain text: "- [ ] t|" parses
    // as a checkbox line with the cursor at 7. It follows that a selection case cannot contain a
    // bar.
    if (auto bar = marked.find('|'); bar != std::string::npos) {
        m.text = marked.substr(0, bar) + marked.substr(bar + 1);
        m.a = m.b = bar;
        return m;
    }
    size_t open = marked.find('[');
    size_t close = marked.find(']');
    m.text = marked.substr(0, open) + marked.substr(open + 1, close - open - 1) +
             marked.substr(close + 1);
    m.a = open;
    // Removing the opening bracket shifts everything after it by one. In "b[b\nc]c" the brackets
    // sit at 1 and 5, which gives the selection 1 to 4.
    m.b = close - 1;
    return m;
}

struct Case {
    const char* name;
    const char* input;
    const char* expected;
};

// GoogleTest builds test names from this, so a case name may hold only letters, digits and
// underscores and must be unique within its list.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Offset 4 is the start of "two", so a selection from 1 to 4 covers line "one" alone. The end of
// the bounds leaves out the line feed, and reversed offsets such as 9 and 2 are put in order.
TEST(SelectedLinesBounds, SelectionEndingAtLineStartLeavesThatLineOut) {
    std::string text = "one\ntwo\nthree";
    EXPECT_EQ(*selected_lines_bounds(text, 1, 4), (std::pair<size_t, size_t>{0, 3}));
    EXPECT_EQ(*selected_lines_bounds(text, 5, 5), (std::pair<size_t, size_t>{4, 7}));
    EXPECT_EQ(*selected_lines_bounds(text, 9, 2), (std::pair<size_t, size_t>{0, 13}));
    EXPECT_EQ(*selected_lines_bounds("", 0, 0), (std::pair<size_t, size_t>{0, 0}));
}

// The selection travels with the moved lines, and a partly selected line moves as a whole. The
// first line has nothing above it, so moving it up gives no edit.
class MoveLines : public ::testing::TestWithParam<Case> {};
TEST_P(MoveLines, Up) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, move_lines_edit(m.text, m.a, m.b, LineDirection::Up)),
              GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, MoveLines,
                         ::testing::Values(Case{"first_line", "o|ne\ntwo", "<none>"},
                                           Case{"second", "one\nt|wo", "t|wo\none"},
                                           Case{"block", "a\nb[b\nc]c\nd", "b[b\nc]c\na\nd"},
                                           Case{"multibyte", "中\n文|字", "文|字\n中"}),
                         case_name);

class MoveLinesDown : public ::testing::TestWithParam<Case> {};
TEST_P(MoveLinesDown, Down) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, move_lines_edit(m.text, m.a, m.b, LineDirection::Down)),
              GetParam().expected);
}
// "ab\n" ends in an empty line that counts as a line of its own, so "ab" can still move below it.
INSTANTIATE_TEST_SUITE_P(Cases, MoveLinesDown,
                         ::testing::Values(Case{"last_line", "one\ntw|o", "<none>"},
                                           Case{"first", "o|ne\ntwo\nx", "two\no|ne\nx"},
                                           Case{"to_empty_last", "a|b\n", "\na|b"}),
                         case_name);

// Both directions produce the same text and differ only in the selection: Down puts it on the
// lower copy at 8 to 10, while Up leaves it at 3 to 5.
TEST(DuplicateLines, DownMovesSelectionOntoCopyUpKeepsIt) {
    auto m = parse("x\nl[in]e\ny");
    EXPECT_EQ(render(m.text, duplicate_lines_edit(m.text, m.a, m.b, LineDirection::Down)),
              "x\nline\nl[in]e\ny");
    EXPECT_EQ(render(m.text, duplicate_lines_edit(m.text, m.a, m.b, LineDirection::Up)),
              "x\nl[in]e\nline\ny");
}

class DeleteLines : public ::testing::TestWithParam<Case> {};
TEST_P(DeleteLines, Deletes) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, delete_lines_edit(m.text, m.a, m.b)), GetParam().expected);
}
// One line feed has to go with the deleted lines. For a middle line it is the one after it; the
// last line takes the one before it, and the cursor goes to the start of the line that is now
// last. Deleting the only line leaves an empty text, but a text that is already empty gives no
// edit.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteLines,
                         ::testing::Values(Case{"only_line", "on|ly", "|"},
                                           Case{"empty", "|", "<none>"},
                                           Case{"middle", "a\nb|b\nc", "a\n|c"},
                                           Case{"last_line", "aa\nbb\nc|c", "aa\n|bb"},
                                           Case{"selection", "a\n[b\nc]\nd", "a\n|d"}),
                         case_name);

struct IndentCase {
    const char* name;
    const char* input;
    IndentStep step;
    const char* expected;
};
class ListIndent : public ::testing::TestWithParam<IndentCase> {};
TEST_P(ListIndent, IndentsListItemsOnly) {
    const auto& c = GetParam();
    auto m = parse(c.input);
    EXPECT_EQ(render(m.text, list_indent_edit(m.text, m.a, c.step)), c.expected);
}
// A step is two spaces, and an outdent also accepts a single tab. The cursor moves with its text:
// in "    - it|em" it goes from 8 to 6. When it stands within the removed indentation it ends up
// at the line start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListIndent,
    ::testing::Values(IndentCase{"paragraph", "plain |text", IndentStep::Indent, "<none>"},
                      IndentCase{"bullet", "- it|em", IndentStep::Indent, "  - it|em"},
                      IndentCase{"ordered", "x\n12. it|em", IndentStep::Indent, "x\n  12. it|em"},
                      IndentCase{"task", "  - [ ] t|", IndentStep::Indent, "    - [ ] t|"},
                      IndentCase{"out_two", "    - it|em", IndentStep::Outdent, "  - it|em"},
                      IndentCase{"out_tab", "\t* i|t", IndentStep::Outdent, "* i|t"},
                      IndentCase{"out_none", "- it|em", IndentStep::Outdent, "<none>"},
                      IndentCase{"cursor_in_indent", "  |- item", IndentStep::Outdent, "|- item"}),
    [](const auto& info) { return info.param.name; });

// With fewer than two leading blanks, the outdent must stop at the bullet and not eat into it.
TEST(ListIndent, OutdentWithOneLeadingBlankRemovesOnlyThatBlank) {
    auto m = parse(" - it|em");
    EXPECT_EQ(render(m.text, list_indent_edit(m.text, m.a, IndentStep::Outdent)), "- it|em");
}

class ToggleComment : public ::testing::TestWithParam<Case> {};
TEST_P(ToggleComment, Toggles) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, toggle_comment_edit(m.text, m.a, m.b)), GetParam().expected);
}
// Whole lines are wrapped even if only part is selected, and blanks at the end are dropped while
// leading ones stay outside the marker. "<!-->" begins with the opening marker and ends with the
// closing one, but the two overlap, so it counts as plain text and is wrapped.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleComment,
                         ::testing::Values(Case{"line", "te|xt", "<!-- text -->|"},
                                           Case{"two_lines", "[a\nb]  ", "<!-- a\nb -->|"},
                                           Case{"uncomment", "[  <!-- a\nb --> ]", "  a\nb|"},
                                           Case{"blank", "  |  ", "    <!--  -->|"},
                                           Case{"short_marker", "<!-->|", "<!-- <!--> -->|"}),
                         case_name);

class ToggleCheckbox : public ::testing::TestWithParam<Case> {};
TEST_P(ToggleCheckbox, Toggles) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, toggle_checkbox_edit(m.text, m.a, m.b)), GetParam().expected);
}
// An existing bullet is replaced, not kept in front of the box, so "* item" becomes "- [ ] item".
// Either x or X counts as checked. The cursor ends up behind the last line touched.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleCheckbox,
                         ::testing::Values(Case{"plain", "buy |milk", "- [ ] buy milk|"},
                                           Case{"unchecked", "  - [ ] t|", "  - [x] t|"},
                                           Case{"checked_upper", "- [X] t|", "- [ ] t|"},
                                           Case{"star_bullet", "* it|em", "- [ ] item|"},
                                           Case{"empty_line", "|", "- [ ] |"},
                                           Case{"block", "[a\n- b]", "- [ ] a\n- [ ] b|"}),
                         case_name);

class ToggleBlockquote : public ::testing::TestWithParam<Case> {};
TEST_P(ToggleBlockquote, Toggles) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, toggle_blockquote_edit(m.text, m.a, m.b)), GetParam().expected);
}
// Markers are removed only if every non-blank line has one; otherwise each line gets another, so a
// quoted line in a mixed block becomes "> > a". Blank lines do not count in that decision, yet
// they are quoted when adding. Removal keeps the indentation before the marker. The selection
// spans the whole result.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleBlockquote,
                         ::testing::Values(Case{"add", "[a\n\nb]", "[> a\n> \n> b]"},
                                           Case{"mixed_adds", "[> a\nb]", "[> > a\n> b]"},
                                           Case{"remove", "[> a\n\n>\n  > b]", "[a\n\n\n  b]"},
                                           Case{"blank_only", "[ \n]", "<none>"}),
                         case_name);

class WrapCallout : public ::testing::TestWithParam<Case> {};
TEST_P(WrapCallout, Wraps) {
    auto m = parse(GetParam().input);
    // The braces hold the callout title and the text used as content when the selected lines are
    // blank.
    EXPECT_EQ(render(m.text, wrap_callout_edit(m.text, m.a, m.b, {"提示", "内容"})),
              GetParam().expected);
}
// A line that is already quoted joins the callout as it is, without a second marker.
TEST(WrapCallout, EnglishTitleAndPlaceholder) {
    for (auto [input, expected] : {std::pair{"[a\n> b]", "[> [!NOTE] Note\n> a\n> b]"},
                                   std::pair{"  |", "[> [!NOTE] Note\n> Content]"}}) {
        auto m = parse(input);
        EXPECT_EQ(render(m.text, wrap_callout_edit(m.text, m.a, m.b, {"Note", "Content"})),
                  expected);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, WrapCallout,
                         ::testing::Values(Case{"lines", "[a\n> b]", "[> [!NOTE] 提示\n> a\n> b]"},
                                           Case{"blank", "  |", "[> [!NOTE] 提示\n> 内容]"}),
                         case_name);

// The whole line goes between the fences although the cursor is inside the word. The cursor lands
// right after the opening backticks, where Markdown expects the language name.
TEST(WrapCodeBlock, PutsCursorAfterOpeningFence) {
    auto m = parse("x\nco|de\ny");
    EXPECT_EQ(render(m.text, wrap_code_block_edit(m.text, m.a, m.b)), "x\n```|\ncode\n```\ny");
}

struct HeadingCase {
    const char* name;
    const char* input;
    HeadingStep step;
    const char* expected;
};
class HeadingLevel : public ::testing::TestWithParam<HeadingCase> {};
TEST_P(HeadingLevel, Adjusts) {
    const auto& c = GetParam();
    auto m = parse(c.input);
    EXPECT_EQ(render(m.text, adjust_heading_level_edit(m.text, m.a, m.b, c.step)), c.expected);
}
// Raise adds a hash and Lower removes one, so raising h2 gives h3. Only one to six hashes followed
// by a blank count as a heading: "#tag", a bare "###" and seven hashes are plain text, and raising
// them puts "# " in front. Lowering h1 removes the hash with all blanks after it. Blank lines in a
// block stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingLevel,
    ::testing::Values(HeadingCase{"raise_plain", "ti|tle", HeadingStep::Raise, "# title|"},
                      HeadingCase{"raise_h2", "## t|", HeadingStep::Raise, "### t|"},
                      HeadingCase{"raise_h6", "###### t|", HeadingStep::Raise, "<none>"},
                      HeadingCase{"lower_h2", "## t|", HeadingStep::Lower, "# t|"},
                      HeadingCase{"lower_h1", "#   t|", HeadingStep::Lower, "t|"},
                      HeadingCase{"lower_plain", "t|", HeadingStep::Lower, "<none>"},
                      HeadingCase{"raise_tag", "#tag|", HeadingStep::Raise, "# #tag|"},
                      HeadingCase{"lower_tag", "#tag|", HeadingStep::Lower, "<none>"},
                      HeadingCase{"only_hashes", "###|", HeadingStep::Raise, "# ###|"},
                      HeadingCase{"seven_hashes", "####### x|", HeadingStep::Raise, "# ####### x|"},
                      HeadingCase{"blank_stays", "[a\n\nb]", HeadingStep::Raise, "# a\n\n# b|"},
                      HeadingCase{"indented", "  ## x|", HeadingStep::Lower, "  # x|"}),
    [](const auto& info) { return info.param.name; });

struct SortCase {
    const char* name;
    const char* input;
    SortOrder order;
    const char* expected;
};
class SortLines : public ::testing::TestWithParam<SortCase> {};
TEST_P(SortLines, Sorts) {
    const auto& c = GetParam();
    auto m = parse(c.input);
    EXPECT_EQ(render(m.text, sort_selected_lines_edit(m.text, m.a, m.b, c.order)), c.expected);
}
// Lines compare without regard to case, and ties are settled by bytes, so "A" comes before "a".
// Case folding reaches beyond ASCII: É and é count as equal, which lets the second letter place
// "éa" before "Éclair". Plain byte order would put them the other way round. An order that is
// already right gives no edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortLines,
    ::testing::Values(SortCase{"ties_by_bytes", "[b\nA\na]", SortOrder::Ascending, "[A\na\nb]"},
                      SortCase{"descending", "[b\nA\nc]", SortOrder::Descending, "[c\nb\nA]"},
                      SortCase{"sorted", "[a\nb]", SortOrder::Ascending, "<none>"},
                      SortCase{"one_line", "b|", SortOrder::Ascending, "<none>"},
                      SortCase{"unicode_case", "[Éclair\néa\nz]", SortOrder::Ascending,
                               "[z\néa\nÉclair]"}),
    [](const auto& info) { return info.param.name; });

// A run of blank lines, including those with only spaces or tabs, shrinks to one empty line
// outside fences.
TEST(CollapseBlankLines, KeepsFencedBlocksAndEmptiesRuns) {
    EXPECT_EQ(collapse_blank_lines("a\n\n  \n\t\nb"), "a\n\nb");
    EXPECT_EQ(collapse_blank_lines("```\n\n\n```\n\n\nx"), "```\n\n\n```\n\nx");
    // The backtick line closes the tilde fence, so the blank lines after it are collapsed again.
    EXPECT_EQ(collapse_blank_lines("~~~\n\n\n```\n\n\n"), "~~~\n\n\n```\n");
    EXPECT_EQ(collapse_blank_lines("plain"), "plain");
}

struct WrapCase {
    const char* name;
    const char* input;
    const char* expected;
};
class InlineWrap : public ::testing::TestWithParam<WrapCase> {};
TEST_P(InlineWrap, Toggles) {
    auto m = parse(GetParam().input);
    EXPECT_EQ(render(m.text, toggle_inline_wrap_edit(m.text, m.a, m.b, "**", "**", "bold")),
              GetParam().expected);
}
// Markers are taken off whether they lie inside the selection or just around it. An empty pair
// around the cursor is removed too, so toggling twice without typing does not nest markers. With
// nothing selected the placeholder is inserted and selected, ready to be typed over.
INSTANTIATE_TEST_SUITE_P(Cases, InlineWrap,
                         ::testing::Values(WrapCase{"wrap", "a [b] c", "a **[b]** c"},
                                           WrapCase{"placeholder", "a | c", "a **[bold]** c"},
                                           WrapCase{"unwrap_inside", "a [**b**] c", "a [b] c"},
                                           WrapCase{"unwrap_around", "a **[b]** c", "a [b] c"},
                                           WrapCase{"empty_markers_around_cursor", "**|**", "|"}),
                         [](const auto& info) { return info.param.name; });

struct PairCase {
    const char* name;
    const char* input;
    const char* typed;
    const char* expected;
};
class AutoPair : public ::testing::TestWithParam<PairCase> {};
TEST_P(AutoPair, Pairs) {
    const auto& c = GetParam();
    auto m = parse(c.input);
    EXPECT_EQ(render(m.text, compute_auto_pair_edit(m.text, m.a, m.b, c.typed)), c.expected);
}
// An opening bracket is paired before a blank, at the end or before a closing bracket, but not
// before a letter or "。". Typing a closer that is already next just steps over it. Quotes also
// look backwards and are not paired after a letter. With a selection the typed character goes on
// both sides and the selection stays on the same text: "[中文]" moves from 0 to 6 to 1 to 7.
INSTANTIATE_TEST_SUITE_P(Cases, AutoPair,
                         ::testing::Values(PairCase{"before_letter", "|x", "(", "<none>"},
                                           PairCase{"before_blank", "| x", "(", "(|) x"},
                                           PairCase{"at_end", "a |", "[", "a [|]"},
                                           PairCase{"before_close", "(|)", "(", "((|))"},
                                           PairCase{"before_cjk_punct", "|。", "(", "<none>"},
                                           PairCase{"step_over", "(|)", ")", "()|"},
                                           PairCase{"quote_after_letter", "a|", "\"", "<none>"},
                                           PairCase{"quote_after_blank", "a |", "\"", "a \"|\""},
                                           PairCase{"backtick_after_backtick", "`|", "`", "<none>"},
                                           PairCase{"wrap_star", "a [sel] b", "*", "a *[sel]* b"},
                                           PairCase{"wrap_paren_cjk", "[中文]", "(", "([中文])"},
                                           PairCase{"wrap_other", "[x]", "a", "<none>"},
                                           PairCase{"apostrophe_no_pair", "|", "'", "<none>"},
                                           PairCase{"two_chars", "|", "((", "<none>"}),
                         [](const auto& info) { return info.param.name; });

// The rendered string would look the same if ")" were replaced by itself, so this checks directly
// that the edit leaves the text alone. An edit is still returned, because the cursor has to move
// from 1 to 2.
TEST(AutoPair, StepOverChangesNothingButTheCursor) {
    auto edit = compute_auto_pair_edit("()", 1, 1, ")");
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->changes_text());
    EXPECT_EQ(edit->selection_start, 2u);
}

// The range spans both halves around the cursor: position 2 in "a[]b" gives 1 to 3. Both
// neighbours must exist and match, so either end of "()" gives nothing.
TEST(PairBackspace, DeletesEmptyPairsOnly) {
    EXPECT_EQ(pair_backspace_range("a[]b", 2), (std::pair<size_t, size_t>{1, 3}));
    EXPECT_EQ(pair_backspace_range("\"\"", 1), (std::pair<size_t, size_t>{0, 2}));
    EXPECT_FALSE(pair_backspace_range("(]", 1));
    EXPECT_FALSE(pair_backspace_range("()", 0));
    EXPECT_FALSE(pair_backspace_range("()", 2));
}

}  // namespace
}  // namespace ombrix::app::text_transforms_test
