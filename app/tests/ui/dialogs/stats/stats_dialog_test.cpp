/*
 * Checks the vault statistics from the bottom up: the word counter and the dialog's row list as
 * plain functions, then the whole dialog in a test window over a small vault on disk. SetUp()
 * writes the files, open() starts the window on them, and open_stats() indexes the graph and
 * raises the dialog. The figures live in the window's stats state; the tests read them there,
 * click elements by id, then look at the files, the status line and the drawn text. Files that a
 * test adds or removes itself are changed before open().
 */
#include <fmt/format.h>

#include <algorithm>

#include "ombrix/core/unicode.hpp"

#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/stats/stats_ops.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/stats/vault_statistics.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "ui/window_fixture.hpp"

namespace stats_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// A word is an unbroken run between white space, so four Chinese characters in a row are one word
// and a double space adds none. The fourth case separates letters with an ideographic space, a
// no-break space and a line separator, each of which takes several bytes in UTF-8.
TEST(CountWords, RunsOfNonWhiteSpace) {
    struct Case {
        const char* body;
        size_t words;
    } cases[] = {
        {"", 0},
        {"   \n\t ", 0},
        {"四个汉字 two  words", 3},
        {"a\u3000b\u00a0c\u2028d", 4},
        {"one", 1},
        {"trailing space ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(count_words(c.body), c.words);
    }
}

// The counter takes sixteen bytes at a time where it can: texts of mixed
// pieces, cut at every length, count as the plain character walk does.
TEST(CountWords, AgreesWithTheCharacterWalkAtEveryLength) {
    // The list mixes real white space with its near misses. U+2018 and 。 share their first two
    // bytes with U+2028 and U+3000, U+200B is no white space although U+2000 is, and the lone
    // bytes \xe3, \xc2 and \xe2\x80 begin a white-space character without finishing it.
    const std::vector<std::string> pieces = {
        "word",   " ",      "\t",     "\r\n", "\u3000", "\u00a0", "\u2028",   "\u0085",
        "\u2018", "。",     "汉字",   "x",    "\xe3",   "\xc2",   "\xe2\x80", "\u1680",
        "  ",     "\u205f", "\u200b", "\v\f", "\xff",   "abc de", "\u2000",   "é"};
    std::string text;
    // A fixed seed gives the same text on each run, so a failing length can be reproduced. The
    // multiplication wraps at 32 bits, and the high half picks the piece because the low bits of
    // such a generator repeat quickly. The first step gives 3429651764, whose high half 52332
    // modulo 24 pieces is 12, the lone \xe3.
    uint32_t seed = 7;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += pieces[(seed >> 16) % pieces.size()];
    }
    // Length 0 and the full text are both included. Many cuts fall inside a multi-byte character,
    // and the number of bytes left after the last block of sixteen takes each value from 0 to 15.
    for (size_t len = 0; len <= text.size(); ++len) {
        std::string_view cut(text.data(), len);
        size_t expected = 0;
        core::for_each_white_space_piece(cut, [&](std::string_view) { ++expected; });
        ASSERT_EQ(count_words(cut), expected) << "length " << len;
    }
}

TEST(DiagnosticRows, TitlesItemsAndEmptyTexts) {
    using Section = DiagnosticRow::Section;
    using Kind = DiagnosticRow::Kind;
    // Two unresolved links and nine orphans are enough to show the packing: an unresolved link has
    // a row to itself, while orphans go four to a row. Nine orphans thus start rows at 0, 4 and 8,
    // and the last row holds one.
    VaultStatistics s;
    s.unresolved = {{"A", {"x"}}, {"B", {"y"}}};
    for (int i = 0; i < 9; ++i) s.orphan_notes.push_back({fmt::format("O{}", i), "O.md"});
    const std::vector<DiagnosticRow> expected = {
        {Section::Unresolved, Kind::Title},
        {Section::Unresolved, Kind::Items, 0, 1},
        {Section::Unresolved, Kind::Items, 1, 1},
        {Section::Orphans, Kind::Title},
        {Section::Orphans, Kind::Items, 0, 4},
        {Section::Orphans, Kind::Items, 4, 4},
        {Section::Orphans, Kind::Items, 8, 1},
        {Section::Tasks, Kind::Title},
        {Section::Tasks, Kind::Empty},
    };
    EXPECT_EQ(diagnostic_rows(s), expected);
    // With no data each of the three sections still has its title and one row for the empty text,
    // 3 × 2 = 6.
    EXPECT_EQ(diagnostic_rows(VaultStatistics{}).size(), 6u);
}

