/*
 * Pins the JSON form of drawings from both sides: the exact text that to_json_pretty writes, and
 * what read_drawing_text makes of good, blank and broken text. A read yields a variant of
 * DrawingDocument, BlankDrawingText or UnreadableDrawingText with a reason, so tests check the
 * held alternative before taking it out. The writer is compared with literal text and with the
 * generic Json writer, and the reader with parse_json_strict on depth. Round trips join both
 * halves: random documents are written, read again and must compare equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "ombrix/core/json.hpp"
#include "ombrix/drawing/drawing_reader.hpp"

namespace drawing_reader_test {

namespace {

using namespace ombrix::drawing;
using ombrix::core::Json;

constexpr std::string_view kEmptyText = "{\n  \"shapes\": []\n}";

// Keeps colour and width constant so that expected JSON can be written out by hand: 0xF38BA8
// prints as 15961000. Without a text argument the shape holds nullopt, which is written as null.
DrawShape pen(std::vector<Point> points, std::optional<std::string> text = std::nullopt) {
    return DrawShape{.tool = DrawTool::Pen,
                     .points = std::move(points),
                     .color = 0xF38BA8,
                     .stroke_width = 3.0f,
                     .text = std::move(text)};
}

TEST(DrawingWriterTest, EmptyDrawingIsThreeLines) {
    EXPECT_EQ(DrawingDocument{}.to_json_pretty(), kEmptyText);
}

TEST(DrawingWriterTest, ExactLayout) {
    DrawingDocument doc;
    // Floats print with the fewest digits that identify them: 0.1f gives 0.1, not the
    // 0.10000000149011612 it becomes when widened to double, and whole values keep their ".0".
    doc.shapes.push_back(pen({{10.0f, 20.5f}, {-3.0f, 0.1f}}));
    doc.shapes.push_back(DrawShape{.tool = DrawTool::Text,
                                   .points = {},
                                   .color = 0x0000FF,
                                   .stroke_width = 1.5f,
                                   .text = "a \"b\"\n中"});
    EXPECT_EQ(doc.to_json_pretty(),
              "{\n"
              "  \"shapes\": [\n"
              "    {\n"
              "      \"tool\": \"Pen\",\n"
              "      \"points\": [\n"
              "        [\n"
              "          10.0,\n"
              "          20.5\n"
              "        ],\n"
              "        [\n"
              "          -3.0,\n"
              "          0.1\n"
              "        ]\n"
              "      ],\n"
              "      \"color\": 15961000,\n"
              "      \"stroke_width\": 3.0,\n"
              "      \"text\": null\n"
              "    },\n"
              "    {\n"
              "      \"tool\": \"Text\",\n"
              "      \"points\": [],\n"
              "      \"color\": 255,\n"
              "      \"stroke_width\": 1.5,\n"
              "      \"text\": \"a \\\"b\\\"\\n中\"\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(DrawingWriterTest, NonFiniteNumbersAreNull) {
    // JSON has no number for infinity or NaN, so null takes their place and the output remains
    // valid JSON.
    DrawingDocument doc;
    doc.shapes.push_back(pen({{INFINITY, 1.0f}}));
    doc.shapes[0].stroke_width = NAN;
    std::string text = doc.to_json_pretty();
    EXPECT_NE(text.find("          null,\n          1.0"), std::string::npos);
    EXPECT_NE(text.find("\"stroke_width\": null"), std::string::npos);
}

// The hand-written writer prints what the generic pretty writer would.
TEST(DrawingWriterTest, MatchesTheGenericPrettyWriter) {
    // A fixed seed makes a failure repeatable, though uniform_real_distribution may give other
    // values with another standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-5000.0f, 5000.0f);
    DrawingDocument doc;
    Json shapes = Json::array();
    for (int s = 0; s < 30; ++s) {
        DrawShape shape;
        // Thirty shapes cycle through tool values 0 to 7 and, on the next line, through 0 to 4
        // points, so empty lists are compared too.
        shape.tool = static_cast<DrawTool>(s % 8);
        for (int i = 0; i < s % 5; ++i) shape.points.push_back({coord(rng), coord(rng)});
        shape.color = static_cast<uint32_t>(rng());
        shape.stroke_width = coord(rng);
        // Tab has a short JSON escape and 0x01 has none, so both escape styles get compared. The
        // other two shapes in three have no text and must print null.
        if (s % 3 == 0) shape.text = fmt::format("t{}\t\x01", s);
        Json points = Json::array();
        for (const auto& p : shape.points) points.push_back(Json::array({p.x, p.y}));
        Json object = Json::object();
        // Keys are added in the order the drawing writer prints them, because the final check
        // compares text: another order would fail it even with equal values.
        object["tool"] = std::string(draw_tool_name(shape.tool));
        object["points"] = points;
        object["color"] = shape.color;
        object["stroke_width"] = shape.stroke_width;
        object["text"] = shape.text ? Json(*shape.text) : Json(nullptr);
        shapes.push_back(object);
        doc.shapes.push_back(shape);
    }
    Json root = Json::object();
    root["shapes"] = shapes;
    EXPECT_EQ(doc.to_json_pretty(), ombrix::core::write_json_pretty(root));
}

TEST(DrawingReaderTest, Cases) {
    enum Expect { Blank, Empty, Doc, Bad };
    struct Case {
        std::string_view name;
        std::string_view text;
        Expect expect;
    };
    // Most refusals differ from a readable drawing in one detail, which shows which rule refused
    // them. Numbers sit at or past a type's edge: 4294967296 is 2^32, one more than a uint32_t
    // holds, while 6e128 and -1e39 fit a double but not a float, so a range check on the parsed
    // double alone would let them through. Unknown keys are allowed, yet a key repeated among
    // them, even inside a nested object, still makes the whole text unreadable.
    const Case cases[] = {
        {"empty text", "", Blank},
        {"blanks and line breaks", "  \n\t\r\n ", Blank},
        {"empty object", "{}", Empty},
        {"empty shapes", "{\"shapes\": []}\n\n", Empty},
        {"one shape", R"({"shapes": [{"tool": "Pen", "points": [[1, 2]], "color": 1,
                           "stroke_width": 2}]})",
         Doc},
        {"not json", "hello", Bad},
        {"trailing text", "{} {}", Bad},
        {"top level array", "[]", Bad},
        {"shapes null", R"({"shapes": null})", Bad},
        {"shapes repeated", R"({"shapes": [], "shapes": []})", Bad},
        {"missing stroke_width", R"({"shapes": [{"tool": "Pen", "points": [], "color": 1}]})", Bad},
        {"missing tool", R"({"shapes": [{"points": [], "color": 1, "stroke_width": 1}]})", Bad},
        {"lower-case tool", R"({"shapes": [{"tool": "pen", "points": [], "color": 1,
                                 "stroke_width": 1}]})",
         Bad},
        {"fractional colour", R"({"shapes": [{"tool": "Pen", "points": [], "color": 1.5,
                                   "stroke_width": 1}]})",
         Bad},
        {"negative colour", R"({"shapes": [{"tool": "Pen", "points": [], "color": -1,
                                 "stroke_width": 1}]})",
         Bad},
        {"colour too large", R"({"shapes": [{"tool": "Pen", "points": [], "color": 4294967296,
                                  "stroke_width": 1}]})",
         Bad},
        {"point of three", R"({"shapes": [{"tool": "Pen", "points": [[1, 2, 3]], "color": 1,
                                "stroke_width": 1}]})",
         Bad},
        {"point of one", R"({"shapes": [{"tool": "Pen", "points": [[1]], "color": 1,
                              "stroke_width": 1}]})",
         Bad},
        {"point as object", R"({"shapes": [{"tool": "Pen", "points": [{"x": 1, "y": 2}],
                                 "color": 1, "stroke_width": 1}]})",
         Bad},
        {"text a number", R"({"shapes": [{"tool": "Text", "points": [], "color": 1,
                               "stroke_width": 1, "text": 3}]})",
         Bad},
        {"repeated shape key", R"({"shapes": [{"tool": "Pen", "tool": "Pen", "points": [],
                                    "color": 1, "stroke_width": 1}]})",
         Bad},
        {"coordinate past the float range", R"({"shapes": [{"tool": "Pen", "points": [[1, 6e128]],
                                                 "color": 1, "stroke_width": 1}]})",
         Bad},
        {"stroke width past the float range", R"({"shapes": [{"tool": "Pen", "points": [],
                                                   "color": 1, "stroke_width": -1e39}]})",
         Bad},
        {"repeated extra key", R"({"x": 1, "x": 2})", Bad},
        {"repeated key inside an extra", R"({"x": {"a": 1, "a": 2}})", Bad},
        {"one bad shape spoils all", R"({"shapes": [
            {"tool": "Pen", "points": [], "color": 1, "stroke_width": 1},
            {"tool": "Nope", "points": [], "color": 1, "stroke_width": 1}]})",
         Bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_drawing_text(c.text);
        switch (c.expect) {
            case Blank:
                EXPECT_TRUE(std::holds_alternative<BlankDrawingText>(read));
                break;
            case Empty:
                // A failed ASSERT leaves the test function, so std::get below is reached only with
                // the right alternative; the remaining cases are then not run.
                ASSERT_TRUE(std::holds_alternative<DrawingDocument>(read));
                EXPECT_TRUE(std::get<DrawingDocument>(read).shapes.empty());
                break;
            case Doc:
                ASSERT_TRUE(std::holds_alternative<DrawingDocument>(read));
                EXPECT_FALSE(std::get<DrawingDocument>(read).shapes.empty());
                break;
            case Bad:
                ASSERT_TRUE(std::holds_alternative<UnreadableDrawingText>(read));
                EXPECT_FALSE(std::get<UnreadableDrawingText>(read).reason.empty());
                // The lenient entry point must give an empty document for the same text, not the
                // part that could be read: in "one bad shape spoils all" the valid first shape is
                // dropped as well.
                EXPECT_TRUE(DrawingDocument::from_json_or_empty(c.text).shapes.empty());
                break;
        }
    }
}

// Extras of any size are checked like the strict reader checks them: a
// repeated key among thousands, nesting past its depth limit.
TEST(DrawingReaderTest, LargeAndDeepExtrasReadLikeTheStrictReader) {
    // Gives "" for any text that is not refused. That is unambiguous because the Cases test
    // requires refusals to carry a non-empty reason.
    auto reason = [](const std::string& text) {
        auto read = read_drawing_text(text);
        return std::holds_alternative<UnreadableDrawingText>(read)
                   ? std::get<UnreadableDrawingText>(read).reason
                   : std::string();
    };
    // Left open on purpose: the string ends in ", ", so each use below must add a last member and
    // the closing brace.
    std::string many = "{";
    for (int i = 0; i < 5000; ++i) many += fmt::format("\"k{}\": {}, ", i, i);
    EXPECT_EQ(reason(many + "\"shapes\": []}"), "");
    EXPECT_EQ(reason(many + "\"k1\": 0}"), "key \"k1\" is repeated");
    // Builds text exactly depth levels deep: nested(3) is {"x": [[]]}. The depth must be at least
    // 2, since 1 leaves "x" without a value and 0 would wrap around in depth - 1.
    auto nested = [](size_t depth) {  // the top-level object is one level
        return "{\"x\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    const size_t limit = ombrix::core::kDefaultJsonMaxDepth;
    EXPECT_EQ(reason(nested(limit)), "");
    EXPECT_TRUE(ombrix::core::parse_json_strict(nested(limit)));
    EXPECT_EQ(reason(nested(limit + 1)), "Invalid JSON: recursion limit exceeded");
    EXPECT_FALSE(ombrix::core::parse_json_strict(nested(limit + 1)));
}

TEST(DrawingReaderTest, ReasonsNameTheProblem) {
    auto reason = [](std::string_view text) {
        auto read = read_drawing_text(text);
        return std::holds_alternative<UnreadableDrawingText>(read)
                   ? std::get<UnreadableDrawingText>(read).reason
                   : std::string();
    };
    // Shapes are counted from 1 in reasons, so the first element of the array is "shape 1".
    EXPECT_EQ(
        reason(R"({"shapes": [{"tool": "pen", "points": [], "color": 1, "stroke_width": 1}]})"),
        "shape 1: unknown tool \"pen\"");
    EXPECT_EQ(reason(R"({"shapes": [{"tool": "Pen", "points": [], "color": 1}]})"),
              "shape 1: \"stroke_width\" is missing");
    EXPECT_NE(reason("{\n  oops").find("line 2"), std::string::npos);
}

TEST(DrawingReaderTest, FieldValues) {
    auto read = read_drawing_text(R"({
      "version": 3, "extra": {"nested": [1, {"deep": true}]},
      "shapes": [
        {"tool": "Text", "points": [[1, 2.5], [-3, 4e1]], "color": 15961000,
         "stroke_width": 2, "text": null, "unknown": [1, 2]},
        {"tool": "Rect", "points": [], "color": 4294967295, "stroke_width": 0.5},
        {"tool": "Select", "points": [[0, 0]], "color": 0, "stroke_width": 1, "text": "x"}
      ]})");
    ASSERT_TRUE(std::holds_alternative<DrawingDocument>(read));
    const auto& doc = std::get<DrawingDocument>(read);
    ASSERT_EQ(doc.shapes.size(), 3u);
    // Integers and exponents are both accepted as coordinates, so 4e1 becomes 40.0f. An explicit
    // null text reads as nullopt, the same as the missing text of the second shape, and the
    // unknown key leaves no trace in the comparison.
    EXPECT_EQ(doc.shapes[0], (DrawShape{.tool = DrawTool::Text,
                                        .points = {{1.0f, 2.5f}, {-3.0f, 40.0f}},
                                        .color = 0xF38BA8,
                                        .stroke_width = 2.0f,
                                        .text = std::nullopt}));
    EXPECT_EQ(doc.shapes[1].color, 4294967295u);
    EXPECT_FALSE(doc.shapes[1].text.has_value());
    EXPECT_EQ(doc.shapes[2].tool, DrawTool::Select);
    EXPECT_EQ(doc.shapes[2].text, "x");
    // Unknown keys are dropped when the drawing is written again; a
    // missing text is written as null.
    std::string written = doc.to_json_pretty();
    EXPECT_EQ(written.find("unknown"), std::string::npos);
    EXPECT_EQ(written.find("version"), std::string::npos);
    EXPECT_NE(written.find("\"text\": null"), std::string::npos);
}

TEST(DrawingReaderTest, AnyDocumentRoundTrips) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        DrawingDocument doc;
        for (int s = 0; s < 25; ++s) {
            DrawShape shape;
            shape.tool = static_cast<DrawTool>(rng() % 8);
            // The limit is drawn anew before each point, so a shape has at most five points and
            // long lists are rarer than short ones.
            for (unsigned i = 0; i < rng() % 6; ++i) {
                // Any finite float, from its bits.
                auto any_float = [&] {
                    float f;
                    // Draws again when the exponent bits are all ones, about once in 256. Infinity
                    // and NaN have to stay out: they are written as null, and a NaN would not
                    // compare equal to itself after the trip. Subnormal and huge values stay in.
                    do {
                        uint32_t bits = static_cast<uint32_t>(rng());
                        std::memcpy(&f, &bits, sizeof f);
                    } while (!std::isfinite(f));
                    return f;
                };
                shape.points.push_back({any_float(), any_float()});
            }
            shape.color = static_cast<uint32_t>(rng());
            // Sevenths from 0 to about 142.7 rarely have a short decimal form, so a writer that
            // cut digits would show up here.
            shape.stroke_width = static_cast<float>(rng() % 1000) / 7.0f;
            if (rng() % 2) shape.text = std::string("标签 ") + std::to_string(rng()) + "\"\\\n";
            doc.shapes.push_back(shape);
        }
        // Equality at the end holds only if the written digits lead back to the same float,
        // without rounding on the way.
        auto read = read_drawing_text(doc.to_json_pretty());
        ASSERT_TRUE(std::holds_alternative<DrawingDocument>(read));
        EXPECT_EQ(std::get<DrawingDocument>(read), doc);
    }
}

TEST(DrawingToolTest, NamesAreExact) {
    for (int i = 0; i < 8; ++i) {
        auto tool = static_cast<DrawTool>(i);
        // The lookup returns an optional, so a name that isn't found fails this comparison as
        // surely as one that maps to a different tool.
        EXPECT_EQ(draw_tool_from_name(draw_tool_name(tool)), tool);
    }
    EXPECT_EQ(draw_tool_name(DrawTool::Circle), "Circle");
    EXPECT_EQ(draw_tool_from_name("circle"), std::nullopt);
}

}  // namespace
}  // namespace drawing_reader_test
