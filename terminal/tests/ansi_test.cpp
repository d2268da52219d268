/*
 * Checks how parse_ansi_line turns one line of terminal output into segments of text, colour and a
 * bold flag. A table feeds it raw text with escape sequences and compares the whole list, so a
 * wrong split or a stray empty segment fails as surely as a wrong colour. The second test passes
 * no default colour, so text without a colour of its own must come back with none.
 */
#include <gtest/gtest.h>

#include "ombrix/terminal/ansi.hpp"

namespace ansi_test {

using namespace ombrix::terminal;

namespace {

using Segments = std::vector<TerminalSegment>;
constexpr Rgb kDefault = 0xcdd6f4;

}  // namespace

// The bold set ahead of the 24-bit and leading-semicolon cases is there to be lost: without it, a
// reset would look the same as no reset. Of the fields 38;2;255;0;0 the first three change nothing
// and the 0 clears bold, so X comes out plain.
TEST(AnsiTest, Table) {
    struct Case {
        const char* name;
        std::string text;
        Segments expected;
    } cases[] = {
        {"empty line", "", {{"", kDefault, false}}},
        {"colour then reset",
         "\x1b[31merror\x1b[0m done",
         {{"error", 0xf38ba8, false}, {" done", kDefault, false}}},
        {"bold and colour, bold kept",
         "\x1b[1;32mok\x1b[33m!",
         {{"ok", 0xa6e3a1, true}, {"!", 0xf9e2af, true}}},
        {"bright white, 39 ignored",
         "\x1b[97mA\x1b[39mB",
         {{"A", 0xffffff, false}, {"B", 0xffffff, false}}},
        {"escape first gives no empty segment", "\x1b[34mblue", {{"blue", 0x89b4fa, false}}},
        {"erase line keeps K", "\x1b[2Kline", {{"Kline", kDefault, false}}},
        {"ESC [ K resets and keeps K",
         "\x1b[31mred\x1b[Kx",
         {{"red", 0xf38ba8, false}, {"Kx", kDefault, false}}},
        {"24-bit colour sets nothing, its 0 resets",
         "\x1b[1m\x1b[38;2;255;0;0mX",
         {{"X", kDefault, false}}},
        {"ESC ( stays as text", "a\x1b(b", {{"a\x1b(b", kDefault, false}}},
        {"ESC at the end stays", "end\x1b", {{"end\x1b", kDefault, false}}},
        {"only escapes", "\x1b[31m\x1b[0m", {{"", kDefault, false}}},
        {"sequence cut by the end", "x\x1b[3", {{"x", kDefault, false}}},
        {"tabs and CR are text", "a\tb\rc", {{"a\tb\rc", kDefault, false}}},
        {"three-digit and unknown fields", "\x1b[100;22;4mz", {{"z", kDefault, false}}},
        {"leading ; resets", "\x1b[1m\x1b[;31mr", {{"r", 0xf38ba8, false}}},
        {"Latin-1 bytes become U+FFFD",
         "caf\xe9 \x1b[32mgr\xfcn",
         {{"caf\xEF\xBF\xBD ", kDefault, false}, {"gr\xEF\xBF\xBDn", 0xa6e3a1, false}}},
        {"CJK text", "\x1b[36m中文", {{"中文", 0x89dceb, false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ansi_line(c.text, kDefault), c.expected) << c.name;
    }
}

TEST(AnsiTest, NoDefaultColourUntilOneIsSet) {
    EXPECT_EQ(
        parse_ansi_line("a\x1b[31mb\x1b[0mc", std::nullopt),
        (Segments{{"a", std::nullopt, false}, {"b", 0xf38ba8, false}, {"c", std::nullopt, false}}));
}
}  // namespace ansi_test
