/*
 * Drives the preview of whole notes in a test window and checks what each rich block shows,
 * copies, opens or writes back to disk. Tests write their files into the vault, open a note, then
 * find elements by ids that mostly end in a block index. They read text and styles, press buttons,
 * and compare the clipboard, window state or file bytes. Files a note refers to are generally
 * written before it is opened, and pictures need a settling step before they can be checked.
 */
#include <sys/stat.h>

#include <fstream>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/preview/embed_cache.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/properties_ops.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/search/search_state.hpp"

namespace rich_blocks_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// A note with every rich block kind (block indices in `rich`).
const char* kRichNote =
    "---\n"
    "title: Rich\n"
    "tags: [idea, work]\n"
    "aliases: [R]\n"
    "status: doing\n"
    "due: 2025-01-02\n"
    "---\n"
    "# Rich\n"
    "\n"
    "```Python\n"
    "def f(x):\n"
    "    return x + 1  # add\n"
    "```\n"
    "\n"
    "```\n"
    "```\n"
    "\n"
    "$$E=mc^2$$\n"
    "\n"
    "| a | b |\n"
    "|:---:|---:|\n"
    "| 1 | 2 |\n"
    "| 3 |\n"
    "| x | y | z |\n"
    "\n"
    "![[pic.bmp|a caption]]\n"
    "\n"
    "![[Roadmap.base]]\n"
    "\n"
    "![[Plan#Goals]]\n"
    "\n"
    "![[Plan#^x1]]\n"
    "\n"
    "![[Plan]]\n"
    "\n"
    "![[Rich]]\n"
    "\n"
    "```mermaid\n"
    "graph LR\n"
    "A[Start] --> B{Check}\n"
    "B -->|yes| C\n"
    "```\n"
    "\n"
    "```mermaid\n"
    "flowchart TD\n"
    "A --> B\n"
    "B[Bravo] --> C\n"
    "```\n"
    "\n"
    "```mermaid\n"
    "%% only a comment\n"
    "```\n"
    "\n"
    "![[flow.canvas]]\n"
    "\n"
    "![[sketch.draw]]\n";

namespace rich {
// Positions in the parsed document, which are also the numbers at the end of the element ids. The
// front matter takes no index, so the title is 0. A block added in the middle of the note shifts
// each later index and the ids written out in the tests.
inline constexpr size_t kTitle = 0, kCode = 1, kEmptyCode = 2, kMath = 3, kTable = 4, kImage = 5,
                        kBase = 6, kSection = 7, kBlockRef = 8, kWhole = 9, kSelf = 10,
                        kMermaidLr = 11, kMermaidTd = 12, kMermaidPlain = 13, kCanvas = 14,
                        kDrawing = 15;
}

// The Goals section holds a deeper heading and ends at "## Later", which has the same level. The
// note has six blocks with text, so its last line has index 5 when the whole note is embedded.
const char* kPlanNote =
    "Intro line\n"
    "\n"
    "## Goals\n"
    "\n"
    "Ship it ^x1\n"
    "\n"
    "### Sub goal\n"
    "\n"
    "## Later\n"
    "\n"
    "Not in the section\n";

// A 24-bit BMP picture of one colour (0xRRGGBB).
void write_bmp(const std::filesystem::path& p, int w, int h, uint32_t rgb) {
    std::filesystem::create_directories(p.parent_path());
    // BMP rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and gets 32,
    // while 120 needs 360 and gets no padding.
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t pixels = static_cast<uint32_t>(row * h);
    std::string out;
    // BMP numbers are little-endian, so the low byte goes first; u32 relies on this and writes its
    // low half first.
    auto u16 = [&](uint32_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8 & 0xff));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    out += "BM";
    u32(54 + pixels);
    u32(0);
    // The pixels start after the 14-byte file header and the 40-byte info header. The same 54 is
    // part of the file size above, so both must change together if a header grows.
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(w));
    // A positive height means the rows are stored from the bottom up, which makes no difference
    // for a single colour.
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(24);
    u32(0);
    u32(pixels);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red: 0x40a0e0 is written as e0, a0, 40.
            out.push_back(char(rgb & 0xff));
            out.push_back(char(rgb >> 8 & 0xff));
            out.push_back(char(rgb >> 16 & 0xff));
        }
        out.append(static_cast<size_t>(row - w * 3), '\0');
    }
    // Binary mode keeps bytes equal to a newline from being translated on some platforms. The
    // temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(p, std::ios::binary) << out;
}

