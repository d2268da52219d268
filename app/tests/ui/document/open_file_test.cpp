// Opening every kind of file: the branch per kind, the editor sessions,
// history and recent files, and the reading note of a PDF.

#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/yaml.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/fake_board.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/other_file.hpp"
#include "ui/document/pdf_annotation.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace open_file_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Opens files by path in a real window and checks what the opening leaves behind: the document's
// state, the active tab, the history and recent lists, the status line and the password dialog.
// Most tests go through open_path(), which runs the same opening function the other document tests
// use, and then read the window's shared state. Files that the window should find at start are
// written before open(); paths to compare are built from the vault's root after it. Two tests at
// the end need no window and call the file preview and the PDF note's text directly.
class OpenFileTest : public WindowFixture {
protected:
    // The default kind is Other even for notes, so the opener has to work out the real kind from
    // the file. The history test sees this when an entry opened as Other is recorded as Markdown.
    void open_path(const fs::path& p, vault::NodeType kind = vault::NodeType::Other) {
        update([&](AppWindow& win, auto& cx) { open_file_by_path_internal(win, p, kind, cx); });
    }
    std::vector<std::string> tab_titles() {
        std::vector<std::string> out;
        for (const auto& t : w().panes->workspace.active_pane()->items) out.push_back(t.title);
        return out;
    }
    std::string active_tab_title() {
        // Needs an open tab, since the active item is used without a check.
        return w().panes->workspace.active_pane()->active_item()->title;
    }
};

std::string ascii_of(size_t n) {
    return std::string(n, 'a');
}

TEST_F(OpenFileTest, EveryKindOfFile) {
    // The preview limit of 65,536 bytes falls between the two bytes of "é". The preview must step
    // back to 65,535 bytes rather than end in half a character.
    std::string cut_char = ascii_of(65535) + "é" + "tail";  // "é" spans bytes 65535-65536
    // The NUL is built as a one-character string because a literal would end at it. It lies past
    // the limit, so the preview never reaches it and the file still counts as text.
    std::string nul_late = ascii_of(70000) + std::string(1, '\0') + "z";
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        ViewKind kind;
        const char* title;
        const char* status;
        std::string other_text;
        bool binary;
        bool truncated;
    };
    // The last three fields are compared only for kind Other. A file of 65,536 bytes is shown
    // whole, and one byte more is cut and marked truncated. A lone lead byte at the end of a file
    // of exactly the limit was not split by any cut, so it is invalid UTF-8 and the file is
    // binary. Binary files show no text.
    const Case cases[] = {
        // Opening writes nothing, so it says nothing of saving.
        {"note", "Gamma.md", "---\ntags: [x]\n---\n# Gamma\n", ViewKind::Markdown, "Gamma", "", "",
         false, false},
        {"canvas", "Board.canvas", R"({"nodes":[],"edges":[]})", ViewKind::Canvas, "Board.canvas",
         "白板已就绪", "", false, false},
        {"drawing", "Sketch.draw", "{}", ViewKind::Drawing, "Sketch.draw", "画板已就绪", "", false,
         false},
        {"base", "Table.base", R"({"title": "T"})", ViewKind::Base, "Table.base", "数据库已就绪",
         "", false, false},
        {"image", "pic.png", "\x89PNG", ViewKind::Image, "pic.png", "图片附件预览", "", false,
         false},
        {"pdf", "paper.pdf", "%PDF-1.4", ViewKind::Pdf, "paper.pdf", "PDF 阅读模式", "", false,
         false},
        {"text of 65,536 bytes", "a.txt", ascii_of(65536), ViewKind::Other, "a.txt", "文本文件预览",
         ascii_of(65536), false, false},
        {"text of 65,537 bytes", "b.txt", ascii_of(65537), ViewKind::Other, "b.txt", "文本文件预览",
         ascii_of(65536), false, true},
        {"character cut at the limit", "c.txt", cut_char, ViewKind::Other, "c.txt", "文本文件预览",
         ascii_of(65535), false, true},
        {"character cut at the end of a file of exactly the limit", "g.txt",
         ascii_of(65535) + "\xc3", ViewKind::Other, "g.txt", "附件详情", "", true, false},
        {"NUL after the limit", "d.log", nul_late, ViewKind::Other, "d.log", "文本文件预览",
         ascii_of(65536), false, true},
        {"binary", "e.bin", std::string("ab\0cd", 5), ViewKind::Other, "e.bin", "附件详情", "",
         true, false},
        {"invalid UTF-8", "f.txt", "ok \xff\xfe", ViewKind::Other, "f.txt", "附件详情", "", true,
         false},
    };
    for (const auto& c : cases) write_text(vault_dir / c.file, c.content);
    open();
    // The test keeps its own pointer to the board so that it can read the load count after the
    // window has moved on to other files.
    auto canvas = std::make_shared<FakeBoard>();
    w().boards->canvas_board.document = canvas;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built from the vault's root so that comparing paths does not depend on how the temporary
        // folder was spelled.
        fs::path p = w().vault.root() / c.file;
        open_path(p);
        const DocumentState& d = *w().doc;
        EXPECT_EQ(d.view_kind, c.kind);
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.path, p);
        EXPECT_EQ(w().feedback->status_message, c.status);
        EXPECT_FALSE(d.note_dirty);
        // The tab drops the extension for every kind, while the document's title drops it only for
        // notes: Board.canvas has the tab "Board".
        EXPECT_EQ(active_tab_title(), fs::path(c.file).stem().string());
        EXPECT_EQ(w().nav->recent_files.front().first, p);
        if (c.kind == ViewKind::Other) {
            // Sizes are compared first, so a mismatch gives two numbers before it gives 65,536
            // characters.
            EXPECT_EQ(d.other_text.size(), c.other_text.size());
            EXPECT_EQ(d.other_text, c.other_text);
            EXPECT_EQ(d.other_is_binary, c.binary);
            EXPECT_EQ(d.other_truncated, c.truncated);
            // The size is that of the whole file: 65,537 for b.txt, although 65,536 bytes are
            // shown.
            EXPECT_EQ(d.other_size, c.content.size());
        }
        if (c.kind == ViewKind::Markdown) {
            EXPECT_EQ(d.raw_text, "# Gamma\n");
            // The block keeps both marker lines and the last newline, so block plus body gives
            // back the file byte for byte.
            EXPECT_EQ(d.frontmatter_block, std::optional<std::string>("---\ntags: [x]\n---\n"));
            EXPECT_EQ(w().editor_text(d.editor, *app), "# Gamma\n");
        }
        if (c.kind != ViewKind::Markdown) {
            EXPECT_FALSE(d.is_editing);
        }
    }
    // Opening the other kinds after the canvas must not load it again.
    EXPECT_EQ(canvas->loads, 1);
    EXPECT_EQ(canvas->loaded_path, w().vault.root() / "Board.canvas");
    // A drawing opens on its board.
    open_path(w().vault.root() / "Sketch.draw");
    EXPECT_TRUE(tw->find("drawing-board-surface"));
    EXPECT_FALSE(tw->find("board-file-name"));
}

