// The editor area by document kind: a note's three forms, images fitted
// to the area, the PDF card and the other-file views.

#include <sys/stat.h>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QString>

#include "ui/document/document_state.hpp"
#include "ui/editor_area/editor_area_fixture.hpp"
#include "ui/graph_board/graph_board_state.hpp"

namespace document_views_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class DocumentViewsTest : public EditorAreaFixture {};

TEST_F(DocumentViewsTest, NoteInSourcePreviewAndSplit) {
    write_text(vault_dir / "Guide.md",
               "# Guide\n\nSome **bold** text and a [[Beta]] link.\n\n"
               "## Part two\n\n- [ ] a task\n");
    open_large();
    open_path(vault_dir / "Guide.md");

    // The first flag asks for editing and the second for the split: true and false give the source
    // alone, true and true both halves, false and false the preview alone.
    update([](AppWindow& win, auto& cx) { set_markdown_view_mode(win, true, false, nullptr, cx); });
    EXPECT_TRUE(tw->find("edit-insert-toolbar"));
    EXPECT_TRUE(tw->find("editor-source-scroll"));
    EXPECT_FALSE(tw->find("split-preview"));
    shot("note_source");

    update([](AppWindow& win, auto& cx) {
        // The graph is switched on first so that the check below can see the mode setter switch it
        // off.
        win.graph_view->show_graph_view = true;
        set_markdown_view_mode(win, true, true, nullptr, cx);
    });
    EXPECT_FALSE(w().graph_view->show_graph_view);
    auto left = tw->find("split-source");
    auto right = tw->find("split-preview");
    ASSERT_TRUE(left && right);
    // Both halves get the same width, give or take one pixel for rounding.
    EXPECT_NEAR(left->bounds.size.width, right->bounds.size.width, 1);
    // The toolbar sits over the left half only.
    EXPECT_LE(tw->find("edit-insert-toolbar")->bounds.size.width, left->bounds.size.width);
    EXPECT_TRUE(tw->find("editor-preview-scroll"));
    shot("note_split");

    update(
        [](AppWindow& win, auto& cx) { set_markdown_view_mode(win, false, false, nullptr, cx); });
    EXPECT_FALSE(w().doc->is_editing);
    EXPECT_FALSE(w().doc->split_preview);
    EXPECT_FALSE(tw->find("edit-insert-toolbar"));
    EXPECT_TRUE(tw->find("editor-preview-scroll"));
    shot("note_preview");

    // The split flag counts only while editing.
    update([](AppWindow& win, auto&) { win.doc->split_preview = true; });
    EXPECT_FALSE(tw->find("split-view"));
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    EXPECT_TRUE(tw->find("split-view"));
}

// A text file has no Markdown modes. The request for editing is ignored and the view kind stays
// Other, yet the graph still gives way to the file.
TEST_F(DocumentViewsTest, ModeSetterOnlyHidesTheGraphForOtherFiles) {
    write_text(vault_dir / "notes.txt", "plain");
    open_large();
    open_path(vault_dir / "notes.txt");
    update([](AppWindow& win, auto& cx) {
        win.graph_view->show_graph_view = true;
        set_markdown_view_mode(win, true, false, nullptr, cx);
    });
    EXPECT_FALSE(w().graph_view->show_graph_view);
    EXPECT_FALSE(w().doc->is_editing);
    EXPECT_EQ(w().doc->view_kind, ViewKind::Other);
}