// The vault is made so that each figure has something to count and something close to it that must
// be left out.
class StatsDialogTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Alpha → Beta (the fixture); Gamma links to two missing notes, Delta
        // to one of them; Lonely links nowhere.
        write_text(vault_dir / "Gamma.md",
                   "---\ntags: [x]\nwords: not counted here\n---\n四个汉字 two  words [[Ghost]] "
                   "[[Missing]]\n");
        write_text(vault_dir / "Delta.md", "# Delta\n\n- [ ] call Bob\n- [x] done\n[[Ghost]]\n");
        write_text(vault_dir / "Lonely.md", "# Lonely\n");
        write_text(vault_dir / "Board.canvas", "{\"nodes\":[],\"edges\":[]}");
        write_text(vault_dir / "Sketch.draw", "");
        write_text(vault_dir / "Table.base", "");
        // This picture lies outside assets/, so it adds to the image count but is not listed as an
        // orphan attachment, though no note mentions it.
        write_text(vault_dir / "pics" / "a.png", "png");
        write_text(vault_dir / "assets" / "used.png", "png");
        write_text(vault_dir / "assets" / "unused.png", "png");
        write_text(vault_dir / "Paper.pdf", "%PDF");
        // The embed keeps used.png off the orphan list. It does not count as a link between notes,
        // so Uses itself is still an orphan.
        write_text(vault_dir / "Uses.md", "# Uses\n\n![](assets/used.png)\n");
    }
    // Indexing and raising the dialog happen in one update, index first, so no frame can show the
    // dialog over a graph that lacks the files just written.
    void open_stats() {
        update([](AppWindow& win, auto& cx) {
            win.graph.index_vault(win.vault);
            win.stats->stats_modal_open = true;
            cx.notify();
        });
    }
};

