// Exports of the open note and drawing: names, what they render, replacing an earlier
// export, and failures.

#include <fmt/format.h>

#include <cstdio>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/export_names.hpp"
#include "ui/document/note_exports.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/window_fixture.hpp"

namespace exports_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Stands in for the system clipboard and keeps the last item written. A test holds a shared
// pointer to it, so it can look at what an export copied after the window has handled it.
class RecordingClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem i) override {
        item = std::move(i);
        return {};
    }
    // Gives "" both when nothing was written and when the item has no text, so a check through it
    // proves a copy only if the expected text is not empty.
    std::string text() const { return item ? item->text().value_or("") : ""; }
    std::optional<ClipboardItem> item;
};

TEST(ExportNamesTest, TitlesBecomeOneFileName) {
    struct Case {
        const char* title;
        const char* ext;
        const char* name;
    };
    const Case cases[] = {
        {"a/b:c", "html", "a_b_c.html"},
        {"..\\up/../x", "html", ".._up_.._x.html"},
        {"sketch.draw", "svg", "sketch.svg"},
        {"sketch.excalidraw.md", "svg", "sketch.svg"},
        {"notes.draw.draw", "svg", "notes.draw.svg"},  // one suffix only
        {"计划 2024", "pdf", "计划 2024.pdf"},
        {"plan_Card", "svg", "plan_Card.svg"},
    };
    for (const Case& c : cases) EXPECT_EQ(export_file_name(c.title, c.ext), c.name) << c.title;
}

// Runs the exports in a real window over a temporary vault. The window has to be open before the
// helpers are used, since they all reach through it to the vault, the editor or the feedback
// state.
class ExportsTest : public WindowFixture {
protected:
    fs::path note;

    // The file is written before the window opens, and the note's path is taken from the open
    // vault's root. The default name holds a colon, so exports of it must appear as "a_b".
    void start(const std::string& file = "a:b.md") {
        write_text(vault_dir / file, "# Heading\n\nFirst words here.\n");
        open();
        note = w().vault.root() / file;
        update([&](AppWindow& win, WindowCx& cx) {
            open_file_by_path_internal(win, note, vault::NodeType::Markdown, cx);
            // With auto-save on, typed text could reach the disk by itself, and the tests could
            // not tell that the export was what saved it.
            win.doc->auto_save = false;
            win.doc->is_editing = true;
        });
    }
    void type_at_end(std::string_view text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  // The empty range at the end of the content makes the edit a
                                  // pure insertion, so the existing text stays as it was.
                                  size_t end = e.content().size();
                                  e.apply_text_edit(end, end, text, ecx);
                              });
        });
    }
    // Offsets are bytes into the editor's content, with the end excluded. They are set directly on
    // the editor, so callers work them out from its current text.
    void select(size_t start, size_t end) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext&) {
                e.selected_range = {start, end};
            });
        });
    }
    // A template so that it takes both the export functions themselves and lambdas. It does not
    // wait for background work; a test that needs the result of such work calls run_until_parked
    // afterwards.
    template <typename Op>
    void run(Op op) {
        update([&](AppWindow& win, WindowCx& cx) { op(win, cx); });
    }
    // Needs at least one toast, as back() on an empty list is undefined. Call it again after each
    // operation instead of keeping the reference.
    const ToastNotification& last_toast() { return w().feedback->toasts.back(); }
    // Only builds the path and creates nothing, so tests can check that the folder is absent or
    // put a file in its place.
    fs::path exports() { return w().vault.root() / "_exports"; }
};

TEST_F(ExportsTest, HtmlShowsTheEditorsTextAndReplacesTheEarlierExport) {
    start();
    type_at_end("\nUnsaved line one.\n");
    // Without this check, the later one that the note is clean would also pass if the edit had
    // never marked it as changed.
    ASSERT_TRUE(w().doc->note_dirty);
    run(export_current_note_html);
    fs::path page = exports() / "a_b.html";
    ASSERT_TRUE(fs::exists(page));
    EXPECT_NE(read_text(page).find("Unsaved line one."), std::string::npos);
    // The unsaved edit was saved first.
    EXPECT_FALSE(w().doc->note_dirty);
    EXPECT_NE(read_text(note).find("Unsaved line one."), std::string::npos);
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    EXPECT_EQ(last_toast().message, "已导出 _exports/a_b.html");

    // Exporting again replaces the page under the same name.
    type_at_end("\nSecond edit.\n");
    run(export_current_note_html);
    EXPECT_NE(read_text(page).find("Second edit."), std::string::npos);
    size_t files = 0;
    // Counts every entry directly in the folder, hidden ones included, so a leftover under any
    // name raises the count above one.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(exports())) ++files;
    EXPECT_EQ(files, 1u);  // no "a_b 2.html", no temporary file left behind
}

