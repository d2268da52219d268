// The graph board in the window: clicks open notes and search tags, the
// ghost filter changes the counts, ghost nodes open only inside the vault,
// and screenshots of the board.

#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_ops.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/window_fixture.hpp"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ombrix::app::testing::graph_board_window_test {
namespace {

class GraphBoardWindowTest : public WindowFixture {
protected:
    graph::GraphBoard& board() { return w().graph_view->graph_board; }

    void show_graph() {
        update([](AppWindow& win, auto& cx) { toggle_view_mode(win, cx); });
        settle_board();
    }

    // Lets the board's background jobs land (its copy of the graph, then
    // the layout's steps) and draws the result.
    void settle_board() {
        tw->run_until_parked();
        tw->draw();
    }

    std::map<std::string, std::pair<float, float>> places() {
        std::map<std::string, std::pair<float, float>> out;
        for (const auto& node : board().simulation.nodes()) out[node.id] = {node.x, node.y};
        return out;
    }

    // Where a node is drawn on screen; the board has been painted once.
    ui::Point node_point(const std::string& name) {
        const graph::GraphNode2D* node = board().simulation.node(name);
        EXPECT_NE(node, nullptr) << name;
        EXPECT_TRUE(board().viewport_bounds);
        if (node == nullptr || !board().viewport_bounds) return {};
        graph::BoardPoint p = board().world_to_screen(*board().viewport_bounds, {node->x, node->y});
        return {p.x, p.y};
    }

    // Pans the node to the middle of the drawing area and says where it is.
    ui::Point centred_node_point(const std::string& name) {
        const graph::GraphNode2D* node = board().simulation.node(name);
        EXPECT_NE(node, nullptr) << name;
        if (node == nullptr) return {};
        const float x = node->x;
        const float y = node->y;
        update([&](AppWindow& win, auto& cx) {
            graph::GraphBoard& b = win.graph_view->graph_board;
            b.pan = {-x * b.zoom, -y * b.zoom};
            cx.notify();
        });
        return node_point(name);
    }

    std::string title_text() {
        auto title = tw->find("graph-title");
        return title ? title->text : std::string();
    }

    void save_shot(const std::string& name) {
        fs::path out = fs::path(::testing::TempDir()) / name;
        ASSERT_TRUE(tw->save_png(out.string())) << out;
        std::printf("screenshot: %s\n", out.c_str());
    }

