// The document toolbar at the window's default size, narrower and wider:
// every note action and control of the right group stays reachable, on the
// bar (labelled or as its glyph) or in the "»" menu, and nothing runs past
// the bar's end.

#include <fmt/format.h>

#include <algorithm>

#include "editor_tools/insert_toolbar.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::toolbar_fit_test {
namespace {

using testing::WindowFixture;

class ToolbarFitTest : public WindowFixture {
protected:
    void open_at(ui::Size size, const char* locale) {
        open();
        tw = std::make_unique<ui::TestWindow>(*app, entity, size);
        update([&](AppWindow& win, WindowCx& cx) {
            win.appearance->i18n.set_active_code(locale);
            win.appearance->locale = locale;
            win.chrome->left_sidebar_open = true;
            win.chrome->right_sidebar_open = true;
            open_note(win, "Alpha", cx);
        });
        tw->run_until_parked();
        tw->draw();  // the toolbar measured itself in the frame before
    }
};

struct Control {
    const char* id;
    ToolbarControl control;
};
constexpr Control kControls[] = {
    {"top-template-btn", ToolbarControl::Template},
    {"top-slides-btn", ToolbarControl::Slides},
    {"export-html-btn", ToolbarControl::ExportHtml},
    {"export-pdf-btn", ToolbarControl::ExportPdf},
    {"export-card-btn", ToolbarControl::ShareCard},
    {"top-e2ee-toggle-btn", ToolbarControl::Encrypt},
    {"toggle-autosave-btn", ToolbarControl::AutoSave},
    {"save-note-btn", ToolbarControl::Save},
    {"toolbar-split-h-btn", ToolbarControl::SplitRight},
    {"toolbar-split-v-btn", ToolbarControl::SplitDown},
    {"toolbar-split-ai-btn", ToolbarControl::SplitAi},
    {"toolbar-split-term-btn", ToolbarControl::SplitTerminal},
};

TEST_F(ToolbarFitTest, EveryControlIsOnTheBarOrInItsMenu) {
    struct Case {
        float width;
        const char* locale;
    };
    for (Case c : {Case{1280, "en-US"}, Case{1280, "zh-CN"}, Case{1000, "zh-CN"},
                   Case{760, "en-US"}, Case{2400, "en-US"}}) {
        SCOPED_TRACE(fmt::format("{} {}", c.width, c.locale));
        open_at({c.width, 820}, c.locale);
        auto bar = tw->find("top-toolbar");
        ASSERT_TRUE(bar);
        const bool menu = tw->find("toolbar-overflow-btn").has_value();
        if (c.width >= 2400) {
            EXPECT_FALSE(menu);  // room for every label
        }
        if (c.width <= 760) {
            EXPECT_TRUE(menu);
        }
        std::vector<ToolbarControl> on_bar;
        for (const Control& k : kControls) {
            if (auto e = tw->find(k.id)) {
                EXPECT_LE(e->bounds.right(), bar->bounds.right() - 11) << k.id;
                EXPECT_GE(e->bounds.left(), bar->bounds.left()) << k.id;
                on_bar.push_back(k.control);
            }
        }
        std::vector<ToolbarControl> in_menu = w().chrome->toolbar_overflowed;
        EXPECT_EQ(on_bar.size() + in_menu.size(), std::size(kControls));
        if (menu) {
            ASSERT_TRUE(tw->click("toolbar-overflow-btn"));
            for (ToolbarControl k : in_menu) {
                auto item = tw->find(fmt::format("toolbar-overflow-item-{}", static_cast<int>(k)));
                ASSERT_TRUE(item);
                EXPECT_LE(item->bounds.right(), c.width);
            }
        }
    }
}

TEST_F(ToolbarFitTest, MenuEntriesRunTheirControlAndClose) {
    open_at({760, 820}, "en-US");
    auto menu = w().chrome->toolbar_overflowed;
    ASSERT_FALSE(menu.empty());
    ASSERT_NE(std::find(menu.begin(), menu.end(), ToolbarControl::SplitRight), menu.end());
    size_t panes = w().panes->workspace.center_panes.pane_count();
    ASSERT_TRUE(tw->click("toolbar-overflow-btn"));
    ASSERT_TRUE(tw->click(
        fmt::format("toolbar-overflow-item-{}", static_cast<int>(ToolbarControl::SplitRight))));
    EXPECT_EQ(w().panes->workspace.center_panes.pane_count(), panes + 1);
    EXPECT_FALSE(w().chrome->toolbar_overflow_menu);
    // The button toggles the menu; Escape closes it too.
    ASSERT_TRUE(tw->click("toolbar-overflow-btn"));
    EXPECT_TRUE(w().chrome->toolbar_overflow_menu);
    tw->type_keys("escape");
    EXPECT_FALSE(w().chrome->toolbar_overflow_menu);
}

// The source editor's insert buttons wrap onto a second row in a narrow
// column instead of being cut: every button lies whole inside the bar and
// clear of the find toggle.
TEST_F(ToolbarFitTest, InsertButtonsAreWholeInsideTheBar) {
    for (const char* locale : {"en-US", "zh-CN"}) {
        for (float width : {1280.0f, 900.0f}) {
            SCOPED_TRACE(fmt::format("{} {}", width, locale));
            open_at({width, 820}, locale);
            update([](AppWindow& win, WindowCx& cx) {
                set_markdown_view_mode(win, true, false, nullptr, cx);
            });
            tw->draw();
            auto bar = tw->find("edit-insert-toolbar");
            auto find = tw->find("edit-find-toggle-btn");
            ASSERT_TRUE(bar && find);
            for (const ToolbarButton& b : insert_toolbar_buttons()) {
                auto button = tw->find(std::string(b.id));
                ASSERT_TRUE(button) << b.id;
                EXPECT_GE(button->bounds.left(), bar->bounds.left()) << b.id;
                EXPECT_LE(button->bounds.right(), find->bounds.left()) << b.id;
                EXPECT_GE(button->bounds.top(), bar->bounds.top()) << b.id;
                EXPECT_LE(button->bounds.bottom(), bar->bounds.bottom()) << b.id;
            }
        }
    }
}

// The file tree's title reads whole beside its tool buttons at the
// sidebar's default width.
TEST_F(ToolbarFitTest, TreeTitleIsWhole) {
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        open_at({1280, 820}, locale);
        auto title = tw->find("sidebar-title");
        ASSERT_TRUE(title);
        ui::Font bold;
        bold.weight.value = ui::FontWeight::BOLD;
        float needed = app->text_system().shape_line(title->text, bold, 12).width();
        EXPECT_GE(title->bounds.size.width + 0.5f, needed) << title->text;
    }
}

