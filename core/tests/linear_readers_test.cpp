// Readers linear in their input, and documents of any depth never
// overflowing the stack.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "ombrix/core/json.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::core::linear_readers_test {
namespace {

// Builds an object without spaces, exactly as the compact writer does, so texts can be compared
// directly: object_of(2) gives {"k0":0,"k1":1}.
std::string object_of(size_t keys) {
    std::string text = "{";
    for (size_t i = 0; i < keys; ++i) {
        if (i > 0) text += ',';
        text += fmt::format("\"k{}\":{}", i, i);
    }
    return text + "}";
}

TEST(LinearJson, ManyKeysKeepOrderAndDuplicatesAreStillRefused) {
    // Comparing each key with all earlier ones would take about 200 million comparisons for this
    // many keys.
    auto read = parse_json_strict(object_of(20'000));
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->size(), 20'000u);
    size_t i = 0;
    for (auto it = read->begin(); it != read->end(); ++it, ++i) {
        ASSERT_EQ(it.key(), fmt::format("k{}", i));
        ASSERT_EQ(it.value().get<size_t>(), i);
    }
    // A duplicate found through the key set and through the direct check.
    for (size_t keys : {size_t{3}, size_t{20}, size_t{5000}}) {
        std::string text = object_of(keys);
        // Dropping the closing brace makes room for one more member: with 3 keys the text ends in
        // "k2":2,"k1":0}.
        text.pop_back();
        text += ",\"k1\":0}";
        auto dup = parse_json_strict(text);
        ASSERT_FALSE(dup) << keys;
        EXPECT_EQ(dup.error().message(), "Invalid JSON: duplicate key \"k1\"");
    }
    // Sibling objects start with no keys, whatever came before them.
    std::string siblings = "[";
    // The siblings share the names k0, k1 and so on, so keys left over from one object would make
    // the next look like a duplicate.
    for (size_t keys : {size_t{100}, size_t{100}, size_t{3}}) {
        siblings += object_of(keys);
        siblings += ',';
    }
    siblings += "[1,[]],";
    siblings += object_of(40);
    siblings += ']';
    auto read_siblings = parse_json_strict(siblings);
    ASSERT_TRUE(read_siblings) << read_siblings.error().message();
    // Comparing the written text checks values, order and nesting at once.
    EXPECT_EQ(write_json_compact(*read_siblings), siblings);
    // The opposite case: a small object after a large one must still find its own duplicate.
    std::string repeat = "[";
    repeat += object_of(100);
    repeat += R"(,{"a":1,"a":2}])";
    auto repeat_after = parse_json_strict(repeat);
    ASSERT_FALSE(repeat_after);
    EXPECT_EQ(repeat_after.error().message(), "Invalid JSON: duplicate key \"a\"");
    // Nested objects each keep their own keys.
    auto nested = parse_json_strict(R"({"a": {"a": 1, "b": {"a": 2}}, "b": [{"a": 3}, {"a": 4}]})");
    ASSERT_TRUE(nested);
    EXPECT_EQ(write_json_compact(*nested), R"({"a":{"a":1,"b":{"a":2}},"b":[{"a":3},{"a":4}]})");
}

// Objects that grow while objects inside them are read, with long keys
// (held outside the string itself) and repeats at the edges of the index.
TEST(LinearJson, NestedGrowingObjectsReadBackExactly) {
    // The padded number makes each key 30 characters long, with a difference only in the last
    // five.
    auto member_key = [](size_t i) { return fmt::format("a rather long key number {:05}", i); };
    std::string text = "{";
    for (size_t i = 0; i < 40; ++i) {
        if (i > 0) text += ',';
        // fmt writes a doubled brace as a single one, so this opens the inner object.
        text += fmt::format("\"{}\":{{", member_key(i));
        // Each inner object is read while the outer one is still unfinished, and it uses the same
        // key names. The outer object must afterwards go on with its own set of keys.
        for (size_t j = 0; j < 30; ++j) {
            if (j > 0) text += ',';
            text += fmt::format("\"{}\":[{},{{\"x\":\"{}\"}}]", member_key(j), j, i);
        }
        text += '}';
    }
    text += '}';
    auto read = parse_json_strict(text);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(write_json_compact(*read), text);

    struct Case {
        size_t keys;
        size_t repeated;  // the index of the key given again after them
    };
    // The counts lie at and just above 16 and 64, with the first or the last key repeated.
    // Case{17, 16} writes keys 0 to 16 and then key 16 again.
    for (Case c : {Case{16, 0}, Case{16, 15}, Case{17, 16}, Case{64, 63}, Case{65, 0}}) {
        std::string dup = "{\"outer\":{";
        for (size_t i = 0; i < c.keys; ++i) {
            dup += fmt::format("\"{}\":{{\"inner\":{}}},", member_key(i), i);
        }
        // The four braces come out as two, closing the inner object and the one around it.
        dup += fmt::format("\"{}\":1}}}}", member_key(c.repeated));
        auto refused = parse_json_strict(dup);
        ASSERT_FALSE(refused) << c.keys << " " << c.repeated;
        EXPECT_EQ(refused.error().message(),
                  fmt::format("Invalid JSON: duplicate key \"{}\"", member_key(c.repeated)));
    }
}

TEST(DeepJson, WrittenWithoutRecursionAndRefusedByTheReader) {
    Json deep = Json::array();
    // Follows the deepest container. Each array gets just one child, so no later push moves a
    // value that the pointer refers to.
    Json* inner = &deep;
    for (int i = 0; i < 100'000; ++i) {
        // Even steps add an object with an array under "k", two levels, and odd steps add one
        // array. With the outermost array that makes 150,001 levels.
        inner->push_back(i % 2 ? Json::array() : Json::object());
        inner = &inner->back();
        if (inner->is_object()) {
            (*inner)["k"] = Json::array();
            inner = &(*inner)["k"];
        }
    }
    std::string compact = write_json_compact(deep);
    EXPECT_GT(compact.size(), 300'000u);
    // The pretty form indents every level, so its size grows with the square
    // of the depth: a shallower document checks it.
    Json* cut = &deep;
    // Goes down 1,000 levels, through the last element of an array or the "k" of an object.
    // Putting an empty array there leaves 1,001 levels, which fit the limit of 2,000 below.
    for (int i = 0; i < 1000; ++i) cut = &(cut->is_array() ? cut->back() : (*cut)["k"]);
    *cut = Json::array();
    std::string pretty = write_json_pretty(deep);
    EXPECT_GT(pretty.size(), 1'000'000u);
    EXPECT_TRUE(parse_json_strict(pretty, {.max_depth = 2000}));
    // The compact text was written before the cut, so it still has the full depth and exceeds the
    // default limit.
    auto back = parse_json_strict(compact);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().message(), "Invalid JSON: recursion limit exceeded");
    // Within the limit the text reads back the same.
    auto shallow = parse_json_strict(compact, {.max_depth = 200'000});
    // The 150,001 levels are under the limit of 200,000, so reading them must not use the call
    // stack level by level either.
    ASSERT_TRUE(shallow);
    EXPECT_EQ(write_json_compact(*shallow), compact);
}

TEST(DeepJson, PrettyFormIsUnchanged) {
    auto doc = parse_json_strict(R"({"a": [1, {"b": []}, {}], "c": {"d": "x"}})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(write_json_pretty(*doc),
              "{\n  \"a\": [\n    1,\n    {\n      \"b\": []\n    },\n    {}\n  ],\n"
              "  \"c\": {\n    \"d\": \"x\"\n  }\n}");
    // A lone value is written without a line break at the end, and an empty array stays on one
    // line.
    EXPECT_EQ(write_json_pretty(Json(3)), "3");
    EXPECT_EQ(write_json_pretty(Json::array()), "[]");
}

TEST(LinearYaml, AliasesFindTheLatestAnchorOfTheirName) {
    auto doc = parse_yaml_node("a: &x 1\nb: *x\nc: &x 2\nd: *x\n");
    ASSERT_TRUE(doc) << doc.error().message();
    auto value = to_yaml_value(*doc);
    ASSERT_TRUE(value);
    // The alias at b comes before the second &x and keeps 1, while d takes 2. The output holds the
    // values themselves, with no anchors or aliases.
    EXPECT_EQ(write_yaml(*value).value(), "a: 1\nb: 1\nc: 2\nd: 2\n");
    auto unknown = parse_yaml_node("a: *nope\n");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().message().find("unknown anchor \"nope\""), std::string::npos);
    // Many anchors, each used once.
    std::string many;
    for (int i = 0; i < 20'000; ++i) {
        many += fmt::format("k{}: &a{} v\nr{}: *a{}\n", i, i, i, i / 2);
    }
    auto big = parse_yaml_node(many);
    ASSERT_TRUE(big) << big.error().message();
    // Each round adds two entries, so k7 is at index 14 and r7 at 15. r7 refers to a3, which an
    // earlier round has defined.
    EXPECT_EQ(big->mapping_size(), 40'000u);
    for (size_t i : {size_t{0}, size_t{1}, size_t{7'777}, size_t{19'999}}) {
        EXPECT_EQ(big->value_at(2 * i + 1).text, "v");
    }
}

TEST(LinearYaml, AnchorsRedefinedAfterManyOthersWinForLaterAliases) {
    std::string text;
    for (int i = 0; i < 3'000; ++i) text += fmt::format("k{}: &a{} v{}\n", i, i, i);
    // Every seventh anchor is defined again as a sequence instead of a scalar, so the kind of a
    // node shows which definition an alias found.
    for (int i = 0; i < 3'000; i += 7) text += fmt::format("n{}: &a{} [w{}]\n", i, i, i);
    for (int i = 0; i < 3'000; ++i) text += fmt::format("r{}: *a{}\n", i, i);
    auto doc = parse_yaml_node(text);
    ASSERT_TRUE(doc) << doc.error().message();
    // Steps of 7 from 0 up to 2,999 give 429 redefinitions, which stand between the first anchors
    // and the aliases.
    const size_t first_alias = 3'000 + 429;
    ASSERT_EQ(doc->mapping_size(), first_alias + 3'000);
    for (size_t i = 0; i < 3'000; ++i) {
        const YamlNode& alias = doc->value_at(first_alias + i);
        ASSERT_EQ(doc->key_at(first_alias + i).text, fmt::format("r{}", i));
        // r14 must hold the sequence [w14], while r15 keeps the scalar v15.
        if (i % 7 == 0) {
            ASSERT_EQ(alias.kind, YamlNode::Kind::Sequence) << i;
            EXPECT_EQ(alias.children.at(0).text, fmt::format("w{}", i));
        } else {
            EXPECT_EQ(alias.text, fmt::format("v{}", i));
        }
    }
    // The last anchor is a2999, so a3000 is the first name past the end; it must be refused even
    // though many similar names exist.
    auto unknown = parse_yaml_node(text + "z: *a3000\n");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().message().find("unknown anchor \"a3000\""), std::string::npos);
}

}  // namespace
}  // namespace ombrix::core::linear_readers_test
