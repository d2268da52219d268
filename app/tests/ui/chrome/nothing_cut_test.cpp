// On a 1280 × 800 screen nothing the user must read is cut, in English and
// in Chinese: the install question's permissions and plugin name, the
// preview's menu, a long status message, the canvas's plugin menu and the
// menus under their buttons beside the properties panel, the graph's bar,
// the preview's header and the agent's login card in a pane. Each case is
// saved as a screenshot for a person to look at.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/chrome_placement.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/marketplace/permission_texts.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::nothing_cut_test {
namespace {

using agent::AcpEvent;
using testing::WindowFixture;
using testing::write_text;

// The size the window is made with and, in the status bar and agent panel checks, the rectangle
// that things have to stay within.
constexpr ui::Size kScreen{1280, 800};
// Half a pixel of tolerance for rounding in the layout: a right edge at 400.4 still counts as
// within 400, one at 400.6 does not.
constexpr float kSlack = 0.5f;

// Compares the four edges, with the slack given outwards on each side. It says nothing about
// whether the inner element was drawn; bounds() reports that.
bool inside(const ui::Bounds& inner, const ui::Bounds& outer) {
    return inner.left() >= outer.left() - kSlack && inner.right() <= outer.right() + kSlack &&
           inner.top() >= outer.top() - kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// A test loops over the locales on one fixture: start() opens the window, the test acts and
// measures, screenshot() saves the state and close() ends the round, so that the next start()
// begins with a new window on the same vault.
class NothingCutTest : public WindowFixture {
protected:
    // The base class goes first because the files are written into its vault_dir. They are in
    // place before start() opens the window.
    void SetUp() override {
        WindowFixture::SetUp();
        // The id "t" is what open_board_with_panel() selects, so the two have to change together.
        write_text(vault_dir / "Board.canvas",
                   R"({"nodes": [{"id": "t", "type": "text", "x": 60, "y": 200, "width": 220,
 "height": 110, "text": "# Intake"}], "edges": []})");
        // ThePreviewHeaderHintLeavesTheTitleAlone opens this note by its file name without the
        // extension; the length of the name is what crowds the preview's header.
        write_text(vault_dir / "Quarterly planning review with the whole product team.md",
                   "# Quarterly planning review\n\nA paragraph.\n");
        // The hubs form a ring, each linking to Alpha and to the next one, and the remainder
        // closes it: Hub 13 links to Hub 0. Hub 3, which the graph test opens, therefore has Alpha
        // and Hub 4 as targets and Hub 2 linking to it.
        for (int i = 0; i < 14; ++i) {
            write_text(vault_dir / fmt::format("Hub {}.md", i),
                       fmt::format("# Hub {}\n\n[[Alpha]] [[Hub {}]]\n", i, (i + 1) % 14));
        }
    }

    // The window at 1280 × 800 in `locale`.
    void start(const char* locale) {
        // open() makes the app and its entity and leaves a window of the fixture's own size in tw.
        // The next line replaces that window by one of kScreen size over the same entity, so
        // open() has to come first.
        open();
        tw = std::make_unique<ui::TestWindow>(*app, entity, kScreen);
        // The language is set once the final window exists. Parking then lets pending work finish,
        // and the draw gives the caller a laid-out frame in which to look up elements.
        update([&](AppWindow& win, WindowCx& cx) { set_locale_code(win, locale, cx); });
        tw->run_until_parked();
        tw->draw();
    }

    // Draws once more, so the picture shows the state after the caller's last action. A failed
    // save leaves just this helper, since ASSERT returns from the function it stands in; the test
    // goes on.
    void screenshot(const std::string& name, const char* locale) {
        // Without the environment variable the pictures go to the system's temporary directory.
        const char* dir_env = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir_env ? fs::path(dir_env) : fs::temp_directory_path();
        fs::create_directories(out);
        tw->draw();
        ASSERT_TRUE(tw->save_png(
            (out / fmt::format("cut-{}-{}.png", name, locale[0] == 'z' ? "zh" : "en")).string()));
    }

    // An id that is not drawn fails the test but still yields default bounds, so the remaining
    // checks run instead of reading an empty optional.
    ui::Bounds bounds(std::string_view id) {
        auto found = tw->find(id);
        EXPECT_TRUE(found) << id;
        return found ? found->bounds : ui::Bounds{};
    }

    // The text records that show exactly `text`.
    std::vector<ui::ElementRecord> texts(const std::string& text) {
        // Matches the full string, not a part of it. A text drawn in two places gives two records,
        // which is why callers check the count before they take the first one.
        std::vector<ui::ElementRecord> out;
        for (const auto& e : tw->window().element_records()) {
            if (e.kind == "text" && e.text == text) out.push_back(e);
        }
        return out;
    }

    // A piece of text is whole when it is not cut with "…" and, laid out
    // at `size` px, its lines hold its natural width.
    void expect_whole(const ui::ElementRecord& e, float size, bool bold = false) {
        // An unset ellipsis style counts as off. The flag is checked apart from the width because
        // the record's text is the full string even where "…" would be drawn.
        EXPECT_FALSE(e.style.text.ellipsis.value_or(false)) << e.text;
        // The weight has to be the one the element is drawn in: bold text is wider, and measuring
        // it as regular would ask for too little room.
        ui::Font font;
        if (bold) font.weight = ui::FontWeight{700};
        // Shapes the text as a single line without wrapping, which gives the width it would need
        // in one row.
        const float natural = tw->window().text_system().shape_line(e.text, font, size).width();
        // Slightly less than the real line height, so that rounding down does not lose a line. At
        // 12 px two lines are about 38.8 px high: 39.8 / 19.2 gives 2.07, hence 2.
        const float line = size * 1.6f;  // the kit's line height is 1.618 em
        // At least one line is assumed, so a box lower than the line height is still judged by its
        // width instead of being multiplied by zero.
        const float lines = std::max(1.0f, std::floor((e.bounds.size.height + 1) / line));
        // Width times lines has to reach the natural width. A text of 500 px in a box 200 px wide
        // passes with three lines (601) and fails with two (401).
        EXPECT_GE(e.bounds.size.width * lines + 1, natural)
            << e.text << ": " << e.bounds.size.width << " x " << lines << " lines";
    }

    // Needs an open canvas board, as open_board_with_panel() leaves it, because the pointer from
    // canvas_board() is followed at once.
    canvas::BoardModel& board() { return canvas_board(w())->model; }

    // Opens the board that SetUp() wrote, with the properties panel shown and its card selected.
    // The file is opened first because the panel and the selection belong to the model of the
    // board now open.
    void open_board_with_panel() {
        update([&](AppWindow& win, WindowCx& cx) {
            open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas,
                                       cx);
            canvas_board(win)->model.set_show_inspector(true);
            canvas_board(win)->model.select_node("t");
            cx.notify();
        });
        tw->run_until_parked();
        tw->draw();
    }
};

