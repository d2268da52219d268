/*
 * Holds the fast canvas reader to the general one: both read the same text and must agree on
 * whether it is valid and on the resulting document. Inputs are hand-picked edge cases, very large
 * and deeply nested values, and thousands of randomly damaged copies of a real file. The last test
 * compares reading from a file with reading the same text from memory, including the errors.
 * Agreement alone does not say which answer is right, so expected results are stated in only a few
 * places.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "canvas_reader_internal.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace fast_reader_test {

using namespace ombrix::canvas;
using ombrix::core::UuidGenerator;

namespace {

// The fast reader must accept exactly what the general reader accepts and
// give the same document (ids drawn in the same order).
void expect_same_reading(const std::string& text) {
    // Two generators with the same seed give the same sequence, so cards without an id get equal
    // ids only if both readers draw them in the same order and number.
    UuidGenerator fast_ids(42), general_ids(42);
    auto fast = read_canvas_document_fast(text, fast_ids);
    auto json = ombrix::core::parse_json_strict(text);
    // Stays empty if either step fails, the strict parse or the conversion, so both kinds of
    // failure count as a refusal.
    std::optional<CanvasDocument> general;
    if (json) {
        if (auto doc = canvas_document_from_json(*json, general_ids)) general = std::move(*doc);
    }
    // The assertion leaves only this helper, not the test that called it. It also guards the
    // comparison below, which needs both documents.
    ASSERT_EQ(fast.has_value(), general.has_value()) << text;
    if (fast) {
        EXPECT_EQ(*fast, *general) << text;
    }
}

}  // namespace

TEST(FastReaderTest, AgreesWithTheGeneralReader) {
    // Covers boards, cards and connectors written as objects and as plain arrays, two spellings of
    // one key together, repeated keys, wrong types and unknown members. Numbers sit at limits:
    // 4294967295 is the largest 32-bit unsigned value, 1e39 fits a double but not a float, and
    // 1e400 fits neither. The table does not mark which cases are valid.
    const char* cases[] = {
        "{}",
        "[]",
        "[[], []]",
        "[[], [], []]",
        R"({"nodes": [{"nodeType": "file"}], "edges": [{"from": "a", "to": "b"}]})",
        R"({"nodes": [{"type": "text", "node_type": "file"}]})",
        R"({"nodes": [["a", "text", 1, 2.5, 3, 4, "t", null, 7, true, false, "diamond",
            [[[[0, 1], [1e39, -1e39]], true, 0, 4294967295]], 16, "left", "mono"]]})",
        R"({"nodes": [["a", "text", 1, 2, 3, 4, null, null, null, null, false, null, null, null,
            null, null, 1]]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [{"points": [[0, 1, 2]]}]}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [{"points": [[0]]}]}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [{"points": [], "stroke": -1}]}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [{"points": [], "fill": 1.5}]}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": null, "fontSize": null}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": {}}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [[[]]]}]})",
        R"({"nodes": [{"type": "text", "vectorPaths": [{"closed": true}]}]})",
        R"({"nodes": [{"type": "text", "text": 5}]})",
        R"({"nodes": [{"type": "text", "label": [1]}]})",
        R"({"nodes": [{"type": "text", "label": {"a": 1}}]})",
        R"({"nodes": [{"type": "text", "x": "1"}]})",
        R"({"nodes": [{"id": null, "type": "text"}]})",
        R"({"nodes": [5]})",
        R"({"nodes": {}})",
        R"({"nodes": null})",
        R"({"nodes": [], "nodes": []})",
        R"({"u": 1, "u": 2})",
        R"({"u": {"a": 1, "a": 2}})",
        R"({"u": [{"a": [1, {"b": null}]}], "nodes": [{"type": "t", "v": {"w": [[]]}, "": 0}]})",
        R"({"nodes": [{"type": "t", "url": 1, "url": 2}]})",
        R"({"edges": [{"from": "a", "fromNode": "b", "to": "c"}]})",
        R"({"edges": [{"from": "a"}]})",
        R"({"edges": [["e", "a", "b", 3, 2.5, true, "both", "orthogonal", "l", "r", "x", "y"]]})",
        R"({"edges": [["e", "a"]]})",
        R"("text")",
        "5",
        "",
        R"({} {})",
        R"({"nodes": [{"type": "t", "x": 1e400}]})",
    };
    for (const char* text : cases) expect_same_reading(text);
}

// Unknown keys of a card and keys inside a kept unknown value: thousands of
// them with a repeat at the end, and nesting at and past the strict
// reader's depth limit.
TEST(FastReaderTest, AgreesOnLargeAndDeepUnknownValues) {
    // Ends with a comma, so each use below must add one more member to be valid JSON. That last
    // member is either new or repeats a key from the start, the middle or the end of the run.
    std::string keys;
    for (int i = 0; i < 3000; ++i)
        keys += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    const std::string card = R"({"nodes": [{"type": "text", )";
    expect_same_reading(card + keys + R"("id": "a"}]})");
    expect_same_reading(card + keys + R"("k7": 0}]})");
    expect_same_reading(R"({"u": {)" + keys + R"("z": 1}})");
    expect_same_reading(R"({"u": {)" + keys + R"("k2999": 1}})");
    expect_same_reading(card + R"("v": [{)" + keys + R"("k0": 1}]}]})");
    // Depth counts every open bracket. The first text has one object and depth - 1 arrays; in the
    // second the document, the "nodes" array and the card take three levels, leaving depth - 3.
    for (size_t depth : {size_t{511}, size_t{512}, size_t{513}, size_t{2000}}) {
        // The document is one level; the unknown value the rest.
        std::string deep =
            R"({"u": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
        expect_same_reading(deep);
        // Inside a card, under "nodes": three levels before the value.
        std::string in_card =
            card + R"("v": )" + std::string(depth - 3, '[') + std::string(depth - 3, ']') + "}]}";
        expect_same_reading(in_card);
    }
    UuidGenerator ids(1);
    // One object and 512 arrays make 513 levels. The comparisons above would also pass if both
    // readers accepted this, so the refusal is checked by itself.
    EXPECT_FALSE(read_canvas_document_fast(
        R"({"u": )" + std::string(512, '[') + std::string(512, ']') + "}", ids));
}

TEST(FastReaderTest, AgreesOnDamagedFiles) {
    std::ifstream in(OMBRIX_TEST_DATA_DIR "/json_canvas_fixture.canvas");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string original = ss.str();
    // The undamaged file comes first, so that a difference here is not blamed on the damage.
    expect_same_reading(original);
    // A fixed seed makes each run damage the file in the same way, so a failure can be repeated.
    std::mt19937 random(8);
    // Mostly characters with a meaning in JSON, so that edits tend to hit structure, numbers,
    // escapes and literals rather than just change text.
    const std::string alphabet = "{}[],:\"\\0123456789.eE-+ntfaluxy \n";
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = original;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // Needs a non-empty string. An edit removes at most 8 characters and a round has at
            // most three, so a file longer than 16 characters is enough.
            size_t at = random() % damaged.size();
            if (random() % 2) {
                damaged[at] = alphabet[random() % alphabet.size()];
            } else {
                // Near the end of the text erase() removes only what is left.
                damaged.erase(at, 1 + random() % 8);
            }
        }
        expect_same_reading(damaged);
        // A failed assertion in the helper does not stop this loop; without the break one fault
        // could print thousands of damaged files.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(FastReaderTest, FilesReadInOnePassAsTheirText) {
    ombrix::testing::TempFolder dir;
    std::ifstream in(OMBRIX_TEST_DATA_DIR "/json_canvas_fixture.canvas");
    std::stringstream ss;
    ss << in.rdbuf();
    struct Case {
        std::string name;
        std::string text;
    } cases[] = {
        {"fixture", ss.str()},
        {"empty document", "{}"},
        {"missing id", R"({"nodes": [{"type": "text"}]})"},
        {"bad json", R"({"nodes": [)"},
        {"wrong type", R"({"nodes": [{"type": 5}]})"},
        {"bad utf-8", "{\"nodes\": [{\"type\": \"\xff\"}]}"},
        {"blank", ""},
    };
    for (const Case& c : cases) {
        // Equal seeds again, so the card without an id gets the same one on both paths.
        UuidGenerator file_ids(7), text_ids(7);
        auto from_file = read_canvas_document_file(dir.write(c.name + ".canvas", c.text), file_ids);
        auto from_text = read_canvas_document(c.text, text_ids);
        ASSERT_EQ(from_file.has_value(), from_text.has_value()) << c.name;
        if (from_file) {
            EXPECT_EQ(*from_file, *from_text) << c.name;
        } else if (c.name != "bad utf-8") {
            EXPECT_EQ(from_file.error().message(), from_text.error().message()) << c.name;
        }
    }
    UuidGenerator ids(1);
    auto missing = read_canvas_document_file(dir.path() / "gone.canvas", ids);
    ASSERT_FALSE(missing.has_value());
    // The path's context is looked for in full_message(), not in the message() compared above.
    EXPECT_NE(missing.error().full_message().find("Failed to read file at"), std::string::npos)
        << missing.error().full_message();
}
}  // namespace fast_reader_test
