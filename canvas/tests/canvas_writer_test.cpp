/*
 * Checks that a canvas document survives being saved and read again. The tests build a document in
 * code or read one from text, save it with to_json_pretty, and then compare the text with an exact
 * layout, search it for fragments, or read it back and compare. Other tests pin the number
 * formatting, the shape and routing helpers, and the way copied documents share their records.
 * Random inputs come from generators with fixed seeds. Two tests load a fixture from
 * OMBRIX_TEST_DATA_DIR and a third loads a sample from there; all three need those files in place.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <random>
#include <span>
#include <sstream>

#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/canvas/float_text.hpp"

namespace canvas_writer_test {

using namespace ombrix::canvas;
using ombrix::core::UuidGenerator;

namespace {

CanvasDocument read_or_die(std::string_view text) {
    // A fresh generator with the same seed is made for each call, so no id state carries over from
    // one read to the next.
    UuidGenerator ids(11);
    auto doc = read_canvas_document(text, ids);
    // GoogleTest evaluates the streamed message only when the check fails, so error() is not
    // reached on a result that holds a document.
    EXPECT_TRUE(doc.has_value()) << doc.error().full_message();
    // EXPECT does not stop the test: after a failed read the caller goes on with an empty
    // document, and the test is already marked as failed.
    return doc.value_or(CanvasDocument{});
}

std::string slurp(const std::string& path) {
    // Binary mode keeps the line endings as they are on disk. A file that cannot be opened yields
    // an empty string, which is why callers that need the fixture itself assert that the result is
    // not empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The value with every null object member removed, at any depth.
ombrix::core::Json without_nulls(const ombrix::core::Json& value) {
    // Null elements of an array stay, because removing them would shift the later ones: [null,
    // {"a": null}] becomes [null, {}].
    if (value.is_array()) {
        auto out = ombrix::core::Json::array();
        for (const auto& item : value) out.push_back(without_nulls(item));
        return out;
    }
    if (!value.is_object()) return value;
    auto out = ombrix::core::Json::object();
    for (const auto& [key, member] : value.items()) {
        // An object whose members are all null stays behind as {}, since only the member is
        // dropped and not the object that held it.
        if (!member.is_null()) out[key] = without_nulls(member);
    }
    return out;
}

}  // namespace

TEST(CanvasWriterTest, EmptyDocumentIsFourLines) {
    // Both lists are written even when they are empty, and no newline follows the closing brace.
    EXPECT_EQ(CanvasDocument{}.to_json_pretty(), "{\n  \"nodes\": [],\n  \"edges\": []\n}");
    EXPECT_EQ(read_or_die(CanvasDocument{}.to_json_pretty()), CanvasDocument{});
}

TEST(CanvasWriterTest, CanonicalLayout) {
    CanvasDocument doc;
    // The text mixes characters that must be escaped (quote, backslash, newline, control byte)
    // with ones that must stay as they are (slash, non-ASCII). Coordinates are whole numbers, so
    // the read-back comparison at the end can be exact.
    doc.nodes.push_back({.id = "n",
                         .type = "text",
                         .x = 10.0f,
                         .y = -12.0f,
                         .width = 260.0f,
                         .height = 1.0f,
                         .text = "a\"b\\c/d\n\x01 中",
                         .vector_paths = std::vector<CanvasVectorPath>{{.points = {{0.0f, 1.0f}},
                                                                        .stroke = 0x89b4fa}},
                         .text_align = "left"});
    doc.edges.push_back({.id = "e", .from_node = "n", .to_node = "m", .dashed = true});
    // In a raw string a backslash is an ordinary character, so \n inside the text value means the
    // two characters found in the file. The stroke 0x89b4fa appears in decimal: 137 * 65536 + 180
    // * 256 + 250 = 9024762. "locked" and "closed" are written although the document above never
    // sets them.
    const char* expected = R"({
  "nodes": [
    {
      "id": "n",
      "type": "text",
      "x": 10,
      "y": -12,
      "width": 260,
      "height": 1,
      "text": "a\"b\\c/d\n\u0001 中",
      "locked": false,
      "vectorPaths": [
        {
          "points": [
            [
              0,
              1
            ]
          ],
          "closed": false,
          "stroke": 9024762
        }
      ],
      "textAlign": "left"
    }
  ],
  "edges": [
    {
      "id": "e",
      "fromNode": "n",
      "toNode": "m",
      "dashed": true
    }
  ]
})";
    EXPECT_EQ(doc.to_json_pretty(), expected);
    EXPECT_EQ(read_or_die(doc.to_json_pretty()), doc);
}

TEST(CanvasWriterTest, FloatText) {
    // The expected texts use the fewest digits that still identify the float: 123456789012.0f has
    // only eight significant ones, 12345679, and zeros fill the rest. Values from 1e-6 to 1e12
    // come out as plain decimals here, while 9.9e-7 and 1e13 take an exponent. Infinities become
    // the largest finite float of the same sign, and NaN becomes 0.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {260.0f, "260"},
        {-300.0f, "-300"},
        {-12.5f, "-12.5"},
        {0.1f, "0.1"},
        {1e-6f, "0.000001"},
        {9.9e-7f, "9.9e-07"},
        {1e12f, "1000000000000"},
        {16777215.0f, "16777215"},
        {-16777215.0f, "-16777215"},
        {123456789012.0f, "123456790000"},
        {123456.7f, "123456.7"},
        {1.5e-5f, "0.000015"},
        {1e13f, "1e+13"},
        {FLT_MAX, "3.4028235e+38"},
        {INFINITY, "3.4028235e+38"},
        {-INFINITY, "-3.4028235e+38"},
        {NAN, "0"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_canvas_float(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(CanvasWriterTest, LongTextsAndManyCardsReadBackWhole) {
    // Texts far longer than the writer's first guess, mostly escapes, and
    // enough cards that the text grows several times while it is written.
    CanvasDocument doc;
    std::string controls(50000, '\x01');
    std::string quotes(30000, '"');
    doc.nodes.push_back({.id = "a", .type = "text", .text = controls, .label = quotes});
    for (int i = 0; i < 3000; ++i) {
        // The text lengths cycle through 0 to 299, so every 300th card has an empty text. The x
        // values are whole and at most 5998, which a float holds exactly, so the comparison below
        // needs no tolerance.
        doc.nodes.push_back({.id = fmt::format("n{}", i),
                             .type = "text",
                             .x = static_cast<float>(i) * 2.0f,
                             .text = std::string(static_cast<std::size_t>(i % 300), 'x')});
    }
    std::string text = doc.to_json_pretty();
    EXPECT_NE(text.find("\\u0001\\u0001"), std::string::npos);
    EXPECT_EQ(read_or_die(text), doc);
}

TEST(CanvasWriterTest, PlainDecimals) {
    EXPECT_EQ(plain_decimal(2.0), "2");
    EXPECT_EQ(plain_decimal(-1.5), "-1.5");
    // The double nearest to 1e23 is not exactly that number. The expected text is the shortest
    // digit string padded with zeros, not the exact binary value written out.
    EXPECT_EQ(plain_decimal(1e23), "100000000000000000000000");
    EXPECT_EQ(plain_decimal(2.5e-4), "0.00025");
    EXPECT_EQ(plain_decimal(0.0), "0");
}

TEST(CanvasWriterTest, NonFiniteAndClampedValuesStillReadBack) {
    CanvasDocument doc;
    doc.nodes.push_back({.id = "a", .type = "text", .x = INFINITY, .y = NAN, .width = 1e-30f});
    auto text = doc.to_json_pretty();
    auto back = read_or_die(text);
    // The checks below index nodes[0], so a wrong count has to end the test here.
    ASSERT_EQ(back.nodes.size(), 1u);
    // Whole numbers every JSON reader holds exactly: at most 2^53 - 1.
    EXPECT_NE(text.find("\"x\": 9007199254740991,"), std::string::npos) << text;
    // 2^53 - 1 has no exact float, so this literal rounds to 2^53, as does the number read from
    // the file. What is compared is the float nearest to the written value.
    EXPECT_EQ(back.nodes[0].x, 9007199254740991.0f);
    EXPECT_EQ(back.nodes[0].y, 0.0f);
    EXPECT_EQ(back.nodes[0].width, 0.0f);
    // A coordinate beyond the float range in a file is clamped, so the saved
    // file reads again.
    auto clamped = read_or_die(R"({"nodes": [{"type": "text", "x": -1e300}]})");
    // Reading and saving have different limits: the reader clamps -1e300 to the float range, and
    // saving then clamps the position to the whole-number limit of 2^53 - 1.
    EXPECT_EQ(clamped.nodes[0].x, -FLT_MAX);
    EXPECT_EQ(read_or_die(clamped.to_json_pretty()).nodes[0].x, -9007199254740991.0f);
}

TEST(CanvasWriterTest, UnusualUnknownKeysRoundTrip) {
    auto doc = read_or_die(R"({"": 1, "nodes": [{"type": "text", "": {"": []}, "a\"b": null}]})");
    auto text = doc.to_json_pretty();
    // The match runs from a two-space indent to a closing brace in the first column, so it shows
    // that the unknown top-level key is written last, after both lists.
    EXPECT_NE(text.find("\n  \"\": 1\n}"), std::string::npos) << text;
    EXPECT_EQ(read_or_die(text), doc);
}

TEST(CanvasWriterTest, OptionalKeysAndDefaults) {
    // The input uses forms that the writer does not produce itself: a number as label, a null
    // member, and "from" and "to" as the names of an edge's ends. Saving has to turn them into the
    // canonical form, while the empty vectorPaths list stays and is not treated as absent.
    auto doc = read_or_die(R"({"nodes": [{"id": "a", "type": "text", "x": 10, "label": 3,
        "vectorPaths": [], "fontSize": null}],
        "edges": [{"id": "e", "from": "a", "to": "b"}]})");
    auto text = doc.to_json_pretty();
    EXPECT_NE(text.find("\"x\": 10,"), std::string::npos);
    EXPECT_NE(text.find("\"label\": \"3\","), std::string::npos);
    EXPECT_NE(text.find("\"vectorPaths\": []"), std::string::npos);
    EXPECT_EQ(text.find("fontSize"), std::string::npos);
    EXPECT_NE(text.find("\"fromNode\": \"a\""), std::string::npos);
    // The closing quote and colon in the pattern keep it from matching "fromNode" or "fromSide".
    EXPECT_EQ(text.find("\"from\":"), std::string::npos);
}

TEST(CanvasWriterTest, JsonCanvasFixtureRoundTripsWithoutLoss) {
    std::string original = slurp(OMBRIX_TEST_DATA_DIR "/json_canvas_fixture.canvas");
    ASSERT_FALSE(original.empty());
    auto doc = read_or_die(original);
    std::string first = doc.to_json_pretty();
    auto again = read_or_die(first);
    // The comparison starts from the second document, because the first may hold fractional
    // positions that saving rounds. From then on another save and read must change nothing.
    EXPECT_EQ(read_or_die(again.to_json_pretty()), again);
    EXPECT_EQ(again.to_json_pretty(), first) << "the second save is byte-identical";

    // Nothing of the original is lost: every value reads back equal, the
    // cards' positions and sizes as whole numbers.
    auto source = ombrix::core::parse_json_strict(original).value();
    auto saved = ombrix::core::parse_json_strict(first).value();
    // The loop walks the keys of the original, so a saved card may have additional members, such
    // as a default that the file left out, without failing.
    for (size_t i = 0; i < source["nodes"].size(); ++i) {
        for (const auto& [key, value] : source["nodes"][i].items()) {
            ASSERT_TRUE(saved["nodes"][i].contains(key)) << key;
            if (key == "label" || key == "color") continue;  // text-or-number fields
            const bool place = key == "x" || key == "y" || key == "width" || key == "height";
            if (place) {
                EXPECT_TRUE(saved["nodes"][i][key].is_number_integer()) << key;
                // The expected value goes through float before it is rounded, because a card
                // stores its position as a float. A source value of 16777217 would become 16777216
                // on that path, and that is what the file should hold.
                EXPECT_EQ(saved["nodes"][i][key].get<double>(),
                          std::round(static_cast<double>(static_cast<float>(value.get<double>()))))
                    << key;
            } else if (value.is_number()) {
                // Other numbers are compared as floats too: the saved text only has to lead back
                // to the same float, not to the same double.
                EXPECT_EQ(static_cast<float>(saved["nodes"][i][key].get<double>()),
                          static_cast<float>(value.get<double>()))
                    << key;
            } else {
                // A null member means absent and is left out on saving.
                EXPECT_EQ(saved["nodes"][i][key], without_nulls(value)) << key;
            }
        }
    }
    // For edges only the presence of each key is checked here; the label that was converted to
    // text is compared by value further down.
    for (size_t i = 0; i < source["edges"].size(); ++i) {
        for (const auto& [key, value] : source["edges"][i].items()) {
            ASSERT_TRUE(saved["edges"][i].contains(key)) << key;
        }
    }
    EXPECT_EQ(saved["generator"], source["generator"]);
    EXPECT_EQ(saved["nodes"][0]["color"], "#ff8800");
    EXPECT_EQ(saved["nodes"][2]["subpath"], "#Goals");
    EXPECT_EQ(saved["nodes"][3]["url"], "https://jsoncanvas.org/");
    EXPECT_EQ(saved["nodes"][0]["background"], "images/bg.png");
    EXPECT_EQ(saved["edges"][1]["label"], "3");

    // Unknown keys follow the known ones, in their original order.
    auto text_node = first.find("\"id\": \"0a1b2c3d4e5f6071\"");
    // Both searches begin at this card's id, so the keys of earlier cards cannot match.
    auto known_end = first.find("\"locked\": false", text_node);
    EXPECT_LT(known_end, first.find("\"url\"", text_node));
}

TEST(CanvasDocumentTest, ShapeKindAndFlowchartCycle) {
    // Names are matched exactly, including case. An absent, empty or unknown shape counts as
    // "rect", so a file with a shape this code does not know still gets a usable kind.
    struct ShapeCase {
        std::optional<std::string> shape;
        const char* kind;
    } shapes[] = {
        {std::nullopt, "rect"},
        {"Diamond", "rect"},
        {"", "rect"},
        {"hexagon", "rect"},
        {"plain_text", "plain_text"},
        {"diamond", "diamond"},
        {"terminator", "terminator"},
        {"subroutine", "subroutine"},
        {"parallelogram", "parallelogram"},
    };
    for (const auto& c : shapes) {
        CanvasNode n{.shape = c.shape};
        EXPECT_EQ(n.shape_kind(), c.kind) << c.shape.value_or("<absent>");
    }
    // The cycle runs from no shape or "rect" to terminator, diamond, parallelogram, subroutine and
    // back to no shape. It ends in an absent value and not in "rect", though both have the same
    // kind. Shapes outside the cycle, and names in the wrong case, go to the absent value as well.
    struct CycleCase {
        std::optional<std::string> from;
        std::optional<std::string> to;
    } cycle[] = {
        {std::nullopt, "terminator"}, {"rect", "terminator"},          {"terminator", "diamond"},
        {"diamond", "parallelogram"}, {"parallelogram", "subroutine"}, {"subroutine", std::nullopt},
        {"plain_text", std::nullopt}, {"Terminator", std::nullopt},
    };
    for (const auto& c : cycle) {
        EXPECT_EQ(next_flowchart_shape(c.from), c.to) << c.from.value_or("<absent>");
    }
}

TEST(CanvasDocumentTest, RoutingToggle) {
    CanvasEdge e;
    // Only the exact lowercase word counts as switched on, so the first toggle replaces this
    // spelling with the proper one and does not clear it.
    e.routing = "ORTHOGONAL";
    e.next_routing_mode();
    EXPECT_EQ(e.routing, "orthogonal");
    e.next_routing_mode();
    EXPECT_EQ(e.routing, std::nullopt);
    e.next_routing_mode();
    EXPECT_EQ(e.routing, "orthogonal");
}

TEST(CanvasDocumentTest, CopiesShareRecordsAndCompareByValue) {
    CanvasDocument a;
    for (int i = 0; i < 100; ++i) {
        a.nodes.push_back({.id = fmt::format("n{}", i), .type = "text"});
    }
    CanvasDocument b = a;
    // Equal addresses show that copying the document did not copy this record.
    EXPECT_EQ(&a.nodes[42], &b.nodes[42]);
    // edit() has to give b its own record before the write; otherwise the change would show
    // through in a.
    b.nodes.edit(42).x = 5.0f;
    EXPECT_EQ(a.nodes[42].x, 0.0f);
    EXPECT_NE(a, b);
    // The two records are now separate objects with equal contents, so this equality can only come
    // from comparing values.
    b.nodes.edit(42).x = 0.0f;
    EXPECT_EQ(a, b);
}

TEST(CanvasWriterTest, DamagedFilesFailCleanlyOrRoundTrip) {
    // Every damaged variant of the fixture either fails to read or, when it
    // still reads, saves to text that reads back to the same document.
    std::string original = slurp(OMBRIX_TEST_DATA_DIR "/json_canvas_fixture.canvas");
    // The C++ standard fixes the sequence that mt19937 gives for a seed, so a failing round can be
    // repeated exactly.
    std::mt19937 random(3);
    // Besides JSON punctuation, digits and letters of the literals, the set has a control byte and
    // the three bytes of one UTF-8 character. They are picked singly, so the damage also produces
    // broken UTF-8.
    const std::string alphabet = "{}[],:\"\\0123456789.eE-+ntfaluxy \n\x01\xe4\xb8\xad";
    int read_back = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = original;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // The remainder needs a text that is not empty. A round makes at most three edits of
            // at most eight erased bytes, so the fixture must be longer than 24 bytes.
            size_t at = random() % damaged.size();
            switch (random() % 3) {
                case 0:
                    damaged[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    damaged.erase(at, 1 + random() % 8);
                    break;
                default:
                    damaged.insert(at, 1, alphabet[random() % alphabet.size()]);
            }
        }
        UuidGenerator ids(static_cast<uint64_t>(round));
        auto doc = read_canvas_document(damaged, ids);
        if (!doc) continue;
        ++read_back;
        const std::string saved = doc->to_json_pretty();
        auto again = read_canvas_document(saved, ids);
        // A failure must end the test here, since the next check dereferences the result. That
        // check compares texts and not documents, because the first read may hold fractions that
        // saving has already rounded.
        ASSERT_TRUE(again.has_value()) << again.error().full_message();
        // Saved, it reads back to what it says (positions come back whole).
        EXPECT_EQ(again->to_json_pretty(), saved);
    }
    // Without this check the test would also pass if the reader refused every variant and no round
    // trip was ever tried.
    EXPECT_GT(read_back, 0);
}

TEST(CanvasWriterTest, FixedDecimalsMatchFmt) {
    // The list covers exact halfway cases (0.25, 2.5), small negatives that round to zero, and
    // very large values. Whatever fmt does with ties and with the sign of zero, Fixed has to do
    // the same.
    std::vector<float> values = {0.0f,   -0.0f,       0.05f, 0.25f,   0.75f,   -0.04f,
                                 -0.05f, 2.5f,        3.5f,  -2.5f,   1e7f,    1e15f,
                                 -1e20f, 123456.789f, 0.95f, FLT_MAX, -FLT_MAX};
    std::mt19937 random(1);
    std::uniform_real_distribution<float> spread(-5e5f, 5e5f);
    for (int i = 0; i < 20000; ++i) values.push_back(spread(random));
    // Steps of 0.05 from 0 to 99.95 put every second value on or very near a tie at one decimal.
    for (int i = 0; i < 2000; ++i) values.push_back(static_cast<float>(i) / 20.0f);
    for (float v : values) {
        EXPECT_EQ(fmt::format("{}", Fixed{v}), fmt::format("{:.1f}", v)) << v;
        EXPECT_EQ(fmt::format("{}", Fixed{v, 0}), fmt::format("{:.0f}", v)) << v;
    }
    // Beyond the float range, and not a number: clamped, never "inf" or "nan".
    struct Case {
        // The input is a double so that finite values beyond FLT_MAX, such as 1e39, can be passed
        // without becoming infinite first.
        double value;
        float written_as;
    } clamped[] = {
        {INFINITY, FLT_MAX}, {-INFINITY, -FLT_MAX}, {1e39, FLT_MAX},
        {-6.8e38, -FLT_MAX}, {NAN, 0.0f},
    };
    for (const Case& c : clamped) {
        EXPECT_EQ(fmt::format("{}", Fixed{c.value}), fmt::format("{:.1f}", c.written_as))
            << c.value;
        EXPECT_EQ(fmt::format("{}", Fixed{c.value, 0}), fmt::format("{:.0f}", c.written_as));
    }
}

namespace {

// The members of JSON Canvas 1.0 and the JSON type each must have when
// present; `required` members must be present.
struct FieldRule {
    std::string_view key;
    enum { String, Integer } type;
    bool required = false;
};

// Keys that are not in the table go unchecked, so additional members such as "locked" do not count
// as violations.
constexpr FieldRule kNodeRules[] = {
    {"id", FieldRule::String, true},     {"type", FieldRule::String, true},
    {"x", FieldRule::Integer, true},     {"y", FieldRule::Integer, true},
    {"width", FieldRule::Integer, true}, {"height", FieldRule::Integer, true},
    {"color", FieldRule::String},        {"text", FieldRule::String},
    {"file", FieldRule::String},         {"subpath", FieldRule::String},
    {"url", FieldRule::String},          {"label", FieldRule::String},
    {"background", FieldRule::String},   {"backgroundStyle", FieldRule::String},
};
constexpr FieldRule kEdgeRules[] = {
    {"id", FieldRule::String, true},     {"fromNode", FieldRule::String, true},
    {"toNode", FieldRule::String, true}, {"fromSide", FieldRule::String},
    {"toSide", FieldRule::String},       {"fromEnd", FieldRule::String},
    {"toEnd", FieldRule::String},        {"color", FieldRule::String},
    {"label", FieldRule::String},
};

// Every place where a canvas file breaks the JSON Canvas 1.0 field types,
// as "nodes[2].x: …"; empty for a valid file.
std::vector<std::string> json_canvas_violations(const ombrix::core::Json& root) {
    std::vector<std::string> found;
    auto check = [&](const char* list, std::span<const FieldRule> rules) {
        // A list may be left out altogether, but one that is present must be an array, since the
        // loop below goes through it by index.
        if (!root.contains(list)) return;
        const auto& items = root[list];
        if (!items.is_array()) {
            found.push_back(std::string(list) + " is not an array");
            return;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            for (const FieldRule& rule : rules) {
                std::string where = fmt::format("{}[{}].{}", list, i, rule.key);
                std::string key(rule.key);
                if (!items[i].contains(key)) {
                    if (rule.required) found.push_back(where + " is missing");
                    continue;
                }
                const auto& value = items[i][key];
                // Strings are not converted: a position of "10" is reported, and so is 10.5, as
                // "nodes[0].x is 10.5".
                bool fits = rule.type == FieldRule::String
                                ? value.is_string()
                                : value.is_number_integer() || value.is_number_unsigned();
                if (!fits) found.push_back(where + " is " + value.dump());
            }
            // Which content member is needed depends on the card's type, which the table's fixed
            // `required` flag cannot express. Edges pass through here too; one without a type gets
            // an empty string and matches neither case.
            const auto& type = items[i].value("type", std::string());
            if (type == "text" && !items[i].contains("text"))
                found.push_back(list + std::string(" text missing"));
            if (type == "file" && !items[i].contains("file"))
                found.push_back(list + std::string(" file missing"));
        }
    };
    check("nodes", kNodeRules);
    check("edges", kEdgeRules);
    return found;
}

}  // namespace

TEST(CanvasWriterTest, SavedSampleKeepsTheJsonCanvasFieldTypes) {
    std::string original = slurp(OMBRIX_TEST_DATA_DIR "/json_canvas_sample.canvas");
    ASSERT_FALSE(original.empty());
    // The sample is checked first, so that a violation found after saving must come from reading
    // or writing it.
    ASSERT_EQ(json_canvas_violations(ombrix::core::parse_json_strict(original).value()),
              std::vector<std::string>{})
        << "the sample itself is valid";
    std::string saved = read_or_die(original).to_json_pretty();
    EXPECT_EQ(json_canvas_violations(ombrix::core::parse_json_strict(saved).value()),
              std::vector<std::string>{})
        << saved;
    EXPECT_EQ(read_or_die(saved), read_or_die(original)) << "our reader takes the saved form";
}

// Cards' positions and sizes are whole numbers in the file, as JSON Canvas
// requires: a fraction (from a drag, a zoom, another program) is rounded to
// the nearest, halves away from zero.
TEST(CanvasWriterTest, NumbersAndAbsentMembers) {
    // The read-back column shows the loss: -12.5 is written as -13 and stays -13. The float
    // nearest to 1e13 is 9999999827968, so that is what is written. -0.4 rounds to zero and is
    // written without a minus sign.
    struct Case {
        float value;
        std::string written;
        float read_back;
    } cases[] = {
        {-300.0f, "-300", -300.0f},
        {0.0f, "0", 0.0f},
        {260.0f, "260", 260.0f},
        {-12.5f, "-13", -13.0f},
        {0.25f, "0", 0.0f},
        {140.5f, "141", 141.0f},
        {140.49f, "140", 140.0f},
        {-0.4f, "0", 0.0f},
        {1e13f, "9999999827968", 9999999827968.0f},
        {1e-7f, "0", 0.0f},
        {16777216.0f, "16777216", 16777216.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Each value is tried in all four fields through a pointer to member, so that one field
        // with a rounding rule of its own would show.
        for (float CanvasNode::*field :
             {&CanvasNode::x, &CanvasNode::y, &CanvasNode::width, &CanvasNode::height}) {
            CanvasDocument doc;
            doc.nodes.push_back({.id = "a", .type = "text", .text = "t"});
            doc.nodes.edit(0).*field = c.value;
            std::string text = doc.to_json_pretty();
            // The colon before and the comma after make the number match as a whole. The pattern
            // does not name the field; reading the same field back on the next line does that.
            EXPECT_NE(text.find(": " + c.written + ",\n"), std::string::npos) << text;
            EXPECT_EQ(read_or_die(text).nodes[0].*field, c.read_back);
        }
    }
    CanvasDocument bare;
    bare.nodes.push_back({.id = "a", .type = "text"});
    bare.edges.push_back({.id = "e", .from_node = "a", .to_node = "b"});
    bare.nodes.edit(0).vector_paths = std::vector<CanvasVectorPath>{{.points = {{0, 0}, {1, 1}}}};
    std::string text = bare.to_json_pretty();
    // No id or value in this document contains the word, so any match would be an absent member
    // written out.
    EXPECT_EQ(text.find("null"), std::string::npos) << "absent members are left out\n" << text;
    EXPECT_EQ(read_or_die(text), bare);
}
}  // namespace canvas_writer_test
