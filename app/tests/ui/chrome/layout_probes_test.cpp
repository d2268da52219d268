// At the default 1280 × 820 size nothing the user needs is hidden: the open
// note's crumb is not covered, the right sidebar's tabs keep one row, a
// ticked task stays where it was, a sidebar list starts at its top for
// each note, and the agent's transcript keeps most of the panel's height.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::layout_probes_test {
namespace {

using testing::WindowFixture;
using testing::write_text;

class LayoutProbesTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::string body = "# Long note\n\nIt links to [[Alpha]].\n\n";
        for (int i = 1; i <= 40; ++i) {
            body += fmt::format(
                "## Part {}\n\nText of part {} with some words in it.\n\n"
                "- [ ] Task {}\n\n",
                i, i, i);
        }
        write_text(vault_dir / "Reading notes" / "Cards view and interactions.md", body);
        for (int i = 0; i < 60; ++i) {
            write_text(vault_dir / fmt::format("Linker {}.md", i),
                       fmt::format("# Linker {}\n\nSee [[Alpha]].\n", i));
        }
    }

    void open_long_note() {
        update([&](AppWindow& win, WindowCx& cx) {
            open_note(win, "Cards view and interactions", cx);
            set_markdown_view_mode(win, false, false, nullptr, cx);
        });
        tw->run_until_parked();
        tw->draw();
    }

    ui::Bounds bounds(const char* id) {
        auto found = tw->find(id);
        EXPECT_TRUE(found) << id;
        return found ? found->bounds : ui::Bounds{};
    }
};

// The crumb of the open note, its rename mark and its link button lie left
// of the view-mode buttons, in both languages.
TEST_F(LayoutProbesTest, TheNotesCrumbIsNotCovered) {
    open();
    open_long_note();
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        update([&](AppWindow& win, WindowCx& cx) { set_locale_code(win, locale, cx); });
        tw->draw();
        const ui::Bounds modes = bounds("mode-source-btn");
        const ui::Bounds fixed = bounds("toolbar-fixed-part");
        for (const char* id :
             {"breadcrumb-active-doc", "breadcrumb-rename-mark", "breadcrumb-copy-link-btn"}) {
            SCOPED_TRACE(id);
            const ui::Bounds b = bounds(id);
            EXPECT_GT(b.size.width, 0);
            EXPECT_LE(b.right(), modes.left());
            EXPECT_GE(b.left(), fixed.left());
        }
    }
}

// The very first frame already shows the toolbar and the tab strip from
// their start: nothing is scrolled to the right.
TEST_F(LayoutProbesTest, TheFirstFrameStartsAtTheLeft) {
    app = std::make_unique<ui::App>(ui::App::Options{.manual_clock = true});
    auto opened = AppWindow::open(*app, vault_dir, environment());
    ASSERT_TRUE(opened) << opened.error().full_message();
    entity = *opened;
    tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{1280, 820});
    tw->draw();
    struct Probe {
        const char* container;
        const char* first;
    };
    for (Probe p :
         {Probe{"top-toolbar", "toolbar-nav-back-btn"}, Probe{"tabs-strip", "workspace-tab-0"}}) {
        SCOPED_TRACE(p.container);
        auto container = tw->find(p.container);
        auto first = tw->find(p.first);
        ASSERT_TRUE(container);
        ASSERT_TRUE(first);
        EXPECT_GE(first->bounds.left(), container->bounds.left());
        EXPECT_LT(first->bounds.left(), container->bounds.left() + 20);
    }
}

// The sidebar's six tabs and its collapse button keep one row in both
// languages at the sidebar's default width.
TEST_F(LayoutProbesTest, TheRightSidebarsTabsKeepOneRow) {
    open();
    open_long_note();
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        update([&](AppWindow& win, WindowCx& cx) {
            set_locale_code(win, locale, cx);
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = RightPanelTab::Outline;
            cx.notify();
        });
        tw->draw();
        const ui::Bounds first = bounds("right-tab-links");
        const ui::Bounds sidebar = bounds("right-sidebar");
        for (const char* id :
             {"right-tab-outline", "right-tab-tasks", "right-tab-tags", "right-tab-calendar",
              "right-tab-ai", "right-sidebar-collapse-btn"}) {
            SCOPED_TRACE(id);
            const ui::Bounds b = bounds(id);
            EXPECT_EQ(b.top(), first.top());
            EXPECT_LE(b.right(), sidebar.right());
        }
    }
}

// Each note's backlinks start at the top: a scrolled list is not carried
// over to the next note.
TEST_F(LayoutProbesTest, TheLinksListStartsAtTheTopForEachNote) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        open_note(win, "Alpha", cx);
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Links;
        cx.notify();
    });
    tw->run_until_parked();
    tw->draw();
    const ui::Bounds list = bounds("right-sidebar-scroll");
    ASSERT_TRUE(tw->scroll("right-sidebar-scroll", {0, 2000}));
    tw->draw();
    ASSERT_GT(w().right_sidebar->tab_scrolls[0].offset().y, 100) << "the list scrolled";
    update([&](AppWindow& win, WindowCx& cx) { open_note(win, "Beta", cx); });
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(w().right_sidebar->tab_scrolls[0].offset().y, 0);
    auto first = tw->find("right-sidebar-scroll");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bounds.top(), list.top());
}