TEST_F(DocumentViewsTest, ImagesAreFittedTo880By580) {
    auto raster = [&](const char* name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(40, 140, 220));
        // The top quarter gets a second colour, which makes the picture's orientation visible in
        // the shots.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height / 4; ++y) image.setPixelColor(x, y, QColor(240, 200, 60));
        // QImage picks the format from the file suffix and returns false when it cannot write it.
        // The ASSERT leaves only this lambda, so the test itself runs on after a failure.
        ASSERT_TRUE(image.save(QString::fromStdString((vault_dir / name).string()))) << name;
    };
    raster("wide.png", 1760, 580);
    raster("tall.webp", 400, 1160);
    raster("small.png", 120, 80);
    write_text(vault_dir / "shape.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1000\">"
               "<rect width=\"2000\" height=\"1000\" fill=\"#89b4fa\"/>"
               "<circle cx=\"1000\" cy=\"500\" r=\"400\" fill=\"#f9e2af\"/></svg>");
    // The large window leaves room for the full 880 × 580, so the sizes below come from that limit
    // and not from the area.
    open_large();
    struct Case {
        const char* name;
        float width, height;
    };
    for (const Case& c : {Case{"wide.png", 880, 290}, Case{"tall.webp", 200, 580},
                          Case{"shape.svg", 880, 440}, Case{"small.png", 120, 80}}) {
        open_path(vault_dir / c.name);
        EXPECT_EQ(w().doc->view_kind, ViewKind::Image) << c.name;
        auto picture = tw->find("image-view-picture");
        ASSERT_TRUE(picture) << c.name;
        EXPECT_NEAR(picture->bounds.size.width, c.width, 0.5) << c.name;
        EXPECT_NEAR(picture->bounds.size.height, c.height, 0.5) << c.name;
        // The pictures lie in the vault's root, so the path shown is the bare file name.
        EXPECT_EQ(text_of("image-path"), c.name);
        EXPECT_TRUE(tw->find("image-reveal-finder-btn"));
        shot(std::string("image_") + c.name);
    }
}

TEST_F(DocumentViewsTest, PicturesFitTheAreaWithTheirInfoBarAndAreNeverEnlarged) {
    QImage photo(2000, 1500, QImage::Format_ARGB32);
    photo.fill(QColor(40, 140, 220));
    ASSERT_TRUE(photo.save(QString::fromStdString((vault_dir / "photo.png").string())));
    QImage icon(120, 80, QImage::Format_ARGB32);
    icon.fill(QColor(240, 200, 60));
    ASSERT_TRUE(icon.save(QString::fromStdString((vault_dir / "icon.png").string())));
    write_text(vault_dir / "tall.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"800\">"
               "<rect width=\"400\" height=\"800\" fill=\"#89b4fa\"/>"
               "<rect width=\"400\" height=\"40\" fill=\"#f38ba8\"/></svg>");
    // The ordinary window, sidebars shown: the area is smaller than 880 × 580
    // plus the frame and the info bar.
    open();
    struct Case {
        const char* name;
        // True for a picture expected at its own 120 × 80; the others have to shrink.
        bool natural;  // fits as it is
    };
    for (const Case& c :
         {Case{"photo.png", false}, Case{"tall.svg", false}, Case{"icon.png", true}}) {
        SCOPED_TRACE(c.name);
        open_path(vault_dir / c.name);
        auto viewer = tw->find("image-viewer");
        auto frame = tw->find("image-view-frame");
        auto picture = tw->find("image-view-picture");
        auto bar = tw->find("image-info-bar");
        auto status = tw->find("status-bar");
        ASSERT_TRUE(viewer && frame && picture && bar && status);
        const ui::Bounds& v = viewer->bounds;
        const ui::Bounds& f = frame->bounds;
        const ui::Bounds& p = picture->bounds;
        // The frame and the bar inside the viewer, the bar above the status bar.
        EXPECT_GE(f.top(), v.top());
        // The frame has to end where the info bar begins or above it, so a tall picture cannot
        // push the bar out of the viewer or cover it.
        EXPECT_LE(f.bottom(), bar->bounds.top());
        EXPECT_LE(bar->bounds.bottom(), v.bottom());
        EXPECT_LE(bar->bounds.bottom(), status->bounds.top());
        EXPECT_GE(p.left(), f.left());
        // Half a pixel is allowed for rounding when the picture is scaled.
        EXPECT_LE(p.right(), f.right() + 0.5f);
        if (c.natural) {
            EXPECT_NEAR(p.size.width, 120, 0.5);
            EXPECT_NEAR(p.size.height, 80, 0.5);
        } else {
            // The 880 × 580 limit alone would make both pictures exactly 580 high: photo.png about
            // 773 × 580 and tall.svg 290 × 580. A smaller height shows that the area itself set
            // the size.
            EXPECT_LT(p.size.height, 580);
        }
        shot(std::string("fit_") + c.name);
    }
    // In the preview: a small picture keeps its size; a tall one is at most
    // 420 px high with its aspect kept.
    write_text(vault_dir / "Pictures.md", "# Pictures\n\n![](icon.png)\n\n![](tall.svg)\n");
    open_path(vault_dir / "Pictures.md");
    update(
        [](AppWindow& win, auto& cx) { set_markdown_view_mode(win, false, false, nullptr, cx); });
    // Queued work has to finish before the draw, since the sizes below are read from what was
    // drawn last.
    app->run_until_parked();
    tw->draw();
    struct Shown {
        const char* id;
        float width, height;
    };
    // tall.svg is 400 × 800; brought down to a height of 420 its scale is 0.525, which gives a
    // width of 210. The icon is lower than 420 and stays as it is.
    for (const Shown& s : {Shown{"embed-image-1", 120, 80}, Shown{"embed-image-2", 210, 420}}) {
        SCOPED_TRACE(s.id);
        std::optional<ui::ElementRecord> img;
        bool inside = false;
        // The picture is looked up by its kind, not by an id of its own: the first "img" record
        // after the one with the embed's id is taken. This relies on an embed being recorded
        // before its contents.
        for (const auto& r : tw->window().element_records()) {
            if (r.id == s.id)
                inside = true;
            else if (inside && r.kind == "img") {
                img = r;
                break;
            }
        }
        // Empty when the embed was not drawn or no picture followed it.
        ASSERT_TRUE(img);
        EXPECT_NEAR(img->bounds.size.width, s.width, 0.5);
        EXPECT_NEAR(img->bounds.size.height, s.height, 0.5);
    }
    shot("preview_pictures");
}

