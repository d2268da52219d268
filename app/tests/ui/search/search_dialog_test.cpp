/*
 * Drives the search dialog in a test window over a small vault on disk: special queries, recent
 * files, selection, scopes, options, the result count and the opening of hits. Notes are written
 * before open(), a query goes in through search(), and the results are read from the window's
 * search state or from the drawn rows. A search may finish within the call or move to the pool,
 * depending on search_foreground_budget; tests that set the budget to zero need run_until_parked()
 * before they compare final hits.
 */
#include <fmt/format.h>

#include <chrono>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/search/search_list_layout.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/window_fixture.hpp"

namespace search_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class SearchDialogTest : public WindowFixture {
protected:
    void open_at(const fs::path& note) {
        update([&](AppWindow& win, auto& cx) { open_note(win, note, cx); });
    }
    // Without a scope the whole vault is searched. The options are not passed here: the search
    // takes them from the window's state, so a test sets them beforehand.
    void search(std::string_view query, std::optional<std::string> scope = std::nullopt) {
        update([&](AppWindow& win, auto& cx) {
            open_search_modal_with_query(win, query, scope, &tw->window(), cx);
        });
    }
    // A key the single-line input turns into its events.
    void key(std::string_view name) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(win.search->search_input, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  // Calls the editor's handlers directly; a name other than these
                                  // two does nothing.
                                  if (name == "enter") e.enter(ecx);
                                  if (name == "up") e.move_up(ecx);
                              });
        });
    }
    // This refers to the live list, which a later search changes. A test that compares hits over
    // time has to take a copy.
    const std::vector<vault::SearchHit>& hits() { return w().search->search_hits; }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& hit : hits()) out.push_back(hit.title);
        return out;
    }
    // Reads the editor's buffer, which differs from the file on disk while edits are unsaved.
    std::string editor_text() {
        std::string text;
        update(
            [&](AppWindow& win, auto& cx) { text = win.editor_text(win.doc->editor, cx.app()); });
        return text;
    }
};

TEST_F(SearchDialogTest, LineJumpOnlyWhileANoteIsShown) {
    write_text(vault_dir / "Board.canvas", "{\"nodes\":[],\"edges\":[]}");
    open();
    open_at(vault_dir / "Alpha.md");
    search(":3");
    // The jump is the sole hit; no results from the vault are mixed in.
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits()[0].title, "📍 跳至第 3 行");
    EXPECT_EQ(hits()[0].line, 3u);
    // Enter opens it: source mode with the line selected, no re-open.
    key("enter");
    EXPECT_FALSE(w().search->search_modal_open);
    EXPECT_TRUE(w().doc->is_editing);
    EXPECT_EQ(w().feedback->status_message, "已跳转至第 3 行");

    // With a canvas shown ":12" is an ordinary search of the vault.
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas, cx);
    });
    search(":12");
    // Ordinary hits may turn up in whatever number, even none; only the jump entry must be absent.
    for (const auto& hit : hits()) EXPECT_FALSE(hit.title.starts_with("📍")) << hit.title;
}

TEST_F(SearchDialogTest, AtListsTheOpenNotesHeadingsNumbered) {
    write_text(vault_dir / "Doc.md", "# Intro\n\n## Setup\n\ntext\n\n### Setup Again\n");
    open();
    open_at(vault_dir / "Doc.md");
    search("@");
    // The titles keep their hashes, so the level shows in the list, and the order is that of the
    // note.
    EXPECT_EQ(titles(), (std::vector<std::string>{"# Intro", "## Setup", "### Setup Again"}));
    EXPECT_EQ(hits()[2].preview, "H3 大纲标题 #3");
    search("@SETUP");
    ASSERT_EQ(hits().size(), 2u);
    // The number is the place in the list shown, not in the note: the same heading was #3 before
    // the filter dropped "# Intro".
    EXPECT_EQ(hits()[1].preview, "H3 大纲标题 #2");
    // Opening a heading hit jumps inside the note.
    tw->click("search-hit-1");
    tw->draw();
    EXPECT_FALSE(w().search->search_modal_open);
    // The jump target is the bare heading text, without the hashes of the hit's title.
    EXPECT_EQ(w().doc->jump_heading, "Setup Again");
    EXPECT_EQ(w().doc->path, vault_dir / "Doc.md");
}

