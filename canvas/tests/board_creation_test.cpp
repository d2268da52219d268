/*
 * Drives board operations through BoardModel and checks four results together: the document, the
 * selection, the undo stack and the outbox. The main table runs each operation on a freshly loaded
 * board, takes the outbox, checks the result, then undoes it and compares the whole document with
 * a copy made beforehand. Loading also fills the outbox, so it has to be drained before an
 * operation whose events are counted. The other tests cover the language of generated text, the
 * placement of new cards, boards that refuse edits, and selection that leaves the document alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ombrix/canvas/board_model.hpp"

namespace board_creation_test {

using namespace ombrix::canvas;

namespace {

// Three cards in a row joined as a chain. The count of three matters, because new cards are offset
// by 28 for each card already present, so many expected positions below contain 3 * 28 = 84. Card
// b touches both connectors, while c is locked and touches only bc.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 10, "y": 10, "width": 200, "height": 100},
    {"id": "b", "type": "text", "x": 300, "y": 10, "width": 200, "height": 100},
    {"id": "c", "type": "text", "x": 600, "y": 10, "width": 200, "height": 100, "locked": true}
  ],
  "edges": [
    {"id": "ab", "fromNode": "a", "toNode": "b"},
    {"id": "bc", "fromNode": "b", "toNode": "c"}
  ]
})";

// The fixed seed makes generated ids repeatable. The outbox is emptied after loading so that a
// test sees only the events of its own operation.
BoardModel loaded(const char* text = kBoard) {
    BoardModel board({.id_seed = 7});
    board.load_json(text);
    (void)board.take_outbox();
    return board;
}

// Each comparison adds 0 or 1, so events of other kinds may be present without affecting the
// count.
std::size_t changed_events(const BoardOutbox& out) {
    std::size_t n = 0;
    for (const auto& e : out.events) n += std::holds_alternative<CanvasBoardEvent::Changed>(e);
    return n;
}

// New cards are appended, so the back of the list is the one just added. The document must hold at
// least one card, and the reference lasts only until the node list changes.
const CanvasNode& last(const BoardModel& b) {
    return b.document().nodes.back();
}

bool has_edge(const BoardModel& b, std::string_view id) {
    for (const auto& e : b.document().edges) {
        if (e.id == id) return true;
    }
    return false;
}

}  // namespace

// An operation that recorded two undo steps would fail twice here: on the stack size, and on the
// final comparison, because a single undo would not bring the old document back.
TEST(BoardCreationTest, EachOperationIsOneUndoStepAndOneChange) {
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> run;
        std::function<void(const BoardModel&)> check;
        // Cases that leave this out run on kBoard. A case with its own fixture must still start
        // from a document that differs from the result, or the undo comparison shows nothing.
        const char* fixture = kBoard;
    } cases[] = {
        {"text card", [](BoardModel& b) { b.add_text_card(); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             EXPECT_EQ(n.type, "text");
             EXPECT_EQ(n.text, "# 新卡片");
             // With three cards present, x is 180 + 84 = 264 and y is 140 + 84 = 224.
             EXPECT_EQ(n.x, 180.0f + 3 * 28.0f);
             EXPECT_EQ(n.y, 140.0f + 3 * 28.0f);
             EXPECT_EQ(n.width, 250.0f);
             EXPECT_EQ(n.height, 150.0f);
             // A new card replaces the whole selection and also becomes the primary card.
             EXPECT_EQ(b.selected_node_ids(), std::vector<std::string>{n.id});
             EXPECT_EQ(b.primary_node_id(), n.id);
         }},
        {"group card", [](BoardModel& b) { b.add_group_card(); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             EXPECT_EQ(n.type, "group");
             EXPECT_EQ(n.label, "新建分组");
             EXPECT_EQ(n.x, 120.0f + 84.0f);
             EXPECT_EQ(n.y, 96.0f + 84.0f);
             EXPECT_EQ(n.width, 420.0f);
             EXPECT_EQ(n.height, 280.0f);
         }},
        {"note card", [](BoardModel& b) { b.add_file_card("Notes/Plan.md", "Plan"); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             EXPECT_TRUE(n.id.starts_with("node-"));
             // The prefix "node-" takes 5 characters, which leaves 8 for the generated part.
             EXPECT_EQ(n.id.size(), 13u);
             EXPECT_EQ(n.type, "file");
             EXPECT_EQ(n.text, "Plan");
             EXPECT_EQ(n.file, "Notes/Plan.md");
             // A note card keeps its title in text and has no label, whereas an image card repeats
             // its path in text, file and label.
             EXPECT_EQ(n.label, std::nullopt);
             EXPECT_EQ(n.color, "6");
             // File cards start at 200 on an empty board, so the fourth card lands at 200 + 84 =
             // 284.
             EXPECT_EQ(n.x, 284.0f);
             EXPECT_EQ(n.width, 260.0f);
             EXPECT_EQ(n.height, 145.0f);
         }},
        {"image card", [](BoardModel& b) { b.add_image_card("img/a.png"); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             EXPECT_EQ(n.type, "image");
             EXPECT_EQ(n.text, "img/a.png");
             EXPECT_EQ(n.file, "img/a.png");
             EXPECT_EQ(n.label, "img/a.png");
             EXPECT_EQ(n.color, "2");
             EXPECT_EQ(n.x, 220.0f + 84.0f);
             EXPECT_EQ(n.height, 190.0f);
         }},
        {"image placeholder", [](BoardModel& b) { b.add_image_card(std::nullopt); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             // Without a path the card is still added. The file stays unset instead of becoming an
             // empty string, and the label and text carry placeholder words.
             EXPECT_EQ(n.file, std::nullopt);
             EXPECT_EQ(n.label, "图片占位卡片");
             EXPECT_EQ(n.text, "暂无关联 Vault 图片，可在 Vault 中添加 .png/.jpg/.svg 后插入");
         }},
        {"vault file, image", [](BoardModel& b) { b.add_file_card_at("pics/x.webp", "x"); },
         [](const BoardModel& b) {
             // The extension decides the type here: .webp gives an image card, although the call
             // is the one used for any file.
             EXPECT_EQ(last(b).type, "image");
             EXPECT_EQ(last(b).color, "2");
             EXPECT_TRUE(last(b).id.starts_with("file-"));
         }},
        {"vault file, capital PNG", [](BoardModel& b) { b.add_file_card_at("pics/X.PNG", "X"); },
         [](const BoardModel& b) {
             // The extension is compared with case, so .PNG is not taken for an image and gets the
             // plain file type and colour.
             EXPECT_EQ(last(b).type, "file");
             EXPECT_EQ(last(b).color, "1");
         }},
        {"diamond", [](BoardModel& b) { b.add_flowchart_shape("diamond"); },
         [](const BoardModel& b) {
             const auto& n = last(b);
             EXPECT_TRUE(n.id.starts_with("flow-"));
             EXPECT_EQ(n.type, "text");
             EXPECT_EQ(n.shape, "diamond");
             EXPECT_EQ(n.text, "条件判断？");
             EXPECT_EQ(n.color, "3");
             EXPECT_EQ(n.width, 220.0f);
             EXPECT_EQ(n.height, 140.0f);
         }},
        {"unknown shape kept", [](BoardModel& b) { b.add_flowchart_shape("Hexagon"); },
         [](const BoardModel& b) {
             // An unrecognised shape name is stored as given, capital letter included, and the
             // card gets the same words as a process step.
             EXPECT_EQ(last(b).shape, "Hexagon");
             EXPECT_EQ(last(b).text, "流程节点");
             EXPECT_EQ(last(b).color, "5");
         }},
        {"paste word", [](BoardModel& b) { b.paste_text_or_image("  hello \n"); },
         [](const BoardModel& b) {
             EXPECT_EQ(last(b).type, "text");
             // Blanks and line breaks are trimmed from both ends. Text made only of blanks still
             // creates a card, with empty text, as the next case shows.
             EXPECT_EQ(last(b).text, "hello");
             EXPECT_EQ(last(b).color, "5");
             EXPECT_EQ(last(b).width, 260.0f);
             EXPECT_EQ(last(b).height, 140.0f);
         }},
        {"paste blanks", [](BoardModel& b) { b.paste_text_or_image(" \t "); },
         [](const BoardModel& b) { EXPECT_EQ(last(b).text, ""); }},
        {"paste saved image embed",
         [](BoardModel& b) { b.paste_text_or_image("![[assets/Pasted_Image_17.png]]"); },
         [](const BoardModel& b) {
             // The path inside the brackets becomes the card's file, and the card is an image. The
             // embed in the next case also names a .png but stays a text card with its brackets,
             // so the extension alone does not decide.
             EXPECT_EQ(last(b).type, "image");
             EXPECT_EQ(last(b).file, "assets/Pasted_Image_17.png");
             EXPECT_EQ(last(b).label, "assets/Pasted_Image_17.png");
             EXPECT_EQ(last(b).width, 280.0f);
             EXPECT_EQ(last(b).height, 200.0f);
         }},
        {"paste other embed", [](BoardModel& b) { b.paste_text_or_image("![[pics/a.png]]"); },
         [](const BoardModel& b) {
             EXPECT_EQ(last(b).type, "text");
             EXPECT_EQ(last(b).text, "![[pics/a.png]]");
         }},
        {"paste canvas fragment",
         [](BoardModel& b) {
             // Canvas JSON on the clipboard is recognised by its content and becomes cards, not
             // one text card holding the JSON.
             b.paste_text_or_image(
                 R"({"nodes":[{"id":"p","type":"text","x":1,"y":2,"width":50,"height":60,"color":"4"},)"
                 R"({"id":"q","type":"text","x":5,"y":6,"width":50,"height":60}],)"
                 R"("edges":[{"id":"pq","fromNode":"p","toNode":"q"}]})");
         },
         [](const BoardModel& b) {
             ASSERT_EQ(b.document().nodes.size(), 5u);
             const auto& p = b.document().nodes[3];
             const auto& q = b.document().nodes[4];
             EXPECT_TRUE(p.id.starts_with("node-"));
             // Pasted cards keep their layout and shift by 40 both ways: p goes from (1, 2) to
             // (41, 42), and q's x from 5 to 45.
             EXPECT_EQ(p.x, 41.0f);
             EXPECT_EQ(p.y, 42.0f);
             EXPECT_EQ(p.color, "4");
             EXPECT_EQ(q.x, 45.0f);
             // These are the two connectors of the fixture. The fragment's own connector pq is not
             // brought in, and the pasted cards have new ids that it would not match.
             EXPECT_EQ(b.document().edges.size(), 2u);
             EXPECT_EQ(b.selected_node_ids(), (std::vector<std::string>{p.id, q.id}));
             // The first pasted card is primary, unlike select_all, which makes the last one
             // primary.
             EXPECT_EQ(b.primary_node_id(), p.id);
         }},
        {"paste unreadable fragment",
         [](BoardModel& b) {
             // Selecting a card first makes the clearing visible. The unreadable fragment adds no
             // card but empties the selection, and the loop below still expects one undo step and
             // one change from it.
             b.select_node("a");
             b.paste_text_or_image(R"({"nodes": 3})");
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.document().nodes.size(), 3u);
             EXPECT_TRUE(b.selected_node_ids().empty());
             EXPECT_EQ(b.primary_node_id(), std::nullopt);
         }},
        {"asset item",
         [](BoardModel& b) {
             b.set_snap_to_grid(true);
             CanvasAssetItem item{.id = "i", .name = "n", .category = "c", .icon = "x"};
             // The second entry leaves shape and colour out, so the item mixes a shaped card with
             // a plain one. The offsets dx and dy are relative to the item's own corner.
             item.nodes.push_back({.text = "one",
                                   .shape = "diamond",
                                   .color = "3",
                                   .dx = 0,
                                   .dy = 0,
                                   .width = 100,
                                   .height = 80});
             item.nodes.push_back({.text = "two", .dx = 30, .dy = 100, .width = 90, .height = 70});
             b.insert_asset_item(item);
         },
         [](const BoardModel& b) {
             ASSERT_EQ(b.document().nodes.size(), 5u);
             const auto& one = b.document().nodes[3];
             const auto& two = b.document().nodes[4];
             EXPECT_TRUE(one.id.starts_with("asset-"));
             EXPECT_EQ(one.x, 252.0f);  // 180 + 84 = 264 snaps to 252
             EXPECT_EQ(one.y, 224.0f);  // 140 + 84 = 224
             EXPECT_EQ(one.shape, "diamond");
             // Offsets are added to the corner after it has snapped to the 28 unit grid. From the
             // unsnapped 264 the sum would be 294, halfway between 280 and 308, and not clearly
             // 280.
             EXPECT_EQ(two.x, 280.0f);  // 252 + 30 = 282 snaps to 280
             EXPECT_EQ(two.y, 336.0f);  // 224 + 100 = 324 snaps to 336
             EXPECT_EQ(two.text, "two");
             EXPECT_EQ(b.selected_node_ids(), (std::vector<std::string>{one.id, two.id}));
             EXPECT_EQ(b.primary_node_id(), one.id);
         }},
        {"delete removes connectors naming the card",
         [](BoardModel& b) {
             b.select_node("b");
             b.delete_selected();
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.find_node("b"), nullptr);
             // Card b is an end of both ab and bc, so both go with it. A connector left behind
             // would name a card that no longer exists.
             EXPECT_TRUE(b.document().edges.empty());
             EXPECT_TRUE(b.selected_node_ids().empty());
         }},
        {"delete a locked card",
         [](BoardModel& b) {
             b.select_node("c");
             b.delete_selected();
         },
         [](const BoardModel& b) {
             // The lock does not protect a card from deletion. Only bc ends at c, so ab stays.
             EXPECT_EQ(b.find_node("c"), nullptr);
             EXPECT_FALSE(has_edge(b, "bc"));
             EXPECT_TRUE(has_edge(b, "ab"));
         }},
        {"duplicate two",
         [](BoardModel& b) {
             // The cards are selected in the order c, a to show that the copies follow document
             // order instead: a's copy comes first in both the node list and the new selection.
             b.select_node("c");
             b.toggle_node_selection("a");
             b.duplicate_selected();
         },
         [](const BoardModel& b) {
             ASSERT_EQ(b.document().nodes.size(), 5u);
             const auto& ca = b.document().nodes[3];
             const auto& cc = b.document().nodes[4];
             // Copies are shifted by 28, so 10 becomes 38 and 600 becomes 628.
             EXPECT_EQ(ca.x, 38.0f);
             EXPECT_EQ(cc.x, 628.0f);
             // The lock is not copied, so the duplicate of c can be moved straight away.
             EXPECT_FALSE(cc.locked);
             EXPECT_EQ(b.document().edges.size(), 2u);
             EXPECT_EQ(b.selected_node_ids(), (std::vector<std::string>{ca.id, cc.id}));
         }},
        {"finishing an empty plain-text card removes its connectors",
         [](BoardModel& b) {
             // The board asks this callback for the editor's text when editing finishes, so it has
             // to be set before then. Two blanks count as empty, and a card of shape plain_text
             // with empty text is removed, together with ab.
             b.set_card_editor_reader([] { return std::string("  "); });
             b.start_editing_node("a");
             b.finish_editing_node();
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.find_node("a"), nullptr);
             EXPECT_FALSE(has_edge(b, "ab"));
             EXPECT_TRUE(has_edge(b, "bc"));
         },
         R"({"nodes": [
               {"id": "a", "type": "text", "shape": "plain_text", "x": 0, "y": 0, "width": 9, "height": 9},
               {"id": "b", "type": "text", "x": 0, "y": 0, "width": 9, "height": 9},
               {"id": "c", "type": "text", "x": 0, "y": 0, "width": 9, "height": 9}],
             "edges": [{"id": "ab", "fromNode": "a", "toNode": "b"},
                       {"id": "bc", "fromNode": "b", "toNode": "c"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board = loaded(c.fixture);
        // This is a copy, not a reference, so it keeps the old state while the operation changes
        // the board.
        CanvasDocument before = board.document();
        c.run(board);
        // The outbox is taken before undo runs, so events from undoing cannot enter the count.
        BoardOutbox out = board.take_outbox();
        EXPECT_EQ(board.undo_stack().size(), 1u);
        EXPECT_EQ(changed_events(out), 1u);
        // Calling back() on an empty list is undefined, so the test has to stop here if nothing
        // was sent.
        ASSERT_FALSE(out.events.empty());
        const auto* changed = std::get_if<CanvasBoardEvent::Changed>(&out.events.back());
        ASSERT_NE(changed, nullptr);
        // The change must come last and carry the document as it stands after the whole operation.
        // Text captured halfway through would differ from the final JSON.
        EXPECT_EQ(changed->text, board.document().to_json_pretty());
        c.check(board);
        board.undo();
        // Comparing whole documents also catches fields and connectors that the individual checks
        // do not look at.
        EXPECT_EQ(board.document(), before);
    }
}

// What the board writes itself follows its language: Chinese by default,
// English once set; the same operations, the same shapes.
TEST(BoardCreationTest, WordsTheBoardWritesFollowItsLanguage) {
    // In UTF-8 the lead bytes e4 to e9 start the code points U+4000 to U+9FFF, which include the
    // common Chinese characters. Continuation bytes end at bf and cannot match. The bytes are read
    // as unsigned because a signed char would be negative here and never reach e4. Full-width
    // punctuation such as the question mark starts with ef and is not detected.
    auto has_han = [](std::string_view text) {
        for (unsigned char c : text) {
            if (c >= 0xe4 && c <= 0xe9) return true;
        }
        return false;
    };
    // The bar after every field keeps a searched phrase from matching across the end of one field
    // and the start of the next.
    auto written = [&](const BoardModel& b) {
        std::string all;
        for (const auto& n : b.document().nodes) {
            all += n.text.value_or("") + "|" + n.label.value_or("") + "|";
        }
        for (const auto& e : b.document().edges) all += e.label.value_or("") + "|";
        return all;
    };
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> run;
        const char* chinese;  // a text the Chinese board writes
        const char* english;  // the one the English board writes instead
    } cases[] = {
        {"text card", [](BoardModel& b) { b.add_text_card(); }, "# 新卡片", "# New card"},
        {"group", [](BoardModel& b) { b.add_group_card(); }, "新建分组", "New group"},
        {"image placeholder", [](BoardModel& b) { b.add_image_card(std::nullopt); }, "图片占位卡片",
         "Image placeholder"},
        {"terminator", [](BoardModel& b) { b.add_flowchart_shape("terminator"); }, "开始 / 结束",
         "Start / End"},
        {"diamond", [](BoardModel& b) { b.add_flowchart_shape("diamond"); }, "条件判断？",
         "Condition?"},
        {"process", [](BoardModel& b) { b.add_flowchart_shape("process"); }, "流程节点",
         "Process step"},
        {"flowchart template", [](BoardModel& b) { b.apply_template(0); }, "开始流程", "Start"},
        {"architecture template", [](BoardModel& b) { b.apply_template(1); }, "# Redis 缓存",
         "# Redis cache"},
        {"state machine template", [](BoardModel& b) { b.apply_template(2); }, "超时未付",
         "Payment timed out"},
        {"blank canvas", [](BoardModel& b) { b.load_json(""); }, "# 白板", "# Canvas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool chinese : {true, false}) {
            BoardModel board = loaded();
            // The language is set before the operation, since the words are written into the
            // document while it runs.
            board.set_text_in_chinese(chinese);
            c.run(board);
            const std::string all = written(board);
            EXPECT_NE(all.find(chinese ? c.chinese : c.english), std::string::npos) << all;
            // Finding the English phrase is not enough, because other words on the same template
            // could still be Chinese. The fixture has no text of its own, so any such character
            // comes from the operation.
            if (!chinese) {
                EXPECT_FALSE(has_han(all)) << all;
            }
        }
    }
    // The same template in both languages differs only in its words.
    CanvasDocument zh = CanvasDocument::from_preset(1, true);
    CanvasDocument en = CanvasDocument::from_preset(1, false);
    // The loop indexes both lists with one counter, so unequal lengths must end the test first.
    ASSERT_EQ(zh.nodes.size(), en.nodes.size());
    for (size_t i = 0; i < zh.nodes.size(); ++i) {
        EXPECT_EQ(zh.nodes[i].id, en.nodes[i].id);
        EXPECT_EQ(zh.nodes[i].x, en.nodes[i].x);
        EXPECT_EQ(zh.nodes[i].shape, en.nodes[i].shape);
    }
}

TEST(BoardCreationTest, CascadeWrapsAfterSixCardsAndFollowsTheView) {
    BoardModel board = loaded(R"({"nodes":[],"edges":[]})");
    std::vector<std::pair<float, float>> corners;
    // Seven cards are the fewest that show the wrap: the sixth lies at 200 + 5 * 28 = 340, and the
    // seventh returns to 200 where 368 would follow.
    for (int i = 0; i < 7; ++i) {
        board.add_flowchart_shape("terminator");
        corners.emplace_back(last(board).x, last(board).y);
    }
    std::vector<std::pair<float, float>> expected{{200, 150}, {228, 178}, {256, 206}, {284, 234},
                                                  {312, 262}, {340, 290}, {200, 150}};
    EXPECT_EQ(corners, expected);

    BoardModel zoomed = loaded(R"({"nodes":[],"edges":[]})");
    // The start corner (200, 150) is a place in the view, converted to board units: (200 - 100) /
    // 2 = 50 across and (150 - 50) / 2 = 50 down.
    zoomed.set_view({100, 50}, 2.0f);
    zoomed.add_file_card("a.md", "a");
    EXPECT_EQ(last(zoomed).x, 50.0f);
    EXPECT_EQ(last(zoomed).y, 50.0f);
}

TEST(BoardCreationTest, ReadOnlyBoardAndEmptyAssetAddNothing) {
    BoardModel broken({.id_seed = 1});
    // Text that cannot be parsed leaves the board empty and read-only. An empty string is
    // different: it loads a starter board with a card on it.
    broken.load_json("{not json");
    (void)broken.take_outbox();
    broken.add_text_card();
    broken.paste_text_or_image("x");
    broken.add_flowchart_shape("diamond");
    EXPECT_TRUE(broken.document().nodes.empty());
    EXPECT_TRUE(broken.take_outbox().events.empty());

    BoardModel board = loaded();
    // An item without cards must return before recording anything, or the user would get an undo
    // step that changes nothing.
    board.insert_asset_item(CanvasAssetItem{.id = "empty"});
    EXPECT_TRUE(board.undo_stack().empty());
    EXPECT_TRUE(board.take_outbox().events.empty());
}

TEST(BoardCreationTest, SelectAllIsViewOnly) {
    BoardModel board = loaded();
    board.select_all();
    EXPECT_EQ(board.selected_node_ids(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(board.primary_node_id(), "c");
    EXPECT_TRUE(board.undo_stack().empty());
    // Only document changes are counted here, so the selection may still send events of another
    // kind.
    EXPECT_EQ(changed_events(board.take_outbox()), 0u);
    // Deleting straight after select_all shows that the selection is a working one and that it
    // includes the locked card c.
    board.delete_selected();
    EXPECT_TRUE(board.document().nodes.empty());
    EXPECT_TRUE(board.document().edges.empty());
}
}  // namespace board_creation_test
