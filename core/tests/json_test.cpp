/*
 * Checks the strict JSON reader, the pretty and compact writers, and two small helpers that take
 * values out of parsed documents. Bad text must give an error that says where or why, while good
 * text must keep its number types and key order and survive being written and read again. The
 * tests share no state and each builds its own documents.
 */
#include <gtest/gtest.h>

#include "ombrix/core/json.hpp"

namespace json_test {

using namespace ombrix::core;

TEST(JsonTest, StrictReaderRefusesWhatLooseReadersAccept) {
    struct Case {
        const char* text;
        const char* error_part;
    } cases[] = {
        {R"({"a": 1, "a": 2})", "duplicate key \"a\""},
        {R"({"a": {"b": 1, "b": 1}})", "duplicate key \"b\""},
        {R"({"a": 1} x)", "line 1"},
        {"{\n  \"a\": tru\n}", "line 2"},
        {"", "line 1"},
        {R"([1, 2,])", "Invalid JSON"},
    };
    for (const auto& c : cases) {
        auto result = parse_json_strict(c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_NE(result.error().message().find(c.error_part), std::string::npos)
            << c.text << " → " << result.error().message();
        EXPECT_EQ(result.error().kind(), ErrorKind::Invalid) << c.text;
    }
}

TEST(JsonTest, KeepsIntegersAndFloatsApartAndKeyOrder) {
    auto doc = parse_json_strict(R"({"z": 1, "a": 1.0, "m": -3, "big": 18446744073709551615})");
    ASSERT_TRUE(doc.has_value());
    // The largest value in this text, 2^64 - 1, fits an unsigned 64-bit integer but not a signed
    // one.
    EXPECT_TRUE((*doc)["z"].is_number_integer());
    EXPECT_TRUE((*doc)["a"].is_number_float());
    std::vector<std::string> keys;
    for (auto it = doc->begin(); it != doc->end(); ++it) keys.push_back(it.key());
    // The keys come in the order of the text; sorted, they would be a, big, m, z.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "big"}));
}

TEST(JsonTest, PrettyWriterFormat) {
    Json doc = Json::object();
    doc["name"] = "笔记 \"q\"\n";
    doc["ratio"] = 0.5f;
    // Widening 0.1f gives about 0.10000000149, yet the expected text is 0.1, the short form of the
    // float.
    doc["width"] = static_cast<double>(0.1f);
    // The ".0" is kept so that the value reads back as a float, not an integer.
    doc["whole"] = 3.0;
    doc["exact"] = 0.1;
    doc["list"] = Json::array({1, 2});
    doc["empty_list"] = Json::array();
    doc["empty_obj"] = Json::object();
    const char* expected = R"({
  "name": "笔记 \"q\"\n",
  "ratio": 0.5,
  "width": 0.1,
  "whole": 3.0,
  "exact": 0.1,
  "list": [
    1,
    2
  ],
  "empty_list": [],
  "empty_obj": {}
})";
    EXPECT_EQ(write_json_pretty(doc), expected);
    EXPECT_EQ(write_json_compact(Json::array({1, "a", nullptr, true})), R"([1,"a",null,true])");
}

TEST(JsonTest, WriteThenReadRoundTrips) {
    auto doc = parse_json_strict(R"({"a":[1,2.5,{"b":null}],"c":"\u0001x","d":false})");
    ASSERT_TRUE(doc.has_value());
    auto again = parse_json_strict(write_json_pretty(*doc));
    ASSERT_TRUE(again.has_value());
    // Documents are compared, not texts, as the pretty layout differs from the input. The control
    // character has to be escaped again on writing, because JSON forbids it raw inside a string.
    EXPECT_EQ(*doc, *again);
}

TEST(JsonTest, RecordFieldReadsObjectsAndArrays) {
    auto as_object = parse_json_strict(R"({"x": 1, "y": 2})").value();
    auto as_array = parse_json_strict(R"([1, 2])").value();
    // An object is searched by name and an array by position; a position past the end gives a null
    // pointer.
    EXPECT_EQ(*record_field(as_object, "y", 1), 2);
    EXPECT_EQ(*record_field(as_array, "y", 1), 2);
    EXPECT_EQ(record_field(as_array, "z", 2), nullptr);
}

TEST(JsonTest, UnitVariantNames) {
    // A variant is a plain string or an object with one key whose value is null. Another value, a
    // second key or a number gives no name.
    EXPECT_EQ(unit_variant_name(Json("Dark")), "Dark");
    EXPECT_EQ(unit_variant_name(parse_json_strict(R"({"Light": null})").value()), "Light");
    EXPECT_FALSE(unit_variant_name(parse_json_strict(R"({"Light": 1})").value()).has_value());
    EXPECT_FALSE(
        unit_variant_name(parse_json_strict(R"({"A": null, "B": null})").value()).has_value());
    EXPECT_FALSE(unit_variant_name(Json(3)).has_value());
}
}  // namespace json_test
