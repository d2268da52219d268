// One numbering of a note's lines wherever a line number is shown or
// jumped to: the editor's gutter, which numbers the body (the front matter
// and the blank lines after it are not in the editor). Backlink cards, the
// task list, search hits and the quick jump ":N" all say and select the
// line the gutter shows.

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::line_numbering_test {
namespace {

using testing::read_text;
using testing::WindowFixture;
using testing::write_text;
using Cx = ui::Context<AppWindow>;

// Six lines before the body: four of front matter, two blank.
constexpr std::string_view kSource =
    "---\n"
    "title: Source\n"
    "tags: [x]\n"
    "---\n"
    "\n"
    "\n"
    "Intro\n"
    "- [ ] water the plants\n"
    "See [[Target]] now\n";

class LineNumberingTest : public WindowFixture {
protected:
    fs::path source = vault_dir / "Source.md";
    fs::path target = vault_dir / "Target.md";

    void SetUp() override {
        WindowFixture::SetUp();
        write_text(source, std::string(kSource));
        write_text(target, "# Target\n");
        open();
    }

    void show(RightPanelTab tab, const fs::path& note) {
        update([&](AppWindow& win, Cx& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = tab;
            open_note(win, note, cx);
        });
        for (int i = 0; i < 6 && tw->window().needs_frame(); ++i) tw->draw();
    }

    std::string selected_text() {
        std::string text;
        update([&](AppWindow& win, Cx& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext&) { text = e.selected_text(); });
        });
        return text;
    }

    // The gutter's number of the line the selection starts on.
    size_t selected_gutter_line() {
        size_t line = 0;
        update([&](AppWindow& win, Cx& cx) {
            win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext&) {
                const std::string& text = win.doc->raw_text;
                const size_t start = std::min(e.selected_range.start, text.size());
                line = 1 + static_cast<size_t>(std::count(
                               text.begin(), text.begin() + static_cast<long>(start), '\n'));
            });
        });
        return line;
    }

    std::string text_of(std::string_view id) {
        auto found = tw->find(id);
        return found ? found->text : "<missing " + std::string(id) + ">";
    }

    void search(std::string_view query) {
        update([&](AppWindow& win, Cx& cx) {
            open_search_modal_with_query(win, query, std::nullopt, &tw->window(), cx);
        });
    }
};

}  // namespace

TEST_F(LineNumberingTest, ABacklinkCardSaysAndSelectsTheGutterLine) {
    show(RightPanelTab::Links, target);
    ASSERT_EQ(w().right_sidebar->backlink_mentions.size(), 1u);
    EXPECT_EQ(text_of("backlink-mention-0"), "← SourceL3See [[Target]] now");
    ASSERT_TRUE(tw->click("backlink-mention-0"));
    EXPECT_EQ(w().doc->path, source);
    EXPECT_EQ(selected_text(), "See [[Target]] now");
    EXPECT_EQ(selected_gutter_line(), 3u);
}

TEST_F(LineNumberingTest, TheTaskListSaysAndSelectsTheGutterLine) {
    show(RightPanelTab::Tasks, target);
    EXPECT_EQ(text_of("vault-task-link-0"), "📄 Source : L2");
    ASSERT_TRUE(tw->click("vault-task-link-0"));
    EXPECT_EQ(w().doc->path, source);
    EXPECT_EQ(selected_text(), "- [ ] water the plants");
    EXPECT_EQ(selected_gutter_line(), 2u);
}

// A search hit's label and its jump, and the quick jump ":3": line 3 of
// the gutter each time. A match in the front matter has no line to go to.
TEST_F(LineNumberingTest, SearchHitsAndTheQuickJumpUseTheGutterLine) {
    show(RightPanelTab::Links, source);
    search(":3");
    ASSERT_EQ(w().search->search_hits.size(), 1u);
    EXPECT_EQ(w().search->search_hits[0].title, "📍 跳至第 3 行");
    EXPECT_EQ(w().search->search_hits[0].line, 3u);
    EXPECT_NE(text_of("search-hit-0").find("第 3 行"), std::string::npos)
        << text_of("search-hit-0");

    search("now");
    const auto& hits = w().search->search_hits;
    auto found = std::find_if(hits.begin(), hits.end(),
                              [&](const vault::SearchHit& h) { return h.path == source; });
    ASSERT_NE(found, hits.end());
    EXPECT_EQ(found->line, 3u);

    search("tags: [x]");
    auto in_header = std::find_if(hits.begin(), hits.end(), [&](const vault::SearchHit& h) {
        return h.path == source && !h.is_file_match;
    });
    ASSERT_NE(in_header, hits.end());
    EXPECT_EQ(in_header->line, std::nullopt);
}

}  // namespace ombrix::app::line_numbering_test
