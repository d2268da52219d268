// The Links tab's kept lists: handed back for the note they were made for
// while the vault's notes are as they were, never after any change.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ombrix/vault/vault.hpp"
#include "ui/right_sidebar/links_lists_memo.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::links_lists_memo_test {
namespace {

using testing::unique_temp_dir;
using testing::write_text;

// Each test gets its own folder with three notes, opened as a vault. The lists passed to the memo
// are made up, so the tests cover when lists are kept and dropped, not how they are computed.
class LinksListsMemoTest : public ::testing::Test {
protected:
    fs::path dir = unique_temp_dir("links-memo");
    std::optional<vault::Vault> vault;

    void SetUp() override {
        write_text(dir / "Alpha.md", "Beta is named here.\n");
        write_text(dir / "Beta.md", "# Beta\n");
        write_text(dir / "sub/Gamma.md", "[[Beta]]\n");
        auto opened = vault::Vault::open(dir);
        // A failed open ends the setup here, before the result is dereferenced.
        ASSERT_TRUE(opened) << opened.error().full_message();
        vault.emplace(std::move(*opened));
    }
    void TearDown() override {
        // The vault goes first, so that it is no longer alive when its folder is deleted.
        vault.reset();
        fs::remove_all(dir);
    }

    // Holds a single unlinked mention whose text acts as a label, so a test can tell which lists
    // it got back.
    LinksLists lists_named(const std::string& text) {
        return {{vault::VaultTaskItem{dir / "Alpha.md", "Alpha", text, 1}}, {}};
    }
};

TEST_F(LinksListsMemoTest, KeptListsComeBackUntilTheNotesChange) {
    // The memo accepts lists only while every note is cached, so the notes are loaded before
    // anything is kept.
    vault->preload_notes(1);
    LinksListsMemo memo;
    const fs::path beta = dir / "Beta.md";
    memo.keep(*vault, beta, "Beta", lists_named("kept"));
    const LinksLists* found = memo.find(*vault, beta, "Beta");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unlinked_mentions, lists_named("kept").unlinked_mentions);
    // Another note, or the same path under another title, has none.
    EXPECT_FALSE(memo.find(*vault, dir / "Alpha.md", "Alpha"));
    // Titles are compared with case.
    EXPECT_FALSE(memo.find(*vault, beta, "beta"));
    // Reading a cached note changes nothing.
    ASSERT_TRUE(vault->read_note_full(dir / "Alpha.md"));
    EXPECT_TRUE(memo.find(*vault, beta, "Beta"));

    struct Change {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Change> changes{
        {"a note written",
         [&] { ASSERT_TRUE(vault->write_raw(dir / "Alpha.md", "Beta again.\n")); }},
        {"a note left the cache", [&] { vault->drop_cached(dir / "sub/Gamma.md"); }},
        {"the tree scanned again", [&] { vault->rescan_tree_only(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // The change before this one may have left a note out of the cache, and then nothing would
        // be kept.
        vault->preload_notes(1);
        memo.keep(*vault, beta, "Beta", lists_named(c.name));
        // A hit just before the change shows that the change caused the miss after it.
        ASSERT_TRUE(memo.find(*vault, beta, "Beta"));
        c.act();
        EXPECT_FALSE(memo.find(*vault, beta, "Beta"));
        // Once missed, they are gone for good.
        vault->preload_notes(1);
        // All notes are cached again, so this miss cannot be put down to an unread note.
        EXPECT_FALSE(memo.find(*vault, beta, "Beta"));
    }
}

TEST_F(LinksListsMemoTest, NothingIsKeptWhileSomeNoteIsReadFromDisk) {
    LinksListsMemo memo;
    vault->clear_cache();
    // Only Alpha is back in the cache; Beta and Gamma would still have to be read from disk.
    ASSERT_TRUE(vault->read_note_full(dir / "Alpha.md"));
    memo.keep(*vault, dir / "Beta.md", "Beta", lists_named("partial"));
    EXPECT_EQ(memo.size(), 0u);
    EXPECT_FALSE(memo.find(*vault, dir / "Beta.md", "Beta"));
}

TEST_F(LinksListsMemoTest, KeepsTheLastNotesShown) {
    vault->preload_notes(1);
    LinksListsMemo memo;
    // The bound is inclusive, so one note more than the limit is kept and the oldest, "Note 0",
    // has to make room.
    for (size_t i = 0; i <= LinksListsMemo::kMaxNotes; ++i) {
        const std::string name = "Note " + std::to_string(i);
        memo.keep(*vault, dir / (name + ".md"), name, lists_named(name));
    }
    EXPECT_EQ(memo.size(), LinksListsMemo::kMaxNotes);
    EXPECT_FALSE(memo.find(*vault, dir / "Note 0.md", "Note 0"));
    // With a limit of 8 the loop ends at i = 8, so this name has to follow kMaxNotes if that
    // changes.
    const LinksLists* last = memo.find(*vault, dir / "Note 8.md", "Note 8");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->unlinked_mentions.front().text, "Note 8");
}

}  // namespace
}  // namespace ombrix::app::links_lists_memo_test
