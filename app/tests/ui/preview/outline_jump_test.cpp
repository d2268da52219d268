// Outline jumps in a long note: the page builds only the blocks near the
// viewport and sizes the others by estimates, yet every jump puts its
// heading at the top of the view once the blocks around it are drawn.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "markdown_editor/markdown_editor.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app::outline_jump_test {
namespace {

using testing::PreviewFixture;
using Cx = ui::Context<AppWindow>;

// About 500 lines: ten sections of blocks far taller or shorter than the
// page's estimate (long wrapped paragraphs, lists, code, one-liners).
std::string long_note() {
    std::string note = "# Field notes\n\nA short opening line.\n\n";
    for (int s = 0; s < 10; ++s) {
        note += fmt::format("## Section {}\n\n", s);
        for (int k = 0; k < 4; ++k) {
            std::string para;
            for (int w = 0; w < 30 + 25 * ((s + k) % 4); ++w)
                para += fmt::format("word{} ", (s * 7 + k * 3 + w) % 97);
            note += para + "\n\n";
            note += "- first point\n- second point\n- third point\n\n";
            note += "```\nlet a = 1;\nlet b = 2;\nlet c = a + b;\nprint(c);\n```\n\n";
            note += fmt::format("Short {}.{}\n\n", s, k);
        }
    }
    return note;
}

class OutlineJumpTest : public PreviewFixture {
protected:
    // Draws until no probe asks for another frame.
    void settle() {
        for (int i = 0; i < 30 && tw->window().needs_frame(); ++i) tw->draw();
        EXPECT_FALSE(tw->window().needs_frame()) << "the page keeps asking for frames";
    }

    std::optional<size_t> heading_block(const std::string& text) {
        const auto& blocks = w().doc->document.blocks;
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].text == text) return i;
        return std::nullopt;
    }
};

}  // namespace

TEST_F(OutlineJumpTest, EachJumpPutsItsHeadingAtTheTopOfTheView) {
    const std::string note = long_note();
    ASSERT_GT(std::count(note.begin(), note.end(), '\n'), 480);
    open_preview("Field notes.md", note, "en-US");
    update([](AppWindow& win, Cx& cx) {
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Outline;
        cx.notify();
    });
    settle();
    // Back and forth through the note, far jumps and near ones; the outline
    // lists the title first, so section s is item s + 1.
    for (int section : {6, 2, 8, 3, 7, 0, 5}) {
        SCOPED_TRACE(section);
        const std::string text = fmt::format("Section {}", section);
        auto block = heading_block(text);
        ASSERT_TRUE(block);
        ASSERT_TRUE(tw->click(fmt::format("outline-item-{}", section + 1)));
        settle();
        auto scroll = tw->find("editor-preview-scroll");
        auto heading = tw->find(fmt::format("preview-heading-{}", *block));
        ASSERT_TRUE(scroll);
        ASSERT_TRUE(heading) << "the heading is not built: it is far from the view";
        EXPECT_NEAR(heading->bounds.origin.y, scroll->bounds.origin.y, 1.0f)
            << "the heading is not at the top of the view";
    }
    // The reader scrolls on: the page follows the wheel, not the last jump.
    const float before = w().preview->preview_scroll.offset().y;
    tw->scroll("editor-preview-scroll", {0, 300});
    settle();
    EXPECT_NEAR(w().preview->preview_scroll.offset().y, before + 300, 1.0f);
    EXPECT_FALSE(w().preview->scroll_anchor);
}

}  // namespace ombrix::app::outline_jump_test
