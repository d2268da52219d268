/*
 * Pins down vault search at two levels: the rule that decides whether one text matches a query,
 * and the search that applies it to file names, relative paths and lines of files on disk. The
 * vault tests write files into a temporary folder first, then open the vault and search it, so the
 * files are there when the vault is opened. Expected hits depend on tree order, on name hits
 * standing before line hits, and on limits of 3 lines per file and 80 hits in total. Two later
 * tests use the matching rule itself as the reference for what the faster vault search must
 * return.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ombrix/vault/search.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace search_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr SearchOptions kDefault{};
// The options are set by position: case sensitive, whole word, names only. Reordering the fields
// of SearchOptions would still compile, since all three take a bool, but would silently change
// what these constants ask for.
constexpr SearchOptions kCase{true, false, false};
constexpr SearchOptions kWord{false, true, false};
constexpr SearchOptions kNames{false, false, true};

// Reduces hits to their preview texts so that a whole result list, order included, can be compared
// in one expectation.
std::vector<std::string> previews(const std::vector<SearchHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.preview);
    return out;
}

}  // namespace

// An empty query matches any text, even an empty one under whole word. For whole word, both
// neighbours of an occurrence count: the end of the text and "." leave it free, while letters,
// digits and "_" glue it.
TEST(TextMatchesQueryTest, Table) {
    struct Case {
        const char* text;
        const char* query;
        SearchOptions options;
        bool expected;
    };
    const Case cases[] = {
        {"anything", "", kDefault, true},
        {"", "", kWord, true},
        {"A PLAN here", "plan", kDefault, true},
        {"A PLAN here", "plan", kCase, false},
        {"a plan here", "PLAN", kDefault, true},
        {"x ab.", "ab", kWord, true},
        {"ab", "ab", kWord, true},
        {"xab", "ab", kWord, false},
        {"ab_c", "ab", kWord, false},
        {"ab1", "ab", kWord, false},
        // The first occurrence is glued, a later one is free.
        {"abab ab", "ab", kWord, true},
        // Occurrences do not overlap: "aa" in "aaa" is found at 0 only.
        {"aaa", "aa", kWord, false},
        // Chinese characters are letters, so they glue.
        {"我的知识库笔记", "知识", kWord, false},
        {"我的 知识 库", "知识", kWord, true},
        {"我的知识库笔记", "知识", kDefault, true},
        // Full Unicode lower-casing on both sides.
        {"STRASSE ÉCOLE", "école", kDefault, true},
        {"ΟΔΟΣ", "οδος", kDefault, true},
        {"Kelvin \u212A", "k", kWord, true},
        {"\u0130stanbul", "i\u0307stanbul", kDefault, true},
        {"café", "CAFÉ", kDefault, true},
        {"café", "CAFÉ", kCase, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_matches_query(c.text, c.query, c.options), c.expected)
            << "text «" << c.text << "» query «" << c.query << "»";
    }
}

// A query of blanks is trimmed to nothing and becomes a file listing. Folders come before files,
// so A/inner.md leads although b.md was written first.
TEST(SearchVaultTest, EmptyQueryListsFilesInTreeOrderWithoutReading) {
    TempFolder dir;
    dir.write("b.md", "x");
    dir.write("A/inner.md", "x");
    // Not valid UTF-8: listing must not read it.
    dir.write("a.md", std::string("\xff\xfe"));
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "   ");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(previews(hits), (std::vector<std::string>{"A/inner.md", "a.md", "b.md"}));
    for (const auto& h : hits) {
        EXPECT_TRUE(h.is_file_match);
        EXPECT_FALSE(h.line.has_value());
        EXPECT_EQ(h.preview, h.rel_path);
    }
    EXPECT_EQ(hits[0].title, "inner.md");
    EXPECT_EQ(hits[0].path, vault.root() / "A/inner.md");
    // An empty note cache shows that the listing came from the tree alone. A listing that opened
    // files would have to cope with the invalid bytes in a.md.
    EXPECT_EQ(vault.cache_size(), 0u);
}

TEST(SearchVaultTest, EmptyQueryStopsAtEightyFiles) {
    TempFolder dir;
    // The numbers run from 1000 to 1094, all four digits wide, so name order equals numeric order
    // and the 80th file is f1079.md.
    for (int i = 0; i < 95; ++i) dir.write(fmt::format("f{}.md", 1000 + i), "x");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "");
    ASSERT_EQ(hits.size(), 80u);
    EXPECT_EQ(hits.front().rel_path, "f1000.md");
    EXPECT_EQ(hits.back().rel_path, "f1079.md");
}

TEST(SearchVaultTest, FindsNamesAndLinesIgnoringCase) {
    TempFolder dir;
    dir.write("Plan.md", "intro\nthe PLAN is\n");
    dir.write("other.md", "nothing\n  We plan  \n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, " plan ");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[0].is_file_match);
    EXPECT_EQ(hits[0].preview, "文件匹配: Plan.md");
    EXPECT_EQ(hits[0].title, "Plan.md");
    EXPECT_EQ(hits[0].node_type, NodeType::Markdown);
    // Tree order compares lower-cased names: other.md before Plan.md.
    EXPECT_FALSE(hits[1].is_file_match);
    EXPECT_EQ(hits[1].line, 2u);
    EXPECT_EQ(hits[1].preview, "We plan");
    EXPECT_EQ(hits[1].rel_path, "other.md");
    EXPECT_EQ(hits[2].line, 2u);
    EXPECT_EQ(hits[2].preview, "the PLAN is");
    EXPECT_EQ(hits[2].rel_path, "Plan.md");

    // With case kept, "plan" misses both the name Plan.md and the line with PLAN, which leaves the
    // one line in other.md.
    auto exact = search_vault_with_options(vault, "plan", std::nullopt, kCase);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].rel_path, "other.md");
}

// The slash in the query cannot occur in a file name, so this hit can come only from the relative
// path. The preview then shows that path instead of the bare name.
TEST(SearchVaultTest, RelativePathMatchesWhenTheNameDoesNot) {
    TempFolder dir;
    dir.write("Projects/alpha.md", "x");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "projects/al");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].preview, "文件匹配: Projects/alpha.md");
}

TEST(SearchVaultTest, AtMostThreeLinesPerFileAndLineNumbersAcrossCrLf) {
    TempFolder dir;
    dir.write("a.md", "hit 1\r\nno\r\nhit 2\r\nhit 3\r\nhit 4\r\nhit 5\r\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "hit");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].line, 1u);
    EXPECT_EQ(hits[1].line, 3u);
    EXPECT_EQ(hits[2].line, 4u);
    EXPECT_EQ(hits[2].preview, "hit 3");
}

// a.md precedes key.md in the tree, yet the name hit of key.md goes first. A file that matches by
// name and by content is listed twice, once in each group.
TEST(SearchVaultTest, FileHitsComeBeforeAllLineHits) {
    TempFolder dir;
    dir.write("a.md", "key one\n");
    dir.write("key.md", "key two\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "key");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].rel_path, "key.md");
    EXPECT_TRUE(hits[0].is_file_match);
    EXPECT_EQ(hits[1].rel_path, "a.md");
    EXPECT_EQ(hits[2].rel_path, "key.md");
    EXPECT_FALSE(hits[2].is_file_match);
}

// The image pic.png has the word only in its bytes and gives no hit, while secret.png is found by
// its name. The canvas is searched as plain text with ordinary line numbers.
TEST(SearchVaultTest, FrontMatterIsSearchedAndImagesByNameOnly) {
    TempFolder dir;
    dir.write("n.md", "---\ntags: [secret]\n---\nbody\n");
    dir.write("secret.png", "secret bytes");
    dir.write("pic.png", "secret inside");
    dir.write("board.canvas", "{\"nodes\": [\"secret\"]}\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "secret");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].rel_path, "secret.png");
    EXPECT_TRUE(hits[0].is_file_match);
    EXPECT_EQ(hits[1].rel_path, "board.canvas");
    EXPECT_EQ(hits[1].line, 1u);
    // A line of the front matter has no line number in the note's editor.
    EXPECT_EQ(hits[2].rel_path, "n.md");
    // The hit is still reported, only without a number, so code that uses line has to check it
    // even when is_file_match is false.
    EXPECT_EQ(hits[2].line, std::nullopt);
    EXPECT_FALSE(hits[2].is_file_match);
}

// A note's line hits are numbered as its editor numbers the body: after
// the front matter and the blank lines below it.
TEST(SearchVaultTest, NoteLinesCountFromTheBody) {
    struct Case {
        const char* text;
        size_t line;
    } cases[] = {
        {"---\na: 1\n---\nneedle\n", 1},
        {"---\na: 1\n---\n\n\nintro\nneedle\n", 2},
        {"---\r\na: 1\r\n---\r\n\r\nneedle\r\n", 1},
        {"no header\n\nneedle\n", 3},
        {"---\nnot: [closed\n---\nneedle\n", 4},  // no header the editor hides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder dir;
        dir.write("n.md", c.text);
        Vault vault = open_vault(dir);
        auto hits = search_vault(vault, "needle");
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].line, c.line);
    }
}

// b.md holds the word in its text and must stay out of the result. The empty cache shows that no
// note was loaded to decide this.
TEST(SearchVaultTest, NamesOnlyReadsNothing) {
    TempFolder dir;
    dir.write("word.md", "word\n");
    dir.write("b.md", "word\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault_with_options(vault, "word", std::nullopt, kNames);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].rel_path, "word.md");
    EXPECT_EQ(vault.cache_size(), 0u);
}

// The scope is a folder, not a text prefix: "in" must not let in2/match.md through, although that
// path starts with the same two letters. Both the name and the text of that file would match
// otherwise.
TEST(SearchVaultTest, FolderScope) {
    TempFolder dir;
    dir.write("in/a.md", "match\n");
    dir.write("in2/match.md", "match\n");
    dir.write("match.md", "match\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "match", "in");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].rel_path, "in/a.md");
    // An absolute folder with a trailing separator is the same scope.
    hits = search_vault(vault, "match", (vault.root() / "in/").string());
    ASSERT_EQ(hits.size(), 1u);
    // A folder that does not exist holds nothing.
    EXPECT_TRUE(search_vault(vault, "match", "missing").empty());
    // The empty query takes the listing route, which has to respect the scope too instead of
    // falling back to the whole vault.
    EXPECT_TRUE(search_vault(vault, "", "missing").empty());
}

// Of the three lines only "the ab." has the word free on both sides; "xab" and "ab_c" are glued.
// The Chinese word stands between other characters, so whole word rejects it and the plain search
// finds it.
TEST(SearchVaultTest, WholeWordAndChineseInVault) {
    TempFolder dir;
    dir.write("a.md", "xab\nab_c\nthe ab.\n");
    dir.write("b.md", "今天学习知识库\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault_with_options(vault, "ab", std::nullopt, kWord);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].line, 3u);
    EXPECT_TRUE(search_vault_with_options(vault, "知识", std::nullopt, kWord).empty());
    auto cjk = search_vault(vault, "知识");
    ASSERT_EQ(cjk.size(), 1u);
    EXPECT_EQ(cjk[0].preview, "今天学习知识库");
}

TEST(SearchVaultTest, CapsAtEightyWithFileHitsFirst) {
    TempFolder dir;
    // 30 files named after the word, each with 5 matching lines.
    for (int i = 0; i < 30; ++i) {
        dir.write(fmt::format("zeta{}.md", 100 + i), "zeta\nzeta\nzeta\nzeta\nzeta\n");
    }
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "zeta");
    ASSERT_EQ(hits.size(), 80u);
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(hits[static_cast<size_t>(i)].is_file_match);
    // 50 line hits: three from each of the first 16 files, two from the 17th.
    EXPECT_FALSE(hits[30].is_file_match);
    EXPECT_EQ(hits[30].rel_path, "zeta100.md");
    EXPECT_EQ(hits[79].rel_path, "zeta116.md");
    EXPECT_EQ(hits[79].line, 2u);
}

// The name hit sorts last in the tree but takes the first place, leaving 79 for lines. That is 26
// files with three lines, n100.md to n125.md, plus one line of n126.md. The search therefore
// cannot stop at 80 line hits before it has looked at the remaining names.
TEST(SearchVaultTest, LineHitsStopAtEighty) {
    TempFolder dir;
    for (int i = 0; i < 40; ++i) {
        dir.write(fmt::format("n{}.md", 100 + i), "omega\nomega\nomega\n");
    }
    dir.write("zz_omega.md", "no\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "omega");
    ASSERT_EQ(hits.size(), 80u);
    // The late file-name hit still comes first.
    EXPECT_EQ(hits[0].rel_path, "zz_omega.md");
    EXPECT_EQ(hits[78].rel_path, "n125.md");
    EXPECT_EQ(hits[78].line, 3u);
    EXPECT_EQ(hits[79].rel_path, "n126.md");
    EXPECT_EQ(hits[79].line, 1u);
}

// The list stops at 80 hits; whether more were found is told, and only
// then.
TEST(SearchVaultTest, TellsWhenMoreHitsThanTheListShowsWereFound) {
    // The rows sit on both sides of the limit for lines, names and listings: 80 found means more
    // is false, 81 means true. A search that stops as soon as its list is full could not tell
    // these two apart. The first row finds 96, from 32 files with three lines each.
    struct Case {
        const char* name;
        int files;
        const char* text;
        const char* query;
        size_t hits;
        bool more;
    } cases[] = {
        {"96 matching lines", 32, "omega\nomega\nomega\n", "omega", 80, true},
        {"exactly 80 lines", 80, "omega\n", "omega", 80, false},
        {"81 lines", 81, "omega\n", "omega", 80, true},
        {"79 lines", 79, "omega\n", "omega", 79, false},
        {"81 names", 81, "x\n", "note", 80, true},
        {"80 names", 80, "x\n", "note", 80, false},
        {"listing of 80 files", 80, "x\n", "", 80, false},
        {"listing of 81 files", 81, "x\n", "", 80, true},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        for (int i = 0; i < c.files; ++i) dir.write(fmt::format("note{}.md", 100 + i), c.text);
        Vault vault = open_vault(dir);
        SearchResults results = search_vault_results(vault, c.query, std::nullopt, {});
        EXPECT_EQ(results.hits.size(), c.hits) << c.name;
        EXPECT_EQ(results.more, c.more) << c.name;
        // Both entry points have to return the same hits, so the flag is extra knowledge and
        // changes nothing in the list.
        EXPECT_EQ(results.hits, search_vault(vault, c.query)) << c.name;
    }
}

// The first line holds 120 characters before needle, so the match lies beyond the cut and the
// preview does not show it, yet the line is still a hit. The limit counts characters, not bytes:
// 110 of 字 are 330 bytes in UTF-8. The second line is 104 plus 6, exactly 110 once its blanks are
// trimmed, and stays whole.
TEST(SearchVaultTest, PreviewIsTrimmedAndCutTo110Characters) {
    TempFolder dir;
    std::string line = "  ";
    for (int i = 0; i < 120; ++i) line += "字";
    line += " needle";
    std::string exact = "\t";
    for (int i = 0; i < 104; ++i) exact += "b";
    exact += "needle   ";
    dir.write("a.md", fmt::format("{}\n{}\n", line, exact));
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "needle");
    ASSERT_EQ(hits.size(), 2u);
    std::string expected;
    for (int i = 0; i < 110; ++i) expected += "字";
    EXPECT_EQ(hits[0].preview, expected);
    EXPECT_EQ(hits[1].preview, std::string(104, 'b') + "needle");
}

// One invalid byte makes the whole file unsearchable by content, even though needle itself is
// readable in it. Its name is still matched, and the search goes on to good.md instead of failing.
TEST(SearchVaultTest, UnreadableFilesGiveNameHitsOnly) {
    TempFolder dir;
    dir.write("needle bad.md", std::string("needle \xff\n"));
    dir.write("good.md", "needle\n");
    Vault vault = open_vault(dir);
    auto hits = search_vault(vault, "needle");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].rel_path, "needle bad.md");
    EXPECT_TRUE(hits[0].is_file_match);
    EXPECT_EQ(hits[1].rel_path, "good.md");
    EXPECT_EQ(hits[1].line, 1u);
}

// The byte pre-filter must never hide a line that the full rule accepts:
// special lower-case mappings and mixed scripts go through the same rule.
TEST(SearchVaultTest, CaseFoldingCornersMatchTheRule) {
    TempFolder dir;
    const std::vector<std::string> lines = {
        "the \u212Aelvin scale",  // KELVIN SIGN lower-cases to 'k'
        "\u0130stanbul trip",     // İ lower-cases to "i̇"
        "ÉCOLE normale",         "Straße", "ΟΔΟΣ end", "mixed 知识Kelvin", "plain kelvin",
    };
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\n";
    }
    dir.write("a.md", text);
    Vault vault = open_vault(dir);
    const std::vector<std::string> queries = {
        "kelvin", "KELVIN", "k", "istanbul", "i̇stanbul", "école", "STRASSE", "straße",
        "οδος",   "知识k",  "e", "ς",        "\u0307",   "ß",     "É",       "ΟΔ"};
    for (const auto& q : queries) {
        for (SearchOptions options : {kDefault, kWord, kCase}) {
            // The expected lines come from text_matches_query, applied to each line on its own, so
            // the vault search is measured against the rule and not against a hand-written list.
            std::vector<size_t> expected;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (text_matches_query(lines[i], q, options)) expected.push_back(i + 1);
            }
            // The per-file limit applies to the reference as well; without this cut a broad query
            // such as "e" could expect more lines than the search returns.
            if (expected.size() > 3) expected.resize(3);
            std::vector<size_t> got;
            for (const auto& h : search_vault_with_options(vault, q, std::nullopt, options)) {
                // Hits without a line are names, which this comparison leaves out.
                if (h.line) got.push_back(*h.line);
            }
            EXPECT_EQ(got, expected) << "query «" << q << "» case " << options.case_sensitive
                                     << " word " << options.whole_word;
        }
    }
}

// File names are matched from the tree's name list, narrowed by a byte
// search over all names at once: every file the rule accepts must still be
// found, in tree order, whatever the case folding, the options and the
// folders.
TEST(SearchVaultTest, FileNameMatchesFollowTheRuleForEveryName) {
    TempFolder dir;
    const std::vector<std::string> names = {
        "\u212Aelvin notes.md", "\u0130stanbul.md", "ÉCOLE.md", "Straße.md",    "ΟΔΟΣ.md",
        "知识Kelvin.md",        "plain kelvin.md",  "Kel.md",   "vin.md",       "kelvinism.md",
        "photo kelvin.png",     "board.canvas",     "a b c.md", "Project X.md", "x.md"};
    // Every name exists at the root and in three folders, 60 files in all. The folder names matter
    // too: "kelvin" matches everything below Kelvin/ through the path, even x.md.
    const std::vector<std::string> folders = {"", "Kelvin/", "zeta/", "École/"};
    for (const auto& folder : folders) {
        for (const auto& name : names) dir.write(folder + name, "nothing to find here\n");
    }
    Vault vault = open_vault(dir);
    std::vector<std::pair<std::string, std::string>> files;  // name, relative path
    // The reference list is taken from the vault's own file collection, so it already has the tree
    // order that the hits must follow.
    for (const auto& node : vault.collect_files()) {
        files.emplace_back(node.name, node.rel_path.native());
    }
    const std::vector<std::string> queries = {"kelvin",  "KELVIN", "k",     "istanbul",  "école",
                                              "STRASSE", "ς",      "知识k", "md",        "s.md",
                                              "in n",    "/",      "É",     "project x", "\u0307"};
    for (const auto& q : queries) {
        for (SearchOptions options :
             {kNames, SearchOptions{true, false, true}, SearchOptions{false, true, true}}) {
            std::vector<std::string> expected;
            for (const auto& [name, rel] : files) {
                // A file counts once when its name or its relative path matches. The query "/" can
                // succeed only through the path and so selects the files inside folders.
                if (text_matches_query(name, q, options) || text_matches_query(rel, q, options)) {
                    expected.push_back(rel);
                }
            }
            // Mirrors the total limit. With 60 files it does not cut anything here, but it keeps
            // the reference right if names or folders are added.
            if (expected.size() > 80) expected.resize(80);
            std::vector<std::string> got;
            for (const auto& h : search_vault_with_options(vault, q, std::nullopt, options)) {
                EXPECT_TRUE(h.is_file_match);
                got.push_back(h.rel_path);
            }
            EXPECT_EQ(got, expected) << "query «" << q << "» case " << options.case_sensitive
                                     << " word " << options.whole_word;
        }
    }
    // A file added by a rescan is found; one removed is not.
    dir.write("zeta/kelvin late.md", "");
    fs::remove(dir.path() / "Kel.md");
    // The removal goes straight to the disk and not through the vault, so the tree has to be
    // rescanned before the name list can reflect it.
    vault.refresh_tree();
    std::vector<std::string> got;
    for (const auto& h : search_vault_with_options(vault, "kel", std::nullopt, kNames)) {
        got.push_back(h.rel_path);
    }
    EXPECT_NE(std::find(got.begin(), got.end(), "zeta/kelvin late.md"), got.end());
    // Whole relative paths are compared because the copies of Kel.md inside the folders still
    // exist and are rightly found.
    EXPECT_EQ(std::find(got.begin(), got.end(), "Kel.md"), got.end());
}
}  // namespace search_test