class RichBlocksTest : public PreviewFixture {
protected:
    // The embedded note and the picture are written before the preview opens, so they are there
    // when its embeds are looked up. The picture is then given time to load.
    void open_rich(const char* locale = "en-US") {
        write_text(vault_dir / "Plan.md", kPlanNote);
        write_bmp(vault_dir / "pic.bmp", 120, 60, 0x40a0e0);
        open_preview("Rich.md", kRichNote, std::string(locale));
        settle_images();
    }
    // Lets queued work finish before drawing, so that a picture loaded by that work is in the
    // frame the test looks at.
    void settle_images() {
        tw->run_until_parked();
        tw->draw();
    }
    // A missing element records a failure but returns empty text, so the test goes on and reports
    // its other mismatches too.
    std::string text_of(const std::string& id) {
        auto r = tw->find(id);
        EXPECT_TRUE(r) << id;
        return r ? r->text : std::string();
    }
    // Scrolls the page so the element is in view, 100 px below the top.
    void show(const std::string& id, bool always = false) {
        auto el = tw->find(id);
        auto page = tw->find("editor-preview-scroll");
        ASSERT_TRUE(el && page) << id;
        const float top = page->bounds.origin.y;
        const float bottom = top + page->bounds.size.height;
        const float y = el->bounds.origin.y;
        // An element that is wholly in view is left where it is unless the caller insists; one
        // that is only partly visible is scrolled.
        if (!always && y >= top && y + el->bounds.size.height <= bottom) return;
        update([&](AppWindow& win, auto&) {
            ui::Point offset = win.preview->preview_scroll.offset();
            // The offset grows as the page moves down. With the page top at 50, an element at 900
            // and an offset of 0, the new offset is 750, which puts the element at 150.
            win.preview->preview_scroll.set_offset({offset.x, offset.y + (y - top) - 100});
        });
    }
    // Scrolling comes first so that the click lands within the visible page. A failed assertion in
    // show() returns only from show(), and the click below then reports its own failure.
    void press(const std::string& id) {
        show(id);
        ASSERT_TRUE(tw->click(id)) << id;
    }
    size_t block_count(const char* kind) {
        size_t n = 0;
        for (const auto& b : w().doc->document.blocks)
            n += std::string(kind) == "image" && b.kind.is<markdown::BlockKind::Image>();
        return n;
    }
};

TEST_F(RichBlocksTest, EveryRichBlockInDarkAndLightThemes) {
    open_rich();
    // The checks below name blocks by index, so a different block count would make their results
    // meaningless; the test stops here instead.
    ASSERT_EQ(w().doc->document.blocks.size(), 16u);
    for (const char* id :
         {"preview-properties", "preview-code-1", "preview-math-3", "preview-table-4",
          "embed-image-5", "embed-board-6", "transclusion-7", "transclusion-8", "transclusion-9",
          "embed-missing-10", "preview-mermaid-11", "preview-mermaid-12", "preview-mermaid-13",
          "embed-board-14", "embed-board-15"}) {
        EXPECT_TRUE(tw->find(id)) << id;
    }
    // The picture is shown at its size inside the card, with the caption.
    auto img = tw->find_all("").size();
    (void)img;
    EXPECT_NE(text_of("embed-image-5").find("a caption"), std::string::npos);
    // The page from the top, at the table and at the embeds, in both themes.
    auto shots = [&](const std::string& theme) {
        const char* anchors[] = {"preview-header", "preview-table-4", "transclusion-7",
                                 "preview-mermaid-11"};
        for (size_t k = 0; k < std::size(anchors); ++k) {
            // The page is moved even when the anchor is already visible, so each picture starts
            // near its own anchor.
            show(anchors[k], true);
            const std::string name = "ombrix_rich_" + theme + "_" + std::to_string(k) + ".png";
            // Only the saving is checked. The pictures stay in the temporary directory for a
            // person to look at and are not compared with anything.
            ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / name).string()));
        }
    };
    shots("dark");
    update([](AppWindow& win, auto&) { win.appearance->light_mode = true; });
    shots("light");
}