TEST_F(OpenFileTest, EncryptedNotesNeedTheirPassword) {
    write_text(vault_dir / "Secret.md", "---\ntitle: s\n---\nhidden body\n");
    open();
    ASSERT_TRUE(w().vault.encrypt_note_file(w().vault.root() / "Secret.md", "pw"));
    fs::path secret = w().vault.root() / "Secret.md";
    // Both refused openings below must leave the document on this path.
    fs::path before = w().doc->path;

    // No password held: the unlock dialog opens, nothing else changes.
    open_path(secret);
    EXPECT_TRUE(w().password->password_dialog_open);
    EXPECT_EQ(w().password->password_dialog_mode, PasswordDialogMode::Unlock);
    EXPECT_EQ(w().password->password_dialog_target, secret);
    EXPECT_EQ(w().doc->path, before);

    // A wrong password held: the dialog again, the document stays.
    update([](AppWindow& win, auto&) {
        // Closed by hand, so that finding it open below is the work of the next opening and not
        // left over from the last.
        win.password->password_dialog_open = false;
        win.password->master_password = "wrong";
    });
    open_path(secret);
    EXPECT_TRUE(w().password->password_dialog_open);
    EXPECT_EQ(w().doc->path, before);

    // The right one: decrypted, header kept for writing back whole.
    update([](AppWindow& win, auto&) {
        win.password->password_dialog_open = false;
        win.password->master_password = "pw";
    });
    open_path(secret);
    EXPECT_EQ(w().doc->path, secret);
    EXPECT_EQ(w().doc->raw_text, "hidden body\n");
    EXPECT_EQ(w().doc->frontmatter_block, std::optional<std::string>("---\ntitle: s\n---\n"));
    EXPECT_EQ(w().feedback->status_message, "已通过主密码解密加载 (E2EE)");
    // Saving writes the encrypted payload, never plain text.
    update([](AppWindow& win, auto& cx) { EXPECT_TRUE(save_current_note(win, cx)); });
    EXPECT_EQ(read_text(secret).find("hidden body"), std::string::npos);
    // Decrypting the saved file shows that the header was put back in front of the body, although
    // the editor held only the body.
    auto back = w().vault.read_note_full_with_password(secret, "pw");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, "hidden body\n");
    EXPECT_EQ(back->header, std::optional<std::string>("---\ntitle: s\n---\n"));

    // The save goes through the vault: a note that became a link out of the
    // vault is not written through.
    fs::path outside = vault_dir.parent_path() / "outside.md";
    write_text(outside, "outside text\n");
    // The link takes the note's own name, which has to be free before the link can be made.
    fs::remove(secret);
    fs::create_symlink(outside, secret);
    update([](AppWindow& win, auto& cx) {
        win.doc->note_dirty = true;
        // The refusal must be reported as well as made: the save returns false, and the file
        // outside keeps its text.
        EXPECT_FALSE(save_current_note(win, cx));
    });
    EXPECT_EQ(read_text(outside), "outside text\n");
}

