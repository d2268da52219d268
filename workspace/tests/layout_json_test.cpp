/*
 * Checks the JSON form of a saved pane layout in both directions. The writer is held to a fixed
 * text, and the reader is run on edited copies of that same text. The layout built by hand in
 * sample_layout and the text in kSampleText describe the same tree, so a change to one needs the
 * matching change in the other. Text goes through the strict JSON parser first and then through
 * the layout conversion, and a refused case does not tell which of the two stages refused it.
 */
#include <gtest/gtest.h>

#include "ombrix/core/json.hpp"
#include "ombrix/workspace/layout_json.hpp"
#include "test_support.hpp"

namespace ombrix::workspace::layout_json_test {
namespace {

using core::Json;

// Dereferences the parse result unchecked, so the text must be a well-formed id; use it for
// constants only.
Uuid id(const char* text) {
    return *Uuid::parse(text);
}

// These ids are also spelled out inside kSampleText, and some edits search the text for them.
// Changing a digit here means changing it there too.
constexpr const char* kPaneA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* kPaneB = "00000000-0000-4000-8000-00000000000b";
constexpr const char* kSplit = "00000000-0000-4000-8000-0000000000ff";
constexpr const char* kTab1 = "00000000-0000-4000-8000-000000000001";
constexpr const char* kTab2 = "00000000-0000-4000-8000-000000000002";
constexpr const char* kTab3 = "00000000-0000-4000-8000-000000000003";

// Two panes under one split, with the second pane active. Pane b never sets active_index, so its
// default has to be the 0 that the text shows. The ratio 0.25 is exact in binary floating point,
// which keeps the written number short and predictable.
PersistedPaneLayout sample_layout() {
    Pane a;
    a.id = id(kPaneA);
    a.items.push_back(TabItem{id(kTab1), "Plan", ItemKind::Note{"/v/Plan.md"}, false, true});
    a.items.push_back(TabItem{id(kTab2), "ACP Agent", ItemKind::AiChat{}, false, false});
    a.active_index = 1;
    Pane b;
    b.id = id(kPaneB);
    b.items.push_back(TabItem{id(kTab3), "Graph", ItemKind::GraphView{}, false, false});
    return PersistedPaneLayout{
        PaneGroup(Split(id(kSplit), SplitDirection::Horizontal, PaneGroup(a), PaneGroup(b), 0.25f)),
        id(kPaneB)};
}

// The comparison is byte for byte: key order, two-space indent and the absence of a final newline
// all count. A kind without data is written as a bare string, while GraphView is written as an
// object even when its focal_note is null. Several reader cases search for fragments that span
// lines, so the indentation matters to them as well.
const char* const kSampleText = R"({
  "center_panes": {
    "Split": {
      "id": "00000000-0000-4000-8000-0000000000ff",
      "direction": "Horizontal",
      "first": {
        "Pane": {
          "id": "00000000-0000-4000-8000-00000000000a",
          "items": [
            {
              "id": "00000000-0000-4000-8000-000000000001",
              "title": "Plan",
              "kind": {
                "Note": {
                  "path": "/v/Plan.md"
                }
              },
              "is_dirty": false,
              "is_pinned": true
            },
            {
              "id": "00000000-0000-4000-8000-000000000002",
              "title": "ACP Agent",
              "kind": "AiChat",
              "is_dirty": false,
              "is_pinned": false
            }
          ],
          "active_index": 1
        }
      },
      "second": {
        "Pane": {
          "id": "00000000-0000-4000-8000-00000000000b",
          "items": [
            {
              "id": "00000000-0000-4000-8000-000000000003",
              "title": "Graph",
              "kind": {
                "GraphView": {
                  "focal_note": null
                }
              },
              "is_dirty": false,
              "is_pinned": false
            }
          ],
          "active_index": 0
        }
      },
      "ratio": 0.25
    }
  },
  "active_pane_id": "00000000-0000-4000-8000-00000000000b"
})";

core::Result<PersistedPaneLayout> read(const std::string& text) {
    auto json = core::parse_json_strict(text);
    // Hands the parser's error on as it is, so callers get a single result whichever stage failed.
    if (!json) return std::unexpected(json.error());
    return pane_layout_from_json(*json);
}