// The page carries the interface language and the note's own heading once.
TEST_F(ExportsTest, HtmlSpeaksTheInterfaceLanguageAndNamesTheTitleOnce) {
    start();
    struct Case {
        const char* locale;
        const char* tag;
    };
    // Both locales export to the same a_b.html, so the page is read inside the loop before the
    // next pass replaces it. The tag is the full code for Chinese but only "en" for en-US.
    for (Case c : {Case{"zh-CN", "<html lang=\"zh-CN\">"}, Case{"en-US", "<html lang=\"en\">"}}) {
        SCOPED_TRACE(c.locale);
        run([&](AppWindow& win, WindowCx& cx) {
            set_locale_code(win, c.locale, cx);
            export_current_note_html(win, cx);
        });
        const std::string page = read_text(exports() / "a_b.html");
        EXPECT_NE(page.find(c.tag), std::string::npos);
        // The note already starts with "# Heading", which gives the one expected <h1>. If the page
        // added its title as a heading too, the search that continues just past the first match
        // would find a second.
        const size_t heading = page.find("<h1>");
        ASSERT_NE(heading, std::string::npos);
        EXPECT_EQ(page.find("<h1>", heading + 1), std::string::npos) << page;
    }
}

// Every embedded image of the page points at its file from the export
// folder, found as the preview finds it; URLs and missing images stay.
TEST_F(ExportsTest, HtmlImageSourcesResolveFromTheExportFolder) {
    // The note sits in notes/, so the sources need different lookups: "img/pic one.png" starts
    // from the note's folder, "assets/logo.png" from the vault root, and the bare names in wiki
    // embeds must be found in folders they don't mention.
    write_text(vault_dir / "notes/img/pic one.png", "png");
    write_text(vault_dir / "assets/logo.png", "png");
    write_text(vault_dir / "notes/Pics.md",
               "![[pic one.png]]\n\n![alt](img/pic one.png)\n\n![](assets/logo.png)\n\n"
               "![[logo.png]]\n\n![](https://example.org/a.png)\n\n![[missing.png]]\n");
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, win.vault.root() / "notes/Pics.md",
                                   vault::NodeType::Markdown, cx);
    });
    run(export_current_note_html);
    const std::string page = read_text(exports() / "Pics.html");
    std::vector<std::string> sources;
    for (size_t at = page.find("<img src=\""); at != std::string::npos;
         at = page.find("<img src=\"", at + 1)) {
        // The searched text `<img src="` is 10 characters long, so the source starts there and
        // runs up to the next quote.
        const size_t start = at + 10;
        sources.push_back(page.substr(start, page.find('"', start) - start));
    }
    // One entry per image, in document order. Both ways of writing the first picture must give the
    // same path, with its space escaped as %20.
    EXPECT_EQ(sources,
              (std::vector<std::string>{"../notes/img/pic%20one.png", "../notes/img/pic%20one.png",
                                        "../assets/logo.png", "../assets/logo.png",
                                        "https://example.org/a.png", "missing.png"}));
}

TEST(ExportNamesTest, ImageSourcesAreRelativeAndEscaped) {
    const fs::path folder = "/v/_exports";
    // An unescaped # or ? would end the path in a browser and start a fragment or a query. The
    // slashes stay as separators.
    EXPECT_EQ(exported_image_src("/v/a b/c#1?.png", folder), "../a%20b/c%231%3F.png");
    EXPECT_EQ(exported_image_src("/v/_exports/x.png", folder), "x.png");
    EXPECT_EQ(exported_image_src("/v/图/片.png", folder), "../图/片.png");
    EXPECT_TRUE(is_url_source("https://x/y.png"));
    EXPECT_TRUE(is_url_source("data:image/png;base64,AAAA"));
    // One letter before the colon is a drive, not a URL scheme. In the next case the colon comes
    // after a slash, so it belongs to a file name.
    EXPECT_FALSE(is_url_source("C:/x.png"));
    EXPECT_FALSE(is_url_source("img/a:b.png"));
    EXPECT_FALSE(is_url_source("pic.png"));
}

