// The right sidebar's long lists build only the rows near its viewport, and
// keep the rows they derive from the note until it changes.

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace long_lists_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

constexpr int kRows = 3000;

class LongListsTest : public WindowFixture {
protected:
    void show(RightPanelTab tab, const fs::path& note) {
        update([&](AppWindow& win, auto& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = tab;
            open_note(win, note, cx);
        });
        settle();
    }
    // Draws until no measurement asks for another frame.
    void settle() {
        for (int i = 0; i < 6 && tw->window().needs_frame(); ++i) tw->draw();
        EXPECT_FALSE(tw->window().needs_frame()) << "the list keeps asking for frames";
    }
    void scroll_sidebar_to(float y) {
        w().right_sidebar->sidebar_scroll.set_offset({0, y});
        tw->window().refresh();
        settle();
    }
    // The rows built in the last frame whose id starts with `prefix`, top
    // to bottom.
    std::vector<ui::ElementRecord> rows(std::string_view prefix) {
        std::vector<ui::ElementRecord> out;
        for (const auto& r : tw->window().element_records()) {
            if (r.id.starts_with(prefix)) out.push_back(r);
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.bounds.origin.y < b.bounds.origin.y;
        });
        return out;
    }
    ui::Bounds viewport() { return tw->find("right-sidebar-scroll")->bounds; }
};

struct LongListCase {
    const char* what;
    RightPanelTab tab;
    std::string note_text;   // the open note ("Hub.md")
    std::string extra_text;  // a second note ("Tags.md")
    std::string row_prefix;  // ids of the list's rows
    std::function<std::string(int)> row_id;
    float gap;
};

std::vector<LongListCase> long_list_cases() {
    std::string links = "# Hub\n\n";
    std::string headings;
    std::string tags;
    for (int i = 0; i < kRows; ++i) {
        links += fmt::format("- [[Target {:04}]]\n", i);
        headings += fmt::format("## Heading {:04}\n\ntext\n\n", i);
        tags += fmt::format("#tag{:04} ", i);
    }
    return {
        {"outgoing links", RightPanelTab::Links, links, "", "forward-",
         [](int i) { return fmt::format("forward-Target {:04}", i); }, 4},
        {"outline", RightPanelTab::Outline, headings, "", "outline-item-",
         [](int i) { return fmt::format("outline-item-{}", i); }, 4},
        {"tags", RightPanelTab::Tags, "# Hub\n", "# Tags\n\n" + tags + "\n", "tag-panel-",
         [](int i) { return fmt::format("tag-panel-tag{:04}", i); }, 4},
    };
}

