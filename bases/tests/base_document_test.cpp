/*
 * Checks how a base's settings are read from JSON text and written back. read_base_text sorts a
 * text into blank, a document, or unreadable with a reason; from_json_or_default folds the first
 * and last into a default document. to_json_pretty writes six known members in a fixed order and
 * then the unknown ones it kept in extras. The later tests hold the reader against the strict
 * parser in ombrix::core: both must refuse the same texts, and for accepted ones the written
 * results must be equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrix/bases/base_document.hpp"
#include "ombrix/core/json.hpp"

namespace base_document_test {

namespace {

using namespace ombrix::bases;

// Two-space indent and no newline at the end. An absent source folder is written as null, not left
// out.
constexpr std::string_view kDefaultText =
    "{\n"
    "  \"title\": \"知识库多维表\",\n"
    "  \"sourceFolder\": null,\n"
    "  \"filterQuery\": \"\",\n"
    "  \"sortBy\": \"name\",\n"
    "  \"sortDesc\": false,\n"
    "  \"viewMode\": \"table\"\n"
    "}";

TEST(BaseDocumentTest, DefaultDocumentIsWrittenAsItsSixMembers) {
    EXPECT_EQ(BaseDocument{}.to_json_pretty(), kDefaultText);
}

// Each value differs from its default, so a member that the writer or the reader drops would show
// up as a mismatch here.
TEST(BaseDocumentTest, EveryFieldIsWrittenInItsPlace) {
    BaseDocument doc{.title = "Projects",
                     .source_folder = "Work/2026",
                     .filter_query = "todo",
                     .sort_by = BaseSortColumn::Links,
                     .sort_desc = true,
                     .view_mode = BaseViewMode::Kanban};
    EXPECT_EQ(doc.to_json_pretty(),
              "{\n"
              "  \"title\": \"Projects\",\n"
              "  \"sourceFolder\": \"Work/2026\",\n"
              "  \"filterQuery\": \"todo\",\n"
              "  \"sortBy\": \"links\",\n"
              "  \"sortDesc\": true,\n"
              "  \"viewMode\": \"kanban\"\n"
              "}");
    EXPECT_EQ(BaseDocument::from_json_or_default(doc.to_json_pretty()), doc);
}

// Blank text has a result of its own, apart from broken text. In an object the title is the one
// required member; the others may be missing but not have the wrong type, so sortDesc given as the
// string "true" is refused. Keys and words match by exact case, and a repeated key is refused even
// inside an unknown member.
TEST(BaseDocumentTest, ReaderCases) {
    struct Case {
        std::string_view name;
        std::string_view text;
        enum { Blank, Doc, Bad } expect;
    };
    const Case cases[] = {
        {"empty", "", Case::Blank},
        {"white space", " \n\t \r\n", Case::Blank},
        {"title only", R"({"title": "T"})", Case::Doc},
        {"surrounded by blanks", " \n{\"title\": \"T\"}\n\n", Case::Doc},
        {"not json", "title: T", Case::Bad},
        {"trailing text", R"({"title": "T"} x)", Case::Bad},
        {"array", R"(["title"])", Case::Bad},
        {"missing title", R"({"filterQuery": "a"})", Case::Bad},
        {"title null", R"({"title": null})", Case::Bad},
        {"capital sort word", R"({"title": "T", "sortBy": "Name"})", Case::Bad},
        {"unknown sort word", R"({"title": "T", "sortBy": "date"})", Case::Bad},
        {"unknown view word", R"({"title": "T", "viewMode": "gallery"})", Case::Bad},
        {"sortDesc as string", R"({"title": "T", "sortDesc": "true"})", Case::Bad},
        {"filter not string", R"({"title": "T", "filterQuery": 3})", Case::Bad},
        {"source folder number", R"({"title": "T", "sourceFolder": 1})", Case::Bad},
        {"repeated key", R"({"title": "T", "title": "U"})", Case::Bad},
        {"repeated key in extra", R"({"title": "T", "x": {"a": 1, "a": 2}})", Case::Bad},
        {"key case matters", R"({"Title": "T"})", Case::Bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_base_text(c.text);
        switch (c.expect) {
            case Case::Blank:
                EXPECT_TRUE(std::holds_alternative<BlankBaseText>(read));
                break;
            case Case::Doc:
                EXPECT_TRUE(std::holds_alternative<BaseDocument>(read));
                break;
            case Case::Bad:
                // ASSERT rather than EXPECT, because std::get on the next line throws when the
                // variant holds another type.
                ASSERT_TRUE(std::holds_alternative<UnreadableBaseText>(read));
                EXPECT_FALSE(std::get<UnreadableBaseText>(read).reason.empty());
                break;
        }
        // Blank and broken text both give the plain default document, so a caller that must tell
        // them apart needs read_base_text.
        if (c.expect != Case::Doc) {
            EXPECT_EQ(BaseDocument::from_json_or_default(c.text), BaseDocument{});
        }
    }
}

TEST(BaseDocumentTest, TitleOnlyTakesEveryOtherDefault) {
    auto doc = BaseDocument::from_json_or_default(R"({"title": "读书"})");
    BaseDocument expected;
    expected.title = "读书";
    EXPECT_EQ(doc, expected);
    EXPECT_EQ(doc.to_json_pretty(),
              "{\n  \"title\": \"读书\",\n  \"sourceFolder\": null,\n  \"filterQuery\": \"\",\n"
              "  \"sortBy\": \"name\",\n  \"sortDesc\": false,\n  \"viewMode\": \"table\"\n}");
}

TEST(BaseDocumentTest, ReasonNamesTheProblem) {
    auto read = read_base_text(R"({"title": "T", "sortBy": "Name"})");
    ASSERT_TRUE(std::holds_alternative<UnreadableBaseText>(read));
    // The reason has to contain the key at fault, here sortBy, not just say that reading failed.
    EXPECT_NE(std::get<UnreadableBaseText>(read).reason.find("sortBy"), std::string::npos);
}

TEST(BaseDocumentTest, EscapesRoundTrip) {
    BaseDocument doc;
    doc.title = "a \"quoted\" \\ back\\slash\n与换行\t";
    doc.filter_query.assign(1, '\x01');
    std::string text = doc.to_json_pretty();
    EXPECT_NE(text.find(R"("a \"quoted\" \\ back\\slash\n与换行\t")"), std::string::npos);
    EXPECT_NE(text.find(R"("\u0001")"), std::string::npos);
    EXPECT_EQ(BaseDocument::from_json_or_default(text), doc);
}

TEST(BaseDocumentTest, SourceFolderIsKeptAndNullWhenAbsent) {
    auto doc = BaseDocument::from_json_or_default(R"({"title": "T", "sourceFolder": "Projects"})");
    EXPECT_EQ(doc.source_folder, "Projects");
    EXPECT_NE(doc.to_json_pretty().find(R"("sourceFolder": "Projects")"), std::string::npos);
    // An empty optional is written as null and the key stays, so the text keeps its six members.
    doc.source_folder.reset();
    EXPECT_NE(doc.to_json_pretty().find(R"("sourceFolder": null)"), std::string::npos);
}

// The input mixes known and unknown members: columns, viewMode, title, rowHeight, note. The known
// ones move to their fixed places at the front, and the three unknown ones follow in their input
// order. An unknown member whose value is null is kept too, not treated as absent.
TEST(BaseDocumentTest, UnknownMembersRoundTripAfterTheSix) {
    constexpr std::string_view text = R"({
  "columns": [
    "name",
    {
      "key": "status",
      "width": 120.5
    }
  ],
  "viewMode": "kanban",
  "title": "T",
  "rowHeight": 32,
  "note": null
})";
    auto doc = BaseDocument::from_json_or_default(text);
    EXPECT_EQ(doc.title, "T");
    EXPECT_EQ(doc.view_mode, BaseViewMode::Kanban);
    ASSERT_EQ(doc.extras.size(), 3u);
    EXPECT_EQ(doc.to_json_pretty(),
              "{\n"
              "  \"title\": \"T\",\n"
              "  \"sourceFolder\": null,\n"
              "  \"filterQuery\": \"\",\n"
              "  \"sortBy\": \"name\",\n"
              "  \"sortDesc\": false,\n"
              "  \"viewMode\": \"kanban\",\n"
              "  \"columns\": [\n"
              "    \"name\",\n"
              "    {\n"
              "      \"key\": \"status\",\n"
              "      \"width\": 120.5\n"
              "    }\n"
              "  ],\n"
              "  \"rowHeight\": 32,\n"
              "  \"note\": null\n"
              "}");
    // Written again, the text is stable.
    EXPECT_EQ(BaseDocument::from_json_or_default(doc.to_json_pretty()).to_json_pretty(),
              doc.to_json_pretty());
}

// No case folding and no fallback: a word that does not match gives nullopt, the empty string
// included.
TEST(BaseDocumentTest, WordsMatchExactly) {
    EXPECT_EQ(sort_column_from_word("words"), BaseSortColumn::Words);
    EXPECT_EQ(sort_column_from_word("Words"), std::nullopt);
    EXPECT_EQ(view_mode_from_word("kanban"), BaseViewMode::Kanban);
    EXPECT_EQ(view_mode_from_word(""), std::nullopt);
}

}  // namespace

// This test stands outside the unnamed namespace but still finds the names of ombrix::bases,
// because the using directive in there also takes effect in the enclosing namespace.
TEST(BaseDocumentTest, LargeAndNestedExtrasKeepTheirPrettyForm) {
    // Texts already in the written form, so the saved text must equal the
    // strict reader's tree written pretty.
    const std::string six =
        R"("title": "T", "sourceFolder": null, "filterQuery": "", "sortBy": "name", "sortDesc": false, "viewMode": "table")";
    // Covers empty and deeply nested containers, escapes in keys and values, and the largest
    // unsigned and smallest signed 64-bit integers, which would lose digits if they passed through
    // a double.
    const std::vector<std::string> extras = {
        R"("a": [])",
        R"("b": {})",
        R"("c": [[], {}, [[1, 2.5, -3e-7, 1e300]], {"x": {"y": [true, false, null]}}])",
        R"("d": {"中文": "值\n\t\"", "e": {"f": {"g": {"h": []}}}})",
        R"("n": 18446744073709551615, "m": -9223372036854775808, "f": 0.1)",
        R"("s": "plain", "o": {"k": [{"k": [{"k": 1}]}]})",
    };
    for (const std::string& extra : extras) {
        // The six members come first and in the writer's order. In another order the document
        // would move them and could not equal the tree's output.
        std::string text = "{" + six + ", " + extra + "}";
        auto read = read_base_text(text);
        ASSERT_TRUE(std::holds_alternative<BaseDocument>(read)) << text;
        EXPECT_EQ(std::get<BaseDocument>(read).to_json_pretty(),
                  ombrix::core::write_json_pretty(ombrix::core::parse_json_strict(text).value()))
            << text;
    }
    // reason_part is a piece the reason must contain, not the whole message. A title nested inside
    // x does not count as the document's title, so that case fails on title. The 600 nested arrays
    // must be refused with a reason about recursion.
    struct Bad {
        std::string text;
        std::string reason_part;
    } bad[] = {
        {"{" + six + R"(, "x": {"k": 1, "k": 2}})", "duplicate key"},
        {"{" + six + R"(, "x": [1, })", "Invalid JSON"},
        {R"({"title": "T", "x": [1], "title": "U"})", "duplicate key"},
        {R"({"title": "T", "sortDesc": [true]})", "sortDesc"},
        {R"({"x": {"title": "T"}})", "title"},
        {R"([{"title": "T"}])", "not a JSON object"},
        {"{" + six + R"(, "x": )" + std::string(600, '[') + std::string(600, ']') + "}",
         "recursion"},
    };
    for (const Bad& b : bad) {
        auto read = read_base_text(b.text);
        ASSERT_TRUE(std::holds_alternative<UnreadableBaseText>(read)) << b.text;
        EXPECT_NE(std::get<UnreadableBaseText>(read).reason.find(b.reason_part), std::string::npos)
            << std::get<UnreadableBaseText>(read).reason;
    }
}

// The one-pass reader and the strict tree reader agree on every text: the
// same document written back, or both refuse it.
TEST(BaseDocumentTest, OnePassReadAgreesWithTheTreeReader) {
    // Left without its closing brace, so that each case can add a member, or a mistake, and then
    // end the object itself.
    const std::string head =
        R"({"title": "T", "sourceFolder": null, "filterQuery": "", "sortBy": "name", )"
        R"("sortDesc": false, "viewMode": "table")";
    const std::vector<std::string> readable = {
        head + R"(, "e": "\u00e9\ud83d\ude00\/\b\f\r\u0000 \\ \"q\""})",
        head + R"(, "k": {"\u006b": 1, "k\n": [-0, 0.0, 1E+2, 2e-0, -1.5e300]}})",
        head + R"(, "big": [123456789012345678901234567890, -9223372036854775809]})",
        head + R"(, "u": ["中文 ünïcödé 😀", "\ud800\udc00"]})",
        "\xEF\xBB\xBF" + head + "}",
        head + ",\n\t\"ws\" \r\n:\n [ 1 ,\t2 ] }",
    };
    for (const std::string& text : readable) {
        SCOPED_TRACE(text);
        auto read = read_base_text(text);
        ASSERT_TRUE(std::holds_alternative<BaseDocument>(read));
        EXPECT_EQ(std::get<BaseDocument>(read).to_json_pretty(),
                  ombrix::core::write_json_pretty(ombrix::core::parse_json_strict(text).value()));
    }
    // Grouped by kind: lone or reversed surrogates and bad escapes, a raw tab and invalid UTF-8
    // inside strings, malformed numbers, cut-off literals, stray or missing punctuation, and text
    // after the object. The bytes ED A0 80 would encode the surrogate U+D800, which UTF-8 does not
    // allow.
    const std::vector<std::string> unreadable = {
        head + R"(, "s": "\ud800"})",
        head + R"(, "s": "\udc00\ud800"})",
        head + R"(, "s": "\x"})",
        head + R"(, "s": "\u12"})",
        head + ", \"s\": \"raw\ttab\"}",
        head + ", \"s\": \"\xff\xfe\"}",
        head + ", \"s\": \"\xed\xa0\x80\"}",
        head + R"(, "n": 01})",
        head + R"(, "n": 1.})",
        head + R"(, "n": .5})",
        head + R"(, "n": -})",
        head + R"(, "n": 1e})",
        head + R"(, "n": +1})",
        head + R"(, "l": tru})",
        head + R"(, "l": nul})",
        head + R"(, "a": [1,]})",
        head + R"(, "o": {"a": 1,}})",
        head + R"(,})",
        head + R"(, "x" 1})",
        head + R"(, "x": 1)",
        head + R"(, "x": "open)",
        head + "} {}",
    };
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(text);
        // Checking the tree reader as well makes a failure show which of the two accepted the
        // text.
        EXPECT_FALSE(ombrix::core::parse_json_strict(text).has_value());
        EXPECT_TRUE(std::holds_alternative<UnreadableBaseText>(read_base_text(text)));
    }
}
}  // namespace base_document_test
