/*
 * Checks which folders may become a vault and what a switch does with the open note, the graph and
 * the board. The guard is tested as two plain functions, where the expanded path of one is the
 * input of the other. The window tests go through switch_vault directly or through the text typed
 * into the switcher. A switch saves first, then changes the root, and leaves the index to the
 * background, so the tests look at the state both before and after the parked work has run.
 */
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/vault_session/vault_path_guard.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/window_fixture.hpp"

namespace vault_switch_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

TEST(VaultPathGuard, TypedPathsExpandAndHomeAndRootAreRefused) {
    fs::path base = unique_temp_dir("guard");
    fs::path home = base / "u";
    fs::create_directories(home / "Notes");
    // A link gives home a second name, which a comparison of path text alone would let through.
    fs::create_symlink(home, base / "link-to-home");
    const std::string home_warning =
        "⚠️ 不能直接将整个用户主目录 (Home) "
        "作为知识库，建议指定具体子目录（如 "
        "~/Notes）";
    const std::string root_warning = "⚠️ 不能将系统根目录 / 作为知识库";
    struct Case {
        std::string typed;
        fs::path expanded;
        std::optional<std::string> refusal;
    } cases[] = {
        {"～/Notes", home / "Notes", std::nullopt},
        {"  ~/Notes  ", home / "Notes", std::nullopt},
        {"~", home, home_warning},
        {"~/", home / "", home_warning},
        {home.string(), home, home_warning},
        {home.string() + "/.", home / ".", home_warning},
        {home.string() + "/Notes/..", home / "Notes" / "..", home_warning},
        {(base / "link-to-home").string(), base / "link-to-home", home_warning},
        {"/", "/", root_warning},
        {"//", "//", root_warning},
        {"~user/x", "~user/x", std::nullopt},  // only the user's own "~"
        {(base / "missing").string(), base / "missing", std::nullopt},
    };
    // Expansion keeps the typed tail, as in "~/" becoming home plus an empty last part, so the
    // refusal has to see through ".", "..", trailing slashes and links by itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::path expanded = expand_typed_vault_path(c.typed, home);
        EXPECT_EQ(expanded, c.expanded);
        EXPECT_EQ(refused_vault_folder(expanded, home), c.refusal);
    }
    // Without a home folder "~" stays as typed and only the root is refused.
    EXPECT_EQ(expand_typed_vault_path("~/Notes", std::nullopt), fs::path("~/Notes"));
    // This same folder is refused above; without a known home there is nothing to compare it with.
    EXPECT_EQ(refused_vault_folder(home, std::nullopt), std::nullopt);
    fs::remove_all(base);
}

class VaultSwitchTest : public WindowFixture {
protected:
    fs::path other = dir / "other";
    void SetUp() override {
        WindowFixture::SetUp();
        // The folder gets a note of its own because an empty one would be given a welcome note
        // instead.
        write_text(other / "Other.md", "# Other\n");
    }
    // Leaves Alpha open, in edit mode and dirty, with nothing saved yet. The window must already
    // be open.
    void edit_alpha() {
        update([&](AppWindow& win, auto& cx) {
            open_note(win, vault_dir / "Alpha.md", cx);
            win.doc->is_editing = true;
        });
        // A typed edit: the editor reports the change and the note is dirty.
        w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
            // The range from 0 to the content size replaces the whole note, so the saved text can
            // be compared exactly.
            e.replace_text_in_range(ByteRange{0, e.content().size()}, "# Alpha\n\nEdited.\n", ecx);
        });
        tw->draw();
        // A failed ASSERT here returns from this helper only; the calling test runs on.
        ASSERT_TRUE(w().doc->note_dirty);
    }
};

TEST_F(VaultSwitchTest, UnsavedEditsAreWrittenToTheOldVaultFirst) {
    open();
    edit_alpha();
    // The file is read straight after the update, with no parked work run in between, so the save
    // has to be finished when switch_vault returns.
    update([&](AppWindow& win, auto& cx) { switch_vault(win, other, cx); });
    EXPECT_EQ(read_text(vault_dir / "Alpha.md"), "# Alpha\n\nEdited.\n");
    // The root is held in resolved form, so the expected path is made canonical as well.
    EXPECT_EQ(w().vault.root(), fs::canonical(other));
    EXPECT_EQ(w().doc->path.filename(), "Other.md");
    EXPECT_FALSE(fs::exists(vault_dir / "Other.md"));
}