TEST_F(SearchDialogTest, EmptyQueryListsRecentFilesFirstUnlessScoped) {
    write_text(vault_dir / "Gamma.md", "# Gamma\n");
    write_text(vault_dir / "sub" / "Delta.md", "# Delta\n");
    open();
    // Beta is opened last and so must come first, with Gamma after it.
    open_at(vault_dir / "Gamma.md");
    open_at(vault_dir / "Beta.md");
    search("");
    // The two notes written here join Alpha and Beta, which the fixture's vault already has.
    ASSERT_GE(hits().size(), 4u);
    EXPECT_EQ(hits()[0].path, vault_dir / "Beta.md");
    EXPECT_EQ(hits()[1].path, vault_dir / "Gamma.md");
    EXPECT_TRUE(hits()[0].preview.starts_with("🕒"));
    // Both recent files lie outside "sub", so they vanish and only the folder's one note is left.
    search("", (vault_dir / "sub").string());
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits()[0].path, vault_dir / "sub" / "Delta.md");
    EXPECT_TRUE(tw->find("clear-search-scope-btn"));
    // Clearing the scope has to run the empty query again over the whole vault, which brings the
    // recent files back to the top.
    tw->click("clear-search-scope-btn");
    tw->draw();
    EXPECT_FALSE(w().search->search_scope);
    EXPECT_EQ(hits()[0].path, vault_dir / "Beta.md");
}

TEST_F(SearchDialogTest, SelectionClampsAndGroupedSteppingScrollsToTheGroup) {
    write_text(vault_dir / "One.md", "apple\napple\n");
    write_text(vault_dir / "Two.md", "apple\n");
    open();
    update([](AppWindow& win, auto&) { win.search->search_grouped = true; });
    search("apple");
    ASSERT_EQ(hits().size(), 3u);
    // Up from the first hit wraps to the last, and the list is asked to
    // scroll to that hit's group (read before the next frame takes it).
    entity.update(*app, [](AppWindow& win, auto& cx) {
        win.update_editor(win.search->search_input, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.move_up(ecx); });
    });
    EXPECT_EQ(w().search->search_selected, 2u);
    // Either note may be listed first. Both One, One, Two and Two, One, One put the last hit in
    // the second group, number 1.
    size_t group = hits()[2].path == hits()[0].path ? 0 : 1;
    // 99 is no group here, so a scroll request that was never made fails the check as well.
    EXPECT_EQ(w().search->search_scroll.state().pending_item.value_or(99), group);
    tw->draw();
    EXPECT_TRUE(tw->find("search-group-1"));
    // The list shrinks under the highlight: it moves to the last hit.
    fs::remove(vault_dir / "Two.md");
    // The highlight is put on index 2 while three hits exist. The tree is then read again before
    // the search, so the removed note is gone, two hits remain and the highlight has to fall back
    // to 1.
    update([](AppWindow& win, auto&) { win.search->search_selected = 2; });
    update([](AppWindow& win, auto& cx) {
        win.vault.refresh_tree();
        refresh_search_results(win, cx);
    });
    ASSERT_EQ(hits().size(), 2u);
    EXPECT_EQ(w().search->search_selected, 1u);
}

TEST_F(SearchDialogTest, AHitInTheOpenNoteKeepsItsUnsavedEdits) {
    open();
    open_at(vault_dir / "Alpha.md");
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            // An empty range at 0 replaces nothing, so this inserts before "# Alpha". It must also
            // mark the note dirty, or the rest would prove nothing.
            e.apply_text_edit(0, 0, "unsaved edit\n", ecx);
        });
    });
    ASSERT_TRUE(w().doc->note_dirty);
    search("Links");
    ASSERT_FALSE(hits().empty());
    // Other notes may hold "Links" too, so the first hit inside Alpha is looked for; the assertion
    // below guards the index.
    size_t in_alpha = 0;
    while (in_alpha < hits().size() && hits()[in_alpha].path != vault_dir / "Alpha.md") ++in_alpha;
    ASSERT_LT(in_alpha, hits().size());
    // A copy, so the hit stays valid whatever opening it does to the list.
    vault::SearchHit hit = hits()[in_alpha];
    update([&](AppWindow& win, auto& cx) { open_search_hit(win, hit, nullptr, cx); });
    // Loading the note from disk again would lose the first line, as it exists in the buffer
    // alone.
    EXPECT_TRUE(editor_text().starts_with("unsaved edit\n# Alpha"));
    EXPECT_TRUE(w().doc->note_dirty);
}