    void use_demo_vault() {
        fs::remove_all(vault_dir);
        fs::copy(fs::path(OMBRIX_SOURCE_DIR) / "demo_vault", vault_dir,
                 fs::copy_options::recursive);
    }
};

TEST_F(GraphBoardWindowTest, ToolbarButtonAndPaletteCommandShowTheSameVaultGraph) {
    struct Way {
        const char* name;
        std::function<void()> show;
    };
    const std::vector<Way> ways = {
        {"toolbar button", [&] { ASSERT_TRUE(tw->click("toggle-view-mode")); }},
        {"palette command",
         [&] {
             update([](AppWindow& win, auto& cx) {
                 execute_command(win, "toggle_graph", nullptr, cx);
             });
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open();
        ASSERT_EQ(w().doc->title, "Alpha");
        way.show();
        settle_board();
        ASSERT_TRUE(w().graph_view->show_graph_view);
        // Alpha links to Beta: two notes and one link.
        EXPECT_EQ(title_text(), "🌌 节点 2 · 连线 1");
        EXPECT_TRUE(board().simulation.node("Beta"));
    }
}

TEST_F(GraphBoardWindowTest, TheBoardShowsAtOnceAndTheLayoutSettlesInTheBackground) {
    write_text(vault_dir / "Alpha.md", "# Alpha\n\n[[Beta]] [[Missing]]\n");
    write_text(vault_dir / "Gamma.md", "---\ntags: [project]\n---\n# Gamma\n[[Alpha]]\n");
    open();
    update([](AppWindow& win, auto& cx) { toggle_view_mode(win, cx); });
    // The first frame has the board; its copy of the graph and the layout
    // come from the background.
    EXPECT_TRUE(tw->find("graph-board"));
    EXPECT_TRUE(tw->find("graph-canvas-viewport"));
    EXPECT_TRUE(board().settling());
    settle_board();
    EXPECT_FALSE(board().settling());
    // The same nodes and edges as the vault's graph.
    std::set<std::string> expected;
    for (const auto& node : w().graph.all_nodes()) expected.insert(node.name);
    std::set<std::string> shown;
    for (const auto& node : board().simulation.nodes()) shown.insert(node.id);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(board().simulation.edges(), w().graph.all_edges());
    EXPECT_EQ(title_text(), "🌌 节点 4 · 连线 3");
    // Settled: the nodes left their first rings.
    graph::ForceSimulation unsettled = graph::ForceSimulation::for_board();
    graph::GraphInputs inputs =
        graph::build_graph_inputs(board().nodes, board().edges, graph::TagNodes::Hidden);
    unsettled.sync_topology(inputs.nodes, inputs.edges);
    EXPECT_NE(board().simulation.nodes(), unsettled.nodes());

    // The options keep every place; the tag nodes join around the notes.
    const auto settled = places();
    for (const char* id : {"graph-toggle-ghosts", "graph-toggle-orphans", "graph-toggle-local",
                           "graph-toggle-local"}) {
        ASSERT_TRUE(tw->click(id)) << id;
        settle_board();
        EXPECT_EQ(places(), settled) << id;
    }
    // Through the palette's option, as through the button.
    update([](AppWindow& win, auto& cx) {
        flip_graph_board_option(win, GraphBoardOption::TagHubs, cx);
    });
    EXPECT_EQ(places(), settled) << "nothing moves before the tag nodes land";
    tw->run_until_parked();
    ASSERT_TRUE(board().tag_nodes.contains("#project"));
    // The tag node joins; every note stays on the board.
    auto with_tags = places();
    ASSERT_TRUE(with_tags.contains("#project"));
    for (const auto& [name, at] : settled) EXPECT_TRUE(with_tags.contains(name)) << name;
}

TEST_F(GraphBoardWindowTest, ClickOnANoteNodeOpensTheNote) {
    open();
    ASSERT_EQ(w().doc->title, "Alpha");
    show_graph();
    ASSERT_EQ(board().focus_note, "Alpha");
    tw->click_at(centred_node_point("Beta"));
    tw->draw();
    EXPECT_EQ(w().doc->title, "Beta");
    EXPECT_FALSE(w().graph_view->show_graph_view) << "the opened note takes the board's place";
    // Showing the graph again centres it on the open note.
    show_graph();
    EXPECT_EQ(board().focus_note, "Beta");
}

TEST_F(GraphBoardWindowTest, DraggingANodeMovesItWithoutOpening) {
    open();
    show_graph();
    const ui::Point from = centred_node_point("Beta");
    const ui::Point to{from.x + 60, from.y + 40};
    tw->drag(from, to);
    tw->draw();
    EXPECT_EQ(w().doc->title, "Alpha");
    const ui::Point now = node_point("Beta");
    EXPECT_NEAR(now.x, to.x, 0.5);
    EXPECT_NEAR(now.y, to.y, 0.5);
    EXPECT_FALSE(board().simulation.node("Beta")->pinned);
}

TEST_F(GraphBoardWindowTest, TagNodeOpensTheSearchDialogWithTheTag) {
    write_text(vault_dir / "Gamma.md", "---\ntags: [project]\n---\n# Gamma\n");
    open();
    show_graph();
    ASSERT_TRUE(tw->click("graph-toggle-tags"));
    settle_board();
    ASSERT_TRUE(board().tag_nodes.contains("#project"));
    EXPECT_EQ(tw->find("graph-toggle-tags")->text, "🏷️ 标签节点: 开");
    tw->click_at(centred_node_point("#project"));
    tw->draw();
    EXPECT_TRUE(w().search->search_modal_open);
    EXPECT_EQ(w().editor_text(w().search->search_input, *app), "#project");
    EXPECT_EQ(w().doc->title, "Alpha");
}

TEST_F(GraphBoardWindowTest, GhostsOffRemovesGhostNodesAndTheirEdges) {
    write_text(vault_dir / "Alpha.md", "# Alpha\n\n[[Beta]] [[Missing]] [[Lost]]\n");
    open();
    show_graph();
    EXPECT_EQ(title_text(), "🌌 节点 4 · 连线 3");
    ASSERT_TRUE(tw->click("graph-toggle-ghosts"));
    tw->draw();
    EXPECT_EQ(title_text(), "🌌 节点 2 · 连线 1");
    EXPECT_EQ(tw->find("graph-toggle-ghosts")->text, "👻 显示虚链: 关");
}

TEST_F(GraphBoardWindowTest, GhostNodeClickCreatesTheNoteOnlyInsideTheVault) {
    write_text(vault_dir / "Alpha.md", "# Alpha\n\n[[Beta]] [[Idea]] [[../../escape]]\n");
    open();
    show_graph();

    tw->click_at(centred_node_point("../../escape"));
    tw->draw();
    EXPECT_FALSE(fs::exists(dir / "escape.md"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.md"));
    EXPECT_EQ(w().doc->title, "Alpha");
    ASSERT_FALSE(w().feedback->toasts.empty());
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);

    tw->click_at(centred_node_point("Idea"));
    tw->draw();
    EXPECT_TRUE(fs::exists(vault_dir / "Idea.md"));
    EXPECT_EQ(w().doc->title, "Idea");
    const graph::NoteNode* idea = w().graph.find("Idea");
    ASSERT_NE(idea, nullptr);
    EXPECT_TRUE(idea->on_disk);
}

TEST_F(GraphBoardWindowTest, ControlsChangeTheBarAndTheZoomReadout) {
    open();
    show_graph();
    EXPECT_FALSE(tw->find("graph-toggle-depth"));
    ASSERT_TRUE(tw->click("graph-toggle-local"));
    tw->draw();
    EXPECT_EQ(tw->find("graph-toggle-local")->text, "🎯 局部图谱");
    ASSERT_TRUE(tw->find("graph-toggle-depth"));
    EXPECT_EQ(tw->find("graph-toggle-depth")->text, "1-hop");
    ASSERT_TRUE(tw->click("graph-toggle-depth"));
    tw->draw();
    EXPECT_EQ(tw->find("graph-toggle-depth")->text, "2-hop");

    // The local graph was fitted to its nodes; Reset brings back 100 %.
    ASSERT_TRUE(tw->click("graph-reset-view"));
    tw->draw();
    EXPECT_EQ(tw->find("graph-reset-view")->text, "🔍 100% 重置");
    auto area = tw->find("graph-canvas-viewport");
    ASSERT_TRUE(area);
    tw->scroll_at({area->bounds.origin.x + 50, area->bounds.origin.y + 50},
                  {ui::ScrollDelta::Unit::Lines, {0, -3}});
    tw->draw();
    EXPECT_EQ(tw->find("graph-reset-view")->text, "🔍 124% 重置");
    ASSERT_TRUE(tw->click("graph-reset-view"));
    tw->draw();
    EXPECT_EQ(tw->find("graph-reset-view")->text, "🔍 100% 重置");

    ASSERT_TRUE(tw->click("graph-toggle-local"));
    tw->draw();
    EXPECT_FALSE(tw->find("graph-toggle-depth"));
}

TEST_F(GraphBoardWindowTest, ScreenshotOfTheDemoVault) {
    use_demo_vault();
    open();
    show_graph();
    EXPECT_GT(board().simulation.nodes().size(), 3u);
    save_shot("graph-board-demo-global.png");
}

TEST_F(GraphBoardWindowTest, ScreenshotOfALocalGraphWithTags) {
    use_demo_vault();
    open();
    show_graph();
    ASSERT_TRUE(tw->click("graph-toggle-tags"));
    ASSERT_TRUE(tw->click("graph-toggle-local"));
    tw->draw();
    ASSERT_TRUE(tw->click("graph-toggle-depth"));
    settle_board();
    EXPECT_EQ(board().local_depth, 2u);
    EXPECT_TRUE(board().local_mode);
    save_shot("graph-board-local-depth2-tags.png");
}

TEST_F(GraphBoardWindowTest, ScreenshotOfAHoveredHighlight) {
    use_demo_vault();
    open();
    show_graph();
    // The node with the most edges that is not the focus.
    const auto& nodes = board().simulation.nodes();
    std::map<std::string, int> degree;
    for (const auto& [s, t] : board().simulation.edges()) {
        ++degree[s];
        ++degree[t];
    }
    std::string pick;
    for (const auto& [name, count] : degree)
        if (name != board().focus_note && (pick.empty() || count > degree[pick])) pick = name;
    ASSERT_FALSE(pick.empty()) << nodes.size();
    tw->mouse_move(node_point(pick));
    tw->draw();
    EXPECT_EQ(board().hovered_node, pick);
    save_shot("graph-board-hovered.png");
}

// The drawing area's pixels, every third one each way.
std::vector<std::uint32_t> area_pixels(ui::TestWindow& tw, const graph::BoardRect& area) {
    std::vector<std::uint32_t> out;
    for (float y = area.y + 1; y < area.y + area.height; y += 3)
        for (float x = area.x + 1; x < area.x + area.width; x += 3)
            out.push_back(tw.pixel_at({x, y}));
    return out;
}

// How many pixels differ by more than `tolerance` in some channel.
// Pictures of the board are painted on the same pixel grid as the window,
// so they match a frame painted straight but for the rasteriser's steps
// along a long line, which may fall a pixel apart where the line meets
// another clip: a few pixels in a thousand.
size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                 int tolerance) {
    size_t out = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = static_cast<int>((a[i] >> shift) & 0xff);
            const int cb = static_cast<int>((b[i] >> shift) & 0xff);
            if (std::abs(ca - cb) > tolerance) {
                ++out;
                break;
            }
        }
    }
    return out + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST_F(GraphBoardWindowTest, APanMovesOnePictureThatShowsWhatAFramePaintedStraightShows) {
    use_demo_vault();
    open();
    show_graph();
    ASSERT_TRUE(board().viewport_bounds);
    const graph::BoardRect area = *board().viewport_bounds;
    EXPECT_FALSE(w().graph_view->board_picture) << "a board at rest is painted straight";
    const std::vector<std::uint32_t> before = area_pixels(*tw, area);

    // Held on the background near a corner, then moved a few pixels at a
    // time as a hand does.
    ui::Point at{area.x + 4, area.y + 4};
    ASSERT_FALSE(board().node_at({at.x, at.y}, *board().shared_view()));
    tw->mouse_down(at);
    at = {at.x + 1, at.y + 1};
    tw->mouse_move(at, ui::MouseButton::Left);
    ASSERT_TRUE(board().panning);
    ASSERT_TRUE(w().graph_view->board_picture);
    const auto picture = w().graph_view->board_picture->image;
    for (int i = 0; i < 10; ++i) {
        at = {at.x + 7, at.y + 5};
        tw->mouse_move(at, ui::MouseButton::Left);
    }
    EXPECT_EQ(w().graph_view->board_picture->image, picture) << "the same picture, moved";
    const std::vector<std::uint32_t> panned = area_pixels(*tw, area);
    EXPECT_GT(differing(before, panned, 0), 100u) << "the board moved";

    // The same pan painted straight: the picture showed the same pixels.
    tw->mouse_up(at);
    tw->draw();
    EXPECT_TRUE(w().graph_view->board_picture) << "kept while nothing changes";
    update([](AppWindow& win, auto& cx) {
        win.graph_view->graph_board.layout_changed();
        cx.notify();
    });
    EXPECT_FALSE(w().graph_view->board_picture);
    EXPECT_LE(differing(panned, area_pixels(*tw, area), 0), panned.size() / 1000);

    // Far past the picture's margin: a new picture, and no piece of the old
    // one (nor a gap) at the sides the pan uncovered.
    tw->mouse_down(at);
    std::shared_ptr<const ui::RenderImage> first;
    for (int i = 0; i < 40; ++i) {
        at = {at.x + 12, at.y + 6};
        tw->mouse_move(at, ui::MouseButton::Left);
        ASSERT_TRUE(w().graph_view->board_picture);
        if (!first) first = w().graph_view->board_picture->image;
    }
    EXPECT_NE(w().graph_view->board_picture->image, first) << "painted again past the margin";
    const std::vector<std::uint32_t> far = area_pixels(*tw, area);
    tw->mouse_up(at);
    update([](AppWindow& win, auto& cx) {
        win.graph_view->graph_board.layout_changed();
        cx.notify();
    });
    EXPECT_LE(differing(far, area_pixels(*tw, area), 0), far.size() / 1000);
    save_shot("graph-board-panned-far.png");
}

}  // namespace
}  // namespace ombrix::app::testing::graph_board_window_test