// The tests take a locale that starts with 'z' for Chinese and another one for English. A third
// language added here would be compared with English labels and would save its pictures under the
// English names until those checks know it.
const char* const kLocales[] = {"en-US", "zh-CN"};

// The install question shows every permission's whole text, the most
// dangerous one ("Run local ACP agent programs (agent:spawn)") included,
// and the plugin's whole name.
TEST_F(NothingCutTest, TheInstallQuestionShowsEveryPermissionWhole) {
    // Starts without permissions, so the first entry that asks for AgentSpawn wins over it. After
    // that just a strictly longer list replaces the choice, and of two equal ones the earlier
    // stays.
    marketplace::RegistryPluginEntry entry;
    for (const auto& e : marketplace::builtin_registry_catalog()) {
        if (std::find(e.permissions.begin(), e.permissions.end(),
                      plugins::PluginPermission::AgentSpawn) != e.permissions.end() &&
            e.permissions.size() > entry.permissions.size()) {
            entry = e;
        }
    }
    // Fails here if no catalogue entry asks for AgentSpawn; otherwise the loop over the
    // permissions below would have nothing to check.
    ASSERT_FALSE(entry.permissions.empty());
    entry.name = "A plugin with a name long enough to need a second line in the card";
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        // Setting the pending entry is enough to raise the question, so the test needs no walk
        // through the marketplace.
        update([&](AppWindow& win, WindowCx& cx) {
            win.marketplace->consent.pending_plugin_install = entry;
            cx.notify();
        });
        const bool zh = locale[0] == 'z';
        const ui::Bounds card = bounds("plugin-consent-card");
        for (plugins::PluginPermission permission : entry.permissions) {
            const std::string label(permission_label(permission, zh));
            auto found = texts(label);
            // Exactly one record, checked before found[0] is read: none means the full label was
            // not drawn, and two would leave open which one is measured.
            ASSERT_EQ(found.size(), 1u) << label;
            // Size and weight repeat what the card draws its labels with. If the card's style
            // changes, these have to follow, or the natural width is that of another font.
            expect_whole(found[0], 12, true);
            // A label can hold its full width and still hang over the card's edge, so its place is
            // checked as well.
            EXPECT_TRUE(inside(found[0].bounds, card)) << label;
        }
        EXPECT_FALSE(texts(std::string(permission_label(plugins::PluginPermission::AgentSpawn, zh)))
                         .empty());
        auto name = texts(entry.name);
        ASSERT_EQ(name.size(), 1u);
        expect_whole(name[0], 12, true);
        EXPECT_TRUE(inside(name[0].bounds, card));
        screenshot("install-consent", locale);
        close();
    }
}

