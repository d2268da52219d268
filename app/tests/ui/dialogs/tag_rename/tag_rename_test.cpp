/*
 * Drives the tag rename dialog in a test window and checks what it leaves in the notes, the status
 * line, the Tags tab and the open editor. The order is open(), start() with a tag, set_input()
 * with the new name, then the confirm button or Enter. tag_rename_source holds the tag while the
 * dialog is open and is empty otherwise, so the tests use it to see whether the dialog is up.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace tag_rename_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// The three notes cover a tag in both front matter and text, a tag beside another one, and no tag
// at all.
class TagRenameTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The tag occurs twice in this note, yet the note counts once: the rename reports two
        // notes, P1 and P2.
        write_text(vault_dir / "P1.md", "---\ntags:\n  - project\n---\n# P1\n\nAbout #project.\n");
        write_text(vault_dir / "P2.md", "# P2\n\n#project and #other\n");
        write_text(vault_dir / "Plain.md", "# Plain\n\nNo tags.\n");
    }

    // Replaces the whole input text. It has to follow start(), which fills the input with the old
    // tag.
    void set_input(const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(
                win.tag_rename->tag_rename_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
        });
    }
    void start(const std::string& tag) {
        update([&](AppWindow& win, auto& cx) { start_tag_rename(win, tag, nullptr, cx); });
    }
};

// The Tags tab shows the new tag as soon as the rename is done, not after
// some later action refreshes it.
TEST_F(TagRenameTest, TheTagsTabFollowsTheRename) {
    open();
    // The tab is open before the rename, so it has already drawn the old tag and a list that is
    // not refreshed would show.
    update([](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Tags;
        cx.notify();
    });
    ASSERT_TRUE(tw->find("tag-panel-project"));
    start("project");
    set_input("work");
    ASSERT_TRUE(tw->click("tag-rename-confirm"));
    tw->draw();
    EXPECT_FALSE(tw->find("tag-panel-project")) << "the old tag is gone from the list";
    ASSERT_TRUE(tw->find("tag-panel-work"));
    // The label carries the number of notes, here P1 and P2. Neither the id nor the name "work"
    // has a digit, so a '2' can come just from the count.
    EXPECT_NE(tw->find("tag-panel-work")->text.find('2'), std::string::npos)
        << tw->find("tag-panel-work")->text;
}

TEST_F(TagRenameTest, OpensWithTheBareTagAndRenamesEveryNote) {
    open();
    start("  ##project ");
    // Outer spaces and all leading # signs are removed: "  ##project " becomes "project", in the
    // stored source and in the input alike.
    ASSERT_EQ(w().tag_rename->tag_rename_source, "project");
    EXPECT_EQ(w().editor_text(w().tag_rename->tag_rename_input, *app), "project");
    EXPECT_EQ(tw->find("tag-rename-title")->text, "✏️ 全局重命名标签 #project");
    ASSERT_TRUE(tw->find("tag-rename-backdrop"));
    // The loop leaves the window in English, which the status texts below rely on.
    for (const char* locale : {"zh-CN", "en-US"}) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_tag_rename_{}.png", locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }

    // The new name is cleaned in the same way; otherwise the note would end up with "###work".
    set_input("  ##work ");
    ASSERT_TRUE(tw->click("tag-rename-confirm"));
    EXPECT_FALSE(w().tag_rename->tag_rename_source);
    // The full text is compared to show that #other and the rest of the note are untouched.
    EXPECT_EQ(read_text(vault_dir / "P2.md"), "# P2\n\n#work and #other\n");
    // In the front matter the tag is a plain list item, so it is replaced without a # sign.
    EXPECT_NE(read_text(vault_dir / "P1.md").find("- work\n"), std::string::npos);
    EXPECT_EQ(read_text(vault_dir / "Plain.md"), "# Plain\n\nNo tags.\n");
    // The window speaks English now (the last language shown above).
    EXPECT_EQ(w().feedback->status_message, "Tag #project → #work (2 notes updated)");

    // No note carries the tag: the count says so.
    start("absent");
    set_input("gone");
    ASSERT_TRUE(tw->click("tag-rename-confirm"));
    EXPECT_EQ(w().feedback->status_message, "Tag #absent → #gone (0 notes updated)");
    // The same rename once more, to check the Chinese wording of the message.
    update([](AppWindow& win, auto& cx) {
        win.appearance->locale = "zh-CN";
        win.appearance->i18n.set_active_code("zh-CN");
        cx.notify();
    });
    start("absent");
    set_input("gone");
    ASSERT_TRUE(tw->click("tag-rename-confirm"));
    EXPECT_EQ(w().feedback->status_message, "标签 #absent → #gone（已更新 0 篇）");
}

TEST_F(TagRenameTest, EmptySameAndBadNamesChangeNothing) {
    open();
    ASSERT_TRUE(bind_editor_keys(*app));  // Enter in the input confirms
    const std::string p2 = read_text(vault_dir / "P2.md");
    // A name that is empty or equal to the old one after cleaning just closes the dialog. A space
    // or a # inside the name is refused with a message.
    struct Case {
        const char* typed;
        bool refused;  // a status says why; else nothing at all is said
    } cases[] = {
        {"", false},          {"   ", false},      {"#project", false},
        {" project ", false}, {"two words", true}, {"a#b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The marker is set before start(), so neither opening nor closing the dialog may touch
        // the status in the silent cases.
        update([](AppWindow& win, auto&) { win.feedback->status_message = "before"; });
        start("project");
        set_input(c.typed);
        ASSERT_TRUE(tw->type_keys("enter"));
        // The dialog closes after a refusal as well, which is why each pass opens it again.
        EXPECT_FALSE(w().tag_rename->tag_rename_source);
        EXPECT_EQ(read_text(vault_dir / "P2.md"), p2);
        if (c.refused) {
            EXPECT_NE(w().feedback->status_message.find("#"), std::string::npos);
            EXPECT_NE(w().feedback->status_message, "before");
        } else {
            EXPECT_EQ(w().feedback->status_message, "before");
        }
    }
    // Blank tags do not open the dialog; cancel closes it untouched.
    start(" ## ");
    EXPECT_FALSE(w().tag_rename->tag_rename_source);
    start("project");
    ASSERT_TRUE(tw->click("tag-rename-cancel"));
    EXPECT_FALSE(w().tag_rename->tag_rename_source);
    EXPECT_EQ(read_text(vault_dir / "P2.md"), p2);
}

TEST_F(TagRenameTest, TheOpenNotesEditsAreSavedFirstAndReadBack) {
    open();
    update([&](AppWindow& win, auto& cx) {
        open_note(win, vault_dir / "P2.md", cx);
        win.doc->is_editing = true;
    });
    // A typed edit, as the user makes it: the editor reports the change.
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // The empty range at the end of the text makes this an insertion.
        size_t end = e.content().size();
        e.replace_text_in_range(ByteRange{end, end}, "\nUnsaved line.\n", ecx);
    });
    tw->draw();
    // If the note were not dirty here, there would be nothing to save first and the test would
    // prove nothing.
    ASSERT_TRUE(w().doc->note_dirty);
    start("project");
    set_input("work");
    ASSERT_TRUE(tw->click("tag-rename-confirm"));
    // Both changes must be in the file. Renaming the old text on disk would lose the added line,
    // and saving the editor's text afterwards would bring #project back.
    EXPECT_EQ(read_text(vault_dir / "P2.md"), "# P2\n\n#work and #other\n\nUnsaved line.\n");
    EXPECT_EQ(w().doc->raw_text, "# P2\n\n#work and #other\n\nUnsaved line.\n");
    // Disk, raw_text and editor must agree after the rename; an editor still holding the old tag
    // would write it back at the next save.
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), w().doc->raw_text);
    EXPECT_FALSE(w().doc->note_dirty);
}

}  // namespace
}  // namespace tag_rename_test
