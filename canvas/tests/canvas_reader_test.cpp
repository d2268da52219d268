/*
 * Checks how JSON text becomes cards, connectors and whole documents: what is refused and with
 * which message, which spellings and value types are accepted, and what is filled in or kept. The
 * helpers wrap the three read functions and hand each call a fresh id generator. Their results
 * carry either a value or an error, so the tests assert which one is present before looking
 * inside. Documents are read with the same rules for their cards and connectors, and add the
 * handling of order, references and unknown keys.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <fmt/format.h>

#include <regex>

#include "ombrix/canvas/canvas_reader.hpp"

namespace canvas_reader_test {

using namespace ombrix::canvas;
using ombrix::core::UuidGenerator;

namespace {

// The generator lives for one call, so no id state carries over to the next. A test that compares
// generated ids has to share a generator and call read_canvas_node itself.
ombrix::core::Result<CanvasNode> node(std::string_view text) {
    UuidGenerator ids(1);
    return read_canvas_node(text, ids);
}

ombrix::core::Result<CanvasEdge> edge(std::string_view text) {
    UuidGenerator ids(2);
    return read_canvas_edge(text, ids);
}

ombrix::core::Result<CanvasDocument> document(std::string_view text) {
    UuidGenerator ids(3);
    return read_canvas_document(text, ids);
}

}  // namespace

TEST(CanvasReaderTest, RefusedInputs) {
    // The aliases of "type" count as one field, so giving two of them is a duplicate even under
    // different names. An absent id is generated, but a null one is refused. Stroke and fill must
    // be whole numbers that fit 32 unsigned bits, so 4294967296 is one too many. A card may also
    // be an array read by position: ["a"] supplies just the id and lacks the type, and 17 elements
    // are too many.
    struct Case {
        const char* text;
        const char* error_part;
    } cases[] = {
        {R"({"type": "text", "node_type": "file"})", "duplicate field `type`"},
        {R"({"nodeType": "text", "type": "file"})", "duplicate field `type`"},
        {R"({"x": 1})", "missing field `type`"},
        {R"({"id": null, "type": "text"})", "field `id`"},
        {R"({"type": null})", "field `type`"},
        {R"({"type": "text", "x": "10"})", "field `x`"},
        {R"({"type": "text", "x": null})", "field `x`"},
        {R"({"type": "text", "text": 5})", "field `text`"},
        {R"({"type": "text", "label": [1]})", "a string, number, or null"},
        {R"({"type": "text", "color": {}})", "a string, number, or null"},
        {R"({"type": "text", "locked": 1})", "field `locked`"},
        {R"({"type": "text", "vectorPaths": [{"points": [[0, 1, 2]]}]})", "field `points`"},
        {R"({"type": "text", "vectorPaths": [{"points": [], "stroke": -1}]})", "field `stroke`"},
        {R"({"type": "text", "vectorPaths": [{"points": [], "stroke": 1.5}]})", "field `stroke`"},
        {R"({"type": "text", "vectorPaths": [{"points": [], "fill": 4294967296}]})",
         "field `fill`"},
        {R"({"type": "text", "vectorPaths": [{"closed": true}]})", "missing field `points`"},
        {R"({"type": "text", "vectorPaths": {}})", "field `vectorPaths`"},
        {R"(["a"])", "missing field `type`"},
        {R"(["a", "text", 0, 0, 0, 0, null, null, null, null, false, null, null, null, null, null, 1])",
         "invalid length 17"},
        {R"({"type": "text", "x": 1e400})", "Invalid canvas JSON"},
        {R"({"type": "text"} x)", "Invalid canvas JSON"},
        {"", "Invalid canvas JSON"},
        {R"("text")", "expected struct CanvasNode"},
    };
    for (const auto& c : cases) {
        auto result = node(c.text);
        // Stops the test on an accepted input, since the next check reads the error.
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_NE(result.error().full_message().find(c.error_part), std::string::npos)
            << c.text << " → " << result.error().full_message();
    }
}

TEST(CanvasReaderTest, TextOrNumberFields) {
    // Numbers are stored as text in plain decimal form, without trailing zeros or an exponent:
    // 2.50 becomes "2.5" and 1e3 becomes "1000". The largest 64-bit integer keeps all its digits,
    // which a detour through double would round. Null means absent, whereas an empty string stays
    // present.
    struct Case {
        const char* json_value;
        std::optional<std::string> expected;
    } cases[] = {
        {"3", "3"},
        {"-3", "-3"},
        {"2.50", "2.5"},
        {"2.0", "2"},
        {"1e3", "1000"},
        {"2.5e-4", "0.00025"},
        {"18446744073709551615", "18446744073709551615"},
        {"true", "true"},
        {"false", "false"},
        {"null", std::nullopt},
        {R"("12")", "12"},
        {R"("")", ""},
    };
    for (const auto& c : cases) {
        for (const char* key : {"label", "color", "fontSize"}) {
            // Doubled braces are fmt's escape for literal ones. The value is inserted without
            // quotes, so the table entries must be valid JSON themselves.
            auto n = node(fmt::format(R"({{"type": "text", "{}": {}}})", key, c.json_value));
            ASSERT_TRUE(n.has_value())
                << key << " " << c.json_value << ": " << n.error().full_message();
            // Any key other than label and color selects font_size, so a further key in the loop
            // needs its own branch here.
            const auto& field = std::string_view(key) == "label"   ? n->label
                                : std::string_view(key) == "color" ? n->color
                                                                   : n->font_size;
            EXPECT_EQ(field, c.expected) << key << " " << c.json_value;
        }
    }
    // Connectors follow the same rule for label and color.
    auto e = edge(R"({"from": "a", "to": "b", "label": 7, "color": 5})");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->label, "7");
    EXPECT_EQ(e->color, "5");
}

TEST(CanvasReaderTest, AliasesDefaultsAndGeneratedIds) {
    // With just a type given, the id is generated as "node-" and eight lower-case hex digits,
    // numbers become 0, and optional fields stay absent rather than empty.
    auto n = node(R"({"nodeType": "file"})");
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->type, "file");
    EXPECT_TRUE(std::regex_match(n->id, std::regex("node-[0-9a-f]{8}"))) << n->id;
    EXPECT_EQ(n->x, 0.0f);
    EXPECT_EQ(n->height, 0.0f);
    EXPECT_FALSE(n->text.has_value());
    EXPECT_FALSE(n->vector_paths.has_value());

    auto e = edge(R"({"from": "a", "to": "b"})");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->from_node, "a");
    EXPECT_EQ(e->to_node, "b");
    EXPECT_TRUE(std::regex_match(e->id, std::regex("edge-[0-9a-f]{8}"))) << e->id;
    EXPECT_FALSE(e->dashed);
    EXPECT_EQ(e->from_side, std::nullopt);

    // The snake_case spellings fill the same fields as the camelCase ones.
    auto aliases = edge(
        R"({"from_node": "a", "to_node": "b", "from_side": "top", "to_side": "left",
            "from_end": "none", "to_end": "arrow"})");
    ASSERT_TRUE(aliases.has_value());
    EXPECT_EQ(aliases->from_side, "top");
    EXPECT_EQ(aliases->to_end, "arrow");
    // "from" and "fromNode" are one field, so having both is refused, as is leaving out either end
    // of the connector.
    EXPECT_FALSE(edge(R"({"from": "a", "fromNode": "b", "to": "c"})").has_value());
    EXPECT_FALSE(edge(R"({"from": "a"})").has_value());

    // Two reads without id draw two ids; an empty id stays empty.
    UuidGenerator ids(5);
    // Both reads draw from the same generator. Through the node helper each would start anew, and
    // the comparison would say nothing about successive ids.
    auto first = read_canvas_node(R"({"type": "text"})", ids);
    auto second = read_canvas_node(R"({"type": "text"})", ids);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(node(R"({"id": "", "type": "text"})")->id, "");
    EXPECT_EQ(node(R"({"type": "link"})")->type, "link");
}

TEST(CanvasReaderTest, NumbersAndVectorPaths) {
    // 1e39 and -1e300 fit a double but not a float, whose limit is about 3.4e38, so they are
    // clamped instead of refused. 4294967295 is the largest fill accepted. The second path is
    // written by position: the outer array is the path, its first element is the list of points,
    // and that list holds the single point [0.25, 0.75].
    auto n = node(R"({"type": "text", "x": 10, "y": -2.5, "width": 1e39, "height": -1e300,
        "vector_paths": [{"points": [[0, 0.5], [1, 1]], "closed": true, "stroke": 0,
                          "fill": 4294967295}, [[[0.25, 0.75]]]]})");
    ASSERT_TRUE(n.has_value()) << n.error().full_message();
    EXPECT_EQ(n->x, 10.0f);
    EXPECT_EQ(n->y, -2.5f);
    EXPECT_EQ(n->width, FLT_MAX) << "beyond the float range: clamped";
    EXPECT_EQ(n->height, -FLT_MAX);
    ASSERT_TRUE(n->vector_paths.has_value());
    ASSERT_EQ(n->vector_paths->size(), 2u);
    const auto& p = (*n->vector_paths)[0];
    EXPECT_EQ(p.points, (std::vector<Point>{{0.0f, 0.5f}, {1.0f, 1.0f}}));
    EXPECT_TRUE(p.closed);
    // Zero is a real colour and must not be confused with an absent stroke, as the second path
    // shows below.
    EXPECT_EQ(p.stroke, 0u);
    EXPECT_EQ(p.fill, 4294967295u);
    const auto& q = (*n->vector_paths)[1];
    EXPECT_EQ(q.points, (std::vector<Point>{{0.25f, 0.75f}}));
    EXPECT_FALSE(q.closed);
    EXPECT_FALSE(q.stroke.has_value());

    // An empty list of paths stays present and differs from a missing one, while null for fontSize
    // reads as absent.
    auto empty_paths = node(R"({"type": "text", "vectorPaths": [], "fontSize": null})");
    ASSERT_TRUE(empty_paths.has_value());
    EXPECT_TRUE(empty_paths->vector_paths.has_value());
    EXPECT_TRUE(empty_paths->vector_paths->empty());
    EXPECT_FALSE(empty_paths->font_size.has_value());
}

TEST(CanvasReaderTest, Documents) {
    // A document may also be an array by position, with the nodes first and the edges second. Both
    // parts are optional, so all these inputs equal a default document.
    for (const char* empty : {"{}", "[]", "[[], []]", " {\n} "}) {
        auto doc = document(empty);
        ASSERT_TRUE(doc.has_value()) << empty;
        EXPECT_EQ(*doc, CanvasDocument{}) << empty;
    }
    // A repeated key, an object in place of the list and a third array element are each refused.
    EXPECT_FALSE(document(R"({"nodes": [], "nodes": []})").has_value());
    EXPECT_FALSE(document(R"({"nodes": {}})").has_value());
    EXPECT_FALSE(document(R"([[], [], []])").has_value());

    // One bad card fails the whole read.
    auto bad = document(R"({"nodes": [{"type": "text"}, {"id": "b"}]})");
    ASSERT_FALSE(bad.has_value());
    // The message names the failing card by its zero-based index: the second one has no type.
    EXPECT_NE(bad.error().full_message().find("nodes[1]"), std::string::npos)
        << bad.error().full_message();

    // Dangling connectors and unknown kinds are kept.
    auto doc = document(R"({"edges": [{"id": "e", "fromNode": "ghost", "toNode": "x"}],
        "nodes": [{"id": "a", "type": "text"}, {"id": "b", "type": "group"}]})");
    ASSERT_TRUE(doc.has_value());
    // The edges come before the nodes in this text, so neither list may depend on the other having
    // been read.
    ASSERT_EQ(doc->nodes.size(), 2u);
    EXPECT_EQ(doc->nodes[1].type, "group");
    EXPECT_EQ(doc->edges[0].from_node, "ghost");
}

TEST(CanvasReaderTest, UnknownKeysAreKeptInOrderAtEveryLevel) {
    auto doc = document(R"({"version": "1.0", "nodes": [
        {"id": "a", "type": "link", "url": "https://x.org", "background": "bg.png",
         "subpath": "#h", "zeta": {"nested": [1, 2.5]},
         "vectorPaths": [{"points": [], "dash": [4, 2]}]}],
        "edges": [{"fromNode": "a", "toNode": "a", "id": "e", "style": null}],
        "metadata": {"k": true}})");
    ASSERT_TRUE(doc.has_value()) << doc.error().full_message();
    const auto& n = doc->nodes[0];
    // The keys id, type and vectorPaths are recognised, which leaves url, background, subpath and
    // zeta in the order they were written.
    ASSERT_EQ(n.unknown_keys.size(), 4u);
    EXPECT_EQ(n.unknown_keys[0].first, "url");
    EXPECT_EQ(n.unknown_keys[2].first, "subpath");
    // An unknown value is kept as JSON with its nested structure, not flattened to text.
    EXPECT_EQ(n.unknown_keys[3].second["nested"][1], 2.5);
    EXPECT_EQ((*n.vector_paths)[0].unknown_keys[0].first, "dash");
    EXPECT_EQ(doc->edges[0].unknown_keys[0].first, "style");
    ASSERT_EQ(doc->unknown_keys.size(), 2u);
    EXPECT_EQ(doc->unknown_keys[0].first, "version");
    EXPECT_EQ(doc->unknown_keys[1].first, "metadata");

    // Unknown keys count for equality.
    auto other = *doc;
    EXPECT_EQ(other, *doc);
    // Edits the copy through its list. The change must not reach the document it was copied from,
    // or the two would still compare equal.
    other.nodes.edit(0).unknown_keys[0].second = "https://y.org";
    EXPECT_NE(other, *doc);
}
}  // namespace canvas_reader_test