// The preview's menu is as wide as its labels.
TEST_F(NothingCutTest, PreviewMenuLabelsAreWhole) {
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        // With the first flag off the note is shown as a preview, not as source, which is where
        // the blocks with this context menu are.
        update([&](AppWindow& win, WindowCx& cx) {
            open_note(win, "Alpha", cx);
            set_markdown_view_mode(win, false, false, nullptr, cx);
        });
        tw->draw();
        const ui::Bounds block = bounds("preview-block-wrap-0");
        ASSERT_TRUE(tw->click_at(block.center(), ui::MouseButton::Right));
        // The menu's elements can be looked up only after a frame that contains them.
        tw->draw();
        size_t labels = 0;
        for (const auto& e : tw->window().element_records()) {
            // Prefix and suffix together pick the label texts and leave out the other elements of
            // the menu.
            if (!e.id.starts_with("prev-ctx-") || !e.id.ends_with("-label")) continue;
            ++labels;
            // Menu labels stay on one line, so the plain width is compared, without the line count
            // that expect_whole() allows.
            const float natural =
                tw->window().text_system().shape_line(e.text, ui::Font{}, 12).width();
            EXPECT_GE(e.bounds.size.width + kSlack, natural) << e.text;
        }
        // Keeps the loop honest: if the ids were renamed, it would match nothing and pass without
        // a single measurement.
        EXPECT_GE(labels, 5u);
        screenshot("preview-menu", locale);
        close();
    }
}

// A status message longer than the bar wraps: the whole text is shown.
TEST_F(NothingCutTest, ALongStatusMessageIsShownWhole) {
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        const std::string message =
            "Renamed and updated links in 12 notes: Quarterly planning review with the whole "
            "product team → Quarterly planning review (every backlink now points at the new "
            "name, and the old name is kept as an alias in the front matter)";
        // The message is given as a finished string, so the same text is measured in both
        // languages.
        update([&](AppWindow& win, WindowCx& cx) {
            set_status(win, message);
            cx.notify();
        });
        auto found = tw->find("status-message");
        ASSERT_TRUE(found);
        expect_whole(*found, 12);
        // One line of 12 px text is about 19.4 px high, so a height above 20 shows that a second
        // line was made.
        EXPECT_GT(found->bounds.size.height, 20.0f) << "one line cannot hold it";
        // The bar grows with the wrapped message and has to do so within the window, here the
        // rectangle from the origin to kScreen.
        EXPECT_TRUE(inside(bounds("status-bar"), {{0, 0}, kScreen}));
        screenshot("status-message", locale);
        close();
    }
}

// Ten plugins: the menu stays on the board and scrolls to the last one.
TEST_F(NothingCutTest, TheCanvasPluginMenuScrollsToItsLastEntry) {
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        open_board_with_panel();
        // The board's own list is emptied first, so the menu holds exactly ten entries. The
        // manifest id becomes part of the element id: "plugin-9" is found as
        // "plugin-run-plugin-9".
        update([&](AppWindow& win, WindowCx& cx) {
            CanvasBoard* b = canvas_board(win);
            b->chrome.plugins.clear();
            for (int i = 0; i < 10; ++i) {
                plugins::PluginManifest m;
                m.id = fmt::format("plugin-{}", i);
                m.name = fmt::format("Plugin number {}", i);
                m.description = "Draws something on the board from the selected cards";
                b->chrome.plugins.push_back(m);
            }
            b->model.toggle_menu(canvas::BoardMenu::PluginMenu);
            cx.notify();
        });
        tw->draw();
        const ui::Bounds menu = bounds("canvas-plugin-dropdown");
        EXPECT_LE(menu.bottom(), bounds("status-bar").top() + kSlack);
        // Scrolls in steps of 120 px until the last entry's bottom is no longer below the menu's.
        // The limit of 30 steps ends the loop if the menu does not move; the draw after each step
        // is what brings the new bounds.
        for (int i = 0; i < 30 && tw->find("plugin-run-plugin-9")->bounds.bottom() > menu.bottom();
             ++i) {
            ASSERT_TRUE(tw->scroll("canvas-plugin-dropdown", {0, 120}));
            tw->draw();
        }
        auto last = tw->find("plugin-run-plugin-9");
        ASSERT_TRUE(last);
        // Looks at the top edge too, so an entry scrolled past the upper end of the menu would
        // fail as well.
        EXPECT_TRUE(inside(last->bounds, menu));
        screenshot("canvas-plugin-menu", locale);
        close();
    }
}