TEST_F(OpenFileTest, ACutEncryptedNoteOpensReadOnlyAndIsNeverRewritten) {
    const std::string cut("VTGE\x01", 5);
    write_text(vault_dir / "Cut.md", cut);
    open();
    fs::path path = w().vault.root() / "Cut.md";
    // If the stub were not taken for an encrypted file, it would open as an ordinary note and the
    // rest would prove nothing.
    ASSERT_TRUE(w().vault.is_file_encrypted(path));
    // With a password held or without: the same read-only view.
    for (std::optional<std::string> held :
         {std::optional<std::string>(), std::optional<std::string>("pw")}) {
        update([&](AppWindow& win, auto&) { win.password->master_password = held; });
        open_path(path);
        // No password could open this file, so asking for one would lead nowhere.
        EXPECT_FALSE(w().password->password_dialog_open);
        EXPECT_EQ(w().doc->path, path);
        EXPECT_EQ(w().doc->view_kind, ViewKind::Other);
        EXPECT_EQ(w().feedback->status_message,
                  "加密笔记已损坏: 加密数据过短或格式不完整，已以只读方式打开");
        // The result is dropped on purpose; what counts is that the bytes on disk stay the same.
        update([](AppWindow& win, auto& cx) { (void)save_current_note(win, cx); });
        EXPECT_EQ(read_text(path), cut);
    }
    ASSERT_TRUE(
        tw->save_png((fs::temp_directory_path() / "ombrix_damaged_encrypted_note.png").string()));
}

TEST_F(OpenFileTest, HistoryAndRecentFiles) {
    // One file more than the 16 entries the recent list holds.
    for (int i = 0; i < 17; ++i) write_text(vault_dir / fmt::format("n{}.md", i), "x\n");
    open();
    fs::path a = w().vault.root() / "Alpha.md", b = w().vault.root() / "Beta.md",
             c = w().vault.root() / "n0.md";
    // Starts from an empty history, whatever opening the window has recorded.
    update([](AppWindow& win, auto&) {
        win.nav->history.clear();
        win.nav->history_index = 0;
    });
    open_path(a);
    open_path(a);  // the same path twice pushes once
    open_path(b);
    open_path(a);
    // Opening a, a, b, a records a, b, a. Only a repeat of the current entry is skipped, so a may
    // appear again later, and the index points at the last entry, 2.
    ASSERT_EQ(w().nav->history.size(), 3u);
    EXPECT_EQ(w().nav->history[0].first, a);
    EXPECT_EQ(w().nav->history[1].first, b);
    EXPECT_EQ(w().nav->history_index, 2u);
    // Back twice, then a new file: the forward entries go.
    update([](AppWindow& win, auto&) { win.nav->history_index = 0; });
    open_path(c);
    // With the index at 0, opening c drops the b and a that followed and appends c, which leaves
    // a, c.
    ASSERT_EQ(w().nav->history.size(), 2u);
    EXPECT_EQ(w().nav->history[0].first, a);
    EXPECT_EQ(w().nav->history[1].first, c);
    EXPECT_EQ(w().nav->history[1].second, vault::NodeType::Markdown);
    // Opening without recording leaves the history alone.
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, b, vault::NodeType::Other, cx, HistoryPush::Skip);
    });
    EXPECT_EQ(w().nav->history.size(), 2u);

    // Seventeen distinct files: the oldest recent entry drops out.
    for (int i = 0; i < 17; ++i) open_path(w().vault.root() / fmt::format("n{}.md", i));
    // A reference, so the checks after the next opening see the list as it is then.
    const auto& recent = w().nav->recent_files;
    ASSERT_EQ(recent.size(), 16u);
    EXPECT_EQ(recent.front().first, w().vault.root() / "n16.md");
    // The list runs from n16 back to n1, which is 16 entries. n0 has fallen out, and so have Alpha
    // and Beta from before.
    EXPECT_EQ(recent.back().first, w().vault.root() / "n1.md");
    // Re-opening a listed file moves it to the front without a duplicate.
    open_path(w().vault.root() / "n5.md");
    EXPECT_EQ(recent.size(), 16u);
    EXPECT_EQ(recent.front().first, w().vault.root() / "n5.md");
    EXPECT_EQ(std::count_if(recent.begin(), recent.end(),
                            [&](const auto& e) { return e.first == w().vault.root() / "n5.md"; }),
              1);
}

