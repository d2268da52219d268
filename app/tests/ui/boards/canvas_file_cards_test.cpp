// A canvas's file cards follow the files they show through the window's
// renames and moves: the canvas on disk and the open board get the new path
// (every other byte kept), Statistics then lists no missing link, and a card
// whose file is gone says so when opened.

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/stats/vault_statistics.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace ombrix::app::testing::canvas_file_cards_test {
namespace {

// Drives a real window over a temporary vault holding one canvas, and compares the canvas file,
// the open board model and the vault statistics after each file operation. The helpers send their
// work through update(), and those that open the board or rename an entry then run the window
// until it is parked, so the checks see settled state. Steps build on each other: each one starts
// from the paths the previous one left on disk. card_files() reads the model of the board
// currently shown, so a canvas must be open when it is called.
class CanvasFileCardsTest : public WindowFixture {
protected:
    void open_board() {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas,
                                       cx);
        });
        tw->run_until_parked();
        tw->draw();
    }

    void rename(const fs::path& entry, const std::string& name) {
        update([&](AppWindow& win, auto& cx) { rename_through_dialog(win, entry, name, cx); });
        tw->run_until_parked();
    }

    // The files the board's cards show, in stacking order.
    std::vector<std::string> card_files() {
        std::vector<std::string> out;
        for (const auto& node : canvas_board(w())->model.document().nodes) {
            // Text cards carry no file and are skipped, so the three-card board below yields two
            // entries.
            if (node.file) out.push_back(*node.file);
        }
        return out;
    }

    // Opens the card `id` as its floating bar's button does.
    void open_card(const std::string& id) {
        update([&](AppWindow& win, auto& cx) {
            // The selection comes first because open_or_edit_primary() is given no id; the drain
            // then handles what the model asked for, within the same update.
            canvas_board(win)->model.select_node(id);
            canvas_board(win)->model.open_or_edit_primary();
            drain_canvas_board(win, nullptr, cx);
        });
    }

    std::vector<std::string> missing_targets() {
        std::vector<std::string> out;
        update([&](AppWindow& win, auto&) {
            const auto stats = compute_vault_statistics(win.vault, win.graph);
            for (const auto& [target, from] : stats.unresolved) out.push_back(target);
        });
        return out;
    }
};

TEST_F(CanvasFileCardsTest, CardsFollowRenamesAndMovesAndAMissingFileIsSaid) {
    write_text(vault_dir / "Notes" / "Plan.md", "# Plan\n");
    write_text(vault_dir / "Notes" / "pic.png", "PNG");
    // Card c is plain text that happens to equal card a's path, and card b has an extra "custom"
    // key. Both must come through every step unchanged, which the whole-file comparison checks.
    const std::string board =
        "{\n  \"nodes\": [\n"
        "    {\"id\": \"a\", \"type\": \"file\", \"file\": \"Notes/Plan.md\", \"x\": 0, \"y\": 0, "
        "\"width\": 200, \"height\": 100},\n"
        "    {\"id\": \"b\", \"type\": \"file\", \"file\": \"Notes/pic.png\", \"x\": 300, \"y\": "
        "0, "
        "\"width\": 200, \"height\": 100, \"custom\": 1},\n"
        "    {\"id\": \"c\", \"type\": \"text\", \"text\": \"Notes/Plan.md\", \"x\": 0, \"y\": "
        "200, "
        "\"width\": 200, \"height\": 100}\n  ],\n  \"edges\": []\n}";
    write_text(vault_dir / "Board.canvas", board);
    open();
    open_board();

    struct Step {
        std::function<void()> act;
        std::string board;
        std::vector<std::string> cards;
    };
    // Swaps only the first quoted match, which is card a's file and not card c's identical text
    // further down. The + 2 covers the two quotes: "Notes/Plan.md" is 13 characters, so 15 are
    // replaced. A path that is absent makes replace() throw, since find() returns npos.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find("\"" + from + "\""), from.size() + 2, "\"" + to + "\"");
        return text;
    };
    std::string expected = replaced(board, "Notes/Plan.md", "Notes/Goal.md");
    std::vector<Step> steps;
    // Each Step stores its own copy of expected, so reassigning it for the next step leaves this
    // one intact.
    steps.push_back({[&] { rename(vault_dir / "Notes" / "Plan.md", "Goal.md"); },
                     expected,
                     {"Notes/Goal.md", "Notes/pic.png"}});
    expected = replaced(expected, "Notes/pic.png", "Notes/picture.png");
    steps.push_back({[&] { rename(vault_dir / "Notes" / "pic.png", "picture.png"); },
                     expected,
                     {"Notes/Goal.md", "Notes/picture.png"}});
    // Renaming the folder changes the path of both cards at once, hence two nested replacements.
    expected = replaced(replaced(expected, "Notes/Goal.md", "Archive/Goal.md"), "Notes/picture.png",
                        "Archive/picture.png");
    steps.push_back({[&] { rename(vault_dir / "Notes", "Archive"); },
                     expected,
                     {"Archive/Goal.md", "Archive/picture.png"}});
    // Made directly on disk while the steps are still being built, so the destination exists by
    // the time the move runs.
    fs::create_directories(vault_dir / "Done");
    expected = replaced(expected, "Archive/Goal.md", "Done/Goal.md");
    steps.push_back({[&] {
                         update([&](AppWindow& win, auto& cx) {
                             // confirm_move() receives only the destination folder; the entry to
                             // move is taken from the dialog state set here.
                             win.move_dialog->move_target = vault_dir / "Archive" / "Goal.md";
                             confirm_move(win, vault_dir / "Done", cx);
                         });
                         tw->run_until_parked();
                     },
                     expected,
                     {"Done/Goal.md", "Archive/picture.png"}});
    for (size_t i = 0; i < steps.size(); ++i) {
        // Adds the step index to any failure message, as all steps share the same expectations.
        SCOPED_TRACE(i);
        steps[i].act();
        EXPECT_EQ(read_text(vault_dir / "Board.canvas"), steps[i].board);
        EXPECT_EQ(w().doc->view_kind, ViewKind::Canvas);
        EXPECT_EQ(card_files(), steps[i].cards);
        EXPECT_EQ(missing_targets(), std::vector<std::string>{});
    }

    // The followed card opens its note where it now lies.
    open_card("a");
    EXPECT_EQ(w().doc->path, vault_dir / "Done" / "Goal.md");

    // A card whose file another program removed says so and opens nothing.
    open_board();
    fs::remove(vault_dir / "Archive" / "picture.png");
    open_card("b");
    EXPECT_EQ(w().doc->view_kind, ViewKind::Canvas);
    EXPECT_EQ(w().feedback->status_message, "卡片的文件不存在: Archive/picture.png");
}

}  // namespace
}  // namespace ombrix::app::testing::canvas_file_cards_test