TEST_F(LongListsTest, ThousandsOfRowsBuildAboutAScreenfulWhereverTheListIsScrolled) {
    for (const LongListCase& c : long_list_cases()) {
        SCOPED_TRACE(c.what);
        write_text(vault_dir / "Hub.md", c.note_text);
        if (!c.extra_text.empty()) write_text(vault_dir / "Tags.md", c.extra_text);
        open();
        show(c.tab, vault_dir / "Hub.md");

        // At the top: the first rows, a few screens' worth at most.
        ui::Bounds view = viewport();
        auto built = rows(c.row_prefix);
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(built.front().id, c.row_id(0));
        const float row_h = built.front().bounds.size.height;
        const size_t screenful = static_cast<size_t>(view.size.height / (row_h + c.gap)) + 1;
        EXPECT_GE(built.size(), screenful / 2);
        EXPECT_LE(built.size(), 3 * screenful);
        EXPECT_FALSE(tw->find(c.row_id(kRows - 1)));
        // The spacers keep the whole list's height.
        const float content = w().right_sidebar->sidebar_scroll.content_size().height;
        EXPECT_GE(content, kRows * (row_h + c.gap) - c.gap);

        // In the middle: the rows in view lie one row apart, where the whole
        // list would put them, and a click on one reaches its handler.
        const float list_top = tw->find(c.row_id(0))->bounds.origin.y - view.origin.y;
        const int middle = kRows / 2;
        scroll_sidebar_to(list_top + static_cast<float>(middle) * (row_h + c.gap));
        built = rows(c.row_prefix);
        EXPECT_LE(built.size(), 3 * screenful);
        auto row = tw->find(c.row_id(middle));
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->bounds.origin.y, view.origin.y, 1.0f);
        for (size_t k = 1; k < built.size(); ++k) {
            EXPECT_NEAR(built[k].bounds.origin.y - built[k - 1].bounds.origin.y, row_h + c.gap,
                        0.5f)
                << built[k].id;
        }
        EXPECT_FALSE(tw->find(c.row_id(0)));
        ASSERT_TRUE(
            tw->save_png((fs::temp_directory_path() /
                          fmt::format("ombrix_sidebar_long_{}.png", static_cast<int>(c.tab)))
                             .string()));

        // At the end: the last row sits at the bottom of the content.
        scroll_sidebar_to(1e7f);
        auto last = tw->find(c.row_id(kRows - 1));
        ASSERT_TRUE(last);
        EXPECT_LE(last->bounds.bottom(), view.bottom());
        EXPECT_GE(last->bounds.bottom(), view.bottom() - 120);

        tw.reset();
        entity = {};
        app.reset();
        fs::remove(vault_dir / "Tags.md");
    }
}

TEST_F(LongListsTest, AFarRowScrolledIntoViewOpensItsNote) {
    std::string links = "# Hub\n\n";
    for (int i = 0; i < kRows; ++i) links += fmt::format("- [[Target {:04}]]\n", i);
    write_text(vault_dir / "Hub.md", links);
    write_text(vault_dir / "Target 2500.md", "# Target 2500\n");
    open();
    show(RightPanelTab::Links, vault_dir / "Hub.md");
    EXPECT_FALSE(tw->find("forward-Target 2500"));

    auto first = tw->find("forward-Target 0000");
    auto second = tw->find("forward-Target 0001");
    ASSERT_TRUE(first && second);
    const float pitch = second->bounds.origin.y - first->bounds.origin.y;
    scroll_sidebar_to(first->bounds.origin.y - viewport().origin.y + 2500 * pitch);
    auto row = tw->find("forward-Target 2500");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, "→ Target 2500");
    EXPECT_EQ(tw->find("forward-Target 2501")->text, "✨ Target 2501待创建");
    ASSERT_TRUE(tw->click("forward-Target 2500"));
    EXPECT_EQ(w().doc->path, vault_dir / "Target 2500.md");
}

