#include <gtest/gtest.h>

#include <fstream>

#include "search/search_helpers.hpp"

namespace ombrix::app {
namespace {

TEST(QuickJump, ParsesLinesAndHeadings) {
    using J = std::optional<SearchQuickJump>;
    EXPECT_EQ(parse_search_quick_jump(":"), J(QuickJumpLine{1}));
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
    EXPECT_EQ(parse_search_quick_jump("@"), J(QuickJumpHeading{""}));
}

TEST(LineJumpHit, ClampsAndDescribesTheLine) {
    std::string body;
    for (int i = 1; i <= 10; ++i) body += "line " + std::to_string(i) + "\n";
    vault::SearchHit hit =
        build_line_jump_hit("/v/n.md", "n", std::string_view("---\na: 1\n---\n"), body, 999);
    EXPECT_EQ(hit.line, 13u);
    EXPECT_EQ(hit.title, "📍 跳至第 10 行");
    EXPECT_EQ(hit.preview, "当前笔记 · 共 10 行 · line 10");
    EXPECT_EQ(hit.rel_path, "n");
    EXPECT_EQ(hit.path, "/v/n.md");
    EXPECT_FALSE(hit.is_file_match);
    EXPECT_EQ(hit.node_type, vault::NodeType::Markdown);

    vault::SearchHit blank = build_line_jump_hit("/v/n.md", "n", std::nullopt, "a\n   \nb", 2);
    EXPECT_EQ(blank.preview, "当前笔记 · 共 3 行 · (空行)");
    EXPECT_EQ(build_line_jump_hit("/v/n.md", "n", std::nullopt, "x", 0).line, 1u);
    vault::SearchHit empty = build_line_jump_hit("/v/n.md", "n", std::nullopt, "", 4);
    EXPECT_EQ(empty.line, 1u);
    EXPECT_EQ(empty.preview, "当前笔记 · 共 1 行 · (空行)");
    vault::SearchHit long_line =
        build_line_jump_hit("/v/n.md", "n", std::nullopt, std::string(150, 'z'), 1);
    EXPECT_EQ(long_line.preview, "当前笔记 · 共 1 行 · " + std::string(100, 'z'));
}

vault::SearchHit hit(const char* path, std::optional<size_t> line = std::nullopt) {
    vault::SearchHit h;
    h.path = path;
    h.line = line;
    h.title = std::filesystem::path(path).filename().string();
    h.rel_path = h.title;
    h.is_file_match = !line;
    h.node_type = vault::NodeType::Markdown;
    return h;
}

TEST(GroupSearchHits, GroupsByPathInFirstHitOrder) {
    std::vector<vault::SearchHit> hits{hit("/v/a.md", 1), hit("/v/b.md", 2), hit("/v//a.md", 7)};
    auto groups = group_search_hits(hits);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].path, "/v/a.md");
    ASSERT_EQ(groups[0].hits.size(), 2u);
    EXPECT_EQ(groups[0].hits[0].first, 0u);
    EXPECT_EQ(groups[0].hits[1].first, 2u);
    EXPECT_EQ(groups[0].hits[1].second.line, 7u);
    EXPECT_EQ(groups[1].hits[0].first, 1u);
    EXPECT_TRUE(group_search_hits({}).empty());
}

TEST(PrioritizeRecent, ExistingRecentFilesFirstWithoutRepeats) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("ombrix-recent-" + std::to_string(::getpid()));
    fs::create_directories(root / "sub");
    std::ofstream(root / "sub" / "r.md") << "x";
    std::ofstream(root / "l.md") << "x";
    std::vector<RecentFile> recent{{root / "gone.md", vault::NodeType::Markdown},
                                   {root / "sub" / "r.md", vault::NodeType::Markdown},
                                   {root / "sub//r.md", vault::NodeType::Markdown}};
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
    EXPECT_EQ(outside[0].rel_path, (root / "l.md").string());
    fs::remove_all(root);
}

}  // namespace
}  // namespace ombrix::app