// A list cut at 80 hits says there are more, in both languages; a list
// that holds every hit gives its count.
TEST_F(SearchDialogTest, CountSaysWhenTheListIsCut) {
    // 32 notes with three matching lines give 96 hits, well over the 80 shown. The names run from
    // m100 to m131, so "m131" fits one note and "m13" fits two, m130 and m131; the first also
    // checks the English singular.
    for (int i = 0; i < 32; ++i) {
        write_text(vault_dir / "Many" / fmt::format("m{}.md", 100 + i), "kappa\nkappa\nkappa\n");
    }
    open();
    struct Case {
        const char* locale;
        const char* query;
        const char* count;
    } cases[] = {
        {"zh-CN", "kappa", "显示前 80 条"},
        {"en-US", "kappa", "80+ results"},
        {"en-US", "m131", "1 result"},
        {"zh-CN", "m13", "2 条结果"},
    };
    for (const auto& c : cases) {
        update([&](AppWindow& win, auto& cx) { set_locale_code(win, c.locale, cx); });
        search(c.query);
        tw->draw();
        auto count = tw->find("search-result-count");
        ASSERT_TRUE(count) << c.query;
        EXPECT_EQ(count->text, c.count) << c.locale << " " << c.query;
    }
}

// Typed into the dialog, a search of the notes' text runs on the pool when
// it takes longer than the keystroke may (here always): once it has ended,
// the dialog shows exactly the hits the vault's own search gives, for every
// option and scope.
TEST_F(SearchDialogTest, SearchOnThePoolShowsTheVaultSearchsHits) {
    // Odd numbers go to one folder and even ones to the other, so a scope cuts the vault in half.
    // Each note has "omega" in small letters on one line and "Omega_word" on another, which makes
    // the case and whole-word options matter.
    for (int i = 0; i < 600; ++i) {
        write_text(vault_dir / (i % 2 ? "Odd" : "Even") / fmt::format("n{:03}.md", i),
                   fmt::format("# N{}\n\nomega line {}\nOmega_word here\nplain\n", i, i));
    }
    // This file matches by its name alone, as its content has no such text.
    write_text(vault_dir / "Even" / "omega name.canvas", "{}");
    open();
    // With no time allowed on the keystroke, the searches below go to the pool.
    update([](AppWindow& win, auto&) { win.search->search_foreground_budget = {}; });
    struct Case {
        const char* query;
        vault::SearchOptions options;
        std::optional<std::string> scope;
    } cases[] = {
        {"omega", {}, std::nullopt},
        {"Omega", {.case_sensitive = true}, std::nullopt},
        {"omega", {.whole_word = true}, std::nullopt},
        {"omega", {.names_only = true}, std::nullopt},
        {"line 59", {}, "Odd"},
        {"n5", {}, std::nullopt},
        {"nothing like this", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        update([&](AppWindow& win, auto&) {
            win.search->search_match_case = c.options.case_sensitive;
            win.search->search_whole_word = c.options.whole_word;
            win.search->search_file_names_only = c.options.names_only;
        });
        search(c.query, c.scope);
        // Lets the pool's work finish and its hits reach the dialog; before this the list may be
        // incomplete.
        tw->run_until_parked();
        EXPECT_FALSE(w().search->search_running);
        vault::SearchResults expected;
        update([&](AppWindow& win, auto&) {
            std::optional<std::string_view> folder;
            if (c.scope) folder = *c.scope;
            // The same search made directly, in one go. Hits and order must agree, and so must the
            // flag for further hits.
            expected = vault::search_vault_results(win.vault, c.query, folder, c.options);
        });
        EXPECT_EQ(hits(), expected.hits);
        EXPECT_EQ(w().search->search_hits_more, expected.more);
    }
}

// A key typed while a search still runs stops it: its hits never reach the
// dialog, even when they arrive after the new query's.
TEST_F(SearchDialogTest, AStaleQuerysHitsAreNeverShown) {
    for (int i = 0; i < 600; ++i) {
        write_text(vault_dir / fmt::format("s{:03}.md", i), "alpha text\n");
    }
    write_text(vault_dir / "Only.md", "zebra text\n");
    open();
    update([](AppWindow& win, auto&) { win.search->search_foreground_budget = {}; });
    search("alpha");
    // The test depends on the first search still being under way here; had it ended already, there
    // would be no stale hits to hold back.
    ASSERT_TRUE(w().search->search_running);
    // The next query ends on its keystroke, before the first one's slice
    // comes back.
    update([](AppWindow& win, auto& cx) {
        // An hour is far more than this search needs, so it ends inside the call.
        win.search->search_foreground_budget = std::chrono::hours(1);
        win.update_editor(
            win.search->search_input, cx.app(),
            [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("zebra", ecx); });
        // The text is set by code, so the search that typing would start is started by hand.
        search_text_edited(win, cx);
    });
    EXPECT_FALSE(w().search->search_running);
    // A copy is needed: hits() refers to the live list, and comparing that with itself later would
    // always succeed.
    const std::vector<vault::SearchHit> shown = hits();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].path, vault_dir / "Only.md");
    // Gives the first search's remaining work its chance to deliver; the list must come out
    // unchanged.
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(hits(), shown);
}