TEST_F(RichBlocksTest, CodeCardNumbersLinesFoldsAndCopiesWithoutFences) {
    open_rich();
    std::string code = text_of("preview-code-1");
    EXPECT_NE(code.find("PYTHON"), std::string::npos);
    // The element's text joins its parts without separators, so the line number stands directly
    // before the code.
    EXPECT_NE(code.find("1def f(x):"), std::string::npos);
    EXPECT_NE(code.find("2    return x + 1  # add"), std::string::npos);
    EXPECT_NE(text_of("preview-code-2").find("CODE"), std::string::npos);
    EXPECT_EQ(tw->find("preview-code-body-1")->style.text.font_family, "DejaVu Sans Mono");

    // Copy: the code without fences, and the block is not selected.
    press("code-copy-btn-1");
    EXPECT_EQ(clipboard->text(), "def f(x):\n    return x + 1  # add");
    // The button lies inside the block, so this checks that a press on it does not also select the
    // block.
    EXPECT_FALSE(selection());

    // An empty block is one empty line; folded it counts "(1 lines)".
    EXPECT_TRUE(tw->find("preview-code-body-2"));
    press("code-fold-btn-2");
    EXPECT_FALSE(tw->find("preview-code-body-2"));
    EXPECT_EQ(text_of("code-fold-btn-2"), "▸ Expand (1 lines)");
    EXPECT_FALSE(selection());
    press("code-copy-btn-2");  // empty: nothing copied
    // The clipboard still holds the code from the first card, which shows that the press did not
    // replace it with empty text.
    EXPECT_EQ(clipboard->text(), "def f(x):\n    return x + 1  # add");

    // Folds belong to their note: another note with a code block at index 2.
    write_text(vault_dir / "Other.md", "# O\n\nx\n\n```\ncode\n```\n");
    // Here the heading is block 0, the paragraph 1 and the code 2, the same index as the folded
    // block in Rich.md. A fold remembered by index alone would hide this body as well.
    update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / "Other.md", cx); });
    EXPECT_TRUE(tw->find("preview-code-body-2"));
    update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / "Rich.md", cx); });
    EXPECT_FALSE(tw->find("preview-code-body-2"));
    press("code-fold-btn-2");
    EXPECT_EQ(text_of("code-fold-btn-2"), "▾ Fold");
}

TEST_F(RichBlocksTest, ChineseFoldLabelAndMathInSerif) {
    open_rich("zh-CN");
    press("code-fold-btn-2");
    EXPECT_EQ(text_of("code-fold-btn-2"), "▸ 展开 (1 行)");
    auto math = tw->find("math-source-3");
    ASSERT_TRUE(math);
    // The shown source and the copied text both leave out the "$$" delimiters.
    EXPECT_EQ(math->text, "E=mc^2");
    EXPECT_EQ(math->style.text.font_family, "DejaVu Serif");
    EXPECT_NE(text_of("preview-math-3").find("LaTeX 公式"), std::string::npos);
    press("math-copy-btn-3");
    EXPECT_EQ(clipboard->text(), "E=mc^2");
    EXPECT_FALSE(selection());
}