TEST_F(DocumentViewsTest, PipesAndHugeImagesAreNeverDecoded) {
    // A named pipe with a picture's suffix: by its name it is an image, but it has no content to
    // read.
    ASSERT_EQ(::mkfifo((vault_dir / "x.png").c_str(), 0600), 0);
    auto huge = vault_dir / "huge.png";
    write_text(huge, "");
    // Sets the length to one byte over 64 MiB without writing that much data, so the test stays
    // quick.
    fs::resize_file(huge, 64ull * 1024 * 1024 + 1);
    open_large();
    for (const char* name : {"x.png", "huge.png"}) {
        // A pipe opened for reading would wait for a writer forever: this
        // returns only because nothing opens it.
        open_path(vault_dir / name);
        // The suffix alone decides the view kind, so both still open as images and show the empty
        // state in place of a picture.
        EXPECT_EQ(w().doc->view_kind, ViewKind::Image) << name;
        EXPECT_TRUE(tw->find("image-view-empty")) << name;
        EXPECT_FALSE(tw->find("image-view-picture")) << name;
    }
    // Read from huge.png, the last file opened: 67108865 bytes / 1024 is 65536.0 when rounded to
    // one decimal.
    EXPECT_EQ(text_of("image-size"), "65536.0 KB");
}

TEST_F(DocumentViewsTest, PdfCardBeforeAndAfterItsReadingNote) {
    // Not a real PDF, only 1536 bytes under that suffix: the card needs the name and the size, and
    // 1536 / 1024 gives the 1.5 KB below.
    write_text(vault_dir / "papers/Paper.pdf", std::string(1536, 'p'));
    open_large();
    open_path(vault_dir / "papers/Paper.pdf");
    EXPECT_EQ(w().doc->view_kind, ViewKind::Pdf);
    // The file lies in a folder, so this also checks that the path is shown relative to the vault.
    EXPECT_EQ(text_of("pdf-subtitle"), "papers/Paper.pdf | 1.5 KB");
    EXPECT_EQ(text_of("pdf-create-annotation-btn"), "✍️ 生成双链批注笔记");
    EXPECT_EQ(text_of("pdf-open-system-btn"), "🚀 在系统阅读器中打开 (Preview)");
    EXPECT_EQ(tw->find("pdf-card")->bounds.size.width, 580);
    shot("pdf_without_note");

    // The note lies in the vault's root, not beside the PDF in papers, and is matched by the PDF's
    // name without its suffix.
    write_text(vault_dir / "Paper 读书批注.md", "# notes\n");
    // Drawing again is enough for the button to change its label; the PDF is not opened a second
    // time.
    tw->draw();
    EXPECT_EQ(text_of("pdf-create-annotation-btn"), "📖 打开双链批注笔记");
    shot("pdf_with_note");

    // Removed after opening: the size reads 0.0 KB, both buttons stay.
    fs::remove(vault_dir / "papers/Paper.pdf");
    // The size is looked up again on this draw, and a file that is gone counts as zero bytes
    // instead of failing.
    tw->draw();
    EXPECT_EQ(text_of("pdf-subtitle"), "papers/Paper.pdf | 0.0 KB");
    EXPECT_TRUE(tw->find("pdf-open-system-btn"));

    // The card's second button creates and opens the reading note.
    ASSERT_TRUE(tw->click("pdf-create-annotation-btn"));
    tw->draw();
    EXPECT_EQ(w().doc->view_kind, ViewKind::Markdown);
    EXPECT_EQ(w().doc->path.filename(), "Paper 读书批注.md");
}