TEST(LayoutJson, WritesTheExactForm) {
    auto json = pane_layout_to_json(sample_layout());
    ASSERT_TRUE(json);
    EXPECT_EQ(core::write_json_pretty(*json), kSampleText);
}

TEST(LayoutJson, RoundTripsEveryKind) {
    core::UuidGenerator ids(11);
    WorkspaceState ws(core::UuidGenerator(12));
    // This pointer is used only before the splits, because split_active changes the tree that
    // holds the pane.
    Pane* pane = ws.active_pane_mut();
    // The quotes and the newline in the path must be escaped on writing and restored on reading.
    pane->open_or_activate(TabItem::for_path(ids, "/v/a \"quoted\"\n.md"));
    pane->open_or_activate(TabItem::canvas(ids, "/v/b.canvas"));
    pane->open_or_activate(TabItem::drawing(ids, "/v/c.draw"));
    pane->open_or_activate(TabItem::base(ids, "/v/d.base"));
    pane->open_or_activate(TabItem::terminal(ids));
    // Built field by field to get what for_path does not give: a dirty flag that is set, together
    // with a focal_note outside ASCII.
    pane->open_or_activate(
        TabItem{Uuid::generate(ids), "g", ItemKind::GraphView{"中文"}, true, false});
    pane->open_or_activate(TabItem{Uuid::generate(ids), "s", ItemKind::Settings{}, false, false});
    ws.split_active(SplitDirection::Vertical, TabItem::ai_chat(ids));
    ws.split_active(SplitDirection::Horizontal, TabItem::for_path(ids, "/v/e.md"));
    // 0.7 has no exact binary form, so the writer must put out enough digits for the reader to
    // arrive at the same float. It lies inside the allowed range, so clamping does not alter it.
    // The id is that of the root split, which exists only if a split above succeeded.
    ws.center_panes.adjust_split_ratio(ws.center_panes.as_split()->id, 0.7f);

    PersistedPaneLayout layout = ws.export_layout();
    auto json = pane_layout_to_json(layout);
    ASSERT_TRUE(json);
    auto back = read(core::write_json_pretty(*json));
    ASSERT_TRUE(back) << back.error().full_message();
    EXPECT_EQ(*back, layout);
}

TEST(LayoutJson, EmptyPaneRoundTrips) {
    WorkspaceState ws(core::UuidGenerator(13));
    auto json = pane_layout_to_json(ws.export_layout());
    ASSERT_TRUE(json);
    // An empty list stays on one line as [] instead of being broken over two.
    EXPECT_NE(core::write_json_pretty(*json).find("\"items\": [],"), std::string::npos);
    auto back = pane_layout_from_json(*json);
    ASSERT_TRUE(back);
    // Exports a second time for the comparison, so this also relies on exporting leaving the
    // workspace as it was.
    EXPECT_EQ(*back, ws.export_layout());
}

TEST(LayoutJson, WritingFailsOnAPathThatIsNotUtf8) {
    WorkspaceState ws(core::UuidGenerator(14));
    // The byte 0xff cannot occur in UTF-8. The tab's title falls back to "Untitled" for such a
    // name, so it is the path itself that makes the writer fail.
    ws.active_pane_mut()->open_or_activate(TabItem::for_path(ws.ids(), "/v/bad\xff.md"));
    EXPECT_FALSE(pane_layout_to_json(ws.export_layout()));
}

// One replacement of the sample text, and whether the result is read.
struct EditCase {
    const char* name;
    // Must occur in the sample. Only the first occurrence is replaced, so a fragment that appears
    // more than once needs enough text around it to pick the right one.
    std::string from;
    std::string to;
    bool accepted;
};