TEST_F(StatsDialogTest, EveryFigureOfAFixtureVault) {
    open();
    open_stats();
    // The figures are there once the dialog has been shown; the assertion guards the dereference
    // below. The copy in s stays as it is while later clicks change the window's figures.
    ASSERT_TRUE(w().stats->figures);
    const VaultStatistics s = *w().stats->figures;
    // Alpha and Beta from the base fixture, plus Gamma, Delta, Lonely and Uses. The PDF belongs to
    // none of the counts checked here.
    EXPECT_EQ(s.notes, 6u);
    EXPECT_EQ(s.canvases, 1u);
    EXPECT_EQ(s.drawings, 1u);
    EXPECT_EQ(s.bases, 1u);
    EXPECT_EQ(s.images, 3u);  // in any folder
    // Alpha → Beta, Gamma → Ghost and Missing, Delta → Ghost.
    EXPECT_EQ(s.links, 4u);
    // Bodies only: Alpha 5, Beta 3, Gamma 5 (front matter left out), Delta 11,
    // Lonely 2, Uses 3.
    EXPECT_EQ(s.words, 29u);
    // Linking notes in tree order.
    using Unresolved = std::pair<std::string, std::vector<std::string>>;
    // A missing name is listed once, with all the notes that link to it, so Ghost's two links make
    // one entry.
    const std::vector<Unresolved> unresolved = {{"Ghost", {"Delta", "Gamma"}},
                                                {"Missing", {"Gamma"}}};
    EXPECT_EQ(s.unresolved, unresolved);
    // Boards and drawings are nodes of the graph too.
    const std::vector<std::pair<std::string, fs::path>> expected_orphans = {
        {"Board", w().vault.root() / "Board.canvas"},
        {"Lonely", w().vault.root() / "Lonely.md"},
        {"Sketch", w().vault.root() / "Sketch.draw"},
        {"Uses", w().vault.root() / "Uses.md"}};
    // Gamma and Delta are absent although their targets do not exist: a broken link is enough to
    // keep a note off the list. Table.base does not appear either.
    EXPECT_EQ(s.orphan_notes, expected_orphans);
    // Delta's ticked task is left out; the text comes without its list mark and box.
    ASSERT_EQ(s.open_tasks.size(), 1u);
    EXPECT_EQ(s.open_tasks[0].path.filename(), "Delta.md");
    EXPECT_EQ(s.open_tasks[0].title, "Delta");
    EXPECT_EQ(s.open_tasks[0].text, "call Bob");
    EXPECT_EQ(s.open_tasks[0].line, 3u);
    EXPECT_EQ(s.orphan_attachments,
              (std::vector<fs::path>{w().vault.root() / "assets" / "unused.png"}));

    std::string dump = tw->dump();
    EXPECT_NE(dump.find("被引用自: Delta, Gamma"), std::string::npos) << dump;
    EXPECT_NE(dump.find("📄 Lonely"), std::string::npos);
    EXPECT_NE(dump.find("☐ call Bob"), std::string::npos);
    EXPECT_NE(dump.find("📄 Delta : 第 3 行"), std::string::npos);
    EXPECT_EQ(tw->find("stats-clean-orphan-assets-btn")->text, "🧹 清理未引用附件 (1)");
    // The loop ends on en-US, so the labels checked from here on are English.
    for (const char* locale : {"zh-CN", "en-US"}) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_stats_{}.png", locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }
    EXPECT_EQ(tw->find("stats-clean-orphan-assets-btn")->text, "🧹 Clean Orphan Assets (1)");

    // The figures are kept between frames, and computed anew after an action.
    const VaultStatistics* before = &*w().stats->figures;
    tw->draw();
    EXPECT_EQ(&*w().stats->figures, before);
    // The tick goes through to the file, and the dialog stays open with a new list. The number in
    // the element id is the task's index in open_tasks.
    ASSERT_TRUE(tw->click("stats-task-done-0"));
    EXPECT_TRUE(w().stats->stats_modal_open);
    EXPECT_NE(read_text(vault_dir / "Delta.md").find("- [x] call Bob"), std::string::npos);
    EXPECT_TRUE(w().stats->figures->open_tasks.empty());
    EXPECT_NE(tw->dump().find("Every task is done."), std::string::npos);

    // A click on an orphan opens it and closes the dialog.
    size_t lonely = 0;
    // Row ids follow the list index, so the test looks the index up instead of fixing it. With
    // Board at 0, Lonely is found at 1 and the id is stats-orphan-1.
    const auto& orphans = w().stats->figures->orphan_notes;
    while (lonely < orphans.size() && orphans[lonely].first != "Lonely") ++lonely;
    ASSERT_LT(lonely, orphans.size());
    ASSERT_TRUE(tw->click(fmt::format("stats-orphan-{}", lonely)));
    EXPECT_FALSE(w().stats->stats_modal_open);
    EXPECT_EQ(w().doc->path.filename(), "Lonely.md");
}

TEST_F(StatsDialogTest, AHundredOpenTasksShowAsEighty) {
    std::string tasks;
    for (int i = 0; i < 100; ++i) tasks += fmt::format("- [ ] task {}\n", i);
    write_text(vault_dir / "Tasks.md", tasks);
    open();
    open_stats();
    // The vault holds 101 open tasks, Delta's and these hundred. The list stops at 80, and the
    // title shows that capped number, not the total.
    EXPECT_EQ(w().stats->figures->open_tasks.size(), 80u);
    EXPECT_NE(tw->dump().find("☑️ 全库未完成待办 (80)"), std::string::npos);
    // Only the rows in view are built; the last one comes with scrolling.
    EXPECT_TRUE(tw->find("stats-task-row-0"));
    EXPECT_FALSE(tw->find("stats-task-row-79"));
    update([](AppWindow& win, auto& cx) {
        // The scroll index counts diagnostic rows, titles included, and not tasks. Tasks are the
        // last section, so the last row is the last listed task.
        win.stats->diagnostics_scroll.scroll_to_item(win.stats->diagnostic_rows->size() - 1);
        cx.notify();
    });
    EXPECT_TRUE(tw->find("stats-task-row-79"));
    EXPECT_FALSE(tw->find("stats-task-row-80"));
    EXPECT_FALSE(tw->find("stats-task-row-0"));
    ASSERT_TRUE(tw->click("stats-task-done-79"));
    // Delta's task takes row 0, so row n holds "task n-1" and row 79 is task 78.
    EXPECT_NE(read_text(vault_dir / "Tasks.md").find("- [x] task 78\n"), std::string::npos);

    // Jumping to a task (scrolled into view) opens its note at the line:
    // Delta's task comes first, so row 4 is the fourth line of Tasks.md.
    const vault::VaultTaskItem task = w().stats->figures->open_tasks[4];
    EXPECT_EQ(task.path.filename(), "Tasks.md");
    EXPECT_EQ(task.line, 4u);
    update([](AppWindow& win, auto& cx) { jump_to_listed_task(win, 4, nullptr, cx); });
    EXPECT_FALSE(w().stats->stats_modal_open);
    EXPECT_EQ(w().doc->path.filename(), "Tasks.md");
    EXPECT_EQ(w().feedback->status_message, "已跳转至待办第 4 行");
}

