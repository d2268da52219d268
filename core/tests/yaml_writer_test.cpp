/*
 * Checks the YAML writer in two ways: by exact output, and by reading the output back. The exact
 * tests go through written and fix the layout, the quoting, the number formats and the values that
 * write_yaml must refuse. The round trip tests write a value, parse the text again and expect an
 * equal value, for a list of awkward scalars in many positions and for random strings. They rely
 * on parse_yaml_document, so a failure there may come from the reader as well as the writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::core::yaml_writer_test {
namespace {

YamlValue seq(std::initializer_list<YamlValue> items) {
    return YamlSequence(items);
}

YamlValue map(std::initializer_list<std::pair<YamlValue, YamlValue>> entries) {
    return YamlMapping(entries);
}

// Takes a string_view so that text with a NUL inside keeps its full length when it is passed as a
// std::string.
YamlValue str(std::string_view s) {
    return std::string(s);
}

// On a write error this records a failure and returns an empty string, so the test goes on to its
// remaining cases.
std::string written(const YamlValue& value) {
    auto text = write_yaml(value);
    EXPECT_TRUE(text.has_value()) << (text ? "" : text.error().message());
    return text ? *text : std::string();
}

struct WriteCase {
    YamlValue value;
    const char* expected;
};

TEST(YamlWriter, WritesBlockStyleExactly) {
    // A sequence under a key is not indented, but one under a tag is. Text that begins with white
    // space needs an indentation indicator: "  indented" is written after "|2-" with four spaces,
    // of which the 2 marks two as layout, and the minus records that there is no final line feed.
    // In tags, characters that would break the syntax are percent-encoded, so a space becomes %20.
    // The string key '1' is quoted to stay distinct from the integer key 1.
    const WriteCase cases[] = {
        {map({{str("title"), str("Plan")},
              {str("aliases"), seq({})},
              {str("tags"), seq({str("work"), str("q3")})},
              {str("status"), str("todo")}}),
         "title: Plan\naliases: []\ntags:\n- work\n- q3\nstatus: todo\n"},
        {map({{str("empty"), map({})}, {str("n"), YamlNull{}}}), "empty: {}\nn: null\n"},
        {map({{str("outer"), map({{str("inner"), seq({int64_t{1}, true})}})}}),
         "outer:\n  inner:\n  - 1\n  - true\n"},
        {seq({map({{str("a"), int64_t{1}}, {str("b"), int64_t{2}}}), seq({str("x"), str("y")})}),
         "- a: 1\n  b: 2\n- - x\n  - y\n"},
        {map({{str("text"), str("line 1\nline 2\n")}}), "text: |\n  line 1\n  line 2\n"},
        {map({{str("text"), str("line 1\n\nline 3")}}), "text: |-\n  line 1\n\n  line 3\n"},
        {map({{str("text"), str("  indented\nnext")}}), "text: |2-\n    indented\n  next\n"},
        {map({{str("text"), str("\tx\ny")}}), "text: |2-\n  \tx\n  y\n"},
        {seq({str("a\nb")}), "- |-\n  a\n  b\n"},
        {str("top\nlevel"), "|-\n  top\n  level\n"},
        {map({{str("t"), make_yaml_tagged("!Thing", str("x"))}}), "t: !Thing x\n"},
        {map({{str("t"), make_yaml_tagged("!Set", seq({int64_t{1}}))}}), "t: !Set\n  - 1\n"},
        {map({{str("t"), make_yaml_tagged("!Rec", map({{str("k"), str("v")}}))}}),
         "t: !Rec\n  k: v\n"},
        {map({{str("t"), make_yaml_tagged("!E", seq({}))}}), "t: !E []\n"},
        {map({{str("b"), make_yaml_tagged("!!binary", str("aGk="))}}), "b: !!binary aGk=\n"},
        {make_yaml_tagged("tag:example.com,2000:x", int64_t{1}), "!<tag:example.com%2C2000:x> 1\n"},
        {make_yaml_tagged("!a!b c", YamlNull{}), "!a%21b%20c null\n"},
        {make_yaml_tagged("!!", int64_t{1}), "!<%21%21> 1\n"},
        {map({{str("中文"), str("值 and ünïcode")}}), "中文: 值 and ünïcode\n"},
        {map({{int64_t{1}, str("one")}, {YamlNull{}, str("none")}, {str("1"), str("text")}}),
         "1: one\nnull: none\n'1': text\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.value), c.expected);
    }
}

TEST(YamlWriter, QuotesStringsThatWouldReadBackAsSomethingElse) {
    // A string stays plain unless it would be read as another type or as syntax: "a:b" is plain,
    // but "a: b" would be a mapping. Single quotes are the next choice, with inner ones doubled,
    // so 'q' becomes '''q'''. Double quotes serve text that needs escapes, such as control
    // characters, carriage returns and a byte-order mark, and also line feeds where the block form
    // is not used. The long row of nines is quoted although the reader would keep such a number as
    // a string.
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", "plain text"},
        {"null", "'null'"},
        {"~", "'~'"},
        {"", "''"},
        {"True", "'True'"},
        {"12", "'12'"},
        {"1.5", "'1.5'"},
        {"0x1F", "'0x1F'"},
        {".inf", "'.inf'"},
        {"99999999999999999999", "'99999999999999999999'"},
        {"yes", "yes"},
        {"2026-08-23", "2026-08-23"},
        {" lead", "' lead'"},
        {"trail ", "'trail '"},
        {"a: b", "'a: b'"},
        {"ends:", "'ends:'"},
        {"a:b", "a:b"},
        {"a #b", "'a #b'"},
        {"a#b", "a#b"},
        {"#tag", "'#tag'"},
        {"- item", "'- item'"},
        {"-item", "-item"},
        {"-", "'-'"},
        {"---", "'---'"},
        {"...", "'...'"},
        {"[x]", "'[x]'"},
        {"x [y]", "x [y]"},
        {"{a}", "'{a}'"},
        {"*ref", "'*ref'"},
        {"&anchor", "'&anchor'"},
        {"!tag", "'!tag'"},
        {"|", "'|'"},
        {">", "'>'"},
        {"%x", "'%x'"},
        {"@x", "'@x'"},
        {"`x`", "'`x`'"},
        {"it's", "it's"},
        {"'q'", "'''q'''"},
        {"\"q\"", "'\"q\"'"},
        {"tab\there", "'tab\there'"},
        {"bell\x07", "\"bell\\a\""},
        {"del\x7f", "\"del\\x7F\""},
        {"nel\xc2\x85", "\"nel\\N\""},
        {"ls\xe2\x80\xa8", "\"ls\\L\""},
        {"bom\xef\xbb\xbf", "\"bom\\uFEFF\""},
        {"cr\r\nlf", "\"cr\\r\\nlf\""},
        {"\n", "\"\\n\""},
        {"two\n\n", "\"two\\n\\n\""},
        {"trailing space \nx ", "\"trailing space \\nx \""},
        {"emoji 😀", "emoji 😀"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(written(str(text)), std::string(expected) + "\n") << text;
    }
}

TEST(YamlWriter, NumbersReadBackAsTheSameNumber) {
    EXPECT_EQ(written(int64_t{-42}), "-42\n");
    EXPECT_EQ(written(INT64_MIN), "-9223372036854775808\n");
    // The ".0" matters, because a bare 1 would read back as an integer. 1e+20 needs no point,
    // since the exponent already makes it a float.
    EXPECT_EQ(format_yaml_float(1.0), "1.0");
    EXPECT_EQ(format_yaml_float(-0.0), "-0.0");
    EXPECT_EQ(format_yaml_float(0.1), "0.1");
    EXPECT_EQ(format_yaml_float(1e20), "1e+20");
    EXPECT_EQ(format_yaml_float(HUGE_VAL), ".inf");
    EXPECT_EQ(format_yaml_float(-HUGE_VAL), "-.inf");
    EXPECT_EQ(format_yaml_float(std::nan("")), ".nan");
}

TEST(YamlWriter, LongKeysUseTheExplicitForm) {
    // YAML limits a key written directly before its colon to 1024 characters, so one of 1500 needs
    // the "?" form.
    std::string key(1500, 'k');
    std::string text = written(map({{str(key), str("v")}}));
    EXPECT_EQ(text, "? " + key + "\n: v\n");
}

TEST(YamlWriter, RefusesWhatYamlCannotHold) {
    EXPECT_FALSE(write_yaml(str("bad \xff")));
    // Only scalars, tagged or not, are tried as keys elsewhere; a sequence as a key is refused,
    // just as the reader rejects it.
    EXPECT_FALSE(write_yaml(map({{seq({str("a")}), str("v")}})));
    // A tagged value must own a value; a null pointer is reported as an error and is not written
    // as a YAML null.
    EXPECT_FALSE(write_yaml(YamlTagged{"!t", nullptr}));
    // A YAML node has room for one tag, so a tag directly around another tag cannot be written.
    EXPECT_FALSE(write_yaml(make_yaml_tagged("!outer", make_yaml_tagged("!inner", str("x")))));
    // None of these tags would come back as the same tagged value: "!" and the empty tag name
    // nothing, and the reader applies !!str and !!seq and then drops them.
    EXPECT_FALSE(write_yaml(make_yaml_tagged("!", str("x"))));
    EXPECT_FALSE(write_yaml(make_yaml_tagged("", str("x"))));
    EXPECT_FALSE(write_yaml(make_yaml_tagged("!!str", str("x"))));
    EXPECT_FALSE(write_yaml(make_yaml_tagged("!!seq", seq({}))));
}

// Values that stress every choice the writer makes; each must read back as
// itself, also nested in sequences, mappings and tagged values.
std::vector<YamlValue> tricky_scalars() {
    // No number here is NaN, because the round trip tests compare with equality and NaN would fail
    // against itself. The value 0.1 + 0.2 prints as 0.30000000000000004, so it shows whether
    // enough digits are written.
    std::vector<YamlValue> values = {
        YamlNull{}, true, false, int64_t{0}, int64_t{-7}, INT64_MAX, INT64_MIN,     0.0,
        -2.5,       1e-7, 1e300, 0.1 + 0.2,  HUGE_VAL,    -HUGE_VAL, 123456789.125,
    };
    // The texts fall into rough groups: words and numbers that would resolve to another type,
    // characters with a meaning in YAML, special white space and line breaks, and texts of several
    // lines whose leading, trailing or blank lines a block scalar could lose. A new special case
    // in the writer's quoting belongs here, since each entry is tried in all the shapes below.
    const char* texts[] = {
        "",
        " ",
        "  ",
        "plain",
        "null",
        "Null",
        "~",
        "true",
        "FALSE",
        "0",
        "-0",
        "+1",
        "0o7",
        "0x10",
        "1e5",
        ".5",
        ".NaN",
        ".inf",
        "1_0",
        "99999999999999999999",
        "a: b",
        "a:",
        ":a",
        "?",
        "? x",
        "-",
        "- x",
        "-x",
        "--",
        "---",
        "--- x",
        "...",
        "#",
        "a #b",
        "a# b",
        "'",
        "''",
        "\"",
        "\\",
        "[",
        "]",
        "{",
        "}",
        ",",
        "x,y",
        "&a",
        "*a",
        "!a",
        "!!a",
        "%",
        "@",
        "`",
        "|",
        ">",
        "|-",
        "é",
        "中文",
        "😀",
        "\xc2\xa0nbsp\xc2\xa0",
        "tab\t",
        "\ttab",
        "a\tb",
        "bell\x07",
        "\x7f",
        "\xc2\x85",
        "\xe2\x80\xa8",
        "\xe2\x80\xa9",
        "\xef\xbb\xbf",
        "\xef\xbf\xbe",
        "\r",
        "\r\n",
        "a\n",
        "a\nb",
        "a\nb\n",
        "a\n\n",
        "\na",
        "\n\na\n",
        " a\nb",
        "a\n b",
        "a\n  \nb",
        "  \nb",
        "a \n",
        "a\nb ",
        "a\n\tb\n",
        "# not a comment\nx",
        "line\n---\nline",
        "x\n...\n",
        "\n",
        "\n\n",
        "- a\n- b",
        "key: value\nother: 1",
        "nbsp\xc2\xa0",
        "\xe3\x80\x80ideographic",
        "a\nb\xe3\x80\x80",
        "a\nb\xe3\x80\x80\n",
    };
    for (const char* t : texts) values.push_back(str(t));
    // The length covers three letters, the NUL and six letters; as a plain char pointer the text
    // would end after "nul".
    values.push_back(str(std::string("nul\0inside", 10)));
    // Both long strings pass the 1024 character limit for a simple key, so using them as keys
    // exercises the explicit form, the second one with a line break as well.
    values.push_back(str(std::string(1200, 'x')));
    values.push_back(str(std::string(1200, 'x') + "\ny"));
    return values;
}

// Writes the value and reads it again. A failure in either step is recorded with its message, and
// a default value is returned because there is nothing to compare.
YamlValue parse_back(const YamlValue& value) {
    auto text = write_yaml(value);
    if (!text) {
        ADD_FAILURE() << "write failed: " << text.error().message();
        return {};
    }
    auto back = parse_yaml_document(*text);
    if (!back) {
        ADD_FAILURE() << "read failed: " << back.error().message() << "\n" << *text;
        return {};
    }
    return *back;
}

TEST(YamlRoundTrip, EveryTrickyValueReadsBackAsItself) {
    auto scalars = tricky_scalars();
    for (const auto& v : scalars) {
        // The place of a scalar changes how it must be written. It stands alone, in sequences, as
        // the last value of a mapping, before another key, deeper inside nested collections and
        // under a tag. The "after" key shows that a block scalar ends where it should and does not
        // take in the next line.
        std::vector<YamlValue> shapes = {
            v,
            seq({v}),
            seq({v, v}),
            map({{str("k"), v}}),
            map({{str("k"), v}, {str("after"), int64_t{1}}}),
            seq({map({{str("k"), v}, {str("n"), seq({v})}})}),
            map({{str("outer"), map({{str("inner"), seq({seq({v})})}})}}),
            map({{str("t"), make_yaml_tagged("!T", v)}}),
            seq({make_yaml_tagged("!T", seq({v}))}),
            make_yaml_tagged("!T", map({{str("k"), v}})),
        };
        // Keys must compare equal as well, which a NaN key could not do, so that case is left out
        // of the key shapes.
        if (!std::holds_alternative<double>(v.data) || !std::isnan(std::get<double>(v.data))) {
            shapes.push_back(map({{v, str("as key")}}));
            shapes.push_back(map({{make_yaml_tagged("!K", v), v}}));
        }
        for (const auto& shape : shapes) {
            EXPECT_EQ(parse_back(shape), shape) << *write_yaml(shape);
        }
    }
}

TEST(YamlRoundTrip, SurvivesTrimmingTheDocument) {
    // Front matter trims the written YAML and adds a line feed before the
    // closing line; every string must still read back the same.
    for (const auto& v : tricky_scalars()) {
        YamlValue doc = map({{str("k"), v}});
        auto text = write_yaml(doc);
        ASSERT_TRUE(text);
        // trim removes Unicode white space, so a value ending in U+3000 would lose it if it stood
        // bare at the end of the text. The line feed added below replaces the one that a "|"
        // scalar such as "a\nb\n" needs to keep its last line break.
        std::string trimmed(trim(*text));
        auto back = parse_yaml_document(trimmed + "\n");
        ASSERT_TRUE(back) << trimmed;
        EXPECT_EQ(*back, doc) << trimmed;
    }
}

// Short random strings over the characters that matter to YAML's syntax.
TEST(YamlRoundTrip, RandomShortStringsReadBackAsThemselves) {
    const char* pieces[] = {"-",        ":",        " ",    "\n",   "\t",   "#",   "'", "\"", "[",
                            "]",        "{",        "}",    ",",    "!",    "&",   "*", "|",  ">",
                            "?",        "%",        "@",    "`",    "~",    "\\",  ".", "0",  "1",
                            "e",        "x",        "n",    "null", "true", "0x",  "é", "中", "\r",
                            "\xc2\xa0", "\xc2\x85", "\x01", "---",  "...",  "inf", "+", "<<", "="};
    // The fixed seed makes the generator give the same numbers on each run, so a failing string
    // can be reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Between zero and eight pieces are joined, so the empty string is tried too.
        size_t n = rng() % 9;
        for (size_t k = 0; k < n; ++k) text += pieces[rng() % std::size(pieces)];
        // The same text serves as a key, a sequence item and a mapping value. No combination of
        // pieces spells just "v" or "t", so the random key cannot collide with the fixed ones,
        // which the reader would reject as a duplicate.
        YamlValue doc = map(
            {{str(text), seq({str(text), map({{str("k"), str(text)}})})}, {str("v"), str(text)}});
        const std::string tag = "!" + text;
        // These tags are refused by the writer, and the pieces can form one: "!" followed by
        // "null" gives !!null. Empty text is left out for a similar reason, since it would leave
        // the bare tag "!".
        bool standard = tag == "!!str" || tag == "!!null" || tag == "!!bool" || tag == "!!int" ||
                        tag == "!!float" || tag == "!!seq" || tag == "!!map";
        if (!text.empty() && !standard) {
            // Any text works as a tag after "!"; the writer escapes what it must.
            std::get<YamlMapping>(doc.data).emplace_back(str("t"),
                                                         make_yaml_tagged(tag, str(text)));
        }
        auto written_text = write_yaml(doc);
        ASSERT_TRUE(written_text) << text;
        // The text is trimmed and given one line feed, as in the test above, so random strings
        // must survive that step too.
        auto back = parse_yaml_document(std::string(trim(*written_text)) + "\n");
        ASSERT_TRUE(back) << *written_text << (back ? "" : back.error().message());
        ASSERT_EQ(*back, doc) << *written_text;
    }
}

TEST(YamlValue, CopiesOfTaggedValuesAreDeep) {
    YamlValue original = make_yaml_tagged("!T", seq({str("a")}));
    YamlValue copy = original;
    // A tagged value reaches its content through a pointer. If copies shared it, this change to
    // the copy would show up in the original as well.
    auto& inner = std::get<YamlSequence>(std::get<YamlTagged>(copy.data).value->data);
    inner.push_back(str("b"));
    EXPECT_EQ(original, make_yaml_tagged("!T", seq({str("a")})));
    EXPECT_NE(copy, original);
    // Assignment is checked apart from construction, since here the target already holds a
    // different tagged value that must be replaced.
    copy = original;
    EXPECT_EQ(copy, original);
}

TEST(YamlRoundTrip, NanStaysNan) {
    // NaN cannot be compared with equality, so this test looks at the type and isnan. The get_if
    // results are checked with ASSERT first, because a wrong type gives a null pointer that must
    // not be followed.
    auto back = parse_back(seq({std::nan("")}));
    auto* items = std::get_if<YamlSequence>(&back.data);
    ASSERT_TRUE(items && items->size() == 1);
    auto* d = std::get_if<double>(&(*items)[0].data);
    ASSERT_TRUE(d);
    EXPECT_TRUE(std::isnan(*d));
}

}  // namespace
}  // namespace ombrix::core::yaml_writer_test
