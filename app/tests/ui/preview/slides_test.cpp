/*
 * Splits note bodies into slides directly, then drives slide mode in a test window. The fixture
 * opens a note's preview and enters slide mode on it; the tests then click elements by id or send
 * keys, and read back both the drawn elements and the window's slide state. The full-window form
 * and the card form share that state, so the current slide must survive a switch between them.
 */
#include <fmt/format.h>

#include "ui/preview/preview_fixture.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "note_text/note_text.hpp"

namespace slides_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class SlidesTest : public PreviewFixture {
protected:
    // Slide mode starts in an update of its own, after the preview already shows the note.
    void open_slides(const std::string& text) {
        open_preview("Deck.md", text);
        update([](AppWindow& win, auto& cx) { open_slides_mode(win, nullptr, cx); });
    }
};

}  // namespace

TEST(SlideSplitting, SeparatorsOutsideFencesOnly) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> slides;
    };
    // A separator is a line that is exactly three hyphens once trimmed: "  ---  " splits, "----"
    // does not. Empty parts yield no slide, so "a\n---\n---\nb" gives two slides and not three.
    // When nothing is left, one placeholder slide stands in, so the result is never empty.
    const std::vector<Case> cases = {
        {"three slides", "one\n---\ntwo\n---\nthree", {"one", "two", "three"}},
        {"a rule in a backtick fence stays", "a\n```\n---\n```\nb", {"a\n```\n---\n```\nb"}},
        {"a rule in a tilde fence stays", "a\n~~~\n---\n~~~", {"a\n~~~\n---\n~~~"}},
        {"blanks around the rule split", "a\n  ---  \nb", {"a", "b"}},
        {"four hyphens do not split", "a\n----\nb", {"a\n----\nb"}},
        {"two separators in a row", "a\n---\n---\nb", {"a", "b"}},
        {"empty body", "", {"(空白幻灯片)"}},
        {"separators only", "---\n\n---\n", {"(空白幻灯片)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_markdown_slides(c.body), c.slides) << c.name;
}

TEST_F(SlidesTest, FullScreenAndCardFormsStepAndToggle) {
    // Two of the three rules separate slides. The third lies in a code fence, so the deck has 3
    // slides, not 4.
    open_slides(
        "# First\n\nHello **there**\n\n- [ ] a task\n\n---\n\n## Second\n\nMiddle\n\n---\n\n"
        "```\n---\n```\n\nLast");
    auto root = tw->find("slides-presentation-fullscreen");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->bounds, (ui::Bounds{{0, 0}, {1280, 820}}));
    EXPECT_EQ(tw->find("slides-counter")->text, "第 1 / 3 页");
    EXPECT_TRUE(tw->find("preview-heading-0"));
    EXPECT_TRUE(tw->find("slide-dot-2"));
    // Only the writing of the picture is checked; its pixels are compared with nothing.
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_slides_full.png").string()));

    // The previous button is disabled on the first slide.
    tw->click("slides-prev-btn");
    EXPECT_EQ(w().slides->slide_index, 0u);
    // A task box in a slide ticks nothing in the note.
    std::string before = read_text(vault_dir / "Deck.md");
    // The number is the block's index in the slide: heading 0, paragraph 1, task 2.
    tw->click("checklist-item-2");
    EXPECT_EQ(read_text(vault_dir / "Deck.md"), before);

    tw->type_keys("right");
    EXPECT_EQ(tw->find("slides-counter")->text, "第 2 / 3 页");
    // Dots count from 0 and the counter from 1, so dot 2 leads to page 3.
    tw->click("slide-dot-2");
    EXPECT_EQ(tw->find("slides-counter")->text, "第 3 / 3 页");
    // On the last slide the bar spans the full 1280 of the window.
    auto fill = tw->find("slides-progress-fill");
    EXPECT_EQ(fill->bounds.size.width, 1280);
    // At the last slide the next button must leave the index at 2 and not wrap to 0.
    tw->click("slides-next-btn");
    EXPECT_EQ(w().slides->slide_index, 2u);

    // The key swaps the full-window form for the card and must keep the third slide current.
    tw->type_keys("f");
    EXPECT_FALSE(tw->find("slides-presentation-fullscreen"));
    auto card = tw->find("slides-modal-card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bounds.size, (ui::Size{880, 600}));
    EXPECT_EQ(tw->find("slides-counter")->text, "第 3 / 3 页");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_slides_card.png").string()));

    // A press inside the card keeps it; one on the darkened area closes it.
    tw->click("slides-modal-card");
    EXPECT_TRUE(w().slides->slides_open);
    tw->click_at({10, 10});
    EXPECT_FALSE(w().slides->slides_open);
}

// A slide taller than its stage keeps every block at its own height (the
// table included) and scrolls, in both forms.
TEST_F(SlidesTest, BlocksOfATallSlideKeepTheirHeight) {
    std::string text = "# Tall\n\n";
    const size_t paragraphs = 40;
    for (size_t i = 0; i < paragraphs; ++i) text += fmt::format("Paragraph {}\n\n", i);
    text += "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n";
    open_slides(text);
    // Ids follow block order: the heading is 0, the 40 paragraphs are 1 to 40, and the table is
    // 41. Block 40 therefore holds the text "Paragraph 39".
    const std::string table = fmt::format("preview-table-{}", paragraphs + 1);
    const std::string last_para = fmt::format("preview-para-{}", paragraphs);
    for (bool fullscreen : {true, false}) {
        update([&](AppWindow& win, auto& cx) {
            // The form is set straight in the state, so the window has to be notified before the
            // draw below shows it.
            win.slides->slides_fullscreen = fullscreen;
            cx.notify();
        });
        tw->draw();
        auto t = tw->find(table);
        auto p = tw->find(last_para);
        auto heading = tw->find("preview-heading-0");
        ASSERT_TRUE(t && p && heading) << fullscreen;
        // Three rows of text, header included.
        EXPECT_GT(t->bounds.size.height, 3 * 16.0f) << fullscreen;
        // The table must start no higher than the last paragraph's bottom edge, with half a pixel
        // allowed for rounding. Blocks squeezed to fit the stage would overlap here.
        EXPECT_GE(t->bounds.origin.y, p->bounds.origin.y + p->bounds.size.height - 0.5f)
            << fullscreen;
        EXPECT_GT(p->bounds.size.height, 10.0f) << fullscreen;
        EXPECT_GT(heading->bounds.size.height, 20.0f) << fullscreen;
    }
}

TEST_F(SlidesTest, EmptyBodyGivesTheBlankSlideAndEscapeCloses) {
    open_slides("");
    EXPECT_EQ(tw->find("slides-counter")->text, "第 1 / 1 页");
    EXPECT_NE(tw->find("slides-fullscreen-stage")->text.find("(空白幻灯片)"), std::string::npos);
    tw->type_keys("escape");
    EXPECT_FALSE(w().slides->slides_open);
}
}  // namespace slides_test
