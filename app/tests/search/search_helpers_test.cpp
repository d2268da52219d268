/*
 * Tests the steps from a typed query to a list of search hits and a selection in it. A query may
 * parse into a jump to a line or heading, from which hits are built; other hits are grouped by
 * file or reordered so that recent files lead. The selection functions keep an index valid as the
 * list changes, and a last function turns the Chinese texts of hits into English. The hit function
 * below builds the sample input.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "search/search_helpers.hpp"

namespace ombrix::app::search_helpers_test {
namespace {

TEST(QuickJump, ParsesLinesAndHeadings) {
    using J = std::optional<SearchQuickJump>;
    EXPECT_EQ(parse_search_quick_jump(":"), J(QuickJumpLine{1}));
    // Lines count from 1, so zero and a missing number both mean the first line.
    EXPECT_EQ(parse_search_quick_jump(":0"), J(QuickJumpLine{1}));
    EXPECT_EQ(parse_search_quick_jump(" : +5 "), J(QuickJumpLine{5}));
    EXPECT_EQ(parse_search_quick_jump(":18446744073709551615"),
              J(QuickJumpLine{18446744073709551615ull}));
    for (const char* absent :
         {":-3", ":abc", ":+", ":-", ":++5", ":18446744073709551616", ":5x", "plain", "", "  "}) {
        EXPECT_EQ(parse_search_quick_jump(absent), std::nullopt) << absent;
    }
    EXPECT_EQ(parse_search_quick_jump("@ Intro "), J(QuickJumpHeading{"intro"}));
    EXPECT_EQ(parse_search_quick_jump("@ÉTÉ"), J(QuickJumpHeading{"été"}));
    // An empty heading query is still a jump, distinct from no result; with an empty filter the
    // heading list comes back whole.
    EXPECT_EQ(parse_search_quick_jump("@"), J(QuickJumpHeading{""}));
}

TEST(LineJumpHit, ClampsAndDescribesTheLine) {
    std::string body;
    for (int i = 1; i <= 10; ++i) body += "line " + std::to_string(i) + "\n";
    // The line as the editor numbers it, whatever front matter is above.
    vault::SearchHit hit = build_line_jump_hit("/v/n.md", "n", body, 999);
    // The final newline does not add an eleventh line, so 999 is clamped to 10.
    EXPECT_EQ(hit.line, 10u);
    EXPECT_EQ(hit.title, "📍 跳至第 10 行");
    EXPECT_EQ(hit.preview, "当前笔记 · 共 10 行 · line 10");
    EXPECT_EQ(hit.rel_path, "n");
    EXPECT_EQ(hit.path, "/v/n.md");
    EXPECT_FALSE(hit.is_file_match);
    EXPECT_EQ(hit.node_type, vault::NodeType::Markdown);

    vault::SearchHit blank = build_line_jump_hit("/v/n.md", "n", "a\n   \nb", 2);
    EXPECT_EQ(blank.preview, "当前笔记 · 共 3 行 · (空行)");
    EXPECT_EQ(build_line_jump_hit("/v/n.md", "n", "x", 0).line, 1u);
    vault::SearchHit empty = build_line_jump_hit("/v/n.md", "n", "", 4);
    // An empty body still counts as one blank line, which keeps the line number at 1 or above.
    EXPECT_EQ(empty.line, 1u);
    EXPECT_EQ(empty.preview, "当前笔记 · 共 1 行 · (空行)");
    vault::SearchHit long_line = build_line_jump_hit("/v/n.md", "n", std::string(150, 'z'), 1);
    EXPECT_EQ(long_line.preview, "当前笔记 · 共 1 行 · " + std::string(100, 'z'));
}

vault::SearchHit hit(const char* path, std::optional<size_t> line = std::nullopt) {
    vault::SearchHit h;
    h.path = path;
    h.line = line;
    h.title = std::filesystem::path(path).filename().string();
    h.rel_path = h.title;
    // A hit without a line stands for the file itself.
    h.is_file_match = !line;
    h.node_type = vault::NodeType::Markdown;
    return h;
}

TEST(GroupSearchHits, GroupsByPathInFirstHitOrder) {
    // The double slash is deliberate input: filesystem paths compare by their parts, so "/v//a.md"
    // belongs to the first group.
    std::vector<vault::SearchHit> hits{hit("/v/a.md", 1), hit("/v/b.md", 2), hit("/v//a.md", 7)};
    auto groups = group_search_hits(hits);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].path, "/v/a.md");
    ASSERT_EQ(groups[0].hits.size(), 2u);
    EXPECT_EQ(groups[0].hits[0].first, 0u);
    // The number kept with a hit is its index in the flat list, here 2 and not 1, so a selection
    // still refers to the same hit when the view is grouped.
    EXPECT_EQ(groups[0].hits[1].first, 2u);
    EXPECT_EQ(groups[0].hits[1].second.line, 7u);
    EXPECT_EQ(groups[1].hits[0].first, 1u);
    EXPECT_TRUE(group_search_hits({}).empty());
}

TEST(PrioritizeRecent, ExistingRecentFilesFirstWithoutRepeats) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that overlap from sharing a directory.
    fs::path root = fs::temp_directory_path() / ("ombrix-recent-" + std::to_string(::getpid()));
    fs::create_directories(root / "sub");
    std::ofstream(root / "sub" / "r.md") << "x";
    std::ofstream(root / "l.md") << "x";
    // The first file is not created and must be left out; the other two entries name one file in
    // two spellings and must yield one hit.
    std::vector<RecentFile> recent{{root / "gone.md", vault::NodeType::Markdown},
                                   {root / "sub" / "r.md", vault::NodeType::Markdown},
                                   {root / "sub//r.md", vault::NodeType::Markdown}};
    // The pointer is valid only until the full expression ends, which suffices because hit copies
    // the text. The nested file is listed here as well, so it must not appear a second time after
    // the recent one.
    std::vector<vault::SearchHit> listing{hit((root / "l.md").c_str()),
                                          hit((root / "sub" / "r.md").c_str())};
    auto result = prioritize_recent_search_hits(listing, root, recent);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].path, root / "sub" / "r.md");
    EXPECT_EQ(result[0].rel_path, "sub/r.md");
    EXPECT_EQ(result[0].title, "r.md");
    EXPECT_EQ(result[0].preview, "🕒 最近访问 · sub/r.md");
    EXPECT_TRUE(result[0].is_file_match);
    EXPECT_FALSE(result[0].line);
    EXPECT_EQ(result[1].path, root / "l.md");

    auto outside = prioritize_recent_search_hits({}, root / "sub",
                                                 {{root / "l.md", vault::NodeType::Markdown}});
    ASSERT_EQ(outside.size(), 1u);
    // A file outside the root has no path below it to show, so its full path is used.
    EXPECT_EQ(outside[0].rel_path, (root / "l.md").string());
    fs::remove_all(root);
}

TEST(SearchSelection, ClampAndWrappingSteps) {
    // (selected, count) -> clamped
    const std::tuple<size_t, size_t, size_t> clamps[] = {
        {0, 0, 0}, {5, 0, 0}, {2, 3, 2}, {7, 3, 2}, {0, 1, 0},
    };
    for (auto [selected, count, expected] : clamps)
        EXPECT_EQ(clamp_search_selection(selected, count), expected) << selected << "/" << count;
    // (selected, count, step) -> new index
    const std::tuple<size_t, size_t, int64_t, size_t> steps[] = {
        {0, 0, 1, 0},  {2, 3, 1, 0}, {0, 3, -1, 2}, {9, 3, 1, 0},
        {9, 3, -1, 1}, {1, 3, 7, 2}, {1, 3, -7, 0}, {0, 1, 1, 0},
    };
    for (auto [selected, count, step, expected] : steps)
        EXPECT_EQ(step_search_selection_index(selected, count, step), expected)
            << selected << "/" << count << " " << step;
}

TEST(SearchSelection, GroupedViewScrollsToTheGroup) {
    std::vector<vault::SearchHit> hits{hit("/v/a.md"), hit("/v/a.md"), hit("/v/b.md"),
                                       hit("/v/c.md"), hit("/v/b.md")};
    // The groups are a, b and c in order of first hit, so hit 4, the second one in b, scrolls to
    // item 1. An index past the hits falls back to item 0.
    const std::pair<size_t, size_t> grouped[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 1}, {9, 0}};
    for (auto [selected, item] : grouped)
        EXPECT_EQ(search_scroll_item(hits, selected, true), item) << selected;
    // Ungrouped, rows and hits coincide and the index is returned as it is.
    EXPECT_EQ(search_scroll_item(hits, 4, false), 4u);
}

TEST(HeadingJumpHits, NumberedAndFilteredByCase) {
    std::vector<NoteHeading> headings{{"Intro", 1}, {" Setup Guide ", 2}, {"Über setup", 3}};
    auto all = build_heading_jump_hits("/v/n.md", headings, "");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].title, "## Setup Guide");
    EXPECT_EQ(all[1].rel_path, "Setup Guide");
    EXPECT_EQ(all[1].preview, "H2 大纲标题 #2");
    EXPECT_FALSE(all[1].line);
    EXPECT_EQ(all[1].path, "/v/n.md");
    auto setup = build_heading_jump_hits("/v/n.md", headings, "setup");
    ASSERT_EQ(setup.size(), 2u);
    // The number counts matches, not headings in the note: the same heading was #2 in the
    // unfiltered list.
    EXPECT_EQ(setup[0].preview, "H2 大纲标题 #1");
    EXPECT_EQ(setup[1].title, "### Über setup");
    EXPECT_EQ(setup[1].preview, "H3 大纲标题 #2");
    EXPECT_EQ(build_heading_jump_hits("/v/n.md", headings, "über").size(), 1u);
    EXPECT_TRUE(build_heading_jump_hits("/v/n.md", headings, "none").empty());
}

}  // namespace
TEST(SearchHelpers, TheSearchsOwnTextsReadInEnglish) {
    struct Case {
        const char* text;
        const char* english;
    };
    // Texts are recognised by their whole shape from the start, so a note's own line that merely
    // contains such words stays as written. File names, numbers and quoted lines pass through
    // unchanged. Several of these shapes are the previews expected in the tests above, so a change
    // of wording there has to be made here too.
    const Case cases[] = {
        {"文件匹配: Notes/plan.md", "File match: Notes/plan.md"},
        {"🕒 最近访问 · plan.md", "🕒 Recent · plan.md"},
        {"📍 跳至第 12 行", "📍 Go to line 12"},
        {"当前笔记 · 共 40 行 · first line", "This note · 40 lines · first line"},
        {"当前笔记 · 共 3 行 · (空行)", "This note · 3 lines · (empty line)"},
        {"H2 大纲标题 #3", "H2 heading #3"},
        {"H 大纲标题 #3", "H 大纲标题 #3"},  // no number: not the heading shape
        {"a line of the note 文件匹配: x", "a line of the note 文件匹配: x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(english_hit_text(c.text), c.english) << c.text;
}

}  // namespace ombrix::app::search_helpers_test