TEST_F(StatsDialogTest, TheCardHangsSixtyFourPixelsBelowTheTop) {
    open();
    open_stats();
    // Bounds exist just for an element that was drawn, so the lookup is asserted before they are
    // read.
    auto card = tw->find("stats-modal-card");
    ASSERT_TRUE(card);
    EXPECT_FLOAT_EQ(card->bounds.origin.y, 64.0f);
    EXPECT_FLOAT_EQ(card->bounds.size.width, 580.0f);
}

TEST_F(StatsDialogTest, CleanUpMovesNothingWhileANoteIsUnreadable) {
    open();
    // An encrypted note cannot be read: it may mention the attachment.
    update([](AppWindow& win, auto& cx) {
        win.password->master_password = "pw";
        // Uses.md is the one note that mentions used.png. While it is encrypted, used.png looks as
        // unused as unused.png, and a clean-up that went by the readable notes would move both.
        toggle_file_encryption(win, win.vault.root() / "Uses.md", cx);
    });
    // Without this check a toggle that did nothing would leave a plain vault, and the rest would
    // test the wrong case.
    ASSERT_TRUE(w().vault.is_file_encrypted(w().vault.root() / "Uses.md"));
    open_stats();
    ASSERT_TRUE(tw->click("stats-clean-orphan-assets-btn"));
    EXPECT_TRUE(fs::exists(vault_dir / "assets" / "unused.png"));
    EXPECT_TRUE(fs::exists(vault_dir / "assets" / "used.png"));
    // rfind with position 0 can match just at the start, so this tests for the warning sign as a
    // prefix and leaves the wording free.
    EXPECT_EQ(w().feedback->status_message.rfind("⚠️", 0), 0u) << w().feedback->status_message;

    // Readable again: the unused one goes, the used one stays.
    update([](AppWindow& win, auto& cx) {
        // The same call decrypts the note, as the master password is still set. The dialog has
        // stayed open, so the button can be pressed again at once.
        toggle_file_encryption(win, win.vault.root() / "Uses.md", cx);
    });
    ASSERT_TRUE(tw->click("stats-clean-orphan-assets-btn"));
    EXPECT_FALSE(fs::exists(vault_dir / "assets" / "unused.png"));
    EXPECT_TRUE(fs::exists(vault_dir / "assets" / "used.png"));
    EXPECT_EQ(w().feedback->status_message,
              "🧹 已将 1 个未引用孤立附件移至回收站 (.trash)");
    // The button stays in place at zero, which is what lets the next click report that nothing was
    // found.
    EXPECT_EQ(tw->find("stats-clean-orphan-assets-btn")->text, "🧹 清理未引用附件 (0)");

    // Nothing left to clean: said so, nothing moves.
    ASSERT_TRUE(tw->click("stats-clean-orphan-assets-btn"));
    EXPECT_EQ(w().feedback->status_message, "✨ 未发现孤立未引用的附件，assets/ 目录非常整洁");
    EXPECT_TRUE(fs::exists(vault_dir / "assets" / "used.png"));
}

