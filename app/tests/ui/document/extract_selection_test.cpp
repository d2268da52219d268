/*
 * Checks that extracting a selection moves it into a new note beside the open one and leaves a
 * link in its place. Each test writes the host note, opens it in a window, sets the editor's
 * selection and runs the command, then compares the disk, the editor's text, the unsaved flag and
 * the feedback. The refusals and failures matter as much as the success: the selected text must
 * always remain somewhere, and a success message may appear only when everything was written.
 */
#include <fmt/format.h>

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace extract_selection_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// "intro\n" fills bytes 0 to 5, "- Moved idea\n" 6 to 18 and "more\n" 19 to 23, so the picked
// range ends before 24. It takes in the last line break, which is why "outro" follows the link
// directly in the expected texts.
constexpr const char* kHost = "intro\n- Moved idea\nmore\noutro\n";
// "- Moved idea\nmore\n" in kHost.
constexpr ByteRange kPicked{6, 24};

class ExtractSelectionTest : public WindowFixture {
protected:
    // In a subfolder, so that a new note made in the vault's root instead of beside the host would
    // be noticed.
    fs::path host = vault_dir / "sub" / "Host.md";

    void open_host(bool editing) {
        write_text(host, kHost);
        open();
        update([&](AppWindow& win, auto& cx) {
            open_note(win, host, cx);
            win.doc->is_editing = editing;
        });
    }
    void select(ByteRange range) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext&) { e.selected_range = range; });
        });
    }
    void extract() {
        update([](AppWindow& win, auto& cx) { extract_selection_to_note(win, nullptr, cx); });
    }
    // Reads the editor's own text, which can differ from the file on disk and from the document's
    // raw_text; the tests compare these separately.
    std::string editor_text() {
        std::string text;
        update(
            [&](AppWindow& win, auto& cx) { text = win.editor_text(win.doc->editor, cx.app()); });
        return text;
    }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& t : w().feedback->toasts) out.push_back(t.message);
        return out;
    }
    // In the source editor or in the preview, the editor's selection is what
    // moves; the source editor is shown afterwards.
    void check_extraction(bool editing) {
        // The title the selection gives is taken already.
        write_text(vault_dir / "sub" / "Moved idea.md", "taken\n");
        open_host(editing);
        select(kPicked);
        extract();

        // The title comes from the first selected line without its list marker. "Moved idea" is
        // taken, so the new note gets " 1" and the link must carry that same name.
        const fs::path made = vault_dir / "sub" / "Moved idea 1.md";
        ASSERT_TRUE(fs::exists(made));
        EXPECT_EQ(read_text(made), "- Moved idea\nmore\n");
        EXPECT_EQ(read_text(vault_dir / "sub" / "Moved idea.md"), "taken\n");
        EXPECT_EQ(read_text(host), "intro\n[[Moved idea 1]]outro\n");
        EXPECT_TRUE(w().doc->is_editing);
        EXPECT_FALSE(w().doc->note_dirty);
        EXPECT_EQ(w().doc->raw_text, "intro\n[[Moved idea 1]]outro\n");
        ASSERT_FALSE(toasts().empty());
        EXPECT_EQ(toasts().back(), "已提取为新笔记 Moved idea 1");
        // The link went in as one edit: one undo brings the selection back.
        update([](AppWindow& win, auto& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
        });
        EXPECT_EQ(editor_text(), kHost);
    }
    // The user's files only: the window's own hidden files (its state file,
    // written in the background) may appear at any moment.
    size_t files_in(const fs::path& folder) {
        size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(folder);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().filename().string().starts_with(".")) {
                // Without this the walk would go into the hidden folder and count those of its
                // files whose own names have no dot.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            // Folders count too, so a stray new folder would change the number as well.
            ++n;
        }
        return n;
    }
};

TEST_F(ExtractSelectionTest, SourceSelectionBecomesANoteUnderAFreeNameAndALinkToIt) {
    check_extraction(true);
}

