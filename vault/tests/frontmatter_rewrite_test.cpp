/*
 * Checks that changing a note's front matter leaves the rest of its text byte for byte as it was.
 * A table drives the main test: a row holds the header text, an edit on the parsed values and the
 * text expected back from rewrite_header, which works from the old text together with the new
 * values. The result is parsed once more, so text and values must agree. The tests after the table
 * go through a Vault on disk: the notes are written first, then the vault is opened, and the
 * outcome is compared as whole text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ombrix/vault/frontmatter.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::frontmatter_rewrite_test {
namespace {

using testing::open_vault;
using testing::TempFolder;

// One row of the table. The edit works on parsed values and never sees the text, so whatever
// survives of quotes, comments and spacing in `expected` has to come from the old header.
struct RewriteCase {
    const char* name;
    // All text before the body: the header with its blank lines before and after, or an empty
    // string for a note that has no header yet.
    std::string head;
    std::function<void(Frontmatter&)> edit;
    // Holds nullopt where the rewrite must give no header text at all, as when the last key goes.
    std::optional<std::string> expected;
};

// A header rewrite touches only the key that changed: every other key keeps
// its lines, order, quoting and comments, the blank lines after the header
// stay, and no empty key is added.
class HeaderRewrite : public ::testing::TestWithParam<RewriteCase> {};

// Parses head plus body, edits a copy of the values and rewrites the old head from them. The exact
// text is compared first and its meaning second, so a result that looks right but reads back
// differently fails too.
TEST_P(HeaderRewrite, ChangesOnlyTheKeyThatChanged) {
    const RewriteCase& c = GetParam();
    // The body follows the head with nothing between them, so the parser has to find the border
    // itself, blank lines included.
    const std::string note = c.head + "Body\n";
    ParsedNote parsed = Frontmatter::parse_with_header(note);
    // Stops here if the parser cut the head elsewhere, since the rewrite below starts from that
    // very text.
    ASSERT_EQ(parsed.head, c.head);
    Frontmatter fm = parsed.frontmatter;
    c.edit(fm);
    auto written = rewrite_header(parsed.head, fm);
    EXPECT_EQ(written, c.expected);
    if (written) {
        const std::string again = *written + "Body\n";
        // Reading the new header back must give the edited values, types included: '7' in quotes
        // comes back as text, 1300 without them as a number. A nullopt result has no header to
        // read back and skips this.
        EXPECT_EQ(Frontmatter::parse_with_header(again).frontmatter, fm);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRewrite,
    ::testing::Values(
        RewriteCase{"SetANewKey", "---\na: 1\n---\n\n",
                    [](Frontmatter& f) { f.set_extra_prop("status", "todo"); },
                    "---\na: 1\nstatus: todo\n---\n\n"},
        RewriteCase{"ChangeOneOfSeveral",
                    "---\n# mine\nb: \"quoted\"\nstatus: todo   # cycle me\nz: [1, 2]\n---\n\n\n",
                    [](Frontmatter& f) { f.cycle_status(); },
                    "---\n# mine\nb: \"quoted\"\nstatus: doing   # cycle me\nz: [1, 2]\n---\n\n\n"},
        RewriteCase{"AQuotedValuesHashIsNoComment", "---\nstatus: \"todo # now\" # why\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("status", "done"); },
                    "---\nstatus: done # why\n---\n"},
        RewriteCase{"AHashInsideAPlainValueIsText", "---\nstatus: todo#1\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("status", "done"); },
                    "---\nstatus: done\n---\n"},
        RewriteCase{"CrlfCommentKeepsItsLineEnd", "---\r\nstatus: todo  # c\r\n---\r\n",
                    [](Frontmatter& f) { f.cycle_status(); },
                    "---\r\nstatus: doing  # c\r\n---\r\n"},
        RewriteCase{"AFlowListGrowsInPlaceWithItsComment", "---\ntags: [a] # c\n---\n",
                    [](Frontmatter& f) { f.add_tag("b"); }, "---\ntags: [a, b] # c\n---\n"},
        RewriteCase{"AddATagKeepsTitleLine", "---\ntitle: Plan\nx: y\n---\n",
                    [](Frontmatter& f) { f.add_tag("work"); },
                    "---\ntitle: Plan\nx: y\ntags:\n- work\n---\n"},
        RewriteCase{"TagListInPlace", "---\ntags: [a]\nafter: 1\n---\n\n",
                    [](Frontmatter& f) { f.add_tag("b"); }, "---\ntags: [a, b]\nafter: 1\n---\n\n"},
        RewriteCase{"RemoveAKey", "---\na: 1\nstatus: done\nb: 2\n---\n\n",
                    [](Frontmatter& f) { f.cycle_status(); }, "---\na: 1\nb: 2\n---\n\n"},
        RewriteCase{"NullTitleStaysAsWritten", "---\ntitle:\na: 1\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("a", "2"); }, "---\ntitle:\na: 2\n---\n"},
        RewriteCase{"CrlfHeader", "---\r\na: 1\r\n---\r\n\r\n",
                    [](Frontmatter& f) { f.set_extra_prop("k", "v"); },
                    "---\r\na: 1\r\nk: v\r\n---\r\n\r\n"},
        RewriteCase{"LeadingBlankLines", "\n\n---\na: 1\n---\n",
                    [](Frontmatter& f) { f.add_alias("A"); },
                    "\n\n---\na: 1\naliases:\n- A\n---\n"},
        RewriteCase{"NoHeaderYet", "", [](Frontmatter& f) { f.add_tag("t"); },
                    "---\ntags:\n- t\n---\n"},
        RewriteCase{
            "CommentAfterAChangedListStays", "---\ntags: [a, b]\n# comment\ntitle: T\n---\n",
            [](Frontmatter& f) { f.tags = {"a"}; }, "---\ntags: [a]\n# comment\ntitle: T\n---\n"},
        RewriteCase{"CommentAfterARemovedKeyStays", "---\ntitle: T\n# comment\n\na: 1\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("title", ""); },
                    "---\n# comment\n\na: 1\n---\n"},
        RewriteCase{"CommentsInsideAndAfterAListStay",
                    "---\ntags:\n  - a\n# one\n  - b\n# two\n---\n",
                    [](Frontmatter& f) { f.add_tag("c"); },
                    "---\ntags:\n  - a\n# one\n  - b\n  - c\n# two\n---\n"},
        RewriteCase{"ABlockScalarsHashLineIsText", "---\nd: |\n  # not a comment\nb: 1\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("d", "x"); }, "---\nd: x\nb: 1\n---\n"},
        // Lists keep the style they were written in.
        RewriteCase{"RemovedTagKeepsTheCommentAmongTheItems",
                    "---\ntags:\n  - one\n  # keep me\n  - two\n---\n",
                    [](Frontmatter& f) { f.remove_tag("one"); },
                    "---\ntags:\n  # keep me\n  - two\n---\n"},
        RewriteCase{"AddedAliasFollowsTheIndentedItems",
                    "---\naliases:\n  - First\n  - Second\ntitle: T\n---\n",
                    [](Frontmatter& f) { f.add_alias("Third"); },
                    "---\naliases:\n  - First\n  - Second\n  - Third\ntitle: T\n---\n"},
        RewriteCase{"FlowListStaysFlow", "---\ntags: [alpha, beta]\nx: 1\n---\n",
                    [](Frontmatter& f) {
                        // Both edits happen before the rewrite, which sees the old list [alpha,
                        // beta] and the final one [alpha, gamma] but no step in between.
                        f.remove_tag("beta");
                        f.add_tag("gamma");
                    },
                    "---\ntags: [alpha, gamma]\nx: 1\n---\n"},
        RewriteCase{"FlowListKeepsItsCommentAndQuotes",
                    "---\naliases: [\"One\", two]  # mine\n---\n",
                    [](Frontmatter& f) {
                        // The new alias holds a comma, which would split it into two items inside
                        // a flow list, so it needs quotes. "One" is untouched and keeps its double
                        // quotes.
                        f.remove_alias("two");
                        f.add_alias("Hello, World");
                    },
                    "---\naliases: [\"One\", 'Hello, World']  # mine\n---\n"},
        RewriteCase{"QuotedItemThatStaysKeepsItsQuotes", "---\ntags:\n- \"one\"\n- two\n---\n",
                    [](Frontmatter& f) { f.remove_tag("two"); }, "---\ntags:\n- \"one\"\n---\n"},
        RewriteCase{"CrlfBlockList", "---\r\ntags:\r\n  - a\r\n---\r\n",
                    [](Frontmatter& f) { f.add_tag("b"); },
                    "---\r\ntags:\r\n  - a\r\n  - b\r\n---\r\n"},
        RewriteCase{"LastItemRemovedDropsTheKey", "---\ntags:\n  - a\nx: 1\n---\n",
                    [](Frontmatter& f) { f.remove_tag("a"); }, "---\nx: 1\n---\n"},
        // A number stays a number.
        RewriteCase{"NumberEditedStaysANumber", "---\nbudget: 1200\ntags:\n  - a\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("budget", "1300"); },
                    "---\nbudget: 1300\ntags:\n  - a\n---\n"},
        RewriteCase{"NumberBesideAnEditKeepsItsLine", "---\nbudget: 1200\ntags: [a]\n---\n",
                    [](Frontmatter& f) { f.add_tag("b"); },
                    "---\nbudget: 1200\ntags: [a, b]\n---\n"},
        RewriteCase{"NumberGivenTextBecomesText", "---\nbudget: 1200\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("budget", "soon"); },
                    "---\nbudget: soon\n---\n"},
        RewriteCase{"NewPropertyIsText", "---\na: x\n---\n",
                    [](Frontmatter& f) { f.set_extra_prop("count", "7"); },
                    "---\na: x\ncount: '7'\n---\n"},
        RewriteCase{"LastKeyRemoved", "---\nstatus: done\n---\n\n",
                    [](Frontmatter& f) { f.cycle_status(); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole note keeps every byte the edit does not mean to change.
TEST(NoteEdits, ReadingTheNoteInPartsGivesItBackByteForByte) {
    // The blank line after the closing line belongs to the header part: the body begins at "Body",
    // and only header plus body together give the file.
    TempFolder dir;
    const std::string text = "---\na: 1\n---\n\nBody\n\n- [ ] t\n";
    dir.write("n.md", text);
    Vault vault = open_vault(dir);
    auto parts = vault.read_note_full(dir.path() / "n.md");
    ASSERT_TRUE(parts.has_value());
    ASSERT_TRUE(parts->header.has_value());
    EXPECT_EQ(*parts->header + parts->body, text);
    EXPECT_EQ(parts->body, "Body\n\n- [ ] t\n");
}

TEST(NoteEdits, TickingATaskChangesOnlyItsBox) {
    TempFolder dir;
    dir.write("n.md", "---\na: 1\n---\n\nBody\n\n- [ ] t\n");
    Vault vault = open_vault(dir);
    // Line 3 of the body, as the editor numbers it: line 7 of the file.
    EXPECT_FALSE(complete_task_at_line(vault, dir.path() / "n.md", 7).value_or(true));
    ASSERT_TRUE(complete_task_at_line(vault, dir.path() / "n.md", 3).value_or(false));
    EXPECT_EQ(dir.read("n.md"), "---\na: 1\n---\n\nBody\n\n- [x] t\n");
}

TEST(NoteEdits, LinkingAMentionKeepsTheBlankLinesAfterTheHeader) {
    TempFolder dir;
    dir.write("Delta.md", "x\n");
    dir.write("n.md", "---\na: 1\n---\n\nAbout Delta\n");
    Vault vault = open_vault(dir);
    // The call must succeed and also report that it linked something. The file check after it
    // would notice a lost blank line, which a comparison of the body alone would miss.
    ASSERT_TRUE(link_mention_in_note(vault, dir.path() / "n.md", "Delta").value_or(false));
    EXPECT_EQ(dir.read("n.md"), "---\na: 1\n---\n\nAbout [[Delta]]\n");
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_rewrite_test