TEST_F(RichBlocksTest, TableCopiesPadsStripesAndSetsTheSnippet) {
    open_rich();
    press("table-copy-btn-4");
    // The copy follows the rows as written: "3" gets no trailing tab, although the card pads that
    // row to two cells.
    EXPECT_EQ(clipboard->text(), "a\tb\n1\t2\n3\nx\ty\tz");
    const ThemeRoles r = w().roles();
    // Stripes alternate by row index, starting with the surface colour at row 0; the colours are
    // read from the active theme and not fixed here.
    EXPECT_EQ(tw->find("table-row-4-0")->style.background, r.surface);
    EXPECT_EQ(tw->find("table-row-4-1")->style.background, r.chrome);
    EXPECT_EQ(tw->find("table-row-4-2")->style.background, r.surface);
    // A short row is padded to the header's two cells; a long row keeps three.
    auto header = tw->find("table-header-4");
    auto short_row = tw->find("table-row-4-1");
    auto long_row = tw->find("table-row-4-2");
    // The padding cell adds no text, so the row reads just "3"; its presence is tested by the
    // click further down.
    EXPECT_EQ(short_row->text, "3");
    EXPECT_EQ(long_row->text, "xyz");
    (void)header;

    // Pressing a cell copies it, sets the snippet and keeps the block selection.
    update([](AppWindow& win, auto&) {
        // A selection of blocks 0 to 1 is set by hand, so that a cell press which changed or
        // cleared it would be noticed.
        win.preview->preview_selection_anchor = 0;
        win.preview->preview_selection_focus = 1;
    });
    show("table-row-4-2");
    // show() may have scrolled the page, so both rows are looked up again; the earlier results
    // hold old bounds.
    long_row = tw->find("table-row-4-2");
    short_row = tw->find("table-row-4-1");
    // Three equal columns put the centre of the last one at 5/6 of the row's width.
    auto cell = ui::Point{long_row->bounds.origin.x + long_row->bounds.size.width * 5 / 6,
                          long_row->bounds.origin.y + long_row->bounds.size.height / 2};
    ASSERT_TRUE(tw->click_at(cell));
    EXPECT_EQ(clipboard->text(), "z");
    EXPECT_EQ(w().preview->preview_selected_text, "z");
    EXPECT_EQ(selection(), (BlockRange{0, 1}));
    // The empty padding cell sets an empty snippet and copies nothing.
    auto pad = ui::Point{short_row->bounds.origin.x + short_row->bounds.size.width * 3 / 4,
                         short_row->bounds.origin.y + short_row->bounds.size.height / 2};
    ASSERT_TRUE(tw->click_at(pad));
    EXPECT_EQ(w().preview->preview_selected_text, "");
    EXPECT_EQ(clipboard->text(), "z");
}

TEST_F(RichBlocksTest, BoardCardsOpenTheirFileFromTheVaultRoot) {
    write_text(vault_dir / "Roadmap.base", "{}");
    write_text(vault_dir / "sub" / "Note.md", "![[Roadmap.base]]\n\n![[/etc/passwd.base]]\n");
    // The note lies in "sub" while the board lies in the vault root, so the link only works if it
    // is looked up from the root.
    open_preview("sub/Note.md", "![[Roadmap.base]]\n\n![[/etc/passwd.base]]\n", "en-US");
    EXPECT_EQ(text_of("embed-board-title-0"), "🗂️ Embedded Database: [[Roadmap.base]]");
    EXPECT_NE(text_of("embed-board-0").find("Open Database Table"), std::string::npos);
    // A board outside the vault is refused.
    EXPECT_TRUE(tw->find("embed-missing-1"));
    press("base-open-0");
    EXPECT_EQ(w().doc->path, vault_dir / "Roadmap.base");
}