TEST_F(OpenFileTest, ReopeningTheOpenNoteKeepsItsLiveTextAndFolderOpensNothing) {
    open();
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{0, 0}, "Live. ", ecx);
    });
    tw->draw();
    fs::path note = w().doc->path;
    // Read after the edit, so it holds the text without "Live. ". The same bytes after reopening
    // show that nothing was saved on the way, while the checks above show that nothing was
    // reloaded over the edit.
    std::string on_disk = read_text(note);
    open_path(note);
    EXPECT_TRUE(w().doc->note_dirty);
    EXPECT_TRUE(w().doc->raw_text.starts_with("Live. "));
    EXPECT_TRUE(w().editor_text(w().doc->editor, *app).starts_with("Live. "));
    EXPECT_EQ(read_text(note), on_disk);
    // Opening a folder changes nothing.
    fs::create_directories(w().vault.root() / "Folder");
    open_path(w().vault.root() / "Folder", vault::NodeType::Folder);
    EXPECT_EQ(w().doc->path, note);
}

TEST_F(OpenFileTest, ANoteShownAgainKeepsItsParseUntilItsFileChanges) {
    open();
    fs::path a = w().vault.root() / "Alpha.md", b = w().vault.root() / "Beta.md";
    open_path(a);
    // The block's id stands for the parse: the same id means the kept one was used, a different id
    // means the text was parsed again.
    auto first = w().doc->document.blocks.front().id;
    open_path(b);
    open_path(a);
    EXPECT_EQ(w().doc->document.blocks.front().id, first);
    // Changed on disk: parsed again, and the new text shows.
    open_path(b);
    // Changed while Beta is the open note, so only the next opening of Alpha can notice it.
    ASSERT_TRUE(w().vault.write_raw(a, "# Rewritten\n"));
    open_path(a);
    EXPECT_NE(w().doc->document.blocks.front().id, first);
    EXPECT_EQ(w().doc->document.blocks.front().text, "Rewritten");
}

TEST_F(OpenFileTest, SessionsKeepUndoAcrossNotes) {
    open();
    fs::path a = w().vault.root() / "Alpha.md", b = w().vault.root() / "Beta.md";
    open_path(a);
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{0, 0}, "Edit. ", ecx);
    });
    tw->draw();
    open_path(b);  // saves A
    EXPECT_TRUE(read_text(a).starts_with("Edit. "));
    open_path(a);
    EXPECT_TRUE(w().editor_text(w().doc->editor, *app).starts_with("Edit. "));
    // The undo step was made before the switch to Beta, so it works only if the editor session was
    // kept. One undo takes back the whole insertion.
    w().update_editor(w().doc->editor, *app,
                      [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "# Alpha\n\nLinks to [[Beta]].\n");
}

TEST_F(OpenFileTest, OpenNoteByTarget) {
    write_text(vault_dir / "Gamma.md", "# Intro\n\n## Part Two\n\nText\n");
    open();
    // The target is split at the "#" and both halves are trimmed, giving the note "Gamma" and the
    // heading "Part Two".
    update([](AppWindow& win, auto& cx) { open_note(win, "  Gamma  #  Part Two ", cx); });
    EXPECT_EQ(w().doc->title, "Gamma");
    EXPECT_EQ(w().doc->jump_heading, std::optional<std::string>("Part Two"));
    update([](AppWindow& win, auto& cx) { open_note(win, "Beta", cx); });
    EXPECT_EQ(w().doc->title, "Beta");
    // A target without a heading must clear the one from the last opening, or Beta would try to
    // jump to "Part Two".
    EXPECT_FALSE(w().doc->jump_heading);
    // A missing note opens nothing.
    update([](AppWindow& win, auto& cx) { open_note(win, "Nowhere", cx); });
    EXPECT_EQ(w().doc->title, "Beta");
}