// A missing fragment is reported as a failure here. Without that check the sample would go through
// unedited, and a case expected to be accepted would pass while testing nothing. EXPECT is used
// because ASSERT cannot return from a function that yields a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(LayoutJson, ReaderAcceptsAndRefuses) {
    // Picks the second tab; the line below picks the third by its title.
    const std::string kind_ai = R"("kind": "AiChat",)";
    const std::string dirty3 = R"("title": "Graph",)";
    // A kind without data may be a bare string or a one-key object holding null, but a kind with
    // data needs the object. Unknown keys are skipped and a missing focal_note is accepted, while
    // a missing is_dirty or a repeated key is refused. A record may also be an array of its values
    // in order, with exactly the right count: five for a tab. An index must be a non-negative
    // integer, so 1.0 is refused, yet 99 passes because it is not checked against the number of
    // tabs.
    const EditCase cases[] = {
        {"AiChat as wrapper with null", kind_ai, R"("kind": {"AiChat": null},)", true},
        {"Note as bare string", R"("kind": {
                "Note": {
                  "path": "/v/Plan.md"
                }
              },)",
         R"("kind": "Note",)", false},
        {"lowercase variant", kind_ai, R"("kind": "terminal",)", false},
        {"lowercase direction", R"("Horizontal")", R"("horizontal")", false},
        {"direction as wrapper", R"("Horizontal")", R"({"Vertical": null})", true},
        {"two keys in wrapper", kind_ai, R"("kind": {"AiChat": null, "Terminal": null},)", false},
        {"empty wrapper", kind_ai, R"("kind": {},)", false},
        {"unit variant with data", kind_ai, R"("kind": {"AiChat": 1},)", false},
        {"extra key skipped", dirty3, R"("title": "Graph", "color": {"deep": [1, 2]},)", true},
        {"missing is_dirty", R"("is_dirty": false,
              "is_pinned": true)",
         R"("is_pinned": true)", false},
        {"duplicate key", dirty3, R"("title": "Graph", "title": "Again",)", false},
        {"focal_note missing", R"("focal_note": null)", "", true},
        {"focal_note text", R"("focal_note": null)", R"("focal_note": "Plan")", true},
        {"focal_note number", R"("focal_note": null)", R"("focal_note": 3)", false},
        {"GraphView as bare string", R"({
                "GraphView": {
                  "focal_note": null
                }
              })",
         R"("GraphView")", false},
        {"active index past the end", R"("active_index": 0)", R"("active_index": 99)", true},
        {"negative active index", R"("active_index": 0)", R"("active_index": -1)", false},
        {"fractional active index", R"("active_index": 0)", R"("active_index": 1.0)", false},
        {"integer ratio", R"("ratio": 0.25)", R"("ratio": 2)", true},
        {"null ratio", R"("ratio": 0.25)", R"("ratio": null)", false},
        {"string ratio", R"("ratio": 0.25)", R"("ratio": "0.5")", false},
        {"uppercase id", R"("00000000-0000-4000-8000-00000000000b"
})",
         R"("00000000-0000-4000-8000-00000000000B"
})",
         true},
        {"braced id", kPaneA, std::string("{") + kPaneA + "}", true},
        {"bad id", kPaneA, "not-a-uuid", false},
        {"title number", dirty3, R"("title": 5,)", false},
        {"pinned as number", R"("is_pinned": true)", R"("is_pinned": 1)", false},
        {"tab as array", R"({
              "id": "00000000-0000-4000-8000-000000000002",
              "title": "ACP Agent",
              "kind": "AiChat",
              "is_dirty": false,
              "is_pinned": false
            })",
         R"(["00000000-0000-4000-8000-000000000002", "ACP Agent", "AiChat", false, false])", true},
        {"tab array too short", R"({
              "id": "00000000-0000-4000-8000-000000000002",
              "title": "ACP Agent",
              "kind": "AiChat",
              "is_dirty": false,
              "is_pinned": false
            })",
         R"(["00000000-0000-4000-8000-000000000002", "ACP Agent", "AiChat", false])", false},
        {"tab array too long", R"({
              "id": "00000000-0000-4000-8000-000000000002",
              "title": "ACP Agent",
              "kind": "AiChat",
              "is_dirty": false,
              "is_pinned": false
            })",
         R"(["00000000-0000-4000-8000-000000000002", "ACP Agent", "AiChat", false, false, 1])",
         false},
        {"path record as array", R"({
                  "path": "/v/Plan.md"
                })",
         R"(["/v/Plan.md"])", true},
        {"unknown group variant", R"("Pane": {
          "id": "00000000-0000-4000-8000-00000000000b")",
         R"("Leaf": {
          "id": "00000000-0000-4000-8000-00000000000b")",
         false},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy of the sample, so edits do not add up.
        auto result = read(replaced(kSampleText, c.from, c.to));
        EXPECT_EQ(result.has_value(), c.accepted) << c.name;
    }
}