TEST_F(VaultSwitchTest, TheNewGraphIsBuiltInTheBackgroundAndTheBoardFollowsIt) {
    // A note of many distinct tags in the vault switched to.
    std::string tags = "# Tagged\n[[Other]]\n";
    for (int i = 0; i < 20000; ++i) tags += "#t" + std::to_string(i) + " ";
    write_text(other / "Tagged.md", tags);
    open();
    update([](AppWindow& win, auto& cx) { toggle_view_mode(win, cx); });
    tw->run_until_parked();
    // Alpha has to be on the board first, or its absence after the switch would prove nothing.
    ASSERT_TRUE(w().graph_view->graph_board.simulation.node("Alpha"));

    update([&](AppWindow& win, auto& cx) { switch_vault(win, other, cx); });
    // The switch itself neither reads the notes nor builds the graph, and
    // the board holds nothing of the vault left.
    EXPECT_EQ(w().vault.root(), fs::canonical(other));
    // This has to be read before run_until_parked, which lets the index job finish.
    EXPECT_TRUE(w().graph.index_pending());
    EXPECT_TRUE(w().graph_view->graph_board.simulation.nodes().empty());
    EXPECT_TRUE(tw->find("graph-board"));

    tw->run_until_parked();
    tw->draw();
    EXPECT_FALSE(w().graph.index_pending());
    const graph::NoteNode* tagged = w().graph.find("Tagged");
    ASSERT_NE(tagged, nullptr);
    const graph::GraphBoard& board = w().graph_view->graph_board;
    EXPECT_TRUE(board.simulation.node("Tagged"));
    EXPECT_TRUE(board.simulation.node("Other"));
    EXPECT_FALSE(board.simulation.node("Alpha"));
    // Equal counts catch a stray node of the old vault that the checks by name would miss.
    EXPECT_EQ(board.simulation.nodes().size(), w().graph.node_count());
}

// The note is opened and edited while it is still a plain file; only then is it swapped for a
// link, so that the save fails and not the opening.
TEST_F(VaultSwitchTest, AFailedSaveKeepsTheOldVaultAndTheEdits) {
    open();
    edit_alpha();
    // The note became a link out of the vault: the vault refuses to write
    // through it, whoever runs the test.
    fs::path outside = dir / "outside.md";
    write_text(outside, "outside text\n");
    // create_symlink fails on a name that exists, so the file goes first.
    fs::remove(vault_dir / "Alpha.md");
    fs::create_symlink(outside, vault_dir / "Alpha.md");
    update([&](AppWindow& win, auto& cx) { switch_vault(win, other, cx); });
    EXPECT_EQ(read_text(outside), "outside text\n");
    EXPECT_EQ(w().vault.root(), fs::canonical(vault_dir));
    EXPECT_TRUE(w().doc->note_dirty);
    EXPECT_EQ(w().doc->path, vault_dir / "Alpha.md");
    // The flag alone would not show that the typed text itself survived.
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "# Alpha\n\nEdited.\n");
}

TEST_F(VaultSwitchTest, HomeAndRootAreRefusedWhicheverWayTheyCome) {
    open();
    for (const fs::path& target : {home, home / ".", fs::path("/")}) {
        SCOPED_TRACE(target.string());
        update([&](AppWindow& win, auto& cx) {
            // Opened anew for each target, so that finding it open afterwards shows the refusal
            // did not close it.
            win.vault_switcher->vault_switcher_open = true;
            switch_vault(win, target, cx);
        });
        EXPECT_EQ(w().vault.root(), fs::canonical(vault_dir));
        EXPECT_TRUE(w().vault_switcher->vault_switcher_open);
        // rfind with position 0 matches only at the start; both warnings share this prefix.
        EXPECT_EQ(w().feedback->status_message.rfind("⚠️ 不能", 0), 0u)
            << w().feedback->status_message;
    }
    // Typed into the switcher: "~/" is the home folder too.
    update([&](AppWindow& win, auto& cx) {
        win.vault_switcher->vault_switcher_open = true;
        win.update_editor(win.vault_switcher->vault_path_input, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("~/", ecx); });
        // The submit works from the input's content, so the text is set before it within the same
        // update.
        submit_vault_switch(win, cx);
    });
    EXPECT_EQ(w().vault.root(), fs::canonical(vault_dir));
    EXPECT_TRUE(w().vault_switcher->vault_switcher_open);

    // An empty folder becomes a vault with a welcome note.
    fs::create_directories(home / "Fresh");
    // The switcher is still open from the refused "~/", and only the accepted folder closes it.
    // The full-width tilde stands for home here too.
    update([&](AppWindow& win, auto& cx) {
        win.update_editor(
            win.vault_switcher->vault_path_input, cx.app(),
            [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("～/Fresh", ecx); });
        submit_vault_switch(win, cx);
    });
    EXPECT_EQ(w().vault.root(), fs::canonical(home / "Fresh"));
    EXPECT_FALSE(w().vault_switcher->vault_switcher_open);
    EXPECT_TRUE(fs::exists(home / "Fresh" / "Welcome.md"));
}

}  // namespace
}  // namespace vault_switch_test
