// Where the preview stands when notes are opened one after another.

#include <string>
#include <vector>

#include "ui/preview/preview_fixture.hpp"
#include "ui/preview/preview_state.hpp"

namespace preview_scroll_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Sixty numbered paragraphs make the page tall enough to scroll; the 300 px check in the test
// depends on it.
std::string long_note(const std::string& title) {
    std::string note = "# " + title + "\n\n";
    for (int k = 0; k < 60; ++k) note += title + " paragraph " + std::to_string(k) + ".\n\n";
    return note;
}

class PreviewScrollTest : public PreviewFixture {
protected:
    float offset() { return w().preview->preview_scroll.offset().y; }
    // Opens the note in the same window and draws at once, so that offset() reads the position
    // after the new page is laid out.
    void show(const std::string& name) {
        update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / name, cx); });
        tw->draw();
    }
};

}  // namespace

TEST_F(PreviewScrollTest, EachNoteOpensAtItsOwnPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> opens;  // after scrolling First.md down
        bool at_top;
    };
    const std::vector<Case> cases = {
        {"a note not shown before opens at its top", {"Second.md"}, true},
        {"a short note opens at its top", {"Short.md"}, true},
        {"back to the scrolled note: where it was left", {"Second.md", "First.md"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(vault_dir / "Second.md", long_note("Second"));
        write_text(vault_dir / "Short.md", "# Short\n\nOne line.\n");
        open_preview("First.md", long_note("First"));
        tw->scroll("editor-preview-scroll", {0, 600});
        tw->draw();
        const float scrolled = offset();
        // Without a real scroll the return case would prove nothing, since an offset of 0 would
        // equal a scrolled value of 0.
        ASSERT_GT(scrolled, 300);
        for (const std::string& name : c.opens) show(name);
        if (c.at_top) {
            EXPECT_EQ(offset(), 0);
            auto scroller = tw->find("editor-preview-scroll");
            auto header = tw->find("preview-header");
            ASSERT_TRUE(scroller && header);
            // A zero offset alone does not show where the content was drawn, so the header must
            // also start no higher than the scroll area.
            EXPECT_GE(header->bounds.origin.y, scroller->bounds.origin.y);
        } else {
            // Second.md was shown in between, so an equal offset means the place was kept for
            // First.md and not just carried along.
            EXPECT_EQ(offset(), scrolled);
        }
    }
}
}  // namespace preview_scroll_test