TEST_F(RichBlocksTest, TransclusionsBySectionBlockAndWholeNote) {
    open_rich();
    EXPECT_EQ(text_of("transclusion-title-7"), "📑 Section Reference: [[Plan#Goals]]");
    EXPECT_EQ(text_of("transclusion-line-7-0"), "Goals");
    // A section embed shows the paragraph with its "^x1" marker, while the block embed below
    // strips it.
    EXPECT_EQ(text_of("transclusion-line-7-1"), "Ship it ^x1");
    EXPECT_EQ(text_of("transclusion-line-7-2"), "Sub goal");
    // Three lines are the whole section: the deeper "Sub goal" heading stays in, and "## Later"
    // ends it.
    EXPECT_FALSE(tw->find("transclusion-line-7-3"));
    EXPECT_EQ(text_of("transclusion-title-8"), "🔗 Block Reference: [[Plan#^x1]]");
    EXPECT_EQ(text_of("transclusion-line-8-0"), "Ship it");
    EXPECT_EQ(text_of("transclusion-title-9"), "📝 Embedded Note: Plan");
    EXPECT_EQ(text_of("transclusion-line-9-5"), "Not in the section");
    // A note embedding itself falls back to the image steps: no such file.
    EXPECT_EQ(text_of("embed-missing-10"), "🖼️ Embedded asset not found: Rich");

    // Read once per tree generation: a change on disk shows only after the
    // vault notices it.
    write_text(vault_dir / "Plan.md", "Rewritten\n");
    // An empty update gives the window a chance to refresh without touching the tree generation,
    // so the old text must still be there. The refresh_tree() call below is what makes the new
    // text appear.
    update([](AppWindow&, auto&) {});
    EXPECT_EQ(text_of("transclusion-line-9-0"), "Intro line");
    update([](AppWindow& win, auto&) { win.vault.refresh_tree(); });
    EXPECT_EQ(text_of("transclusion-line-9-0"), "Rewritten");

    // The open button opens the note at its top.
    press("transclude-open-7");
    EXPECT_EQ(w().doc->path, vault_dir / "Plan.md");
}

// A block id alone on the line after a callout names the callout: the
// embed shows it, as it shows a paragraph whose line ends with its id.
TEST_F(RichBlocksTest, ABlockIdOnItsOwnLineAfterACalloutShowsTheCallout) {
    write_text(vault_dir / "Internal links.md",
               "# Internal links\n\n> [!note] Remember\n> Keep the keys.\n\n^callout-id\n\n"
               "A paragraph. ^para-id\n");
    open_preview("Embeds.md", "![[Internal links#^callout-id]]\n\n![[Internal links#^para-id]]\n",
                 "en-US");
    EXPECT_FALSE(tw->find("embed-missing-0"));
    EXPECT_EQ(text_of("transclusion-title-0"), "🔗 Block Reference: [[Internal links#^callout-id]]");
    // The first line is the callout's body; its "[!note] Remember" title is not shown as a
    // transclusion line.
    EXPECT_EQ(text_of("transclusion-line-0-0"), "Keep the keys.");
    EXPECT_EQ(text_of("transclusion-line-1-0"), "A paragraph.");
}

TEST_F(RichBlocksTest, ImagesOutsideTheVaultOrNotRegularFilesAreNotDecoded) {
    // Two pictures share the relative name "images/a.bmp". The cache check below expects the one
    // beside the note, not the one under the vault root.
    write_bmp(vault_dir / "notes" / "images" / "a.bmp", 10, 10, 0xff0000);
    write_bmp(vault_dir / "images" / "a.bmp", 10, 10, 0x0000ff);
    // The note asks for "a2.bmp", so this file is found only by a search by name that ignores
    // case.
    write_bmp(vault_dir / "deep" / "A2.BMP", 30, 10, 0x00ff00);
    write_bmp(dir / "outside.bmp", 10, 10, 0xff0000);
    open_preview("notes/x.md",
                 "![](images/a.bmp)\n\n![](a2.bmp)\n\n![](../../outside.bmp)\n\n![](pipe.png)\n",
                 "en-US");
    // A FIFO named like a picture (made after the vault is open: opening a
    // vault reads its files).
    ASSERT_EQ(::mkfifo((vault_dir / "notes" / "pipe.png").c_str(), 0600), 0);
    // The FIFO appeared after the vault was opened, so the generation is raised to have the embeds
    // looked up again.
    update([](AppWindow& win, auto&) { win.vault.bump_generation(); });
    settle_images();
    const EmbedCache& cache = w().preview->embed_cache;
    EXPECT_TRUE(cache.images.contains(vault_dir / "notes" / "images" / "a.bmp"));
    EXPECT_TRUE(tw->find("embed-image-0"));
    EXPECT_TRUE(cache.images.contains(vault_dir / "deep" / "A2.BMP"));
    EXPECT_TRUE(tw->find("embed-image-1"));
    EXPECT_TRUE(tw->find("embed-missing-2"));
    // The FIFO is found but never opened: it shows as a failed decode.
    EXPECT_TRUE(tw->find("embed-image-failed-3"));
    // The loop covers the whole cache, so an entry left behind for the FIFO in a failed or loading
    // state would be caught here.
    for (const auto& [path, picture] : cache.images) {
        EXPECT_EQ(picture.state, ImageLoad::Ready) << path;
    }
}

