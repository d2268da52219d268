/*
 * Checks that FakeBoard takes a JSON object and keeps its last good content through refused loads,
 * and that BoardsState hands out the address of its own slot for the three board kinds and null
 * for the other two kinds tried.
 */
#include "ui/boards/fake_board.hpp"

#include <gtest/gtest.h>

#include "ui/boards/boards_state.hpp"

namespace ombrix::app::testing::fake_board_test {
namespace {

TEST(FakeBoardTest, LoadsObjectsAndKeepsItsContentOnBadText) {
    FakeBoard board;
    ASSERT_TRUE(board.load_json(R"({"nodes": [], "edges": []})", "a.canvas"));
    EXPECT_EQ(board.to_json_pretty(), "{\n  \"nodes\": [],\n  \"edges\": []\n}");
    // A valid array, a cut-off object and empty text: load_json returns before it touches the
    // document, the path or the load count.
    for (const char* bad : {"[1]", "{\"a\": ", ""}) {
        EXPECT_FALSE(board.load_json(bad, "b.canvas")) << bad;
    }
    EXPECT_EQ(board.loads, 1);
    EXPECT_EQ(board.loaded_path, "a.canvas");
    EXPECT_EQ(board.to_json_pretty(), "{\n  \"nodes\": [],\n  \"edges\": []\n}");
}

TEST(FakeBoardTest, SlotsAnswerOnlyForBoardKinds) {
    BoardsState boards;
    EXPECT_EQ(boards.slot_for(ViewKind::Canvas), &boards.canvas_board);
    EXPECT_EQ(boards.slot_for(ViewKind::Drawing), &boards.drawing_board);
    EXPECT_EQ(boards.slot_for(ViewKind::Base), &boards.base_board);
    EXPECT_EQ(boards.slot_for(ViewKind::Markdown), nullptr);
    EXPECT_EQ(boards.slot_for(ViewKind::Pdf), nullptr);
}

}  // namespace
}  // namespace ombrix::app::testing::fake_board_test