TEST_F(ExportsTest, AnExportsFileInsteadOfAFolderGivesErrorsAndKeepsTheFile) {
    start("plan.md");
    // A plain file now holds the name of the export folder, so the folder cannot be created and
    // every export has to fail at that point.
    write_text(exports(), "not a folder");
    struct Case {
        const char* name;
        void (*op)(AppWindow&, WindowCx&);
        const char* message_start;
    };
    const Case cases[] = {
        {"html", export_current_note_html, "导出失败: "},
        {"share card", export_current_note_share_card, "生成分享卡片失败: "},
        {"pdf", export_current_note_pdf, "导出失败: "},
    };
    for (const Case& c : cases) {
        run(c.op);
        tw->run_until_parked();  // the PDF is made in the background
        EXPECT_EQ(last_toast().kind, ToastKind::Error) << c.name;
        EXPECT_TRUE(last_toast().message.starts_with(c.message_start)) << last_toast().message;
        EXPECT_TRUE(fs::is_regular_file(exports())) << c.name;
        EXPECT_EQ(read_text(exports()), "not a folder") << c.name;
    }
}

TEST_F(ExportsTest, ShareCardOfABlankSelectionIsTheWholeNote) {
    // Shared with the window's environment, so the test can read back what the export copied. The
    // clipboard has to be in place before the window opens, which is why this test does not use
    // start().
    auto clipboard = std::make_shared<RecordingClipboard>();
    write_text(vault_dir / "plan.md", "# Heading\n\nFirst words here.\n   \n");
    AppEnvironment env = environment();
    env.clipboard = clipboard;
    open(std::move(env));
    note = w().vault.root() / "plan.md";
    run([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, note, vault::NodeType::Markdown, cx);
        win.doc->is_editing = true;
    });
    fs::path card = exports() / "plan_Card.svg";
    run(export_current_note_share_card);
    ASSERT_TRUE(fs::exists(card));
    // Kept as the reference for the rest of the test: a blank selection must reproduce it byte for
    // byte, a real one must not.
    std::string whole = read_text(card);
    EXPECT_EQ(last_toast().message,
              "🖼️ 已生成分享卡片 _exports/plan_Card.svg 并复制到剪贴板");
    EXPECT_EQ(clipboard->text(), whole);

    // Only spaces selected: still the whole note.
    std::string body = w().editor_text(w().doc->editor, *app);
    // The note's only run of three spaces is its blank last line, so this finds a selection that
    // is not empty but holds no visible text.
    size_t spaces = body.find("   ");
    ASSERT_NE(spaces, std::string::npos);
    select(spaces, spaces + 3);
    run(export_current_note_share_card);
    EXPECT_EQ(read_text(card), whole);

    // A real selection gives a card of that text.
    size_t first = body.find("First words");
    // "First words" is 11 bytes long.
    select(first, first + 11);
    run(export_current_note_share_card);
    // The whole-note card contains "First words" as well, so finding the text is not enough; the
    // card must also differ from the earlier one.
    EXPECT_NE(read_text(card), whole);
    EXPECT_NE(read_text(card).find("First words"), std::string::npos);
}

TEST_F(ExportsTest, ShareCardInThePreviewShowsTheSelectedBlocksInDocumentOrder) {
    write_text(vault_dir / "plan.md",
               "alpha0\n\nalpha1\n\nalpha2\n\nalpha3\n\nalpha4\n\nalpha5\n\nalpha6\n");
    open();
    note = w().vault.root() / "plan.md";
    run([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, note, vault::NodeType::Markdown, cx);
        win.doc->is_editing = false;
    });
    // The cases below use block indexes. With one block per paragraph, block n holds the word
    // "alpha" followed by n, which makes the expected words easy to read off.
    ASSERT_EQ(w().doc->document.blocks.size(), 7u);
    fs::path card = exports() / "plan_Card.svg";
    struct Case {
        size_t anchor;
        size_t focus;
        std::vector<const char*> shown;
        std::vector<const char*> left_out;
    };
    // Both ends count. Anchor 5 and focus 2 give blocks 2 to 5; anchor 99 and focus 5 give 5 to
    // 99, cut to 5 and 6 as the last index is 6.
    const Case cases[] = {
        // Selected upwards: still in document order.
        {5, 2, {"alpha2", "alpha3", "alpha4", "alpha5"}, {"alpha1", "alpha6"}},
        // An end past the last block stops at the last block.
        {99, 5, {"alpha5", "alpha6"}, {"alpha0", "alpha4"}},
    };
    for (const Case& c : cases) {
        w().preview->preview_selection_anchor = c.anchor;
        w().preview->preview_selection_focus = c.focus;
        run(export_current_note_share_card);
        std::string svg = read_text(card);
        // Each word is searched from the start of the card, and its position may not lie before
        // the previous one, which proves the order.
        size_t previous = 0;
        for (const char* word : c.shown) {
            size_t at = svg.find(word);
            ASSERT_NE(at, std::string::npos) << word;
            EXPECT_GE(at, previous) << word;
            previous = at;
        }
        // A card of the whole note would pass the checks above, so the neighbours of the selected
        // range must be missing.
        for (const char* word : c.left_out) EXPECT_EQ(svg.find(word), std::string::npos) << word;
    }

    // A text selection in the preview wins over the block selection.
    w().preview->preview_selected_text = "alpha0";
    run(export_current_note_share_card);
    std::string svg = read_text(card);
    EXPECT_NE(svg.find("alpha0"), std::string::npos);
    EXPECT_EQ(svg.find("alpha5"), std::string::npos);
}