TEST(LayoutJson, ReaderDetails) {
    // The key is part of the searched text because the same id also stands earlier, as the id of
    // the second pane.
    auto upper =
        read(replaced(kSampleText, R"("active_pane_id": "00000000-0000-4000-8000-00000000000b")",
                      R"("active_pane_id": "000000000000400080000000000000B")"));
    EXPECT_FALSE(upper);  // 31 digits
    auto bare =
        read(replaced(kSampleText, R"("active_pane_id": "00000000-0000-4000-8000-00000000000b")",
                      R"("active_pane_id": "0000000000004000800000000000000B")"));
    ASSERT_TRUE(bare);
    // Thirty-two digits without dashes are enough, and the id is written back in lowercase with
    // dashes.
    EXPECT_EQ(bare->active_pane_id.to_string(), kPaneB);

    // Ratios outside the divider's range are brought back into it.
    auto wide = read(replaced(kSampleText, R"("ratio": 0.25)", R"("ratio": 2)"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->center_panes.as_split()->ratio, kMaxSplitRatio);
    auto narrow = read(replaced(kSampleText, R"("ratio": 0.25)", R"("ratio": -3.5)"));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->center_panes.as_split()->ratio, kMinSplitRatio);

    auto past = read(replaced(kSampleText, R"("active_index": 0)", R"("active_index": 99)"));
    ASSERT_TRUE(past);
    // The pane holds one tab, so index 99 is kept but names nothing. Users of a layout that was
    // read must expect a pane with no active item.
    EXPECT_FALSE(past->center_panes.find_pane(id(kPaneB))->active_item());

    auto graph = read(replaced(kSampleText, R"("focal_note": null)", R"("focal_note": "Plan")"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->center_panes.find_pane(id(kPaneB))->items[0].kind,
              ItemKind(ItemKind::GraphView{"Plan"}));

    // The whole layout as an array of its two values.
    auto as_array = read(R"([{"Pane": {"id": ")" + std::string(kPaneA) +
                         R"(", "items": [], "active_index": 0}}, ")" + kPaneA + R"("])");
    // The values come in the order center_panes, active_pane_id. The pane inside is still an
    // object, so the two forms can be mixed.
    ASSERT_TRUE(as_array);
    EXPECT_EQ(as_array->active_pane_id, id(kPaneA));
}

// Builds a right-leaning chain of `splits` splits whose deepest pane holds
// one note tab.
std::string deep_layout(size_t splits) {
    // The tab makes this the most deeply nested end of the text: items, tab, kind and Note each
    // add a level below the pane, and a nesting limit must leave room for them.
    std::string pane = R"({"Pane": {"id": ")" + std::string(kPaneA) + R"(", "items": [{"id": ")" +
                       kTab1 + R"(", "title": "t", "kind": {"Note": {"path": "/v/t.md"}}, )" +
                       R"("is_dirty": false, "is_pinned": false}], "active_index": 0}})";
    std::string other =
        R"({"Pane": {"id": ")" + std::string(kPaneB) + R"(", "items": [], "active_index": 0}})";
    // Works from the inside out: each turn wraps what exists as the second child of a new split.
    // Two splits give split(other, split(other, pane)). The ids of the splits and side panes
    // repeat from level to level.
    std::string group = pane;
    for (size_t i = 0; i < splits; ++i) {
        group = R"({"Split": {"id": ")" + std::string(kSplit) +
                R"(", "direction": "Vertical", "first": )" + other + R"(, "second": )" + group +
                R"(, "ratio": 0.5}})";
    }
    return R"({"center_panes": )" + group + R"(, "active_pane_id": ")" + kPaneA + R"("})";
}

// PaneGroup::split stops at the same kMaxSplitDepth, so a layout at the model's limit can still be
// read back, and one split more is refused.
TEST(LayoutJson, NestingLimitMatchesTheDeepestSplitTheModelMakes) {
    EXPECT_TRUE(read(deep_layout(kMaxSplitDepth)));
    EXPECT_FALSE(read(deep_layout(kMaxSplitDepth + 1)));
}

}  // namespace
}  // namespace ombrix::workspace::layout_json_test
