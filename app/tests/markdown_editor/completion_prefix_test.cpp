/*
 * Checks how the editor finds what is being typed after "[[", "#" or "/", and how an accepted
 * completion replaces it. The first tests call the detectors on plain text and a byte offset; the
 * later ones go through an editor, where the cursor supplies the offset. A detected prefix carries
 * a start offset and the text typed so far. For links and tags the start lies after the opening
 * marks, for slash commands on the slash itself, which is why a slash completion removes the slash
 * too.
 */
#include <gtest/gtest.h>

#include "editor_test_support.hpp"
#include "markdown_editor/completion_prefix.hpp"

namespace ombrix::app::completion_prefix_test {
namespace {

using testing::editor_with;
using testing::RecordingContext;

// Puts the cursor at the end of the text, the usual place while typing. Offsets are bytes, so
// text.size() is correct for multi-byte text as well.
std::optional<CompletionPrefix> at_end(auto detector, std::string_view text) {
    return detector(text, text.size());
}

// An open "[[" counts until a "|", a closing "]]" or a line break follows it. In "[[a]] [[b" the
// closed link is passed over and the start is 8, just after the second "[[".
TEST(WikilinkPrefix, DetectsTypedLinkText) {
    EXPECT_EQ(at_end(wikilink_prefix_at, "see [["), (CompletionPrefix{6, ""}));
    EXPECT_EQ(at_end(wikilink_prefix_at, "see [[No"), (CompletionPrefix{6, "No"}));
    EXPECT_FALSE(at_end(wikilink_prefix_at, "see [[Note|"));
    EXPECT_EQ(at_end(wikilink_prefix_at, "[[a]] [[b"), (CompletionPrefix{8, "b"}));
    EXPECT_FALSE(at_end(wikilink_prefix_at, "[[a]] x"));
    EXPECT_FALSE(at_end(wikilink_prefix_at, "[[earlier line\nnow"));
    EXPECT_EQ(at_end(wikilink_prefix_at, "x\n[[中文"), (CompletionPrefix{4, "中文"}));
}

// A lone "#" at the start of the text gives nothing, while "a #" gives an empty prefix and "#tag"
// a full one.
TEST(TagPrefix, NeedsWhitespaceBeforeTheHash) {
    EXPECT_EQ(at_end(tag_prefix_at, "text #ta"), (CompletionPrefix{6, "ta"}));
    EXPECT_FALSE(at_end(tag_prefix_at, "a#b"));
    EXPECT_FALSE(at_end(tag_prefix_at, "#"));
    EXPECT_EQ(at_end(tag_prefix_at, "#tag"), (CompletionPrefix{1, "tag"}));
    EXPECT_EQ(at_end(tag_prefix_at, "a #"), (CompletionPrefix{3, ""}));
    EXPECT_FALSE(at_end(tag_prefix_at, "a # b"));
    // The ideographic space U+3000 counts as whitespace and takes three bytes, so the start is 1 +
    // 3 + 1 = 5.
    EXPECT_EQ(at_end(tag_prefix_at, "x\u3000#中文-a_b"), (CompletionPrefix{5, "中文-a_b"}));
    EXPECT_FALSE(at_end(tag_prefix_at, "a #x #y.z"));
}

// The word may hold up to 24 ASCII letters; a 25th ends the match. The start is the offset of the
// slash, so "a /t" gives 2 and not 3.
TEST(SlashPrefix, LimitsToShortAsciiWords) {
    EXPECT_EQ(at_end(slash_prefix_at, "a /t"), (CompletionPrefix{2, "t"}));
    EXPECT_EQ(at_end(slash_prefix_at, "/"), (CompletionPrefix{0, ""}));
    EXPECT_FALSE(at_end(slash_prefix_at, "/" + std::string(25, 'a')));
    EXPECT_TRUE(at_end(slash_prefix_at, "/" + std::string(24, 'a')));
    EXPECT_FALSE(at_end(slash_prefix_at, "1/2"));
    EXPECT_FALSE(at_end(slash_prefix_at, "/usr/bin"));
    EXPECT_FALSE(at_end(slash_prefix_at, "/中"));
    EXPECT_FALSE(slash_prefix_at("/中", 2));  // inside a character
}

TEST(ExtractWikilink, FindsTargetAroundOffset) {
    // The link fills bytes 2 to 20, and offset 21, right behind "]]", still belongs to it. The
    // heading stays in the target and the alias is dropped.
    std::string text = "x [[Note#Head|shown]] y";
    for (size_t offset = 2; offset <= 21; ++offset) {
        EXPECT_EQ(extract_wikilink_at_offset(text, offset), "Note#Head") << offset;
    }
    EXPECT_FALSE(extract_wikilink_at_offset(text, 1));
    EXPECT_FALSE(extract_wikilink_at_offset(text, 22));
    EXPECT_FALSE(extract_wikilink_at_offset("", 0));
    // A blank target is skipped; the next link holding the offset counts.
    EXPECT_EQ(extract_wikilink_at_offset("[[ |x]][[B]]", 7), "B");
    // Here a blank separates the links, so offset 3 touches only the one whose target is blank.
    EXPECT_FALSE(extract_wikilink_at_offset("[[ |x]] [[B]]", 3));
    EXPECT_EQ(extract_wikilink_at_offset("a\n[[ 中文 ]]\nb", 5), "中文");
}

TEST(EditorPrefixes, NoneInSingleLineOrWithSelection) {
    auto editor = editor_with("a [[No", 6, 6);
    EXPECT_EQ(editor.active_wikilink_prefix(), (CompletionPrefix{4, "No"}));
    // Even one selected byte hides the prefix, though the range still ends where the cursor stood.
    editor.selected_range = {5, 6};
    EXPECT_FALSE(editor.active_wikilink_prefix());
    auto line = editor_with("a #t", 4, 4, true);
    EXPECT_FALSE(line.active_tag_prefix());
}

TEST(CompleteWikilink, InsertsNameAndClosingBrackets) {
    RecordingContext cx;
    auto editor = editor_with("see [[No", 8, 8);
    // The last argument asks for focus, which the context counts as one request.
    editor.complete_wikilink("Note 中", cx, true);
    EXPECT_EQ(editor.content(), "see [[Note 中]]");
    EXPECT_EQ(editor.cursor(), editor.content().size());
    EXPECT_EQ(cx.focus_requests, 1);
    EXPECT_EQ(editor.history().undo_count(), 1u);
}

TEST(CompleteWikilink, StepsOverExistingBrackets) {
    RecordingContext cx;
    // The cursor sits before "]]". The completion must reuse those brackets and end behind them,
    // at 8, rather than add a second pair.
    auto editor = editor_with("[[No]] tail", 4, 4);
    editor.complete_wikilink("Note", cx);
    EXPECT_EQ(editor.content(), "[[Note]] tail");
    EXPECT_EQ(editor.cursor(), 8u);
    auto moves = cx.events_of<MarkdownEditorEvent::CursorMoved>();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().offset, 8u);
}

TEST(CompleteTag, AddsOneBlank) {
    RecordingContext cx;
    auto editor = editor_with("x #pro", 6, 6);
    editor.complete_tag("project", cx);
    EXPECT_EQ(editor.content(), "x #project ");
    // Without a tag prefix at the cursor the completion has nothing to replace and leaves the text
    // alone.
    auto nothing = editor_with("x", 1, 1);
    nothing.complete_tag("project", cx);
    EXPECT_EQ(nothing.content(), "x");
}

TEST(CompleteSlashCommand, ReplacesSlashAndTypedWord) {
    RecordingContext cx;
    auto editor = editor_with("a /tab", 6, 6);
    editor.complete_slash_command("| a | b |\n| --- | --- |\n", cx);
    EXPECT_EQ(editor.content(), "a | a | b |\n| --- | --- |\n");
    EXPECT_EQ(editor.cursor(), editor.content().size());
    // Slash commands are off in single-line inputs, so the typed word stays.
    auto line = editor_with("/tab", 4, 4, true);
    line.complete_slash_command("X", cx);
    EXPECT_EQ(line.content(), "/tab");
}

}  // namespace
}  // namespace ombrix::app::completion_prefix_test
