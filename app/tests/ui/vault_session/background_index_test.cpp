// The window's first link graph and warm note cache come from the
// background pool: the first frame does not wait for them, the views that
// need them show their loading state until they land, and an operation that
// needs them first takes them, so nothing acts on an empty index.

#include <gtest/gtest.h>

#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "shell_state/persisted_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/operations.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::background_index_test {
namespace {

class BackgroundIndexTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // "A Start" comes first in the tree, so it is the start note;
        // "Linker" links to it.
        write_text(vault_dir / "A Start.md", "# Start\n\n- [ ] first task\n");
        write_text(vault_dir / "Linker.md",
                   "---\ntags: [hub]\n---\nSee [[A Start]] here.\n\n- [ ] linked task\n");
    }

    // Builds the window and draws its first frame, and nothing more: the
    // index job's result is not taken in until something runs the loop.
    void open_first_frame(RightPanelTab tab = RightPanelTab::Links) {
        PersistedAppState state;
        state.right_sidebar_open = true;
        state.right_panel_tab = tab;
        ASSERT_TRUE(write_persisted_state(vault_dir, state));
        app = std::make_unique<ui::App>(ui::App::Options{.manual_clock = true});
        auto opened = AppWindow::open(*app, vault_dir, environment());
        ASSERT_TRUE(opened) << opened.error().full_message();
        entity = *opened;
        tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{1280, 820});
        tw->draw();
    }

    std::string text_of(std::string_view id) {
        auto e = tw->find(id);
        return e ? e->text : std::string("<missing " + std::string(id) + ">");
    }
};

TEST_F(BackgroundIndexTest, FirstFrameShowsLoadingUntilTheIndexLands) {
    open_first_frame();
    ASSERT_EQ(w().doc->title, "A Start");
    EXPECT_TRUE(vault_index_pending(w()));
    EXPECT_EQ(text_of("right-sidebar-loading"), "加载中…");
    EXPECT_EQ(text_of("status-links-jump"), "🔗 … 出链 / … 反链");
    EXPECT_FALSE(tw->find("backlink-mention-0"));
    // The note itself is there in the first frame.
    EXPECT_EQ(w().doc->raw_text, "# Start\n\n- [ ] first task\n");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_index_loading.png").string()));

    tw->run_until_parked();
    EXPECT_FALSE(vault_index_pending(w()));
    EXPECT_FALSE(tw->find("right-sidebar-loading"));
    EXPECT_EQ(text_of("status-links-jump"), "🔗 0 出链 / 1 反链");
    // Line 1 of Linker's body, as its editor numbers it (front matter above).
    EXPECT_EQ(text_of("backlink-mention-0"), "← LinkerL1See [[A Start]] here.");
    EXPECT_EQ(w().graph.get_backlinks("Beta"), (std::vector<std::string>{"Alpha"}));
    // The notes the index read are in the note cache.
    for (const char* rel : {"Alpha.md", "Beta.md", "A Start.md", "Linker.md"}) {
        EXPECT_TRUE(w().vault.cached(w().vault.root() / rel)) << rel;
    }
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_index_landed.png").string()));
}

TEST_F(BackgroundIndexTest, VaultWideTabsWaitForTheIndex) {
    struct Case {
        RightPanelTab tab;
        const char* landed_row;
    };
    for (const Case& c : {Case{RightPanelTab::Links, "backlink-mention-0"},
                          Case{RightPanelTab::Tasks, "vault-task-item-1"},
                          Case{RightPanelTab::Tags, "tag-panel-hub"}}) {
        SCOPED_TRACE(right_panel_tab_name(c.tab));
        open_first_frame(c.tab);
        EXPECT_TRUE(tw->find("right-sidebar-loading"));
        EXPECT_FALSE(tw->find(c.landed_row));
        tw->run_until_parked();
        EXPECT_FALSE(tw->find("right-sidebar-loading"));
        EXPECT_TRUE(tw->find(c.landed_row));
        tw.reset();
        entity = {};
        app.reset();
    }
    // The outline and calendar need only the open note and the tree.
    open_first_frame(RightPanelTab::Outline);
    EXPECT_FALSE(tw->find("right-sidebar-loading"));
}

TEST_F(BackgroundIndexTest, SearchBeforeTheFillAnswersFromNamesThenFromText) {
    open_first_frame();
    ASSERT_TRUE(vault_index_pending(w()));
    auto hit_texts = [&] {
        std::vector<std::string> out;
        for (const auto& hit : w().search->search_hits)
            out.push_back(hit.title + ": " + hit.preview);
        return out;
    };
    // "here" is in Linker's text and in no file name: nothing yet, and no
    // note was read for it.
    update([](AppWindow& win, auto& cx) {
        open_search_modal_with_query(win, "here", std::nullopt, nullptr, cx);
    });
    EXPECT_TRUE(w().search->search_hits.empty());
    EXPECT_FALSE(w().vault.cached(w().vault.root() / "Linker.md"));
    // A name matches at once.
    update([](AppWindow& win, auto& cx) {
        open_search_modal_with_query(win, "Linker", std::nullopt, nullptr, cx);
    });
    EXPECT_EQ(hit_texts(), (std::vector<std::string>{"Linker.md: 文件匹配: Linker.md"}));

    // The fill lands and the open search runs again over the text.
    update([](AppWindow& win, auto& cx) {
        open_search_modal_with_query(win, "here", std::nullopt, nullptr, cx);
    });
    tw->run_until_parked();
    EXPECT_FALSE(vault_index_pending(w()));
    EXPECT_EQ(hit_texts(), (std::vector<std::string>{"Linker.md: See [[A Start]] here."}));
}