// The right sidebar's tabs read whole on one row in its default 280 px in
// either language, inside the strip and clear of the collapse button.
TEST_F(ToolbarFitTest, RightSidebarTabsReadWhole) {
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        open_at({1280, 820}, locale);
        auto strip = tw->find("right-sidebar-tabs");
        auto collapse = tw->find("right-sidebar-collapse-btn");
        ASSERT_TRUE(strip && collapse);
        ui::Font bold;
        bold.weight.value = ui::FontWeight::BOLD;
        for (const char* id : {"right-tab-links", "right-tab-outline", "right-tab-tasks",
                               "right-tab-tags", "right-tab-calendar", "right-tab-ai"}) {
            auto tab = tw->find(id);
            ASSERT_TRUE(tab) << id;
            float needed = app->text_system().shape_line(tab->text, bold, 11).width();
            EXPECT_GE(tab->bounds.size.width - 2 * 3 + 0.5f, needed) << id;  // less its padding
            EXPECT_GE(tab->bounds.left(), strip->bounds.left()) << id;
            EXPECT_LE(tab->bounds.right(), collapse->bounds.left()) << id;
            EXPECT_LE(tab->bounds.bottom(), strip->bounds.bottom()) << id;
        }
    }
}

}  // namespace
}  // namespace ombrix::app::toolbar_fit_test