// A long list builds only the items near its view, yet every part of the
// view shows items: at the top, after a scroll, and at a highlighted hit
// far down (grouped and flat). Each file's two long lines wrap.
TEST_F(SearchDialogTest, ALongListBuildsTheItemsInViewOnly) {
    const std::string tail(90, 'x');
    for (int i = 0; i < 40; ++i) {
        write_text(vault_dir / fmt::format("f{:02}.md", i),
                   fmt::format("needle {} one {}\nneedle {} two {}\n", i, tail, i, tail));
    }
    open();
    update([](AppWindow& win, auto&) { win.search->search_grouped = true; });
    search("needle");
    tw->run_until_parked();
    // 40 notes with two matching lines make exactly 80 hits, so the list holds them all: 40 groups
    // or 80 flat rows.
    ASSERT_EQ(hits().size(), 80u);
    auto built = [&](std::string_view prefix, size_t count) {
        std::vector<ui::Bounds> out(count);
        std::vector<bool> found(count, false);
        // Items that were not built keep empty bounds, so callers have to look at the flag before
        // using them.
        for (size_t i = 0; i < count; ++i) {
            if (auto item = tw->find(fmt::format("{}{}", prefix, i))) {
                out[i] = item->bounds;
                found[i] = true;
            }
        }
        return std::pair{out, found};
    };
    // Every pixel row of the list lies in a built item or the gap after one.
    auto expect_view_filled = [&](std::string_view prefix, size_t count) {
        auto list = tw->find("search-results-scroll");
        if (!list) {
            // A fatal assertion returns without a value and would not compile in a lambda that
            // returns one, so the failure is added by hand.
            ADD_FAILURE() << "no list";
            return std::vector<bool>(count, false);
        }
        EXPECT_FLOAT_EQ(list->bounds.size.height, 340);
        auto [bounds, found] = built(prefix, count);
        size_t shown = 0;
        // y is how far down the view is covered so far. Each built item must start at most one gap
        // below it, with half a pixel for rounding, and then moves it to its own bottom. At the
        // end it must have reached the bottom of the list.
        float y = list->bounds.top();
        for (size_t i = 0; i < count; ++i) {
            if (!found[i]) continue;
            ++shown;
            // Items that end at or above the covered line add nothing, such as those built just
            // above the view.
            if (bounds[i].bottom() <= y) continue;
            EXPECT_LE(bounds[i].top(), y + kSearchItemGap + 0.5f) << prefix << i;
            y = bounds[i].bottom();
        }
        EXPECT_GE(y, list->bounds.bottom()) << prefix;
        // If every item were built the view would be filled too, so this is what proves that the
        // list leaves some out.
        EXPECT_LT(shown, count) << prefix;
        return found;
    };
    auto found = expect_view_filled("search-group-", 40);
    EXPECT_TRUE(found[0]);
    EXPECT_FALSE(found[39]);

    // 700 px is more than two views of 340, enough to take the first group out of the built range.
    ASSERT_TRUE(tw->scroll("search-results-scroll", {0, 700}));
    found = expect_view_filled("search-group-", 40);
    EXPECT_FALSE(found[0]);

    // Up from the first hit wraps to the last, in the last group.
    update([](AppWindow& win, auto& cx) {
        win.search->search_selected = 0;
        step_search_selection(win, -1, cx);
    });
    found = expect_view_filled("search-group-", 40);
    ASSERT_TRUE(found[39]);
    auto list = tw->find("search-results-scroll");
    auto last = tw->find("search-group-39");
    // The last group has to be wholly in view, not merely built; the half pixel allows for
    // rounding.
    EXPECT_LE(last->bounds.bottom(), list->bounds.bottom() + 0.5f);
    EXPECT_GE(last->bounds.top(), list->bounds.top());

    tw->click("search-opt-grouped");
    tw->draw();
    // The highlight stays on hit 79 when grouping is switched off, so one step down wraps to hit 0
    // at the top. The step back up below wraps to 79 again.
    update([](AppWindow& win, auto& cx) { step_search_selection(win, 1, cx); });
    found = expect_view_filled("search-hit-", 80);
    EXPECT_TRUE(found[0]);
    EXPECT_FALSE(found[79]);
    update([](AppWindow& win, auto& cx) { step_search_selection(win, -1, cx); });
    found = expect_view_filled("search-hit-", 80);
    EXPECT_TRUE(found[79]);
    // A click on a row built there opens its note.
    tw->click("search-hit-79");
    tw->draw();
    EXPECT_FALSE(w().search->search_modal_open);
    // The hits stay in the state after the dialog has closed, so the row's path can still be read.
    EXPECT_EQ(w().doc->path, hits()[79].path);
}