TEST_F(ExtractSelectionTest, InThePreviewTheEditorsSelectionMovesToo) {
    check_extraction(false);
}

TEST_F(ExtractSelectionTest, NothingHappensWithoutANoteOrASelection) {
    struct Case {
        std::string_view name;
        std::function<void(AppWindow&)> before;
        ByteRange selection;
        std::string status;
    };
    // Range 3 to 3 is empty, while 5 to 6 holds just the line break after "intro": something is
    // selected, but nothing that could become a note.
    const Case cases[] = {
        {"nothing selected", [](AppWindow&) {}, {3, 3}, "请先在源码编辑区选中要提取为新笔记的内容"},
        {"blank selection", [](AppWindow&) {}, {5, 6}, "请先在源码编辑区选中要提取为新笔记的内容"},
        {"not a note", [](AppWindow& win) { win.doc->view_kind = ViewKind::Image; }, kPicked,
         "仅支持从 Markdown 笔记提取选中内容"},
        // Its text would be written out unencrypted.
        {"encrypted note", [](AppWindow& win) { win.vault.add_encrypted(win.doc->path); }, kPicked,
         "⚠️ 加密笔记的内容不能提取为未加密的新笔记"},
    };
    open_host(true);
    const size_t files = files_in(vault_dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so the view kind that the image case changes is set back
        // here. The encryption mark is not undone, so that case has to stay last.
        update([&](AppWindow& win, auto&) {
            win.doc->view_kind = ViewKind::Markdown;
            c.before(win);
        });
        select(c.selection);
        extract();
        EXPECT_EQ(w().feedback->status_message, c.status);
        EXPECT_EQ(files_in(vault_dir), files);
        EXPECT_EQ(read_text(host), kHost);
        EXPECT_EQ(editor_text(), kHost);
        EXPECT_FALSE(w().doc->note_dirty);
    }
}

TEST_F(ExtractSelectionTest, ANoteThatCannotBeWrittenLeavesTheOpenNoteAsItWas) {
    open_host(true);
    select(kPicked);
    // The note's folder is now a file: nothing can be made in it.
    fs::rename(vault_dir / "sub", vault_dir / "moved-away");
    write_text(vault_dir / "sub", "not a folder");
    extract();
    ASSERT_FALSE(toasts().empty());
    EXPECT_TRUE(toasts().back().starts_with("提取新笔记失败: ")) << toasts().back();
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    EXPECT_EQ(editor_text(), kHost);
    EXPECT_EQ(w().doc->raw_text, kHost);
    EXPECT_FALSE(w().doc->note_dirty);
    // The selection must survive as well, so the user can try again without picking the text anew.
    std::string selected;
    update([&](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(),
                          [&](MarkdownEditor& e, EditorContext&) { selected = e.selected_text(); });
    });
    EXPECT_EQ(selected, "- Moved idea\nmore\n");
    EXPECT_EQ(read_text(vault_dir / "sub"), "not a folder");
}

TEST_F(ExtractSelectionTest, AFailedSaveKeepsTheLinkUnsavedAndSaysSo) {
    open_host(true);
    select(kPicked);
    // The open note's file became a folder: the new note is made, the save
    // of the open note fails.
    fs::remove(host);
    // A folder under the note's own name makes writing the note fail, while its parent folder can
    // still take the new file.
    fs::create_directories(host);
    extract();
    EXPECT_EQ(read_text(vault_dir / "sub" / "Moved idea.md"), "- Moved idea\nmore\n");
    EXPECT_TRUE(w().doc->note_dirty);
    // The text already lives in the new note, so the link stays in the editor as an unsaved
    // change. The name has no number because nothing else is called "Moved idea" here.
    EXPECT_EQ(editor_text(), "intro\n[[Moved idea]]outro\n");
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    // Looks through all toasts, not just the last, since a success message shown before the error
    // would mislead too.
    for (const auto& t : toasts()) EXPECT_EQ(t.find("已提取为新笔记"), std::string::npos) << t;
}

}  // namespace
}  // namespace extract_selection_test