// Typing "#", the statistics dialog and converting every unlinked mention
// need every note: before the index and the note cache land they say they
// are loading and read no note here; once it lands they answer.
TEST_F(BackgroundIndexTest, TagsStatisticsAndMentionsWaitForTheNoteCache) {
    open_first_frame(RightPanelTab::Outline);
    ASSERT_TRUE(vault_index_pending(w()));
    const fs::path linker = w().vault.root() / "Linker.md";
    auto type_in_editor = [&](const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            set_markdown_view_mode(win, true, false, nullptr, cx);
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.set_content(text, ecx);
                                  e.selected_range = {text.size(), text.size()};
                              });
        });
        update([](AppWindow& win, auto& cx) { refresh_autocomplete_state(win, cx); });
    };
    type_in_editor("x #hu");
    EXPECT_EQ(text_of("ac-loading"), "加载中…");
    EXPECT_FALSE(tw->find("ac-candidate-0"));
    EXPECT_EQ(w().doc->completion_sources.tag_builds(), 0u);
    // Tab while loading inserts nothing.
    update([](AppWindow& win, auto& cx) { apply_selected_inline_completion(win, cx); });
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "x #hu");

    update([](AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = true;
        cx.notify();
    });
    EXPECT_EQ(text_of("stats-loading"), "加载中…");
    EXPECT_FALSE(w().stats->figures);

    update([](AppWindow& win, auto& cx) { convert_all_unlinked_mentions(win, cx); });
    EXPECT_EQ(w().feedback->status_message, "笔记仍在加载中，请稍后再转换未链接提及");
    EXPECT_FALSE(w().vault.cached(linker)) << "a note was read on the interface thread";

    // The index and the cache land: each answers.
    tw->run_until_parked();
    ASSERT_FALSE(vault_index_pending(w()));
    tw->draw();
    EXPECT_FALSE(tw->find("stats-loading"));
    ASSERT_TRUE(w().stats->figures);
    EXPECT_EQ(w().stats->figures->notes, 4u);
    update([](AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = false;
        cx.notify();
    });
    EXPECT_FALSE(tw->find("ac-loading"));
    EXPECT_EQ(text_of("ac-candidate-0"), "#hub");
}

TEST_F(BackgroundIndexTest, ASaveBeforeTheIndexLandsTakesItAndLosesNoEdit) {
    open_first_frame();
    ASSERT_TRUE(vault_index_pending(w()));
    const fs::path start = w().doc->path;
    const std::string edited = "# Start\n\nNow links to [[Beta]] and [[New Idea]].\n";
    update([&](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.replace_text_in_range(ByteRange{0, e.content().size()}, edited, ecx);
        });
    });
    ASSERT_EQ(w().doc->raw_text, edited);
    update([](AppWindow& win, auto& cx) { EXPECT_TRUE(save_current_note(win, cx)); });

    // The save took the index first: the vault's links and the new ones.
    EXPECT_FALSE(vault_index_pending(w()));
    auto expect_graph = [&] {
        EXPECT_EQ(w().graph.get_backlinks("Beta"), (std::vector<std::string>{"Alpha", "A Start"}));
        EXPECT_EQ(w().graph.get_backlinks("A Start"), (std::vector<std::string>{"Linker"}));
        EXPECT_EQ(w().graph.get_backlinks("New Idea"), (std::vector<std::string>{"A Start"}));
    };
    expect_graph();
    // The job's result comes in afterwards and changes none of it: not the
    // graph, not the saved note's cached text.
    tw->run_until_parked();
    expect_graph();
    EXPECT_EQ(read_text(start), edited);
    auto cached = w().vault.cached(start);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->raw(), edited);
    EXPECT_EQ(text_of("status-links-jump"), "🔗 2 出链 / 1 反链");
}

TEST_F(BackgroundIndexTest, RenameBeforeTheIndexLandsIsNotUndoneByIt) {
    open_first_frame();
    ASSERT_TRUE(vault_index_pending(w()));
    // A full re-index (here after a rename) replaces the pending index.
    auto renamed = w().vault.rename_entry(vault_dir / "Beta.md", "Gamma.md");
    ASSERT_TRUE(renamed) << renamed.error().full_message();
    update([](AppWindow& win, auto&) { win.graph.index_vault(win.vault); });
    EXPECT_FALSE(vault_index_pending(w()));
    tw->run_until_parked();
    EXPECT_NE(w().graph.find("Gamma"), nullptr);
    const graph::NoteNode* beta = w().graph.find("Beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_FALSE(beta->on_disk);  // only the link in Alpha names it now
    EXPECT_FALSE(w().vault.cached(w().vault.root() / "Beta.md"));
}

}  // namespace
}  // namespace ombrix::app::testing::background_index_test