TEST_F(ExportsTest, DrawingSvgIsNamedAfterTheDrawingAndReportedInTheStatus) {
    open();
    const char* svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    struct Case {
        const char* title;
        const char* file;
    };
    // The name comes from the document's title alone, so no drawing has to be open. A slash in the
    // title becomes an underscore and makes no subfolder: "plans/a:b.draw" ends up as
    // "plans_a_b.svg".
    const Case cases[] = {
        {"sketch.excalidraw.md", "sketch.svg"},
        {"Sketch.draw", "Sketch.svg"},
        {"plans/a:b.draw", "plans_a_b.svg"},
    };
    for (const Case& c : cases) {
        run([&](AppWindow& win, WindowCx& cx) {
            win.doc->title = c.title;
            export_drawing_svg(win, svg, cx);
        });
        EXPECT_EQ(read_text(exports() / c.file), svg) << c.title;
        EXPECT_EQ(w().feedback->status_message, fmt::format("已导出 _exports/{}", c.file));
    }
    // A failed write says so and leaves the file in the way alone.
    fs::remove_all(exports());
    write_text(exports(), "in the way");
    run([&](AppWindow& win, WindowCx& cx) { export_drawing_svg(win, svg, cx); });
    EXPECT_TRUE(w().feedback->status_message.starts_with("导出失败: "))
        << w().feedback->status_message;
    EXPECT_EQ(read_text(exports()), "in the way");
}

// The text `pdftotext` reads from a PDF; none when the tool is missing.
std::optional<std::string> pdf_text(const fs::path& pdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
    // Two levels above the PDF is the vault's root, so the text file does not land among the
    // exports.
    fs::path out = pdf.parent_path().parent_path() / "pdf-text.txt";
    std::string command = fmt::format("pdftotext -enc UTF-8 '{}' '{}'", pdf.string(), out.string());
    // A failed conversion gives an empty text instead of none, so the caller's checks fail where a
    // missing tool would only skip them.
    if (std::system(command.c_str()) != 0) return "";
    return read_text(out);
}

TEST_F(ExportsTest, PdfOfAChineseNoteGivesBackItsTitleAndText) {
    start("读书计划.md");
    type_at_end("\n今天读完第三章，明天写笔记。\n");
    ASSERT_TRUE(w().doc->note_dirty);
    run(export_current_note_pdf);
    // The page is made on the background pool behind a progress toast.
    EXPECT_EQ(last_toast().kind, ToastKind::Info);
    // Seen only because run() returns before the background work has been given its turn.
    EXPECT_EQ(last_toast().message, "正在导出 PDF…");
    EXPECT_FALSE(w().doc->note_dirty);  // saved first
    tw->run_until_parked();
    tw->draw();
    for (const ToastNotification& toast : w().feedback->toasts) {
        EXPECT_NE(toast.message, "正在导出 PDF…");  // the progress toast is gone
    }
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    EXPECT_EQ(last_toast().message, "已导出 _exports/读书计划.pdf");
    fs::path pdf = exports() / "读书计划.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(read_text(pdf).starts_with("%PDF-"));
    std::optional<std::string> text = pdf_text(pdf);
    // The checks on the toast, the file and its header have already run by now; only those on the
    // extracted text are skipped.
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup installs it";
    EXPECT_NE(text->find("读书计划"), std::string::npos) << *text;
    EXPECT_NE(text->find("Heading"), std::string::npos) << *text;
    EXPECT_NE(text->find("First words here."), std::string::npos) << *text;
    EXPECT_NE(text->find("今天读完第三章，明天写笔记。"), std::string::npos) << *text;
}

TEST_F(ExportsTest, PdfOfAnotherDocumentIsAWarning) {
    write_text(vault_dir / "data.csv", "a,b\n");
    open();
    run([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, win.vault.root() / "data.csv", vault::NodeType::Other, cx);
        export_current_note_pdf(win, cx);
    });
    // Lets any background work finish first, so a PDF started in spite of the warning would be
    // there for the last check.
    tw->run_until_parked();
    EXPECT_EQ(last_toast().kind, ToastKind::Warning);
    EXPECT_EQ(last_toast().message, "仅 Markdown 笔记支持导出 PDF");
    EXPECT_FALSE(fs::exists(exports()));
}

}  // namespace
}  // namespace exports_test
