/*
 * Checks the rows a base gets from a real vault on disk. SetUp writes a small folder tree, opens
 * it, indexes its links and builds the rows that most tests read through row(). Later tests take
 * the two-step way, where collect_base_row_sources gathers the input and build_rows_from_sources
 * turns it into rows, and compare the result with the first rows or look at what the note cache
 * changes. The last test calls the tag and word helpers directly on short texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ombrix/bases/base_row.hpp"
#include "ombrix/bases/base_row_sources.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/vault.hpp"

namespace base_rows_test {

namespace {

using namespace ombrix::bases;
using ombrix::testing::TempFolder;
using ombrix::vault::NodeType;
using ombrix::vault::Vault;

// A small vault with one file of every kind and the front-matter shapes a
// base meets.
class BaseRowsTest : public ::testing::Test {
protected:
    // The order matters: the files must exist before the vault is opened, and the graph must be
    // indexed before the rows are built, because the link counts come from it.
    void SetUp() override {
        dir_.write("Root.md",
                   "---\n"
                   "status: \" Doing \"\n"
                   "tags: [alpha, alpha, beta]\n"
                   "---\n"
                   "# Heading\n\n"
                   "四个汉字 word #alpha #gamma, (#skip #中文 ##deep\n"
                   "```\n#incode\n```\n");
        dir_.write("Projects/Sub/Task.md", "---\nstatus: 1\n---\n四个汉字 word [[Root]]\n");
        dir_.write("Projects/List.md", "---\nstatus: [a, b]\n---\n");
        dir_.write("Projects/Plan.md", "---\nstatus: !custom todo\n---\nplan\n");
        // A real folder with the same name as the label shown for files at the top of the vault.
        dir_.write("根目录/Inner.md", "---\nstatus: in-progress\n---\nx\n");
        dir_.write("empty.md", "");
        // The front matter is well formed, but the bytes FF FE make the text as a whole invalid
        // UTF-8.
        dir_.write("bad.md", "---\nstatus: todo\n---\n\xff\xfe broken\n");
        dir_.write("Board.canvas",
                   R"({"nodes": [{"id": "a", "type": "file", "file": "Projects/Sub/Task.md",)"
                   R"( "x": 0, "y": 0, "width": 10, "height": 10},)"
                   R"( {"id": "b", "type": "text", "text": "see [[Root]]",)"
                   R"( "x": 0, "y": 0, "width": 10, "height": 10}], "edges": []})");
        dir_.write("doc.pdf", "%PDF-1.4\n");
        dir_.write("pic.png", "\x89PNG");
        auto opened = Vault::open(dir_.path());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // empty vault_.
        ASSERT_TRUE(opened.has_value()) << opened.error().full_message();
        vault_.emplace(std::move(*opened));
        graph_.index_vault(*vault_);
        rows_ = build_base_rows(*vault_, graph_);
    }

    // Throws for an unknown name, so a test fails with that name instead of dereferencing end().
    // The reference points into rows_.
    const BaseRow& row(std::string_view name) const {
        auto it = std::find_if(rows_.begin(), rows_.end(),
                               [&](const BaseRow& r) { return r->name == name; });
        if (it == rows_.end()) throw std::runtime_error("no row " + std::string(name));
        return *it;
    }

    // Declared first and so destroyed last: the vault is gone before the folder object under it.
    TempFolder dir_;
    std::optional<Vault> vault_;
    ombrix::graph::GraphTopology graph_;
    std::vector<BaseRow> rows_;
};

TEST_F(BaseRowsTest, OneRowPerFileInTreeOrder) {
    std::vector<std::string> names;
    for (const auto& r : rows_) names.push_back(r->name);
    // Within a folder, subfolders come before files, and names sort without regard to case: by
    // bytes Board.canvas and Root.md would both come before bad.md.
    EXPECT_EQ(names, (std::vector<std::string>{"Task.md", "List.md", "Plan.md", "Inner.md",
                                               "bad.md", "Board.canvas", "doc.pdf", "empty.md",
                                               "pic.png", "Root.md"}));
    EXPECT_EQ(row("Task.md")->path, dir_.path() / "Projects/Sub/Task.md");
}

TEST_F(BaseRowsTest, Folders) {
    EXPECT_EQ(row("Root.md")->folder, "根目录");
    // The same text as for Root.md above, so the folder field alone cannot tell the two places
    // apart.
    EXPECT_EQ(row("Inner.md")->folder, "根目录");
    EXPECT_EQ(row("Task.md")->folder, "Projects/Sub");
    EXPECT_EQ(row("Plan.md")->folder, "Projects");
}

TEST_F(BaseRowsTest, NoteFields) {
    const BaseRow& root = row("Root.md");
    EXPECT_EQ(root->kind, NodeType::Markdown);
    EXPECT_EQ(root->status, "Doing");
    EXPECT_EQ(root.keys().status, "doing");
    EXPECT_EQ(root.keys().status_rank, 1);
    // Front-matter tags come first and keep their duplicates, then the body adds its own. The
    // #alpha in the body adds no third alpha, (#skip is passed over because its # does not start
    // the word, and #incode counts although it stands in a code block.
    EXPECT_EQ(root->tags, (std::vector<std::string>{"alpha", "alpha", "beta", "gamma", "中文",
                                                    "deep", "incode"}));
    // "#", "Heading", "四个汉字", "word", four tag pieces, "(#skip", three code lines.
    EXPECT_EQ(root->words, 12u);

    EXPECT_EQ(row("Task.md")->status, "");  // a number is no status
    EXPECT_EQ(row("Task.md")->words, 3u);   // the Chinese run counts once
    EXPECT_EQ(row("List.md")->status, "");  // nor is a list
    EXPECT_EQ(row("List.md")->words, 0u);
    EXPECT_EQ(row("Plan.md")->status, "todo");  // a tagged string is looked through
    EXPECT_EQ(row("Inner.md")->status, "in-progress");
    EXPECT_EQ(row("Inner.md").keys().status_rank, 1);
    EXPECT_EQ(row("empty.md")->words, 0u);
}

// The file keeps its row and kind, but even the status in its valid front matter is dropped,
// because the text cannot be read as a whole.
TEST_F(BaseRowsTest, UnreadableNoteGetsEmptyFields) {
    const BaseRow& bad = row("bad.md");
    EXPECT_EQ(bad->kind, NodeType::Markdown);
    EXPECT_EQ(bad->status, "");
    EXPECT_TRUE(bad->tags.empty());
    EXPECT_EQ(bad->words, 0u);
}

TEST_F(BaseRowsTest, OtherKindsAndLinkCounts) {
    for (auto name : {"Board.canvas", "doc.pdf", "pic.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(row(name)->status, "");
        EXPECT_TRUE(row(name)->tags.empty());
        EXPECT_EQ(row(name)->words, 0u);
    }
    EXPECT_EQ(row("Board.canvas")->kind, NodeType::Canvas);
    EXPECT_EQ(row("doc.pdf")->kind, NodeType::Pdf);
    EXPECT_EQ(row("pic.png")->kind, NodeType::Image);
    EXPECT_EQ(row("Board.canvas")->links, 2u);  // a file card and a wiki-link in a card
    EXPECT_EQ(row("Task.md")->links, 1u);
    // Links count outgoing ones: Task.md and the canvas both point at Root.md, yet its count stays
    // 0.
    EXPECT_EQ(row("Root.md")->links, 0u);
    EXPECT_EQ(row("doc.pdf")->links, 0u);
}

// Rows built away from the vault equal the rows built through it, whether
// the notes come from the cache or from disk and on one thread or several.
TEST_F(BaseRowsTest, RowsFromSourcesMatchCachedAndUncachedReads) {
    struct Case {
        const char* name;
        bool cached;
        unsigned threads;
    } cases[] = {{"uncached, one thread", false, 1},
                 {"uncached, four threads", false, 4},
                 {"cached, default threads", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what SetUp or the case before left in the cache; otherwise an uncached case could
        // find entries there.
        vault_->clear_cache();
        if (c.cached) vault_->preload_notes(1);
        auto sources = collect_base_row_sources(*vault_, graph_);
        ASSERT_EQ(sources.size(), rows_.size());
        size_t notes_with_entries = 0;
        for (const auto& s : sources) notes_with_entries += s.note.has_value();
        // bad.md cannot be cached: its text is not UTF-8.
        EXPECT_EQ(notes_with_entries, c.cached ? 6u : 0u);
        // Compares whole lists, so the order of the rows must not depend on the number of threads.
        EXPECT_EQ(build_rows_from_sources(sources, c.threads), rows_);
    }
}

// A cache entry wins over the file: the rows follow what the window holds.
TEST_F(BaseRowsTest, CachedEntryIsWhatTheRowShows) {
    vault_->preload_notes(1);
    dir_.write("Projects/Plan.md", "---\nstatus: done\n---\nchanged on disk\n");
    auto rows = build_rows_from_sources(collect_base_row_sources(*vault_, graph_));
    auto plan = std::find_if(rows.begin(), rows.end(),
                             [](const BaseRow& r) { return r->name == "Plan.md"; });
    ASSERT_NE(plan, rows.end());
    EXPECT_EQ((*plan)->status, "todo");
}

TEST(BaseRowHelpersTest, InlineTagsAndWords) {
    struct Case {
        std::string_view body;
        std::vector<std::string> tags;
        uint64_t words;
    };
    // Words are split at white space, including the ideographic space U+3000, and a lone # counts
    // as one. A tag needs its # at the start of a word, may hold /, - and _, and ends at other
    // punctuation: #tag, gives tag, while #!! gives no tag but still counts as a word. The helper
    // itself keeps duplicates.
    const Case cases[] = {
        {"", {}, 0},
        {"  \n ", {}, 0},
        {"四个汉字 word", {}, 2},
        {"#tag, and (#not", {"tag"}, 3},
        {"# Heading", {}, 2},
        {"#a/b #-x- #_y_ #!!", {"a/b", "-x-", "_y_"}, 4},
        {"#\u00E9t\u00E9\u3000#日本", {"\u00E9t\u00E9", "日本"}, 2},
        {"#dup #dup", {"dup", "dup"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(inline_tags(c.body), c.tags);
        EXPECT_EQ(count_words(c.body), c.words);
    }
}

}  // namespace
}  // namespace base_rows_test
