// Rewrites the program makes of a note (its links after a rename, a tag
// rename, a task ticked from a list or from the preview) become the note's
// text for its editor session: an undo in the source view never brings the
// old text back, and leaving the view never saves it. Opening a note says
// nothing about saving.

#include <fmt/format.h>

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace ombrix::app::testing::program_rewrites_test {
namespace {

using Cx = ui::Context<AppWindow>;

const char* kAlpha = "# Alpha\n\nLinks to [[Beta]]. #project\n\n- [ ] todo\n";

class ProgramRewritesTest : public WindowFixture {
public:
    // The rewrites reach the window through the fixture.
    using WindowFixture::tw;
    using WindowFixture::update;
    fs::path alpha = vault_dir / "Alpha.md";
    fs::path beta = vault_dir / "Beta.md";

    // The base setup runs first, so kAlpha is what Alpha.md holds afterwards, whatever that setup
    // put there.
    void SetUp() override {
        WindowFixture::SetUp();
        write_text(alpha, kAlpha);
    }
    void show(const fs::path& path) {
        update([&](AppWindow& win, Cx& cx) {
            open_file_by_path_internal(win, path, vault::NodeType::Markdown, cx);
        });
    }
    // toggle_edit_mode only flips the mode, so a call for the mode already shown has to return
    // early or it would leave it. A failed ASSERT here ends this helper, not the calling test.
    void source_view(bool on) {
        if (w().doc->is_editing == on) return;
        update([&](AppWindow& win, Cx& cx) { toggle_edit_mode(win, &tw->window(), cx); });
        ASSERT_EQ(w().doc->is_editing, on);
    }
    std::string editor_text() { return w().editor_text(w().doc->editor, *app); }
};

TEST_F(ProgramRewritesTest, UndoNeverBringsBackWhatTheProgramRewrote) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and get the test as their argument, which is why the
        // fixture's tw and update are made public above.
        std::function<void(ProgramRewritesTest&)> rewrite;
        std::string rewritten;
    };
    const Case cases[] = {
        {"the links after a rename of the note they name",
         [](ProgramRewritesTest& t) {
             t.update([&](AppWindow& win, Cx& cx) {
                 rename_through_dialog(win, t.beta, "Gamma", cx, &t.tw->window());
             });
             // Lets the work queued by the rename finish before the test reads Alpha.md.
             t.tw->run_until_parked();
         },
         "# Alpha\n\nLinks to [[Gamma]]. #project\n\n- [ ] todo\n"},
        {"a tag rename",
         [](ProgramRewritesTest& t) {
             t.update([&](AppWindow& win, Cx& cx) {
                 // The order matters: the rename is started for the old tag, its input then gets
                 // the new name, and only then is it confirmed.
                 start_tag_rename(win, "project", &t.tw->window(), cx);
                 win.update_editor(
                     win.tag_rename->tag_rename_input, cx.app(),
                     [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("plan", ecx); });
                 confirm_tag_rename(win, cx);
             });
         },
         "# Alpha\n\nLinks to [[Beta]]. #plan\n\n- [ ] todo\n"},
        {"a task ticked from a task list",
         [](ProgramRewritesTest& t) {
             t.update([&](AppWindow& win, Cx& cx) {
                 complete_vault_task(win, t.alpha, 5, std::nullopt, cx);
             });
         },
         "# Alpha\n\nLinks to [[Beta]]. #project\n\n- [x] todo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its rewritten text in the file, so each case starts again from
        // kAlpha.
        write_text(alpha, kAlpha);
        open();
        // The note was shown in the source view: it has a session.
        show(alpha);
        source_view(true);
        // With Beta shown, the rewrite meets a note that is off screen but has been in the source
        // view before.
        show(beta);
        c.rewrite(*this);
        // Stops here if the rewrite never reached the disk, as the checks below would then say
        // nothing about undo.
        ASSERT_EQ(read_text(alpha), c.rewritten);

        show(alpha);
        source_view(true);
        EXPECT_EQ(editor_text(), c.rewritten);
        // Nothing was typed in this note, so the undo must leave the text as it is.
        tw->type_keys("ctrl-z");
        tw->draw();
        EXPECT_EQ(editor_text(), c.rewritten) << "an undo brought the old text back";
        // Leaving the source view is the moment an outdated editor text could be written over the
        // file, so the file is read once more after it.
        source_view(false);
        EXPECT_EQ(read_text(alpha), c.rewritten);
    }
}

TEST_F(ProgramRewritesTest, ATickInThePreviewIsNotAnUndoStepOfTheSource) {
    open();
    show(alpha);
    source_view(true);
    // Typed at the end of the note: an undo step of the user's.
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // An empty range at the end of the content replaces nothing, so this inserts the "x" after
        // the final newline.
        const size_t end = e.content().size();
        e.replace_text_in_range(ByteRange{end, end}, "x", ecx);
    });
    tw->draw();
    const std::string typed = std::string(kAlpha) + "x";
    ASSERT_EQ(editor_text(), typed);
    source_view(false);
    ASSERT_EQ(read_text(alpha), typed);
    size_t task = 0;
    for (size_t i = 0; i < w().doc->document.blocks.size(); ++i) {
        // The note has one task, so the last match is the only one.
        if (w().doc->document.blocks[i].kind.is<markdown::BlockKind::Todo>()) task = i;
    }
    update([&](AppWindow& win, Cx& cx) { toggle_checklist_item(win, task, cx); });
    std::string ticked = typed;
    // Both markers are five characters long, so the typed "x" at the end stays where it was.
    ticked.replace(ticked.find("- [ ]"), 5, "- [x]");
    ASSERT_EQ(read_text(alpha), ticked);

    source_view(true);
    tw->type_keys("ctrl-z");
    tw->draw();
    // The undo takes back neither the tick nor the "x" typed before it: the whole text stays.
    EXPECT_EQ(editor_text(), ticked);
    source_view(false);
    EXPECT_EQ(read_text(alpha), ticked);
}

TEST_F(ProgramRewritesTest, OpeningANoteDoesNotSaySaved) {
    open();
    show(beta);
    // The second opening also leaves a note that was on screen, so both opening and switching are
    // covered.
    show(alpha);
    const std::string& status = w().feedback->status_message;
    EXPECT_EQ(status.find("Saved"), std::string::npos) << status;
    // The test sets no language, so the message is checked in English and in Chinese.
    EXPECT_EQ(status.find("已保存"), std::string::npos) << status;
}

}  // namespace
}  // namespace ombrix::app::testing::program_rewrites_test
