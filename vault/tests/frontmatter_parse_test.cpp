/*
 * Checks how a note's text is split into header, values and body, and which texts are left whole
 * as body. Tables of literal notes run through parse_with_header in one loop each, which compares
 * the fields and also where the body lies in the input. Further tests cover the types and order of
 * free properties, repeated keys and YAML aliases. The last two turn to unreadable_header, which
 * reports a header that is there but cannot be read, and header_change_refused, which says whether
 * a change may be written at all.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ombrix/vault/unreadable_header.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::frontmatter_parse_test {
namespace {

using core::YamlValue;

std::string str(std::string_view s) {
    return std::string(s);
}

// One note with all that must come out of it. The text is a std::string held by the table, so the
// address checks in the loop refer to storage that outlives the parsed note.
struct Recognised {
    const char* name;
    std::string text;
    // No value and an empty string are different results: title: null, Null, ~ and a bare "title:"
    // give none, while a quoted '' gives "" and a quoted 'null' gives that word. Numbers and
    // booleans keep the text as written, so 1.50 does not become 1.5.
    std::optional<std::string> title;
    std::vector<std::string> aliases;
    std::vector<std::string> tags;
    // Not always a plain slice of the text: blanks before the opening rule are dropped, and the
    // end is three dashes and one line feed, even where the note uses CRLF or stops right after
    // the dashes.
    std::string header;
    std::string body;
};

TEST(FrontmatterParse, RecognisedHeaders) {
    // The closing rule is a line break followed by three dashes, whatever comes next. The rest
    // goes to the body with its leading line breaks removed and its blanks kept: "----\nB" leaves
    // "-\nB", "--- \nB" leaves " \nB", and "---\n\r\n\n\n  Body" leaves "  Body".
    const Recognised cases[] = {
        {"flow tags and blank line before body",
         "---\ntitle: A\ntags: [x, y]\n---\n\nBody",
         "A",
         {},
         {"x", "y"},
         "---\ntitle: A\ntags: [x, y]\n---\n",
         "Body"},
        {"block lists",
         "---\naliases:\n  - One\n  - Two\ntags:\n- t\n---\nB",
         std::nullopt,
         {"One", "Two"},
         {"t"},
         "---\naliases:\n  - One\n  - Two\ntags:\n- t\n---\n",
         "B"},
        {"CRLF",
         "---\r\ntitle: A\r\ntags:\r\n- x\r\n---\r\n\r\nBody\r\nmore\r\n",
         "A",
         {},
         {"x"},
         "---\r\ntitle: A\r\ntags:\r\n- x\r\n---\n",
         "Body\r\nmore\r\n"},
        {"leading blank lines",
         "\n\n  \t\n---\ntitle: A\n---\nB",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         "B"},
        {"leading ideographic space",
         "\xe3\x80\x80---\ntitle: A\n---\nB",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         "B"},
        {"closing with four dashes",
         "---\ntitle: A\n----\nB",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         "-\nB"},
        {"closing with a trailing blank",
         "---\ntitle: A\n--- \nB",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         " \nB"},
        {"closing at the end of the text",
         "---\ntitle: A\n---",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         ""},
        {"many line breaks after closing",
         "---\ntitle: A\n---\n\r\n\n\n  Body",
         "A",
         {},
         {},
         "---\ntitle: A\n---\n",
         "  Body"},
        {"text on the opening line",
         "--- \ntitle: A\n---\n",
         "A",
         {},
         {},
         "--- \ntitle: A\n---\n",
         ""},
        {"quoted null title",
         "---\ntitle: 'null'\n---\n",
         "null",
         {},
         {},
         "---\ntitle: 'null'\n---\n",
         ""},
        {"double-quoted tilde title",
         "---\ntitle: \"~\"\n---\n",
         "~",
         {},
         {},
         "---\ntitle: \"~\"\n---\n",
         ""},
        {"quoted empty title", "---\ntitle: ''\n---\n", "", {}, {}, "---\ntitle: ''\n---\n", ""},
        {"plain null title",
         "---\ntitle: null\ntags: [a]\n---\n",
         std::nullopt,
         {},
         {"a"},
         "---\ntitle: null\ntags: [a]\n---\n",
         ""},
        {"Null title",
         "---\ntitle: Null\ntags: [a]\n---\n",
         std::nullopt,
         {},
         {"a"},
         "---\ntitle: Null\ntags: [a]\n---\n",
         ""},
        {"tilde title",
         "---\ntitle: ~\ntags: [a]\n---\n",
         std::nullopt,
         {},
         {"a"},
         "---\ntitle: ~\ntags: [a]\n---\n",
         ""},
        {"empty title",
         "---\ntitle:\ntags: [a]\n---\n",
         std::nullopt,
         {},
         {"a"},
         "---\ntitle:\ntags: [a]\n---\n",
         ""},
        {"number title keeps its written form",
         "---\ntitle: 1.50\n---\n",
         "1.50",
         {},
         {},
         "---\ntitle: 1.50\n---\n",
         ""},
        {"hex title", "---\ntitle: 0x1F\n---\n", "0x1F", {}, {}, "---\ntitle: 0x1F\n---\n", ""},
        {"boolean title", "---\ntitle: TRUE\n---\n", "TRUE", {}, {}, "---\ntitle: TRUE\n---\n", ""},
        {"empty tags key",
         "---\ntitle: A\ntags:\n---\n",
         "A",
         {},
         {},
         "---\ntitle: A\ntags:\n---\n",
         ""},
        {"empty flow tags",
         "---\ntags: []\naliases: []\n---\n",
         std::nullopt,
         {},
         {},
         "---\ntags: []\naliases: []\n---\n",
         ""},
        {"scalar items as text",
         "---\ntags: [1, true, null, ~, 'q', 2.50]\n---\n",
         std::nullopt,
         {},
         {"1", "true", "null", "~", "q", "2.50"},
         "---\ntags: [1, true, null, ~, 'q', 2.50]\n---\n",
         ""},
        {"Chinese",
         "---\ntitle: 计划\naliases: [别名]\ntags: [工作, 日本語]\n---\n正文",
         "计划",
         {"别名"},
         {"工作", "日本語"},
         "---\ntitle: 计划\naliases: [别名]\ntags: [工作, 日本語]\n---\n",
         "正文"},
        {"quoted title key",
         "---\n\"title\": Q\n---\n",
         "Q",
         {},
         {},
         "---\n\"title\": Q\n---\n",
         ""},
        {"plain folded title",
         "---\ntitle: two\n  lines\n---\n",
         "two lines",
         {},
         {},
         "---\ntitle: two\n  lines\n---\n",
         ""},
        {"document end marker",
         "---\ntitle: A\n...\n---\nB",
         "A",
         {},
         {},
         "---\ntitle: A\n...\n---\n",
         "B"},
    };
    for (const auto& c : cases) {
        // Puts the case's name into each failure message of this round, since the loop's line
        // numbers are the same for all cases.
        SCOPED_TRACE(c.name);
        ParsedNote note = Frontmatter::parse_with_header(c.text);
        // Must stop the test on failure, because the header is dereferenced below.
        ASSERT_TRUE(note.header.has_value());
        EXPECT_EQ(note.frontmatter.title, c.title);
        EXPECT_EQ(note.frontmatter.aliases, c.aliases);
        EXPECT_EQ(note.frontmatter.tags, c.tags);
        EXPECT_EQ(*note.header, c.header);
        EXPECT_EQ(note.body, c.body);
        // The body is a slice of the input, not a copy.
        EXPECT_GE(note.body.data(), c.text.data());
        // Together with the check above this bounds the body on both sides. Since it is a slice,
        // the text has to stay alive for as long as the body is read.
        EXPECT_LE(note.body.data() + note.body.size(), c.text.data() + c.text.size());
    }
}

TEST(FrontmatterParse, UnrecognisedHeadersLeaveTheWholeTextAsBody) {
    // Three groups: texts without a complete header, headers that are not valid YAML, and valid
    // YAML of the wrong shape. One wrong known key spoils the whole header, even beside a good
    // title. An explicit null or ~ for tags is refused, although a bare "tags:" is accepted as an
    // empty list in the test above, and a byte-order mark is not skipped like leading blanks.
    const std::pair<const char*, std::string> cases[] = {
        {"no header", "Just a note\n---\ntitle: A\n---\n"},
        {"empty text", ""},
        {"only dashes", "---"},
        {"byte-order mark first", "\xef\xbb\xbf---\ntitle: A\n---\nB"},
        {"empty header", "---\n---\nBody"},
        {"blank header", "---\n   \n---\nBody"},
        {"comment-only header", "---\n# just a comment\n---\nBody"},
        {"no closing line", "---\ntitle: A\ntags: [x]\n"},
        {"closing not at line start", "---\ntitle: A\n ---\n"},
        {"scalar header", "---\njust text\n---\nB"},
        {"sequence header", "---\n- a\n- b\n---\nB"},
        {"invalid YAML", "---\ntitle: [unclosed\n---\nB"},
        {"tab indentation", "---\na:\n\tb: 1\n---\n"},
        {"duplicate title", "---\ntitle: A\ntitle: B\n---\n"},
        {"duplicate tags", "---\ntags: [a]\ntags: [b]\n---\n"},
        {"duplicate aliases", "---\naliases: [a]\naliases: []\n---\n"},
        {"title as a list", "---\ntitle: [a]\n---\n"},
        {"title as a mapping", "---\ntitle: {a: b}\n---\n"},
        {"tagged title", "---\ntitle: !Thing x\n---\n"},
        {"tags as one plain string", "---\ntitle: A\ntags: work\n---\nBody"},
        {"tags as one quoted string", "---\ntags: 'work'\n---\n"},
        {"tags as tilde", "---\ntags: ~\n---\n"},
        {"tags as null", "---\ntags: null\n---\n"},
        {"tags as a mapping", "---\ntags: {a: 1}\n---\n"},
        {"nested tags", "---\ntags: [[a], b]\n---\n"},
        {"tagged tag item", "---\ntags: [!x a]\n---\n"},
        {"aliases as a string", "---\naliases: other\n---\n"},
        {"complex key", "---\n? [a, b]\n: c\n---\n"},
        {"duplicate key in a nested mapping", "---\nmeta: {a: 1, a: 2}\n---\n"},
        {"unknown alias", "---\na: *nothing\n---\n"},
        {"two documents", "---\na: 1\n...\nb: 2\n---\n"},
        {"opening with four dashes", "----\ntitle: A\n---\n"},
        {"control character", std::string("---\ntitle: A\x01\n---\n")},
        {"invalid UTF-8", "---\ntitle: \xff\n---\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ParsedNote note = Frontmatter::parse_with_header(text);
        EXPECT_FALSE(note.header.has_value());
        // Values read before the fault must not remain: "title: A" above "tags: work" leaves no
        // title behind.
        EXPECT_TRUE(note.frontmatter.empty());
        // Same start and same size mean that nothing was trimmed, so a caller can show or store
        // the text unchanged.
        EXPECT_EQ(note.body.data(), text.data());
        EXPECT_EQ(note.body.size(), text.size());
    }
}

TEST(FrontmatterParse, FreePropertiesKeepTheirYamlValues) {
    // The pairs of interest are those that look alike: priority: 5 is an integer but quoted '12'
    // is text, created looks like a date and stays text, and the key 1 becomes the string "1".
    std::string text =
        "---\n"
        "status: todo\n"
        "priority: 5\n"
        "ratio: 0.5\n"
        "done: false\n"
        "empty:\n"
        "created: 2026-08-23\n"
        "quoted: '12'\n"
        "list: [a, 2]\n"
        "map:\n  k: v\n"
        "thing: !Thing x\n"
        "Title: not the title\n"
        "标签: 值\n"
        "1: one\n"
        "notes: |\n  line 1\n  line 2\n"
        "---\n";
    ParsedNote note = Frontmatter::parse_with_header(text);
    ASSERT_TRUE(note.header);
    const auto& fm = note.frontmatter;
    // Keys read from a note must match exactly, so "Title" is a free property here, whereas
    // set_extra_prop ignores case and would set the title.
    EXPECT_FALSE(fm.title);
    // A vector and not a map, since the properties must also keep the order in which the header
    // gives them.
    std::vector<std::pair<std::string, YamlValue>> expected = {
        {"status", str("todo")},
        {"priority", int64_t{5}},
        {"ratio", 0.5},
        {"done", false},
        {"empty", core::YamlNull{}},
        {"created", str("2026-08-23")},
        {"quoted", str("12")},
        {"list", core::YamlSequence{str("a"), int64_t{2}}},
        {"map", core::YamlMapping{{str("k"), str("v")}}},
        {"thing", core::make_yaml_tagged("!Thing", str("x"))},
        {"Title", str("not the title")},
        {"标签", str("值")},
        {"1", str("one")},
        {"notes", str("line 1\nline 2\n")},
    };
    EXPECT_EQ(fm.extra, expected);
}

TEST(FrontmatterParse, LastBlockScalarKeepsItsFinalLineBreak) {
    // The line break before the closing rule belongs to both the rule and the block scalar. If it
    // were cut off with the rule, the value would end as "a\nb".
    ParsedNote note = Frontmatter::parse_with_header("---\nnotes: |\n  a\n  b\n---\nBody");
    ASSERT_TRUE(note.header);
    ASSERT_NE(note.frontmatter.find_extra("notes"), nullptr);
    EXPECT_EQ(*note.frontmatter.find_extra("notes"), YamlValue(str("a\nb\n")));
}

TEST(FrontmatterParse, FreeKeyGivenTwiceKeepsItsLastValueAtItsFirstPlace) {
    // The quoted 'b' is the same key as the plain b. So a keeps index 0 with the value 3, b keeps
    // index 1 with "x", and c follows.
    ParsedNote note = Frontmatter::parse_with_header("---\na: 1\nb: 2\na: 3\n'b': x\nc: 4\n---\n");
    ASSERT_TRUE(note.header);
    std::vector<std::pair<std::string, YamlValue>> expected = {
        {"a", int64_t{3}}, {"b", str("x")}, {"c", int64_t{4}}};
    EXPECT_EQ(note.frontmatter.extra, expected);

    // Fifty different keys come first, each with the integer 1, so that every repeat below has to
    // find its earlier entry among many.
    std::string many = "---\n";
    for (int i = 0; i < 50; ++i) {
        many += 'k';
        many += std::to_string(i);
        many += ": 1\n";
    }
    // Repeats on both sides of the point where the keys get an index, with
    // the known keys in between.
    const int repeated[] = {3, 0, 15, 16, 17, 49};
    many += "title: T\n";
    for (int i : repeated) many += fmt::format("k{}: last {}\n", i, i);
    many += "tags: [x]\n---\n";
    note = Frontmatter::parse_with_header(many);
    ASSERT_TRUE(note.header);
    // Fifty first lines and six repeats make 56 free lines, which must fold into 50 entries; title
    // and tags are not counted among them.
    ASSERT_EQ(note.frontmatter.extra.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(note.frontmatter.extra[i].first, fmt::format("k{}", i));
        bool again = std::find(std::begin(repeated), std::end(repeated), i) != std::end(repeated);
        // A repeat replaces the type along with the value: k3 goes from the integer 1 to the text
        // "last 3".
        EXPECT_EQ(note.frontmatter.extra[i].second,
                  again ? YamlValue(fmt::format("last {}", i)) : YamlValue(int64_t{1}))
            << i;
    }
    EXPECT_EQ(note.frontmatter.title, "T");
}

TEST(FrontmatterParse, AliasesInsideTheHeaderAreCopies) {
    ParsedNote note = Frontmatter::parse_with_header("---\nbase: &b [x, y]\nother: *b\n---\n");
    ASSERT_TRUE(note.header);
    ASSERT_NE(note.frontmatter.find_extra("other"), nullptr);
    // The alias must stand for the whole list it refers to, so both properties hold [x, y] and can
    // be compared directly.
    EXPECT_EQ(*note.frontmatter.find_extra("other"), *note.frontmatter.find_extra("base"));
}

TEST(FrontmatterParse, UnreadableHeaderIsToldApartFromNoHeader) {
    // A header counts as unreadable when both rules are there but the part between them is not
    // accepted. Without a closing rule the answer is false, as it is for a text with no rule at
    // all.
    struct Case {
        std::string text;
        bool unreadable;
    } cases[] = {
        {"---\nstatus: [todo\n---\nbody\n", true},
        {"---\n- a\n---\nbody\n", true},
        {"  \n---\ntags: one\n---\n", true},
        {"---\nstatus: todo\n---\nbody\n", false},
        // An empty block is no header either: a new one above it would
        // leave it in the body.
        {"---\n---\nempty block\n", true},
        {"no header\n", false},
        {"---\nonly an opening rule\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A returned error means that a header is present and cannot be read; no error covers both
        // a good header and none.
        auto problem = unreadable_header(c.text);
        EXPECT_EQ(problem.has_value(), c.unreadable) << c.text;
        if (problem) {
            EXPECT_EQ(problem->message(), "The note's front matter cannot be read");
            EXPECT_EQ(problem->kind(), core::ErrorKind::Invalid);
            // The message is the same for every kind of fault, so the particular reason has to
            // travel as a cause. This includes the empty block, where the YAML itself has no error
            // to offer.
            EXPECT_FALSE(problem->causes().empty()) << c.text;
        }
    }
}

// A change of properties is written only where it cannot turn the user's
// header into body text or merge keys the user wrote twice.
TEST(FrontmatterParse, AHeaderChangeIsRefusedWhereItWouldLoseTheUsersHeader) {
    // Stricter than unreadable_header in two ways. A header without its closing rule is refused
    // when a key follows the opening line directly, but not when a blank line or prose comes first
    // or the opening line holds more text. A free key given twice is refused as well: reading
    // keeps only the last value, so writing the header back would lose the first.
    struct Case {
        std::string text;
        std::optional<std::string> cause;  // none: the change may be written
    } cases[] = {
        {"---\nstatus: todo\nowner: me\n\nBody\n", "no closing"},
        {"---\r\nstatus: todo\r\n", "no closing"},
        {"  \n---\nstatus: todo\n", "no closing"},
        {"---\nstatus: todo\nstatus: done\n---\nBody\n", "\"status\" is given twice"},
        {"---\nstatus: [todo\n---\nbody\n", "YAML"},
        {"---\nstatus: todo\n---\nbody\n", std::nullopt},
        // A rule above prose is no header: a new one may go above it.
        {"---\nonly an opening rule\n", std::nullopt},
        {"---\n\nstatus: later in the body\n", std::nullopt},
        {"--- title\nstatus: x\n", std::nullopt},
        {"no header\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto refused = header_change_refused(c.text);
        // Stops here on a mismatch, because both optionals are dereferenced below once refused
        // holds an error.
        ASSERT_EQ(refused.has_value(), c.cause.has_value()) << c.text;
        if (!refused) continue;
        EXPECT_EQ(refused->kind(), core::ErrorKind::Invalid) << c.text;
        // The expected piece may sit in a cause, so the search goes through the full message. Only
        // a fragment is compared, which leaves the wording around it free to change.
        EXPECT_NE(refused->full_message().find(*c.cause), std::string::npos)
            << refused->full_message();
    }
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_parse_test
