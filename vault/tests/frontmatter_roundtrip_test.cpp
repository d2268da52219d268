/*
 * Checks that front matter survives writing and reading back, for inputs nobody picked by hand.
 * One helper does the comparison: it writes the parsed values as a header, parses that header with
 * a short body behind it and writes the result again. Three sources feed it: the notes of a
 * generated vault, random bytes, and known headers with small random damage. The last two also
 * show that the parser copes with broken input, and the random generators have fixed seeds so that
 * a failure can be repeated.
 */
#include <gtest/gtest.h>

#include "ombrix/testing/temp_folder.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::frontmatter_roundtrip_test {
namespace {

namespace fs = std::filesystem;

// Reads the raw bytes, with no line end changed. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writing a recognised front matter and reading it back gives the same
// front matter, and writing that again gives the same header.
void expect_round_trip(const Frontmatter& fm, const std::string& origin) {
    // The input text is not compared with this header, because the writer has its own layout and
    // quoting. What has to stay the same is the values, and from the first writing on also the
    // text.
    auto header = fm.to_yaml_header();
    // Empty front matter must give no header at all, and then there is nothing to read back.
    if (fm.empty()) {
        EXPECT_FALSE(header) << origin;
        return;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so callers with a loop
    // check for failures themselves.
    ASSERT_TRUE(header) << origin;
    // The body starts directly after the closing line, without a blank line, so a parser that
    // takes one byte too many or too few shows up in the body check.
    std::string text = *header + "body";
    ParsedNote back = Frontmatter::parse_with_header(text);
    ASSERT_TRUE(back.header) << origin << "\n" << *header;
    EXPECT_EQ(back.frontmatter, fm) << origin << "\n" << *header;
    EXPECT_EQ(back.body, "body");
    EXPECT_EQ(back.frontmatter.to_yaml_header(), header) << origin;
}

using ombrix::testing::TempFolder;

TEST(FrontmatterRoundTrip, EveryNoteOfAGeneratedVault) {
    fs::path tool = fs::path(OMBRIX_SOURCE_DIR) / ".." / "shared" / "tools" / "make-vault";
    // The generator lies outside the source folder, so a checkout without it skips the test
    // instead of failing.
    if (!fs::exists(tool)) GTEST_SKIP() << "make-vault is not available";
    TempFolder temp;
    fs::path vault = temp.path() / "vault";
    // Both paths are ours (no outside text), quoted for the shell.
    std::string command =
        "'" + tool.string() + "' '" + vault.string() + "' --notes 300 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    size_t notes = 0, with_header = 0;
    for (const auto& entry : fs::recursive_directory_iterator(vault)) {
        // The type is checked too, so a folder whose name ends in .md is not read as a note.
        if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
        ++notes;
        std::string text = read_all(entry.path());
        ParsedNote parsed = Frontmatter::parse_with_header(text);
        if (parsed.header) ++with_header;
        expect_round_trip(parsed.frontmatter, entry.path().string());
        // Stops at the first note whose header could not be written or read back. Differing values
        // are non-fatal and let the loop go on to the next note.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Guards against a test that passes on nothing: the vault must have the requested notes, and
    // more than half of them a header, since notes without one only reach the empty branch of the
    // helper.
    EXPECT_GE(notes, 300u);
    EXPECT_GT(with_header, notes / 2);
}

TEST(FrontmatterRoundTrip, RandomBytesNeverCrash) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 160);
    // Odd rounds begin with an opening line and each third round ends with a closing one, so
    // rounds 3, 9, 15 and so on have both and get as far as the YAML between them.
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 2 ? "---\n" : "";
        int n = length(rng);
        for (int k = 0; k < n; ++k) text += static_cast<char>(byte(rng));
        if (i % 3 == 0) text += "\n---\n";
        ParsedNote parsed = Frontmatter::parse_with_header(text);
        if (!parsed.header) {
            // Text without a recognised header must come back whole as the body, with no byte
            // dropped.
            EXPECT_EQ(parsed.body.size(), text.size());
        } else {
            expect_round_trip(parsed.frontmatter, text);
        }
    }
}

// Mutations of real headers, drawn from the characters YAML cares about;
// whatever is still recognised must survive writing and reading back.
TEST(FrontmatterRoundTrip, MutatedHeadersNeverCrashAndRoundTrip) {
    // Between them the seeds hold flow and block lists, nested lists and mappings, a block scalar,
    // a tag, quoted text with an escape, numbers and CRLF line ends, so small edits reach many
    // parts of the parser.
    const std::string seeds[] = {
        "---\ntitle: Plan\naliases: [P, 计划]\ntags:\n  - work\n  - q3\nstatus: todo\npriority: "
        "5\n---\nBody",
        "---\ntitle: 'null'\nnotes: |\n  line 1\n  line 2\nmeta: {a: 1, b: [x, y]}\nthing: !T "
        "x\n---\n",
        "---\r\ntitle: A\r\ntags: [x]\r\ncreated: 2026-08-23\r\nratio: 0.5\r\n---\r\nB",
        "---\nkey: \"quoted\\ttext\"\nlist:\n- - a\n  - b\n- c: d\n---\n",
    };
    const std::string pieces[] = {
        "-",
        ":",
        " ",
        "\n",
        "\t",
        "#",
        "'",
        "\"",
        "[",
        "]",
        "{",
        "}",
        ",",
        "!",
        "&a",
        "*a",
        "|",
        ">",
        "?",
        "%",
        "@",
        "`",
        "~",
        "\\",
        "null",
        "1",
        ".5",
        "0x",
        "é",
        "中",
        "\r",
        "---",
        "- ",
        ": ",
        "\n  ",
        "|-\n  ",
        "\xc2\xa0",
        "\xe2\x80\xa8",
        "\xef\xbb\xbf",
        "title: ",
        "tags: ",
        "\n...\n",
    };
    // The generator is used directly with a remainder. The C++ standard fixes the output of
    // mt19937 but not that of the distributions, so these inputs are the same with any standard
    // library.
    std::mt19937 rng(99);
    int recognised = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string text = seeds[i % std::size(seeds)];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Positions run from 4 to the last byte, so the opening dashes and the byte after them
            // are never edited. The text needs at least 5 bytes for this: with 4, the remainder
            // would be taken by zero.
            size_t pos = 4 + rng() % (text.size() - 4);
            const std::string& piece = pieces[rng() % std::size(pieces)];
            switch (rng() % 3) {
                case 0:
                    text.insert(pos, piece);
                    break;
                case 1:
                    // Removes one to three bytes, fewer at the end of the text. This can cut a
                    // multi-byte character in half, so invalid UTF-8 is among the inputs.
                    text.erase(pos, 1 + rng() % 3);
                    break;
                default:
                    text.replace(pos, 1, piece);
                    break;
            }
            if (text.size() < 5) text = seeds[0];
        }
        ParsedNote parsed = Frontmatter::parse_with_header(text);
        if (parsed.header) {
            ++recognised;
            expect_round_trip(parsed.frontmatter, text);
            // Any failure ends the test here, non-fatal ones included, so the first bad input is
            // reported and not buried under later ones.
            if (::testing::Test::HasFailure()) return;
        }
    }
    // Enough survivors that the round trip is really exercised.
    EXPECT_GT(recognised, 1000) << recognised;
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_roundtrip_test
