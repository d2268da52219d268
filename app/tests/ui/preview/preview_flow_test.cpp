// A paragraph's runs read in order: links, code spans and bold words
// continue the line the text before them ended on, with no gaps of their
// own, and screenshots of real-looking notes.

#include <string>
#include <vector>

#include "ui/preview/preview_fixture.hpp"

namespace preview_flow_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class PreviewFlowTest : public PreviewFixture {
protected:
    // Matches the whole text, not a part of it, and returns the first hit in record order. Nothing
    // is returned if the paragraph was drawn with other text.
    std::optional<ui::ElementRecord> record(const std::string& kind, const std::string& text) {
        for (const auto& r : tw->window().element_records())
            if (r.kind == kind && r.text == text) return r;
        return std::nullopt;
    }
    // The assertion leaves only this helper, so a failed save marks the test as failed while the
    // caller carries on.
    void save_shot(const std::string& name) {
        fs::path out = fs::temp_directory_path() / ("ombrix_preview_flow_" + name + ".png");
        ASSERT_TRUE(tw->save_png(out.string())) << out;
        std::printf("screenshot: %s\n", out.c_str());
    }
};

constexpr float kBody = 15, kLine = 24;  // the default body size and its line height

}  // namespace

// Lays out the paragraph's visible text a second time as one plain string and expects the link
// exactly where that layout puts the same character.
TEST_F(PreviewFlowTest, RunsContinueWhereTheTextBeforeThemEnded) {
    // The closing space matters: the link's first letter comes directly after this string, so its
    // length is the link's offset in the shown text.
    const std::string filler =
        "People switching from another Markdown app write long paragraphs, and a link often "
        "comes only after the first line has already wrapped, so it must follow on ";
    struct Case {
        const char* name;
        std::string paragraph;  // Markdown
        std::string shown;      // the same as plain text
        std::string run_id;
        std::string before;  // shown text before the run
    };
    // The number ending a run id is the run's place in the paragraph. In the third case "See " is
    // 0, the Beta link 1, " or " 2 and the Welcome link 3.
    const std::vector<Case> cases = {
        {"link then full stop", "Back to [[Welcome]].", "Back to Welcome.", "wikilink-Welcome-1",
         "Back to "},
        {"link after a wrapped line", filler + "[[Welcome]] like any word.",
         filler + "Welcome like any word.", "wikilink-Welcome-1", filler},
        {"alias after another link", "See [[Beta|the site]] or [[Welcome|home]], then go.",
         "See the site or home, then go.", "wikilink-Welcome-3", "See the site or "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the note opens, so the link's target exists in the vault.
        write_text(vault_dir / "Welcome.md", "# Welcome\n");
        open_preview("Note.md", "# Note\n\n" + c.paragraph + "\n");
        auto para = tw->find("preview-para-1");
        auto text = record("text", c.shown);
        auto run = tw->find(c.run_id);
        ASSERT_TRUE(para && text && run) << tw->dump();
        // The shown text as one string wrapped at the text's width.
        auto rows = tw->window().text_system().layout_text(c.shown, ui::Font{}, kBody, {},
                                                           text->bounds.size.width + 0.5f);
        // Height is counted in whole rows: a paragraph that wraps to three rows must be 72 px
        // high. A run pushed onto a line of its own would add 24.
        EXPECT_EQ(text->bounds.size.height, kLine * static_cast<float>(rows->rows.size()));
        // An offset in bytes, which is what the row starts are compared with.
        size_t at = c.before.size();
        // Ends as the last row starting at or before the link. A link that begins exactly at a row
        // start therefore belongs to that row, not to the end of the one above.
        size_t r = 0;
        while (r + 1 < rows->rows.size() && rows->rows[r + 1].start <= at) ++r;
        const auto& row = rows->rows[r];
        EXPECT_NEAR(run->bounds.origin.y, text->bounds.origin.y + kLine * static_cast<float>(r),
                    0.01);
        // The offset is made relative to its row, since each row is shaped separately and its x
        // positions start again at the left edge.
        EXPECT_NEAR(run->bounds.origin.x,
                    text->bounds.origin.x + row.shaped.x_for_index(at - row.start), 0.5);
    }
}

// No image is compared with a stored one. The test fails if a copy, an open or a save fails; the
// look of the pages is left to whoever views the files.
TEST_F(PreviewFlowTest, ScreenshotsOfRealLookingNotes) {
    for (const char* name : {"Welcome.md", "写作指南.md"}) {
        fs::copy_file(fs::path(OMBRIX_SOURCE_DIR) / "demo_vault" / name, vault_dir / name,
                      fs::copy_options::overwrite_existing);
    }
    const std::string note =
        "# Release checklist\n\n"
        "Before tagging, run `scripts/build` and check that **every test passes**; the notes in "
        "[[Welcome]] explain why. When the [[写作指南|writing guide]] changes, update the "
        "`CHANGELOG.md` entry, and mark it **done** with a date like `2026-12-16`. A formula "
        "such as $a^2 + b^2 = c^2$ stays inline, and a footnote[^1] sits in the text.\n\n"
        "- Open [[Welcome]] and read the **first** paragraph, then `Ctrl+S`.\n"
        "- [ ] Check the link to [[Missing note]] and the tag #release in this line.\n\n"
        "> A quote with *italic*, **bold** and `code`, all on one flowing line that wraps "
        "when it is long enough to reach the end of the column.\n\n"
        "[^1]: The footnote, with a [[Welcome]] link.\n";
    open_preview("Checklist.md", note, "en-US");
    save_shot("checklist");
    update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / "写作指南.md", cx); });
    save_shot("writing_guide");
}
}  // namespace preview_flow_test
