// Text typed into a canvas card's editor is written into the card when the
// canvas is left with the editor still open: another file opened, another
// tab chosen, the canvas's tab closed, the window quit.

#include <fmt/format.h>

#include <functional>

#include "ombrix/canvas/board_model.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::canvas_card_commit_test {
namespace {

using Cx = ui::Context<AppWindow>;

// The one card's id and text are what the steps below rely on, and the whole string is compared
// byte for byte with the file while the editor is open.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 80, "y": 100, "width": 200, "height": 100, "text": "Card A"}
  ],
  "edges": []
})";

class CanvasCardCommitTest : public WindowFixture {
public:
    // The routes reach the window through the fixture.
    using WindowFixture::tw;
    using WindowFixture::update;
    using WindowFixture::vault_dir;
    fs::path canvas = vault_dir / "Board.canvas";
    int quits = 0;
};

TEST_F(CanvasCardCommitTest, TypedTextReachesTheFileOnEveryWayOut) {
    struct Route {
        const char* name;
        std::function<void(CanvasCardCommitTest&)> leave;
    };
    // The routes capture nothing and get the fixture as an argument, so one table serves every
    // round, each with a window of its own.
    const Route routes[] = {
        {"another file opened",
         [](CanvasCardCommitTest& t) {
             t.update([&](AppWindow& win, Cx& cx) {
                 open_file_by_path_internal(win, t.vault_dir / "Beta.md", vault::NodeType::Markdown,
                                            cx);
             });
         }},
        {"another tab chosen",
         [](CanvasCardCommitTest& t) {
             t.update([&](AppWindow& win, Cx& cx) {
                 const auto* pane = win.panes->workspace.active_pane();
                 // A failed assert here leaves only this lambda; the test goes on to the file
                 // check.
                 ASSERT_TRUE(pane && pane->items.size() >= 2);
                 // Needs two tabs: with index 1 active it picks 0, and from 0 it picks 1.
                 switch_tab(win, pane->active_index == 0 ? 1 : 0, cx);
             });
         }},
        {"its tab closed",
         [](CanvasCardCommitTest& t) {
             t.update([&](AppWindow& win, Cx& cx) { close_active_tab(win, cx); });
         }},
        {"the window quit",
         [](CanvasCardCommitTest& t) {
             t.update([&](AppWindow& win, Cx& cx) { quit(win, cx); });
             EXPECT_EQ(t.quits, 1);
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Written afresh before each open, because the round before left "Card A more" in the
        // file.
        write_text(canvas, kBoard);
        open();
        app->set_platform_hooks({.quit = [this] { ++quits; }});
        quits = 0;
        update([&](AppWindow& win, Cx& cx) {
            // The note goes first, so the canvas ends up active and there is a second tab to
            // switch to.
            open_file_by_path_internal(win, vault_dir / "Beta.md", vault::NodeType::Markdown, cx);
            open_file_by_path_internal(win, canvas, vault::NodeType::Canvas, cx);
        });
        update([&](AppWindow& win, Cx& cx) {
            CanvasBoard* board = canvas_board(win);
            ASSERT_NE(board, nullptr);
            board->model.start_editing_node("a");
            // Editing was started on the model directly, so its requests are handed to the window
            // by hand.
            drain_canvas_board(win, &tw->window(), cx);
        });
        tw->draw();
        tw->type_keys("space m o r e");
        tw->draw();
        // Shows that the keys reached the editor, so a later miss in the file is the fault of the
        // way out.
        ASSERT_EQ(w().editor_text(canvas_board(w())->card_editor, *app), "Card A more");
        ASSERT_EQ(read_text(canvas), kBoard) << "nothing is written while the editor is open";

        route.leave(*this);
        // Nothing is drawn or run in between: the text must be in the file when the route returns.
        EXPECT_NE(read_text(canvas).find("\"Card A more\""), std::string::npos)
            << read_text(canvas);
    }
}

}  // namespace
}  // namespace ombrix::app::testing::canvas_card_commit_test
