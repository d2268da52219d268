/*
 * Checks how YAML text is read, at three levels. resolve_plain_scalar turns one unquoted scalar
 * into a typed value, parse_yaml_node gives a tree that still knows styles, tags and duplicate
 * keys, and parse_yaml_document gives resolved YamlValue data. Most value tests go through parsed
 * and compare with a value built by seq, map and str, so the type of a scalar counts as well as
 * its text. The rest cover refusals: malformed input, wrong document counts, bad aliases and input
 * that would grow or nest too far.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ombrix/core/yaml.hpp"

namespace ombrix::core::yaml_reader_test {
namespace {

YamlValue seq(std::initializer_list<YamlValue> items) {
    return YamlSequence(items);
}

YamlValue map(std::initializer_list<std::pair<YamlValue, YamlValue>> entries) {
    return YamlMapping(entries);
}

// Makes the string type explicit, since a char pointer also converts to bool in C++.
YamlValue str(const char* s) {
    return std::string(s);
}

// A parse error is recorded as a failure that does not stop the test, and a default value is
// returned so that the caller's comparison can still run.
YamlValue parsed(std::string_view text) {
    auto value = parse_yaml_document(text);
    EXPECT_TRUE(value.has_value()) << text << ": " << (value ? "" : value.error().message());
    return value ? *value : YamlValue{};
}

struct PlainCase {
    const char* text;
    YamlValue expected;
};

TEST(YamlSchema, PlainScalarsResolveByTheCoreSchema) {
    // A near miss falls back to a string and is not an error. A leading zero does not mean octal,
    // so 007 is 7, while 0o17 is 8 + 7 = 15 and 0x1F is 16 + 15 = 31; the prefixes must be lower
    // case and take no sign. 9223372036854775808 is one more than int64_t can hold and stays a
    // string instead of turning into a rounded double, as does 1e400, which is beyond the range of
    // double.
    const PlainCase cases[] = {
        {"", YamlNull{}},
        {"~", YamlNull{}},
        {"null", YamlNull{}},
        {"Null", YamlNull{}},
        {"NULL", YamlNull{}},
        {"nULL", str("nULL")},
        {"true", true},
        {"True", true},
        {"TRUE", true},
        {"false", false},
        {"FALSE", false},
        {"yes", str("yes")},
        {"on", str("on")},
        {"0", int64_t{0}},
        {"-17", int64_t{-17}},
        {"+17", int64_t{17}},
        {"007", int64_t{7}},
        {"0o17", int64_t{15}},
        {"0x1F", int64_t{31}},
        {"0x1f", int64_t{31}},
        {"0X1F", str("0X1F")},
        {"-0x1F", str("-0x1F")},
        {"0o8", str("0o8")},
        {"1_000", str("1_000")},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", str("9223372036854775808")},
        {"0xFFFFFFFFFFFFFFFFF", str("0xFFFFFFFFFFFFFFFFF")},
        {"1.5", 1.5},
        {"-1.5", -1.5},
        {"+.5", 0.5},
        {"1.", 1.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2.5e+2", 250.0},
        {".", str(".")},
        {"1e", str("1e")},
        {"e3", str("e3")},
        {"1e400", str("1e400")},
        {".inf", HUGE_VAL},
        {"-.Inf", -HUGE_VAL},
        {"+.INF", HUGE_VAL},
        {".iNf", str(".iNf")},
        {"2026-08-23", str("2026-08-23")},
        {"1:30", str("1:30")},
        {"hello world", str("hello world")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_plain_scalar(c.text), c.expected) << c.text;
    }
    // NaN is not equal to itself, so it cannot go through the table's comparison; its type and
    // isnan are checked instead.
    auto nan = resolve_plain_scalar(".NaN");
    ASSERT_TRUE(std::holds_alternative<double>(nan.data));
    EXPECT_TRUE(std::isnan(std::get<double>(nan.data)));
    EXPECT_EQ(resolve_plain_scalar("-.nan"), str("-.nan"));
}

TEST(YamlReader, QuotedAndBlockScalarsAreAlwaysStrings) {
    // The block scalar under e keeps its final line feed, so its value is "5\n" and not the number
    // 5.
    EXPECT_EQ(parsed("a: 'null'\nb: \"12\"\nc: 'true'\nd: ''\ne: |\n  5\n"),
              map({{str("a"), str("null")},
                   {str("b"), str("12")},
                   {str("c"), str("true")},
                   {str("d"), str("")},
                   {str("e"), str("5\n")}}));
}

TEST(YamlReader, KeepsScalarStyleAndTagInTheNodeTree) {
    // Entries are read by position, in document order. The "|-" scalar drops its last line feed
    // and keeps the inner one, while ">" joins its two lines with a space and keeps one line feed
    // at the end.
    auto node = parse_yaml_node("a: ~\nb: '~'\nc: !Thing x\nd: |-\n  l1\n  l2\ne: >\n  f1\n  f2\n");
    ASSERT_TRUE(node);
    ASSERT_EQ(node->kind, YamlNode::Kind::Mapping);
    ASSERT_EQ(node->mapping_size(), 5u);
    // Both scalars have the text "~"; only the style tells the null in a from the string in b.
    EXPECT_TRUE(node->value_at(0).is_plain_null());
    EXPECT_FALSE(node->value_at(1).is_plain_null());
    EXPECT_EQ(node->value_at(1).style, YamlScalarStyle::SingleQuoted);
    EXPECT_EQ(node->value_at(2).tag, "!Thing");
    EXPECT_EQ(node->value_at(2).text, "x");
    EXPECT_EQ(node->value_at(3).style, YamlScalarStyle::Literal);
    EXPECT_EQ(node->value_at(3).text, "l1\nl2");
    EXPECT_EQ(node->value_at(4).style, YamlScalarStyle::Folded);
    EXPECT_EQ(node->value_at(4).text, "f1 f2\n");
}

TEST(YamlReader, TagsBecomeTaggedValuesOrApplyTheirStandardMeaning) {
    // An application's own tag wraps the value that the content would have without it, so !Thing 5
    // holds an integer and !Thing '5' a string. A tag with no content wraps null.
    EXPECT_EQ(parsed("!Thing x"), make_yaml_tagged("!Thing", str("x")));
    EXPECT_EQ(parsed("!Thing 5"), make_yaml_tagged("!Thing", int64_t{5}));
    EXPECT_EQ(parsed("!Thing '5'"), make_yaml_tagged("!Thing", str("5")));
    EXPECT_EQ(parsed("!Thing"), make_yaml_tagged("!Thing", YamlNull{}));
    EXPECT_EQ(parsed("!Set [a]"), make_yaml_tagged("!Set", seq({str("a")})));
    // Binary data keeps its tag and its encoded text; it is not decoded.
    EXPECT_EQ(parsed("!!binary aGk="), make_yaml_tagged("!!binary", str("aGk=")));
    EXPECT_EQ(parsed("!<tag:example.com,2000:app/x> 1"),
              make_yaml_tagged("tag:example.com,2000:app/x", int64_t{1}));
    // A lone "!" turns off plain scalar resolution, so 12 stays text. The standard tags below are
    // applied and then disappear: !!int even turns a quoted '12' into a number.
    EXPECT_EQ(parsed("! 12"), str("12"));
    EXPECT_EQ(parsed("!!str 12"), str("12"));
    EXPECT_EQ(parsed("!!int '12'"), int64_t{12});
    EXPECT_EQ(parsed("!!float 2"), 2.0);
    EXPECT_EQ(parsed("!!null ''"), YamlNull{});
    EXPECT_EQ(parsed("!!seq [1]"), seq({int64_t{1}}));
    // Each input pairs a standard tag with content that cannot have that type, which is an error
    // and not a fallback to a string.
    for (const char* bad : {"!!int abc", "!!bool yes", "!!map [1]", "!!seq x", "!!str [a]"}) {
        EXPECT_FALSE(parse_yaml_document(bad)) << bad;
    }
}

TEST(YamlReader, MappingsKeepDocumentOrderAndAnyScalarKey) {
    // Keys are resolved like values, so 1, ~ and true become an integer, a null and a boolean,
    // while the quoted 'q' is a string.
    EXPECT_EQ(parsed("z: 1\n1: 2\n~: 3\ntrue: 4\n'q': 5\n"), map({{str("z"), int64_t{1}},
                                                                  {int64_t{1}, int64_t{2}},
                                                                  {YamlNull{}, int64_t{3}},
                                                                  {true, int64_t{4}},
                                                                  {str("q"), int64_t{5}}}));
    EXPECT_EQ(parsed("{a: [1, {b: c}], 中文: 值}"),
              map({{str("a"), seq({int64_t{1}, map({{str("b"), str("c")}})})},
                   {str("中文"), str("值")}}));
}

TEST(YamlReader, RejectsDuplicateAndComplexKeysWhenResolving) {
    EXPECT_FALSE(parse_yaml_document("a: 1\na: 2\n"));
    EXPECT_TRUE(parse_yaml_document("1: x\n'1': y\n"));  // an int and a string differ
    // Forty distinct keys, k0 to k39, must be accepted. The repeated k7 then has 32 other keys
    // between it and its first use, so comparing neighbours would not find it.
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += 'k';
        many += std::to_string(i);
        many += ": v\n";
    }
    EXPECT_TRUE(parse_yaml_document(many));
    EXPECT_FALSE(parse_yaml_document(many + "k7: again\n"));
    EXPECT_FALSE(parse_yaml_document("? [a, b]\n: c\n"));
    // The node tree itself keeps duplicates for readers with their own rules.
    auto node = parse_yaml_node("a: 1\na: 2\n");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->mapping_size(), 2u);
}

TEST(YamlReader, AliasesBecomeCopies) {
    EXPECT_EQ(parsed("a: &x [1, 2]\nb: *x\nc: &s hi\nd: *s\n"),
              map({{str("a"), seq({int64_t{1}, int64_t{2}})},
                   {str("b"), seq({int64_t{1}, int64_t{2}})},
                   {str("c"), str("hi")},
                   {str("d"), str("hi")}}));
    // An alias needs an anchor defined before it, and it may not refer to the collection that it
    // is itself inside.
    EXPECT_FALSE(parse_yaml_document("a: *missing\n"));
    EXPECT_FALSE(parse_yaml_document("a: &x [*x]\n"));
}

TEST(YamlReader, AliasBombIsRefused) {
    std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x]\n";
    char prev = 'a';
    // Each line lists the one before it nine times. The first holds 9 scalars, the second 81, and
    // the tenth, j, would expand to 9 to the power of 10, about 3.5 billion, from a few hundred
    // bytes of text.
    for (char name = 'b'; name <= 'j'; ++name) {
        bomb += name;
        bomb += ": &";
        bomb += name;
        bomb += " [";
        for (int i = 0; i < 9; ++i) {
            bomb += i ? ", *" : "*";
            bomb += prev;
        }
        bomb += "]\n";
        prev = name;
    }
    auto result = parse_yaml_node(bomb);
    ASSERT_FALSE(result);
    // The message is checked too, so that a plain syntax error in the generated text could not
    // pass for the size limit.
    EXPECT_NE(result.error().message().find("too many nodes"), std::string::npos)
        << result.error().message();
}

TEST(YamlReader, DeepNestingIsRefused) {
    // The limit is pinned only loosely: 100 nested sequences must parse and 10000 must be refused.
    std::string deep(10000, '[');
    deep += std::string(10000, ']');
    EXPECT_FALSE(parse_yaml_node(deep));
    std::string fine(100, '[');
    fine += std::string(100, ']');
    EXPECT_TRUE(parse_yaml_node(fine));
}

TEST(YamlReader, DocumentCountAndSyntaxErrors) {
    // The reader wants exactly one document. The first three inputs hold none, the next two hold a
    // second one after "---", and the rest are syntax errors.
    for (const char* bad :
         {"", "   \n\n", "# only a comment\n", "a: 1\n---\nb: 2\n", "a: 1\n...\n---\nb\n",
          "a: [1, 2\n", "a: 'open\n", "a:\n\tb: 1\n", "key: - a\n", "a: b: c\n"}) {
        auto result = parse_yaml_node(bad);
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.error().kind(), ErrorKind::Invalid) << bad;
    }
    // Duplicate keys are found only when values are resolved, yet they report the same error kind
    // as bad syntax.
    auto duplicate = parse_yaml_document("a: 1\na: 2\n");
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().kind(), ErrorKind::Invalid);
    auto error = parse_yaml_node("a: 1\nb: [x\n");
    ASSERT_FALSE(error);
    EXPECT_NE(error.error().message().find("line"), std::string::npos);
    EXPECT_TRUE(parse_yaml_node("---\na: 1\n...\n"));
    // An explicit "---" starts a document even with nothing after it, so this is one null
    // document, unlike the empty input above.
    EXPECT_EQ(parsed("---\n"), YamlNull{});
}

TEST(YamlReader, InvalidUtf8AndControlCharactersAreErrors) {
    // The first input is not valid UTF-8; the second is valid, but contains a control character
    // that YAML does not allow.
    EXPECT_FALSE(parse_yaml_node("a: \xff\xfe\n"));
    EXPECT_FALSE(parse_yaml_node(std::string("a: b\x01\n")));
}

}  // namespace
}  // namespace ombrix::core::yaml_reader_test