// Beside the properties panel the toolbar's menus open under their buttons.
TEST_F(NothingCutTest, CanvasMenusOpenUnderTheirButtons) {
    struct Case {
        canvas::BoardMenu menu;
        const char* button;
        const char* dropdown;
    };
    const Case cases[] = {
        {canvas::BoardMenu::LayerMenu, "canvas-layer-menu-btn", "canvas-layer-dropdown"},
        {canvas::BoardMenu::AlignMenu, "canvas-align-menu-btn", "canvas-align-dropdown"},
        {canvas::BoardMenu::ShapeMenu, "canvas-add-flowchart", "canvas-shape-dropdown"},
        {canvas::BoardMenu::TemplateMenu, "canvas-template-menu-btn", "canvas-template-dropdown"},
    };
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        open_board_with_panel();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dropdown);
            // The button toggles its menu. The same click at the end of the round closes it again,
            // so the next case starts with no menu open.
            ASSERT_TRUE(tw->click(c.button));
            tw->draw();
            const ui::Bounds button = bounds(c.button);
            const ui::Bounds menu = bounds(c.dropdown);
            const ui::Bounds surface = bounds("canvas-board-surface");
            // Under the button: its left edge at the button's, unless the
            // board's right edge moved it in; its top where the board's
            // dropdowns hang (below the floating bar).
            EXPECT_GE(menu.top(), button.bottom() - kSlack);
            // dropdown_top() counts from the top of the board, while element bounds are in window
            // coordinates, so the surface's top is added.
            EXPECT_NEAR(menu.top(), surface.top() + canvas::dropdown_top(board()), 1.0f);
            // A menu that ends more than 9 px before the board's right edge was not pushed, so the
            // left edges must agree. With the edge at 1000, a menu ending at 980 is held to this;
            // one ending at 995 need only begin left of the button's right edge.
            if (menu.right() < surface.right() - 9) {
                EXPECT_NEAR(menu.left(), button.left(), 1.0f);
            } else {
                EXPECT_LT(menu.left(), button.right());
            }
            screenshot(fmt::format("canvas-menu-{}", c.dropdown), locale);
            ASSERT_TRUE(tw->click(c.button));
            tw->draw();
        }
        close();
    }
}

// The graph's bar keeps one row beside the file tree; beside both
// sidebars its buttons wrap inside the bar, none cut. The local graph opens
// fitted to its nodes.
TEST_F(NothingCutTest, TheGraphBarKeepsOneRowAndTheLocalGraphFits) {
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        // The note is opened before the switch to the graph, so that the local graph further down
        // has Hub 3 as its note.
        update([&](AppWindow& win, WindowCx& cx) {
            open_note(win, "Hub 3", cx);
            toggle_view_mode(win, cx);
            win.chrome->right_sidebar_open = true;
        });
        tw->run_until_parked();
        tw->draw();
        const char* const parts[] = {"graph-title",          "graph-toggle-local",
                                     "graph-toggle-tags",    "graph-toggle-ghosts",
                                     "graph-toggle-orphans", "graph-step-physics",
                                     "graph-reset-view"};
        for (const char* id : parts) {
            EXPECT_TRUE(inside(bounds(id), bounds("graph-top-bar"))) << id;
        }
        screenshot("graph-bar-both-sidebars", locale);
        // Closing the right sidebar gives the bar more width; the same parts are then measured
        // again in the new frame.
        update([&](AppWindow& win, WindowCx& cx) {
            win.chrome->right_sidebar_open = false;
            cx.notify();
        });
        tw->draw();
        // 41 px is the limit for a bar with a single row.
        EXPECT_LE(bounds("graph-top-bar").size.height, 41.0f);
        for (const char* id : parts) {
            EXPECT_TRUE(inside(bounds(id), bounds("graph-top-bar"))) << id;
        }
        screenshot("graph-bar", locale);
        ASSERT_TRUE(tw->click("graph-toggle-local"));
        // Waits until the work started by the click has settled, so the positions read below are
        // those of the fitted graph.
        tw->run_until_parked();
        tw->draw();
        const graph::GraphBoard& board = w().graph_view->graph_board;
        ASSERT_TRUE(board.local_mode);
        // The viewport is an optional that the loop below dereferences.
        ASSERT_TRUE(board.viewport_bounds);
        const graph::GraphBoardView view = board.view();
        ASSERT_FALSE(view.visible_nodes.empty());
        // The view lists indices into the simulation's nodes, not nodes. An empty list was ruled
        // out just above, as it would make this loop pass unseen.
        for (uint32_t i : view.visible_nodes) {
            const auto& node = board.simulation.nodes()[i];
            // Screen points are in the same coordinates as the viewport, so they are compared with
            // its x and y plus its size, not with zero. The point is the node's centre; its drawn
            // radius is not counted.
            const graph::BoardPoint at =
                board.world_to_screen(*board.viewport_bounds, {node.x, node.y});
            EXPECT_GE(at.x, board.viewport_bounds->x) << node.id;
            EXPECT_LE(at.x, board.viewport_bounds->x + board.viewport_bounds->width) << node.id;
            EXPECT_GE(at.y, board.viewport_bounds->y) << node.id;
            EXPECT_LE(at.y, board.viewport_bounds->y + board.viewport_bounds->height) << node.id;
        }
        screenshot("graph-local", locale);
        close();
    }
}

