/*
 * Feeds hand-made mention lines, linking notes and outgoing names to build_links_model and checks
 * the rows and the count that come out. A linking note appears either through its mention lines or
 * as one name row, and counts once either way. Whether an outgoing target exists is asked through
 * a callback, so no vault is needed.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "ui/right_sidebar/links_model.hpp"

namespace links_model_test {

using namespace ombrix;
using namespace ombrix::app;

namespace {

// The path is made from the title, so "b" lies at "/v/b.md". The case of the linker named by its
// path depends on that.
vault::VaultTaskItem line_of(std::string title, size_t line) {
    return {.path = "/v/" + title + ".md", .title = title, .text = "see [[Open]]", .line = line};
}

TEST(LinksModelTest, EachLinkingNoteShowsOnce) {
    struct Case {
        const char* what;
        std::vector<vault::VaultTaskItem> mentions;
        std::vector<std::string> graph;
        std::vector<std::string> other;
        size_t count;  // linking notes, each once
    };
    // In the second case Alpha has a mention line while Beta and Gamma have none, so those two
    // become name rows and the count is 1 + 2 = 3. Where titles differ only in case, the two
    // spellings must count as one note.
    const Case cases[] = {
        {"two lines of one note: two mention rows, no name row, one note",
         {line_of("Alpha", 3), line_of("Alpha", 9)},
         {"Alpha"},
         {},
         1},
        {"a linker whose lines were not returned gets one name row",
         {line_of("Alpha", 3)},
         {"Alpha", "Beta", "Gamma"},
         {"Beta", "Gamma"},
         3},
        {"titles compare without case", {line_of("alpha", 1)}, {"Alpha"}, {}, 1},
        {"Unicode case too", {line_of("über", 1)}, {"ÜBER"}, {}, 1},
        {"nothing at all", {}, {}, {}, 0},
        {"graph only", {}, {"Beta"}, {"Beta"}, 1},
        {"a linker named by its path is matched by its path", {line_of("b", 2)}, {"sub/b"}, {}, 1},
    };
    for (const auto& c : cases) {
        std::vector<LinkingNote> graph;
        // Linkers other than "sub/b" get no path and can be matched by title only.
        for (const std::string& name : c.graph) {
            // The path-named linker lies where its mention line says.
            graph.push_back({name, name == "sub/b" ? std::optional<std::filesystem::path>("/v/b.md")
                                                   : std::nullopt});
        }
        LinksModel m =
            build_links_model(c.mentions, graph, {}, [](std::string_view) { return true; });
        EXPECT_EQ(m.other_backlinks, c.other) << c.what;
        EXPECT_EQ(m.backlink_count, c.count) << c.what;
        // No note appears both as mention rows and as a name row.
        std::set<std::string> titles;
        for (const auto& item : c.mentions) titles.insert(item.title);
        // This set compares exact spelling, so case variants are caught by the comparison with the
        // expected rows above.
        for (const auto& name : m.other_backlinks) EXPECT_FALSE(titles.contains(name)) << c.what;
    }
}

// The mention scan stops at 50 lines; the count is the number of linking
// notes, not of the lines the scan returned.
TEST(LinksModelTest, CountIsTheLinkingNotesWhenTheScanStops) {
    std::vector<vault::VaultTaskItem> lines;
    std::vector<LinkingNote> graph;
    for (int n = 0; n < 40; ++n) {
        const std::string title = fmt::format("N{}", n);
        graph.push_back({title, std::filesystem::path(fmt::format("/v/{}.md", title))});
        // The first notes have several lines each; the scan stopped at 50.
        for (int k = 0; k < 3 && lines.size() < 50; ++k) lines.push_back(line_of(title, 1 + k));
    }
    ASSERT_EQ(lines.size(), 50u);
    LinksModel m = build_links_model(lines, graph, {}, [](std::string_view) { return true; });
    EXPECT_EQ(m.backlink_count, 40u);
    EXPECT_EQ(m.other_backlinks.size(), 40u - 17u);
}

TEST(LinksModelTest, MissingTargetsAreMarkedInGraphOrder) {
    // "Ideas" is left out, so it is the one target to be marked missing.
    std::set<std::string> existing{"Beta", "Gamma"};
    std::vector<std::string> asked;
    LinksModel m = build_links_model({}, {}, {"Gamma", "Ideas", "Beta"}, [&](std::string_view n) {
        asked.emplace_back(n);
        return existing.contains(std::string(n));
    });
    // The flag means missing, the opposite of the callback's answer. The rows keep the order of
    // the input, which is deliberately not alphabetical.
    EXPECT_EQ(m.outgoing,
              (std::vector<OutgoingRow>{{"Gamma", false}, {"Ideas", true}, {"Beta", false}}));
    // One lookup for each target, with no repeats.
    EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
}  // namespace links_model_test
