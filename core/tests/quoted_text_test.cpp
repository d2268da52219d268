/*
 * Runs a table of texts through quote_escaped in three option sets and compares each result with
 * the exact quoted spelling. Two option sets are built here, and the third, kJsonQuoteForm, comes
 * from the library. Each row holds one input and its three expected outputs, so a change in one
 * form shows up beside the forms that should stay as they are. The same rows also drive
 * append_quote_escaped, whose result must match the JSON column.
 */
#include "ombrix/core/quoted_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ombrix::core::quoted_text_test {
namespace {

constexpr QuoteOptions kMessageForm{.control = QuoteOptions::Control::Braced,
                                    .invalid_byte = QuoteOptions::InvalidByte::Hex,
                                    .nul_as_backslash_zero = true};
constexpr QuoteOptions kScriptForm{.control = QuoteOptions::Control::FourDigits,
                                   .invalid_byte = QuoteOptions::InvalidByte::Replacement,
                                   .escape_line_separators = true};

struct QuoteCase {
    const char* name;
    std::string text;
    std::string message_form;
    std::string script_form;
    std::string json_form;
};

TEST(QuoteEscaped, SpellsEachEscapeInEveryForm) {
    const QuoteCase cases[] = {
        {"plain", "note.md", R"("note.md")", R"("note.md")", R"("note.md")"},
        {"empty", "", R"("")", R"("")", R"("")"},
        {"quote and backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")",
         R"("say \"hi\" \\ bye")", R"("say \"hi\" \\ bye")"},
        {"line breaks and tab", "a\nb\rc\td", R"("a\nb\rc\td")", R"("a\nb\rc\td")",
         R"("a\nb\rc\td")"},
        {"backspace and form feed", "\b\f", R"("\u{8}\u{c}")", R"("\u0008\u000c")", R"("\b\f")"},
        {"nul", std::string("a\0b", 3), R"("a\0b")", R"("a\u0000b")", R"("a\u0000b")"},
        {"control and delete", "\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")", R"("\u0001\u001f\u007f")",
         "\"\\u0001\\u001f\x7f\""},
        {"invalid byte",
         "a\xff"
         "b",
         R"("a\xffb")", R"("a\ufffdb")",
         "\"a\xff"
         "b\""},
        {"truncated sequence", "\xe7\xac", R"("\xe7\xac")", R"("\ufffd\ufffd")", "\"\xe7\xac\""},
        {"line separators", "a\u2028b\u2029", "\"a\u2028b\u2029\"", R"("a\u2028b\u2029")",
         "\"a\u2028b\u2029\""},
        {"non-ASCII kept", "笔记 ✓ /", "\"笔记 ✓ /\"", "\"笔记 ✓ /\"", "\"笔记 ✓ /\""},
        {"escapes between long runs", std::string(40, 'x') + "\"" + std::string(40, 'y'),
         "\"" + std::string(40, 'x') + "\\\"" + std::string(40, 'y') + "\"",
         "\"" + std::string(40, 'x') + "\\\"" + std::string(40, 'y') + "\"",
         "\"" + std::string(40, 'x') + "\\\"" + std::string(40, 'y') + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quote_escaped(c.text, kMessageForm), c.message_form);
        EXPECT_EQ(quote_escaped(c.text, kScriptForm), c.script_form);
        EXPECT_EQ(quote_escaped(c.text, kJsonQuoteForm), c.json_form);
        // The existing "x" must survive in front of the quoted text, which shows that the function
        // appends and does not overwrite.
        std::string appended = "x";
        append_quote_escaped(appended, c.text, kJsonQuoteForm);
        EXPECT_EQ(appended, "x" + c.json_form);
    }
}

}  // namespace
}  // namespace ombrix::core::quoted_text_test
