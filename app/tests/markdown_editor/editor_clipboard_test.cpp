/*
 * Checks copy, cut and paste against a fake clipboard. Paste in a multi-line editor looks for
 * image data or readable image files first and reports them as ImagePasted events, leaving the
 * text to the owner. Otherwise it inserts the clipboard's text, turning tab or comma separated
 * rows into a Markdown table unless the cursor is in a code fence. Single-line inputs take text
 * only and lose its line breaks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor_test_support.hpp"

namespace ombrix::app::editor_clipboard_test {
namespace {

using testing::editor_with;
using testing::FakeClipboard;
using testing::RecordingContext;

namespace fs = std::filesystem;

// Gives each test its own directory for real files, since pasted file lists are read from disk,
// and a fresh context and clipboard.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test name together keep tests apart when they share the system's
        // temporary directory.
        dir_ = fs::temp_directory_path() /
               ("ombrix-editor-clip-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left, so old files cannot
        // affect the result.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / name;
        // Binary mode keeps line ends unchanged on every platform. The temporary stream closes at
        // the end of the statement, so the bytes are written out before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    fs::path dir_;
    RecordingContext cx;
    FakeClipboard clipboard;
};

// With nothing selected, copy and cut must not write at all, or they would wipe what the user
// copied earlier.
TEST_F(ClipboardTest, CopyWithCollapsedSelectionLeavesClipboard) {
    auto editor = editor_with("text", 2, 2);
    editor.copy(clipboard, cx);
    editor.cut(clipboard, cx);
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_EQ(editor.content(), "text");
}

TEST_F(ClipboardTest, CopyAndCutMultiByteSelection) {
    // The two characters take three bytes each, so the selection runs from 1 to 7. Cutting leaves
    // the cursor at 1, and one undo brings the text back.
    auto editor = editor_with("a中文b", 1, 7);
    editor.copy(clipboard, cx);
    EXPECT_EQ(clipboard.item, ClipboardItem::plain_text("中文"));
    EXPECT_EQ(editor.content(), "a中文b");
    editor.trigger_cut(clipboard, cx);
    EXPECT_EQ(editor.content(), "ab");
    EXPECT_EQ(editor.cursor(), 1u);
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "a中文b");
}

TEST_F(ClipboardTest, CutWorksInSingleLineInputs) {
    auto editor = editor_with("name", 0, 2, true);
    editor.cut(clipboard, cx);
    EXPECT_EQ(editor.content(), "me");
    EXPECT_EQ(clipboard.item, ClipboardItem::plain_text("na"));
}

TEST_F(ClipboardTest, ImageEntryWinsOverText) {
    // The text entry comes first on purpose: the image must win by kind, not by its place in the
    // list.
    clipboard.item = ClipboardItem{
        {ClipboardText{"caption"}, ClipboardImage{ClipboardImageFormat::Png, "\x89PNG"}}};
    auto editor = editor_with("", 0, 0);
    editor.paste(clipboard, cx);
    EXPECT_EQ(editor.content(), "");
    auto images = cx.events_of<MarkdownEditorEvent::ImagePasted>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].extension, "png");
    EXPECT_EQ(images[0].bytes, "\x89PNG");
}

// An image without bytes does not end the search, so the second one is reported. JPEG data gets
// the extension "jpg".
TEST_F(ClipboardTest, EmptyImageIsPassedOver) {
    clipboard.item = ClipboardItem{{ClipboardImage{ClipboardImageFormat::Jpeg, ""},
                                    ClipboardImage{ClipboardImageFormat::Jpeg, "jpegdata"}}};
    auto editor = editor_with("", 0, 0);
    editor.paste(clipboard, cx);
    auto images = cx.events_of<MarkdownEditorEvent::ImagePasted>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].extension, "jpg");
}

// Of the four paths only the last gives an image: the first has no image extension, the second
// does not exist and the third is empty. The extension is matched without regard to case and
// reported in lower case.
TEST_F(ClipboardTest, FileListSkipsNonImagesAndUnreadableFiles) {
    auto text_file = write("notes.txt", "hello");
    auto empty = write("empty.png", "");
    auto image = write("Photo.PNG", "pngbytes");
    clipboard.item =
        ClipboardItem{{ClipboardFilePaths{{text_file, dir_ / "missing.gif", empty, image}}}};
    auto editor = editor_with("", 0, 0);
    editor.paste(clipboard, cx);
    auto images = cx.events_of<MarkdownEditorEvent::ImagePasted>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].extension, "png");
    EXPECT_EQ(images[0].bytes, "pngbytes");
}

// If no path yields an image, paste falls back to the text entry that came with the file list.
TEST_F(ClipboardTest, FileListWithoutImagesPastesTheText) {
    auto text_file = write("notes.txt", "hello");
    clipboard.item =
        ClipboardItem{{ClipboardFilePaths{{text_file}}, ClipboardText{"/tmp/notes.txt"}}};
    auto editor = editor_with("", 0, 0);
    editor.paste(clipboard, cx);
    EXPECT_TRUE(cx.events_of<MarkdownEditorEvent::ImagePasted>().empty());
    EXPECT_EQ(editor.content(), "/tmp/notes.txt");
}

TEST_F(ClipboardTest, SingleLineIgnoresImagesAndDropsLineBreaks) {
    clipboard.item = ClipboardItem{
        {ClipboardImage{ClipboardImageFormat::Png, "img"}, ClipboardText{"one\ntwo"}}};
    auto editor = editor_with("", 0, 0, true);
    editor.paste(clipboard, cx);
    EXPECT_TRUE(cx.events_of<MarkdownEditorEvent::ImagePasted>().empty());
    EXPECT_EQ(editor.content(), "onetwo");
}

// The first row becomes the table header. The line break at the end of the clipboard text adds no
// empty row, and the whole table is one undo step.
TEST_F(ClipboardTest, TabSeparatedTextBecomesATableOutsideFences) {
    clipboard.item = ClipboardItem::plain_text("a\tb\nc\td\n");
    auto editor = editor_with("x\n", 2, 2);
    editor.paste(clipboard, cx);
    EXPECT_EQ(editor.content(), "x\n| a | b |\n| --- | --- |\n| c | d |\n");
    EXPECT_EQ(editor.history().undo_count(), 1u);
}

TEST_F(ClipboardTest, CommaSeparatedTextReplacesTheSelection) {
    clipboard.item = ClipboardItem::plain_text("k,v\n1,中文");
    auto editor = editor_with("[sel]", 0, 5);
    editor.paste(clipboard, cx);
    // Cells are padded by characters, not bytes: 中文 counts as two, so "v" gets one extra blank.
    // The table replaces the whole selection, brackets included.
    EXPECT_EQ(editor.content(), "| k | v  |\n| --- | --- |\n| 1 | 中文 |\n");
}

TEST_F(ClipboardTest, TabSeparatedTextStaysAsIsInsideACodeFence) {
    clipboard.item = ClipboardItem::plain_text("a\tb\nc\td");
    // The fence is indented and still open at the cursor, so pasting here must keep the tabs that
    // code may depend on.
    std::string text = "  ```python\n";
    auto editor = editor_with(text, text.size(), text.size());
    editor.paste(clipboard, cx);
    EXPECT_EQ(editor.content(), text + "a\tb\nc\td");
}

// The first paste meets the clipboard as it was constructed, the second an item without entries.
// Neither may change the text or send an event.
TEST_F(ClipboardTest, EmptyClipboardDoesNothing) {
    auto editor = editor_with("x", 1, 1);
    editor.paste(clipboard, cx);
    clipboard.item = ClipboardItem{};
    editor.paste(clipboard, cx);
    EXPECT_EQ(editor.content(), "x");
    EXPECT_TRUE(cx.events.empty());
}

}  // namespace
}  // namespace ombrix::app::editor_clipboard_test