// A well-linked note fills the mention scans (fifty linking lines, twenty
// plain mentions): its cards, a few lines tall each, are built near the
// viewport only, and follow the vault when it changes.
TEST_F(LongListsTest, MentionCardsBuildNearTheViewportAndFollowTheVault) {
    write_text(vault_dir / "Hub.md", "# Hub\n");
    std::string linking;
    for (int i = 0; i < 60; ++i) linking += fmt::format("line {} links [[Hub]] here\n", i);
    write_text(vault_dir / "Linking.md", linking);
    for (int i = 0; i < 25; ++i)
        write_text(vault_dir / fmt::format("Plain {:02}.md", i), "A line about Hub.\n");
    open();
    show(RightPanelTab::Links, vault_dir / "Hub.md");
    ASSERT_EQ(w().right_sidebar->backlink_mentions.size(), 50u);
    ASSERT_EQ(w().right_sidebar->unlinked_mentions.size(), 20u);

    // At the top: the first cards and not the last ones.
    ui::Bounds view = viewport();
    auto built = rows("backlink-mention-");
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.front().id, "backlink-mention-0");
    EXPECT_EQ(tw->find("backlink-mention-0")->text, "← LinkingL1line 0 links [[Hub]] here");
    const float card_h = built.front().bounds.size.height;
    const size_t screenful = static_cast<size_t>(view.size.height / (card_h + 6)) + 1;
    EXPECT_LE(built.size(), 3 * screenful);
    EXPECT_FALSE(tw->find("backlink-mention-49"));
    // The list below the viewport builds one card, to measure it.
    EXPECT_LE(rows("unlinked-mention-").size(), 1u);
    // The spacers keep the height of every card.
    EXPECT_GE(w().right_sidebar->sidebar_scroll.content_size().height, 70 * (card_h + 6));

    // At the end: the last cards of both lists, one card apart, and a click
    // on a far card jumps to its line.
    scroll_sidebar_to(1e7f);
    built = rows("unlinked-mention-");
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back().id, "unlinked-mention-19");
    EXPECT_LE(built.back().bounds.bottom(), view.bottom());
    for (size_t k = 1; k < built.size(); ++k) {
        EXPECT_NEAR(built[k].bounds.origin.y - built[k - 1].bounds.bottom(), 6, 0.5f)
            << built[k].id;
    }
    scroll_sidebar_to(0);
    const float pitch = tw->find("backlink-mention-1")->bounds.origin.y -
                        tw->find("backlink-mention-0")->bounds.origin.y;
    scroll_sidebar_to(tw->find("backlink-mention-0")->bounds.origin.y - view.origin.y + 45 * pitch);
    ASSERT_TRUE(tw->find("backlink-mention-45"));
    EXPECT_FALSE(tw->find("backlink-mention-0"));
    ASSERT_TRUE(tw->click("backlink-mention-45"));
    settle();
    EXPECT_EQ(w().doc->path, vault_dir / "Linking.md");

    // The vault changes under the same note: the cards show the new lines.
    write_text(vault_dir / "Linking.md", "only [[Hub]] now\n");
    show(RightPanelTab::Links, vault_dir / "Hub.md");
    update([](AppWindow& win, auto& cx) {
        win.vault.refresh_tree();
        win.graph.index_vault(win.vault);
        force_refresh_right_sidebar_data(win);
        cx.notify();
    });
    scroll_sidebar_to(0);
    EXPECT_EQ(w().right_sidebar->backlink_mentions.size(), 1u);
    EXPECT_EQ(tw->find("backlink-mention-0")->text, "← LinkingL1only [[Hub]] now");
    EXPECT_FALSE(tw->find("backlink-mention-1"));
    EXPECT_EQ(tw->find("unlinked-mention-0")->text, "📄 Plain 00 :1🔗 链接A line about Hub.");
}

TEST_F(LongListsTest, LinkRowsAreDerivedOncePerChangeOfTheGraph) {
    std::string links = "# Hub\n\n";
    for (int i = 0; i < kRows; ++i) links += fmt::format("- [[Target {:04}]]\n", i);
    write_text(vault_dir / "Hub.md", links);
    open();
    show(RightPanelTab::Links, vault_dir / "Hub.md");
    const uint64_t serial = w().right_sidebar->view_cache.links_serial;
    for (int i = 0; i < 3; ++i) {
        tw->window().refresh();
        tw->draw();
    }
    tw->mouse_move(tw->center_of("forward-Target 0002").value());
    EXPECT_EQ(w().right_sidebar->view_cache.links_serial, serial);

    // The note's links change in the graph (as a save does): the rows follow.
    update([&](AppWindow& win, auto& cx) {
        win.graph.update_markdown_note("Hub", vault_dir / "Hub.md", {}, "[[Beta]] [[Fresh]]");
        cx.notify();
    });
    settle();
    EXPECT_GT(w().right_sidebar->view_cache.links_serial, serial);
    EXPECT_EQ(tw->find("forward-Beta")->text, "→ Beta");
    EXPECT_EQ(tw->find("forward-Fresh")->text, "✨ Fresh待创建");
    EXPECT_FALSE(tw->find("forward-Target 0000"));
}

}  // namespace
}  // namespace long_lists_test