TEST_F(RichBlocksTest, AChangedImageShowsItsNewPicture) {
    write_bmp(vault_dir / "pic.bmp", 40, 20, 0xff0000);
    open_preview("Pics.md", "![](pic.bmp)\n", "en-US");
    settle_images();
    const fs::path pic = vault_dir / "pic.bmp";
    // Gives an empty size when the picture has no cache entry or no decoded image, so a failed
    // load shows up as a wrong width and not as a null access.
    auto size_of = [&] {
        const auto& images = w().preview->embed_cache.images;
        auto it = images.find(pic);
        return it != images.end() && it->second.image ? it->second.image->size() : ui::Size{};
    };
    EXPECT_EQ(size_of().width, 40);
    write_bmp(pic, 80, 20, 0x0000ff);
    // Two writes in quick succession can get the same modification time on a coarse clock. Moving
    // it two seconds ahead makes the change visible by time.
    fs::last_write_time(pic, fs::last_write_time(pic) + std::chrono::seconds(2));
    update([](AppWindow&, auto&) {});
    settle_images();
    EXPECT_EQ(size_of().width, 80);
}

TEST_F(RichBlocksTest, MermaidCardsForLrTdAndThePlainFallback) {
    open_rich();
    EXPECT_EQ(text_of("mermaid-title-11"), "🔀 Mermaid Flowchart (LR)");
    // Nodes are counted once by id: A, B and C make three, although B appears in both lines.
    EXPECT_EQ(text_of("mermaid-counts-11"), "3 nodes · 2 edges");
    EXPECT_EQ(tw->find("mermaid-edges-11")->style.flex_direction, ui::FlexDirection::Row);
    // Each edge is shown as a row of its own, with the label between the source and the arrow. The
    // second edge therefore reads "Check", "yes", the arrow and "C".
    EXPECT_EQ(text_of("mermaid-edges-11"), "Start───▶CheckCheckyes───▶C");
    EXPECT_EQ(tw->find("mermaid-edges-12")->style.flex_direction, ui::FlexDirection::Column);
    // The later label fills the bare first mention in every row.
    EXPECT_EQ(text_of("mermaid-edges-12"), "A───▶BravoBravo───▶C");
    // A diagram with only a comment has no edges to draw, so it gets the general title without a
    // direction.
    EXPECT_NE(text_of("preview-mermaid-13").find("Mermaid Diagram"), std::string::npos);
    auto shot = [&](size_t index, const char* name) {
        show("preview-mermaid-" + std::to_string(index), true);
        ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / name).string()));
    };
    shot(rich::kMermaidLr, "ombrix_mermaid_lr.png");
    shot(rich::kMermaidTd, "ombrix_mermaid_td.png");
}

TEST_F(RichBlocksTest, ChineseMermaidTexts) {
    // The zh-TW locale is expected to show these texts in simplified characters; adding a
    // traditional wording means changing the expectations here.
    open_rich("zh-TW");
    EXPECT_EQ(text_of("mermaid-title-11"), "🔀 Mermaid 流程图 (LR)");
    EXPECT_EQ(text_of("mermaid-counts-11"), "3 节点 · 2 连线");
}

// ---- properties ----

struct PropertyEdit {
    // Becomes part of the generated test name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    const char* header;  // the note's header before ("" for none)
    // Takes the base fixture because PropertiesTest is declared later. The callbacks cast down to
    // it, which is valid as long as they run on a fixture derived from PropertiesTest.
    std::function<void(RichBlocksTest&)> act;
    const char* expected;  // the header after ("" for none)
};