// The preview header's hint never lies over the note's title, and the copy
// button keeps one line.
TEST_F(NothingCutTest, ThePreviewHeaderHintLeavesTheTitleAlone) {
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        update([&](AppWindow& win, WindowCx& cx) {
            open_note(win, "Quarterly planning review with the whole product team", cx);
            set_markdown_view_mode(win, false, false, nullptr, cx);
        });
        tw->draw();
        const ui::Bounds title = bounds("preview-title");
        const ui::Bounds hint = bounds("preview-header-hint");
        const ui::Bounds copy = bounds("preview-copy-all-btn");
        // Both neighbours are tested against the title, because a long title could run into the
        // hint as well as into the copy button.
        EXPECT_FALSE(title.intersects(hint));
        EXPECT_FALSE(title.intersects(copy));
        // With lines of 1.618 em, two lines of even 9 px text would take about 29 px.
        EXPECT_LT(copy.size.height, 26.0f) << "the button wrapped";
        screenshot("preview-header", locale);
        close();
    }
}

// In a pane the agent panel stays inside the pane with a long login link:
// the link wraps, the card scrolls, Send stays in reach.
TEST_F(NothingCutTest, TheAgentPanelInAPaneKeepsItsButtons) {
    // Grows from 54 characters in steps of 20 and stops at 314. The text has no spaces, so the
    // link has to break within a word to fit the card.
    std::string url = "https://accounts.example.test/o/oauth2/auth?client_id=";
    while (url.size() < 300) url += "0123456789abcdefghij";
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        start(locale);
        update([&](AppWindow& win, WindowCx& cx) {
            open_note(win, "Alpha", cx);
            split_pane_with_ai(win, workspace::SplitDirection::Horizontal, cx);
            // Hands the panel the events directly, so the login card appears without an agent
            // program that sends them.
            apply_agent_events(win,
                               {{AcpEvent::State{{agent::AcpConnectionState::LoginRequired{}}}},
                                {AcpEvent::AuthMethods{
                                    {{.id = "oauth", .name = "Log in with Google"},
                                     {.id = "key", .name = "Use an API key", .api_key = true}}}},
                                {AcpEvent::LoginLink{url, std::nullopt}}},
                               cx);
        });
        tw->run_until_parked();
        tw->draw();
        auto panels = tw->find_all("acp-panel");
        ASSERT_FALSE(panels.empty());
        // The last record is taken for the panel and, below, for its parts, so that they are
        // compared within the same panel if the ids occur more than once.
        const ui::Bounds panel = panels.back().bounds;
        EXPECT_LE(panel.right(), kScreen.width + kSlack);
        for (const char* id : {"acp-send-btn", "acp-open-login-link", "acp-login-card"}) {
            auto found = tw->find_all(id);
            ASSERT_FALSE(found.empty()) << id;
            EXPECT_TRUE(inside(found.back().bounds, panel)) << id;
        }
        screenshot("agent-pane-login", locale);
        close();
    }
}

}  // namespace
}  // namespace ombrix::app::nothing_cut_test