// Ticking a task in the preview leaves the page where it was: the task is
// drawn at the same place, ticked.
TEST_F(LayoutProbesTest, TickingATaskKeepsItInView) {
    open();
    open_long_note();
    ASSERT_TRUE(tw->scroll("editor-preview-scroll", {0, 1500}));
    tw->draw();
    // A task in the middle of the view.
    const ui::Bounds view = bounds("editor-preview-scroll");
    std::string target;
    for (const auto& r : tw->window().element_records()) {
        if (r.id.starts_with("checklist-item-") && r.bounds.top() > view.top() + 200 &&
            r.bounds.bottom() < view.bottom() - 100) {
            target = r.id;
            break;
        }
    }
    ASSERT_FALSE(target.empty()) << "a task in view";
    const ui::Bounds before = bounds(target.c_str());
    ASSERT_TRUE(tw->click(target));
    // The tick waits to see whether a second press makes a double click.
    tw->advance_clock(kTaskTickWait);
    tw->run_until_parked();
    tw->draw();
    auto after = tw->find(target);
    ASSERT_TRUE(after);
    EXPECT_NE(after->text.find("☑"), std::string::npos) << after->text;
    // Drawn again at its place: a few pixels at most, not a screen.
    EXPECT_NEAR(after->bounds.top(), before.top(), 8);
    EXPECT_GE(after->bounds.top(), view.top());
    EXPECT_LE(after->bounds.bottom(), view.bottom());
}

// Every row of a tab's menu shows its whole label beside its key chips, in
// both languages.
TEST_F(LayoutProbesTest, TabMenuLabelsAreWhole) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        open_note(win, "Alpha", cx);
        open_note(win, "Beta", cx);
        open_note(win, "Linker 1", cx);
    });
    tw->draw();
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        update([&](AppWindow& win, WindowCx& cx) { set_locale_code(win, locale, cx); });
        tw->draw();
        ASSERT_TRUE(tw->click("workspace-tab-1", ui::MouseButton::Right));
        tw->draw();
        for (const char* id : {"tab-ctx-move-left-label", "tab-ctx-move-right-label",
                               "tab-ctx-close-label", "tab-ctx-pin-label"}) {
            SCOPED_TRACE(id);
            auto label = tw->find(id);
            ASSERT_TRUE(label);
            const float natural =
                tw->window().text_system().shape_line(label->text, ui::Font{}, 12).width();
            EXPECT_GE(label->bounds.size.width + 0.5f, natural) << label->text;
        }
        ASSERT_TRUE(tw->type_keys("escape"));
        tw->draw();
    }
}

// With more tabs than the strip holds, a tab cut by the strip's left edge
// shows no close button there: no lone "×" at the edge.
TEST_F(LayoutProbesTest, ATabCutAtTheLeftEdgeShowsNoLoneCloseButton) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        for (int i = 0; i < 20; ++i) {
            const std::string name = fmt::format("Linker {}", i);
            open_note(win, std::string_view(name), cx);
        }
    });
    tw->draw();
    tw->draw();
    const ui::Bounds strip = bounds("tabs-strip");
    ASSERT_GT(w().chrome->tab_strip_scroll.offset().x, 0) << "the strip scrolled to the last tab";
    bool cut_seen = false;
    for (int i = 0; i < 20; ++i) {
        auto tab = tw->find(fmt::format("workspace-tab-{}", i));
        if (!tab || tab->bounds.right() <= strip.left() || tab->bounds.left() >= strip.left()) {
            continue;
        }
        cut_seen = true;
        SCOPED_TRACE(i);
        EXPECT_FALSE(tw->find(fmt::format("close-tab-{}", i)));
        EXPECT_FALSE(tw->find(fmt::format("pin-tab-{}", i)));
    }
    // Scrolled to the start, every tab in view has its buttons.
    w().chrome->tab_strip_scroll.set_offset({0, 0});
    tw->draw();
    EXPECT_TRUE(tw->find("close-tab-0"));
    EXPECT_TRUE(cut_seen) << "a tab lay across the left edge";
}

// The agent panel leaves most of its height to the transcript; the presets
// open from their chip.
TEST_F(LayoutProbesTest, TheAgentTranscriptKeepsMostOfThePanel) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        set_locale_code(win, "en-US", cx);
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
        cx.notify();
    });
    tw->draw();
    const ui::Bounds panel = bounds("right-sidebar-ai");
    const ui::Bounds transcript = bounds("acp-chat-scroll");
    EXPECT_GT(transcript.size.height, panel.size.height / 2)
        << transcript.size.height << " of " << panel.size.height;
    ASSERT_TRUE(tw->click("acp-presets-toggle"));
    tw->draw();
    EXPECT_TRUE(tw->find("acp-preset-gemini") || tw->find("acp-preset-claude"));
}

}  // namespace
}  // namespace ombrix::app::layout_probes_test