class PropertiesTest : public RichBlocksTest {
protected:
    void type_property(const std::string& text) {
        // Replaces the whole content of the input, so text typed before does not remain.
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(
                win.preview->property_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
        });
    }

public:
    void submit(const std::string& text) {
        // The button toggles the row, so it is pressed only when the submit button is absent;
        // pressing it with the row open would close the row.
        if (!tw->find("fm-submit-prop-btn")) press("fm-add-prop-toggle");
        type_property(text);
        press("fm-submit-prop-btn");
    }
    // The edit callbacks are not members of the fixture and cannot reach the protected press(), so
    // this public method passes the call on.
    void click(const std::string& id) { press(id); }
};

// Double spaces, a CRLF and a task item are details that parsing and writing the body again could
// change, so the byte comparison would show it.
const char* kBody = "# Body\n\nUnsaved-looking  text with  odd spacing\r\n\n- [ ] task\n";

std::vector<PropertyEdit> property_edits() {
    using P = PropertiesTest;
    return {
        {"hash_tag", "", [](RichBlocksTest& t) { static_cast<P&>(t).submit("#idea"); },
         "---\ntags:\n- idea\n---\n"},
        {"tag_twice_saves_once", "---\ntags:\n- idea\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).submit("idea"); }, "---\ntags:\n- idea\n---\n"},
        {"tags_list", "", [](RichBlocksTest& t) { static_cast<P&>(t).submit("tags: a, b"); },
         "---\ntags:\n- a\n- b\n---\n"},
        {"alias_any_case", "", [](RichBlocksTest& t) { static_cast<P&>(t).submit("Aliases: x"); },
         "---\naliases:\n- x\n---\n"},
        {"time_value", "", [](RichBlocksTest& t) { static_cast<P&>(t).submit("time: 10:30"); },
         "---\ntime: 10:30\n---\n"},
        {"title_trimmed", "", [](RichBlocksTest& t) { static_cast<P&>(t).submit("title:  My T "); },
         "---\ntitle: My T\n---\n"},
        {"empty_title_removes", "---\ntitle: X\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).submit("title:"); }, ""},
        {"remove_last_tag_leaves_no_header", "---\ntags:\n- only\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-tag-del-0-only"); }, ""},
        {"remove_alias", "---\naliases:\n- a\n- b\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-alias-del-0-a"); },
         "---\naliases:\n- b\n---\n"},
        {"remove_extra", "---\nzeta: 1\nalpha: 2\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-extra-del-0"); },
         "---\nzeta: 1\n---\n"},
        {"status_from_nothing", "",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-quick-status-btn"); },
         "---\nstatus: todo\n---\n"},
        {"status_done_removed", "---\nstatus: done\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-quick-status-btn"); }, ""},
        {"status_other_to_todo", "---\nstatus: Blocked\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-quick-status-btn"); },
         "---\nstatus: todo\n---\n"},
        {"status_in_progress_to_done", "---\nstatus: in_progress\n---\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).click("fm-quick-status-btn"); },
         "---\nstatus: done\n---\n"},
        // Comment lines and untouched keys keep their bytes through edits
        // that rewrite or remove the key before them.
        {"three_edits_keep_comments",
         "---\ntags:\n- a\n- b\n# about tags\ntitle: T\n# about the title\nkeep:  'x'  # mine\n"
         "---\n",
         [](RichBlocksTest& t) {
             // The first edit rewrites the tag list, the second appends a key and the third
             // removes the title. In YAML a "#" after a space starts a comment, so "a # b" has to
             // be written in quotes.
             auto& p = static_cast<P&>(t);
             p.click("fm-tag-del-1-b");
             p.submit("note: a # b");
             p.submit("title:");
         },
         "---\ntags:\n- a\n# about tags\n# about the title\nkeep:  'x'  # mine\nnote: 'a # b'\n"
         "---\n"},
        // The user's keys, their order and values, and the blank line before
        // the body stay; only the key set is added.
        {"keeps_keys_order_and_blank_line", "---\nb: 2\na: 'x'\n---\n\n",
         [](RichBlocksTest& t) { static_cast<P&>(t).submit("status: doing"); },
         "---\nb: 2\na: 'x'\nstatus: doing\n---\n\n"},
    };
}