TEST_F(DocumentViewsTest, OtherFilesShowSizeTextOrNotice) {
    struct Case {
        const char* name;
        std::string content;
        // The size label expected for the content, rounded to one decimal from 1 KB up.
        const char* size;
        bool binary;
        bool truncated;
    };
    // 1023 and 1024 bytes lie on either side of the change from B to KB. 70000 bytes is 68.4 KB
    // and exceeds the 64 KB (65536 bytes) of the preview, so only that file is cut. The blob is
    // given its length of 4 because the string would otherwise end at its zero byte.
    const Case cases[] = {
        {"a.txt", std::string(1023, 'a'), "1023 B", false, false},
        {"b.txt", std::string(1024, 'b'), "1.0 KB", false, false},
        {"c.log", std::string(1536, 'c'), "1.5 KB", false, false},
        {"empty.txt", "", "0 B", false, false},
        {"long.txt", std::string(70000, 'x'), "68.4 KB", false, true},
        {"blob.bin", std::string("\x01\x00\x02\x03", 4), "4 B", true, false},
    };
    for (const Case& c : cases) write_text(vault_dir / c.name, c.content);
    open_large();
    for (const Case& c : cases) {
        open_path(vault_dir / c.name);
        ASSERT_EQ(w().doc->view_kind, ViewKind::Other) << c.name;
        EXPECT_EQ(text_of("other-file-size"), c.size) << c.name;
        EXPECT_EQ(tw->find("other-file-binary").has_value(), c.binary) << c.name;
        // The text preview and the binary notice exclude each other; an empty file counts as text
        // and still gets its preview.
        EXPECT_EQ(tw->find("other-text-preview-scroll").has_value(), !c.binary) << c.name;
        EXPECT_EQ(tw->find("other-file-truncated").has_value(), c.truncated) << c.name;
        EXPECT_EQ(text_of("other-file-path"), std::string("📎 ") + c.name);
    }
    open_path(vault_dir / "long.txt");
    // The notice names the limit of the preview, not the size of the file.
    EXPECT_EQ(text_of("other-file-truncated"), "已截取前 64 KB 预览");
    shot("other_truncated");
    open_path(vault_dir / "blob.bin");
    shot("other_binary");
}

}  // namespace
}  // namespace document_views_test