TEST_F(StatsDialogTest, MissingNotesAreCreatedInsideTheVaultOnly) {
    write_text(vault_dir / "Escape.md", "[[../outside]] [[Wanted]]\n");
    open();
    open_stats();
    // Ghost and Missing come from SetUp(), ../outside and Wanted from Escape.md. The reference is
    // used just up to the first click, since an action has the figures computed anew.
    const auto& unresolved = w().stats->figures->unresolved;
    ASSERT_EQ(unresolved.size(), 4u);
    size_t outside = 0, wanted = 0;
    for (size_t i = 0; i < unresolved.size(); ++i) {
        if (unresolved[i].first == "../outside") outside = i;
        if (unresolved[i].first == "Wanted") wanted = i;
    }
    ASSERT_TRUE(tw->click(fmt::format("stats-create-missing-{}", outside)));
    // From the vault, ../outside would land next to it, in dir. The refusal must also leave the
    // dialog open, or the second click would find no row.
    EXPECT_FALSE(fs::exists(dir / "outside.md"));
    ASSERT_TRUE(w().stats->stats_modal_open);
    ASSERT_TRUE(tw->click(fmt::format("stats-create-missing-{}", wanted)));
    EXPECT_TRUE(fs::exists(vault_dir / "Wanted.md"));
    // Creating a note closes the dialog, unlike the refusal above.
    EXPECT_FALSE(w().stats->stats_modal_open);
}

TEST_F(StatsDialogTest, AMissingAttachmentIsNoNoteToCreate) {
    write_text(vault_dir / "Gallery.md", "![[pic.png]] [[scan.PDF]] [[clip.mp4]] [[Wanted]]\n");
    open();
    open_stats();
    // Taken as a copy because the figures are invalidated further down.
    const auto unresolved = w().stats->figures->unresolved;
    struct Case {
        const char* target;
        bool attachment;
    } cases[] = {{"pic.png", true}, {"scan.PDF", true}, {"clip.mp4", true}, {"Wanted", false}};
    // A missing target shows either the create button or the missing-file text, never both.
    // scan.PDF shows that the case of the extension does not matter.
    for (const Case& c : cases) {
        auto it = std::find_if(unresolved.begin(), unresolved.end(),
                               [&](const auto& entry) { return entry.first == c.target; });
        ASSERT_NE(it, unresolved.end()) << c.target;
        const size_t i = static_cast<size_t>(it - unresolved.begin());
        EXPECT_EQ(tw->find(fmt::format("stats-create-missing-{}", i)).has_value(), !c.attachment)
            << c.target;
        auto missing = tw->find(fmt::format("stats-missing-file-{}", i));
        EXPECT_EQ(missing.has_value(), c.attachment) << c.target;
        if (missing) {
            EXPECT_EQ(missing->text, "文件缺失");
        }
    }
    // Asked anyway (a stale click), nothing is written and the link stays broken.
    update([](AppWindow& win, auto& cx) {
        // The kept figures are dropped, so the list read after open_stats() is worked out anew and
        // is no leftover from before the call.
        invalidate_vault_statistics(win);
        create_missing_note_from_link(win, "pic.png", cx);
    });
    // pic.png.md is the name a note made from this link would have had.
    EXPECT_FALSE(fs::exists(vault_dir / "pic.png.md"));
    EXPECT_NE(w().feedback->status_message.find("pic.png"), std::string::npos);
    open_stats();
    const auto& after = w().stats->figures->unresolved;
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const auto& entry) { return entry.first == "pic.png"; }));
}

TEST_F(StatsDialogTest, AnEmptyVaultShowsZerosAndTheEmptyTexts) {
    // The base fixture's Alpha and Beta go too. Only.md leaves one note without words, links or
    // tasks; it is an orphan itself, so empty texts are expected for links and tasks but not for
    // orphans.
    for (const char* name : {"Alpha.md", "Beta.md", "Gamma.md", "Delta.md", "Lonely.md", "Uses.md",
                             "Board.canvas", "Sketch.draw", "Table.base", "Paper.pdf"})
        fs::remove(vault_dir / name);
    fs::remove_all(vault_dir / "pics");
    fs::remove_all(vault_dir / "assets");
    write_text(vault_dir / "Only.md", "");
    open();
    open_stats();
    std::string dump = tw->dump();
    EXPECT_NE(dump.find("全库无悬空断链，图谱引用完整！"), std::string::npos) << dump;
    EXPECT_NE(dump.find("全库所有 Markdown 待办均已完成！"), std::string::npos);
    EXPECT_EQ(tw->find("stats-clean-orphan-assets-btn")->text, "🧹 清理未引用附件 (0)");
    // Pressing inside the card keeps it; the backdrop closes it.
    ASSERT_TRUE(tw->click("stats-modal-title"));
    EXPECT_TRUE(w().stats->stats_modal_open);
    ASSERT_TRUE(tw->click("stats-modal-close"));
    EXPECT_FALSE(w().stats->stats_modal_open);
}

}  // namespace
}  // namespace stats_dialog_test