TEST(OtherFilePreviewTest, ReadsNoMoreThanTheLimitOfAHugeSparseFile) {
    fs::path dir = unique_temp_dir("sparse");
    fs::path big = dir / "huge.txt";
    {
        // The inner scope closes the stream, so "start" is in the file before it is resized.
        std::ofstream out(big, std::ios::binary);
        out << "start";
    }
    // The cast comes before the shift because 4 << 30 is 4,294,967,296, too large for a 32-bit
    // int.
    fs::resize_file(big, uint64_t{4} << 30);  // 4 GB of holes (zero bytes)
    OtherFilePreview p = read_other_file_preview(big);
    EXPECT_EQ(p.size, uint64_t{4} << 30);
    EXPECT_TRUE(p.is_binary);  // the zeros are NUL bytes
    fs::remove_all(dir);
}

TEST(PdfAnnotationTest, PathIsQuotedSoAnyNameReadsBack) {
    // Apart from the plain one, each name holds something that YAML treats specially when unquoted
    // or inside double quotes: a quote, a backslash, a line break with a colon, a leading "#".
    const char* paths[] = {"docs/plain.pdf", "a \"quoted\" name.pdf", "back\\slash.pdf",
                           "line\nbreak: yes.pdf", "# not a comment.pdf"};
    for (const char* path : paths) {
        std::string text = pdf_annotation_text("Stem", path, "2025-03-14");
        // The search starts at 4, past the opening "---" and its newline.
        size_t end = text.find("\n---\n", 4);
        ASSERT_NE(end, std::string::npos);
        // Takes the lines between the markers with their last newline. For "---\na: 1\n---\n" end
        // is 8, so 5 characters from position 4 give "a: 1\n".
        auto yaml = core::parse_yaml_document(text.substr(4, end - 3));
        ASSERT_TRUE(yaml) << path << ": " << yaml.error().full_message();
        const auto* map = std::get_if<core::YamlMapping>(&yaml->data);
        ASSERT_TRUE(map) << path;
        bool found = false;
        for (const auto& [key, value] : *map) {
            if (key != core::YamlValue{std::string("source_pdf")}) continue;
            found = true;
            EXPECT_EQ(value, core::YamlValue{std::string(path)}) << path;
        }
        // Without this, a header that lacks the key would pass, as the comparison in the loop
        // would never run.
        EXPECT_TRUE(found) << path;
    }
}

TEST_F(OpenFileTest, PdfReadingNoteIsMadeOnceAndAFailedWriteIsReported) {
    write_text(vault_dir / "paper.pdf", "%PDF");
    open();
    update([](AppWindow& win, auto& cx) {
        open_or_create_pdf_annotation(win, "paper", "paper.pdf", cx);
    });
    fs::path note = w().vault.root() / "paper 读书批注.md";
    EXPECT_EQ(w().doc->path, note);
    EXPECT_EQ(w().feedback->status_message, "已打开 paper 批注笔记");
    EXPECT_NE(read_text(note).find("date: 2025-03-14"), std::string::npos);
    // Replaced with other text so that a second creation would show: the call must open the note
    // as it is and not write its template again.
    write_text(note, "mine\n");
    update([](AppWindow& win, auto& cx) {
        open_or_create_pdf_annotation(win, "paper", "paper.pdf", cx);
    });
    EXPECT_EQ(read_text(note), "mine\n");

    // A note that cannot be written: the failure is said, nothing opens.
    // (its folder would be a file).
    write_text(w().vault.root() / "blockfile", "x");
    // The note's path needs a folder named blockfile, but that name is already a file, so the
    // write cannot succeed.
    update([](AppWindow& win, auto& cx) {
        open_or_create_pdf_annotation(win, "blockfile/y", "y.pdf", cx);
    });
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    // The first call put this word in the status, so the failure must have replaced that message
    // instead of leaving it to read as a success.
    EXPECT_EQ(w().feedback->status_message.find("已打开"), std::string::npos);
}

}  // namespace
}  // namespace open_file_test