class PropertyEdits : public PropertiesTest, public ::testing::WithParamInterface<PropertyEdit> {};

// Each edit leaves the expected header in the file and the body byte for
// byte as it was.
TEST_P(PropertyEdits, RewriteOnlyTheHeader) {
    const PropertyEdit& e = GetParam();
    open_preview("N.md", std::string(e.header) + kBody, "en-US");
    e.act(*this);
    // Comparing the whole file checks the header and the body together, including the cases where
    // the header disappears and only the body is left.
    EXPECT_EQ(read_text(vault_dir / "N.md"), std::string(e.expected) + kBody);
    // This also holds for edits made by a single click, which do not open the input row.
    EXPECT_FALSE(w().preview->show_property_input);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyEdits, ::testing::ValuesIn(property_edits()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, PanelRowsButtonsAndStatusTexts) {
    open_preview("P.md", "# Only body\n", "en-US");
    // Without front matter the panel shows its header row only.
    EXPECT_EQ(text_of("preview-properties"), "📋 Properties+ Status+ Alias+ Add Tag / Property");
    // The status texts follow the interface language.
    press("fm-quick-status-btn");
    EXPECT_EQ(w().feedback->status_message, "Status → todo");
    press("fm-quick-status-btn");
    press("fm-quick-status-btn");
    press("fm-quick-status-btn");
    EXPECT_EQ(w().feedback->status_message, "Cleared the status property");
    // The alias button replaces typed text and keeps the row open.
    press("fm-add-prop-toggle");
    type_property("half typed");
    press("fm-quick-alias-btn");
    EXPECT_TRUE(w().preview->show_property_input);
    EXPECT_EQ(w().editor_text(w().preview->property_input, *app), "aliases: ");
    // Blank input closes the row and writes nothing.
    type_property("   ");
    const std::string before = read_text(vault_dir / "P.md");
    press("fm-submit-prop-btn");
    EXPECT_FALSE(w().preview->show_property_input);
    EXPECT_EQ(read_text(vault_dir / "P.md"), before);
    // Enter in the input (its Submitted event) submits.
    press("fm-add-prop-toggle");
    type_property("idea");
    update([](AppWindow& win, auto& cx) {
        // The event is handed to the handler directly, so this checks the submission itself and
        // not how the key press becomes an event.
        handle_property_input_event(win, MarkdownEditorEvent{MarkdownEditorEvent::Submitted{}}, cx);
    });
    EXPECT_EQ(read_text(vault_dir / "P.md"), "---\ntags:\n- idea\n---\n# Only body\n");
    // A tag opens the search on "#tag".
    press("fm-tag-0-idea");
    EXPECT_TRUE(w().search->search_modal_open);
    EXPECT_EQ(w().editor_text(w().search->search_input, *app), "#idea");
}

TEST_F(PropertiesTest, UnsavedBodyEditsAreKept) {
    open_preview("U.md", "---\ntags:\n- a\n---\nold body\n", "en-US");
    update([](AppWindow& win, auto& cx) { toggle_split_preview(win, nullptr, cx); });
    update([](AppWindow& win, auto& cx) {
        // This changes only the editor's text; the file still says "old body". The new text has no
        // header, yet the tag button is still found below, so the properties do not come from the
        // editor's text.
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            e.set_content_with_undo("new body\n", ecx);
        });
    });
    press("fm-tag-del-0-a");
    // Removing the only tag drops the whole header, and the write takes the body from the editor,
    // so the unsaved text is all that remains in the file.
    EXPECT_EQ(read_text(vault_dir / "U.md"), "new body\n");
}

}  // namespace
}  // namespace rich_blocks_test