TEST_F(SearchDialogTest, ContentSearchesTurnFileNamesOnlyOff) {
    write_text(vault_dir / "Tagged.md", "text #project here\n");
    open();
    update([](AppWindow& win, auto&) { win.search->search_file_names_only = true; });
    // "#project" stands in the note's text and not in its name, so with names only still on there
    // would be no hit.
    update([](AppWindow& win, auto& cx) { open_content_search(win, "#project", nullptr, cx); });
    EXPECT_FALSE(w().search->search_file_names_only);
    ASSERT_FALSE(hits().empty());
    EXPECT_EQ(hits()[0].path, vault_dir / "Tagged.md");
}

TEST_F(SearchDialogTest, DialogScreenshotAndOptionToggles) {
    write_text(vault_dir / "Notes" / "Gamma.md", "# Gamma\n\nBeta mentioned here.\n");
    open();
    open_at(vault_dir / "Alpha.md");
    update([](AppWindow& win, auto&) { win.search->search_grouped = true; });
    search("Beta");
    EXPECT_TRUE(tw->find("search-modal-card"));
    auto count = tw->find("search-modal-card");
    ASSERT_TRUE(count);
    // The card's text includes that of the elements inside it, so the count is searched for within
    // it.
    EXPECT_NE(count->text.find(fmt::format("{} 条结果", hits().size())), std::string::npos);
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_search_dialog.png").string()));
    size_t before = hits().size();
    tw->click("search-opt-filename");
    tw->draw();
    EXPECT_TRUE(w().search->search_file_names_only);
    // "Beta" is a file name but also appears in the text of notes, as in Gamma; the text hits go
    // and the list gets shorter.
    EXPECT_LT(hits().size(), before);
    tw->click("search-opt-grouped");
    tw->draw();
    EXPECT_FALSE(w().search->search_grouped);
    EXPECT_TRUE(tw->find("search-hit-0"));
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_search_flat.png").string()));
}

}  // namespace
}  // namespace search_dialog_test
