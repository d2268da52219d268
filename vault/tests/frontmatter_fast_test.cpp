// The simple header reader against the full YAML reader: wherever the simple
// one answers, the note must split exactly as the full one splits it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontmatter_fast.hpp"
#include "frontmatter_yaml.hpp"
#include "header_reader.hpp"
#include "ombrix/vault/frontmatter.hpp"

// POSIX leaves this declaration to the program; run_program passes it on so that the child
// inherits the environment.
extern char** environ;

namespace ombrix::vault::frontmatter_fast_test {
namespace {

namespace fs = std::filesystem;
using detail::HeaderReader;

// Equality that tells floats apart by their bits, so NaN equals NaN and
// -0.0 differs from 0.0.
bool same_value(const core::YamlValue& a, const core::YamlValue& b) {
    // Values of different kinds differ even when the numbers agree, so integer 1 is not float 1.0.
    // The check also guarantees that each std::get on b below finds the kind already found in a.
    if (a.data.index() != b.data.index()) return false;
    if (auto* x = std::get_if<double>(&a.data)) {
        return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(std::get<double>(b.data));
    }
    // Items go back through this function and not through ==, so that the bitwise rule for floats
    // also holds inside nested lists.
    if (auto* x = std::get_if<core::YamlSequence>(&a.data)) {
        const auto& y = std::get<core::YamlSequence>(b.data);
        if (x->size() != y.size()) return false;
        for (size_t i = 0; i < x->size(); ++i) {
            if (!same_value((*x)[i], y[i])) return false;
        }
        return true;
    }
    if (auto* x = std::get_if<core::YamlMapping>(&a.data)) {
        const auto& y = std::get<core::YamlMapping>(b.data);
        if (x->size() != y.size()) return false;
        // Pairs are compared by position, so the same keys in another order count as a difference.
        for (size_t i = 0; i < x->size(); ++i) {
            if (!same_value((*x)[i].first, y[i].first) || !same_value((*x)[i].second, y[i].second))
                return false;
        }
        return true;
    }
    if (auto* x = std::get_if<core::YamlTagged>(&a.data)) {
        const auto& y = std::get<core::YamlTagged>(b.data);
        // The negations turn both pointers into booleans: a tag with a value never equals one
        // without. Past this line both are set or both are null, which makes the dereference of
        // y.value valid.
        if (x->tag != y.tag || !x->value != !y.value) return false;
        return !x->value || same_value(*x->value, *y.value);
    }
    return a == b;
}

bool same_frontmatter(const Frontmatter& a, const Frontmatter& b) {
    if (a.title != b.title || a.aliases != b.aliases || a.tags != b.tags ||
        a.extra.size() != b.extra.size()) {
        return false;
    }
    // The order of the free properties is part of the result, so entries are matched by index and
    // not looked up by key.
    for (size_t i = 0; i < a.extra.size(); ++i) {
        if (a.extra[i].first != b.extra[i].first ||
            !same_value(a.extra[i].second, b.extra[i].second))
            return false;
    }
    return true;
}

// Makes a failing text readable in the test log. A line feed prints as \n followed by a real
// break, so the lines still show as lines, and other control bytes print as hex: 7f gives \x7f,
// from 7f >> 4 = 7 and 7f & 15 = 15. Bytes from 80 up pass unchanged, which keeps UTF-8 legible.
std::string escaped(std::string_view text) {
    std::string out;
    // The unsigned type matters: as a signed char, a byte from 80 up would be negative, pass the
    // test for less than 20 hex and index the digit string below zero.
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            out += static_cast<char>(c);
    }
    return out;
}

// The two fields are apart because a simple reader that declines is no failure in itself. Callers
// that need an answer from it must check simple_answered themselves.
struct Comparison {
    bool simple_answered = false;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
};

// Splits `text` with each reader. Where the simple reader recognises the
// header, everything must match the full reader; the program's own choice
// (both readers) must always match the full reader.
Comparison compare(const std::string& text) {
    Comparison out;
    // All three calls read the same string object, which is what allows the bodies to be compared
    // by address further down.
    ParsedNote full = detail::split_note(text, HeaderReader::Full);
    ParsedNote simple = detail::split_note(text, HeaderReader::Simple);
    ParsedNote both = Frontmatter::parse_with_header(text);
    out.simple_answered = simple.header.has_value();
    auto same = [](const ParsedNote& a, const ParsedNote& b) {
        // Equal contents are not enough for the body: two empty bodies cut at different offsets
        // would match, and only the address tells them apart.
        return a.header == b.header && a.body == b.body && a.body.data() == b.body.data() &&
               same_frontmatter(a.frontmatter, b.frontmatter);
    };
    // This difference is reported first and alone, since it names the reader at fault; the check
    // of parse_with_header runs only when the simple reader declined or agreed.
    if (out.simple_answered && !same(simple, full)) {
        out.result = ::testing::AssertionFailure()
                     << "the simple reader differs from the full one "
                     << (full.header ? "(full: recognised)" : "(full: not recognised)") << " on:\n"
                     << escaped(text);
    } else if (!same(both, full)) {
        out.result = ::testing::AssertionFailure()
                     << "parse_with_header differs from the full reader on:\n"
                     << escaped(text);
    }
    return out;
}

// Headers the simple reader must take itself (else the speed-up is gone),
// with the same result as the full reader.
TEST(FrontmatterFast, TakesTheEverydayShapes) {
    // Besides plain keys these hold CRLF, comments and blank lines between list items, the null,
    // boolean and number spellings, and a free key given twice. 99999999999999999999 is too large
    // for any 64-bit integer, so it checks that both readers fall back to the same kind of value.
    const char* texts[] = {
        "---\ntitle: Note 1\ntags:\n  - project\n  - review\nstatus: todo\ncreated: "
        "2026-08-19\npriority: 1\n---\n# B\n",
        "---\ntitle: Note 2\naliases: [N2, 笔记2]\ntags:\n- a\n- b\n---\nBody",
        "---\r\ntitle: A\r\ntags: [x, y]\r\n---\r\n\r\nBody\r\n",
        "---\n# a comment\ntitle: 计划 第一步\n\ntags: []\naliases:\n\n  - One\n# between\n  - "
        "Two\n---\n",
        "---\ntitle:\ntags:\naliases:\nempty:\n---\n",
        "---\ntitle: ~\nn: null\nb: TRUE\ni: -12\nh: 0x1F\no: 0o17\nf: 1.5e3\ninf: -.inf\nnan: "
        ".NaN\nbig: 99999999999999999999\n---\n",
        "---\nurl: https://example.com/a?b=c#frag\ntime: 10:30\nmixed: a#b, it's [ok]\nk.e-y_1: "
        "v\ndue date: 2026-01-01\n---\n",
        "---\nlist: [1, two, 3.0, ~, -.inf]\nseq:\n  - 1\n  - false\nlast: a\nlast: b\n---\n",
        "---\ntitle: 1.50\ntags: [1, true, null, ~]\n---\n",
        "---\ntitle: A\n---",
        "---\ntitle: A\n--- \nB",
        "---\ntitle: Ünïcödé 😀\n中文键: 值\n---\n",
    };
    for (const char* text : texts) {
        Comparison c = compare(text);
        EXPECT_TRUE(c.result);
        // compare also succeeds when the simple reader declines, so without this line a reader
        // that never answered would pass.
        EXPECT_TRUE(c.simple_answered) << escaped(text);
    }
}

// Headers outside the simple shape: the simple reader leaves them to the
// full one, which may or may not recognise them.
TEST(FrontmatterFast, LeavesEverythingElseToTheFullReader) {
    // Several of these are close to the everyday shapes and differ by one detail: two blanks after
    // the colon, a blank at the end of the value, a list indented by one or three, or a comment
    // behind the value. A simple reader that grows to accept one of them has to match the full
    // reader on it, and the entry then belongs in the other table.
    const char* yamls[] = {
        "title: 'quoted'\n",
        "title: \"q\"\n",
        "title: &a x\nb: *a\n",
        "title: !t x\n",
        "notes: |\n  a\n",
        "notes: >\n  a\n",
        "m: {a: 1}\n",
        "m:\n  a: 1\n",
        "title: two\n  lines\n",
        "title: a\n\n  b\n",
        "title: a # c\n",
        "title: a: b\n",
        "title: a:\n",
        "title: a \n",
        "title:\ttab\n",
        "\ttitle: a\n",
        " title: a\n",
        "title:  a\n",
        "title: \n",
        "title: x\ntitle: y\n",
        "tags: [a, b]\ntags: []\n",
        "tags: one\n",
        "title: [a]\n",
        "tags:\n  - a\n- b\n",
        "tags:\n   - a\n",
        "tags:\n - a\n",
        "tags:\n  -a\n",
        "tags:\n  - a\n    b\n",
        "tags: [a,]\n",
        "tags: [ ]\n",
        "tags: [a: b]\n",
        "tags: [[a]]\n",
        "tags: ['a']\n",
        "tags:\n  - 'a'\n",
        "tags:\n  -\n",
        "tags:\n  - - a\n",
        "%YAML 1.2\n---\na: 1\n",
        "...\n",
        "a: 1\n...\n",
        "? a\n: b\n",
        "a: @x\n",
        "a: `x`\n",
        "a: %x\n",
        "a: -\n",
        "a: b\rc: d\n",
        "a: \xef\xbb\xbf"
        "b\n",
        "a: \xe2\x80\xa8\n",
        "a: \xc2\x85\n",
        "a: \x01\n",
        "a: \xff\n",
        "# only a comment\n",
        "\n\n",
        "- a\n- b\n",
        "just text\n",
        ":\n",
        "a:b\n",
        "  # indented comment\na: 1\n",
    };
    for (const char* yaml : yamls) {
        // The direct call shows that the simple reader itself declines the piece. The wrapped note
        // can be cut differently: in the entry with %YAML the inner rule already closes the
        // header, so compare sees only the directive as YAML.
        EXPECT_FALSE(detail::read_simple_frontmatter(yaml)) << escaped(yaml);
        Comparison c = compare(std::string("---\n") + yaml + "---\nbody");
        EXPECT_TRUE(c.result);
    }
}

std::string read_all(const fs::path& path) {
    // Binary mode hands over the bytes as stored, line breaks included. A file that is empty or
    // cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs a program with an argument vector; its exit status, or -1.
int run_program(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the call. posix_spawn wants
    // non-const pointers but does not write through them, and it finds the end of the list by the
    // null pointer.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; what the tool writes to standard error still reaches the
    // test log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH, so callers must pass the
    // program's full path. Failure comes back as a nonzero return value.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal also gives -1, which cannot be confused with an exit status of 0
    // to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FrontmatterFast, EveryNoteOfAGeneratedVault) {
    fs::path tool = fs::path(OMBRIX_SOURCE_DIR) / ".." / "shared" / "tools" / "make-vault";
    // The generator lives outside the source folder, so a tree without it skips the test and does
    // not fail.
    if (!fs::exists(tool)) GTEST_SKIP() << "make-vault is not available";
    // The process id and a random number keep test runs at the same time out of each other's
    // folders.
    fs::path folder =
        fs::temp_directory_path() / ("ombrix-frontmatter-fast-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(std::random_device{}()));
    // A failed ASSERT returns from the test at once, so removal sits in a destructor. It is set up
    // before the tool runs and thus also clears a half-written vault, and the error_code overload
    // keeps remove_all from throwing out of the destructor.
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup{folder};
    ASSERT_EQ(run_program({tool.string(), folder.string(), "--notes", "2000"}), 0);

    size_t notes = 0, headers = 0, simple = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
        std::string text = read_all(entry.path());
        ++notes;
        // Counted with the program's own choice of readers, so that the last check can tell
        // whether a recognised header was left to the full reader.
        headers += Frontmatter::parse_with_header(text).header ? 1 : 0;
        Comparison c = compare(text);
        ASSERT_TRUE(c.result) << entry.path();
        simple += c.simple_answered ? 1 : 0;
    }
    // Without this floor an empty folder would pass, since zero simple answers equal zero headers.
    EXPECT_GE(notes, 2000u);
    // The generated headers are all of the everyday shape.
    EXPECT_EQ(simple, headers);
}

// Random headers built from lines and values of every kind, plain and
// tricky, in every layout.
class HeaderGenerator {
public:
    // The standard fixes the output of mt19937, so a seed gives the same texts on every run and a
    // failure can be repeated.
    explicit HeaderGenerator(uint32_t seed) : rng_(seed) {}

    std::string header() {
        std::string yaml;
        int lines = 1 + pick(8);
        for (int i = 0; i < lines; ++i) yaml += entry();
        // One opening in ten has a blank line and a blank in front, which a note may have before
        // its header.
        std::string text = pick(10) == 0 ? "\n ---" : "---";
        text += pick(20) == 0 ? " \n" : "\n";
        text += yaml;
        text += pick(6) == 0 ? "---\n\n\nBody text\n" : "---\nBody";
        // The conversion covers the whole note, rules and body included. It runs before mutate, so
        // later edits can split or add to the CR LF pairs.
        if (pick(8) == 0) text = crlf(text);
        return text;
    }

    // One to four edits with characters and pieces YAML cares about.
    std::string mutate(std::string text) {
        static const char* pieces[] = {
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
            ".",
            "0",
            "1",
            "e",
            "x",
            "é",
            "中",
            "\r",
            "\r\n",
            "---",
            "...",
            "- ",
            ": ",
            "\n  ",
            "\n- ",
            "\n  - ",
            " #",
            "\xc2\xa0",
            "\xe2\x80\xa8",
            "\xef\xbb\xbf",
            "\xc2\x85",
            "\x7f",
            "\xff",
            "title: ",
            "tags: ",
            "aliases:\n",
            "title: x\n",
            "tags: []\n",
            "\n\n",
            "  ",
            "null",
            "True",
            ".inf",
            "0x",
        };
        int edits = 1 + pick(4);
        // Deletions may shrink the text, and the size test stops the edits before an empty text
        // would make the modulo below divide by zero.
        for (int e = 0; e < edits && text.size() > 1; ++e) {
            // The position counts bytes, so an edit can land inside a multi-byte character and
            // leave invalid UTF-8, which the readers must then treat alike.
            size_t pos = rng_() % text.size();
            std::string piece = pieces[rng_() % std::size(pieces)];
            switch (pick(5)) {
                case 0:
                    text.insert(pos, piece);
                    break;
                case 1:
                    // erase stops at the end of the text by itself, so the count needs no check.
                    text.erase(pos, 1 + pick(3));
                    break;
                case 2:
                    text.replace(pos, 1, piece);
                    break;
                case 3: {  // change the indentation of a line
                    size_t start = text.rfind('\n', pos);
                    // If the break found is the last character, start equals text.size().
                    // Inserting there is allowed, and text[start] reads the terminating null,
                    // which is not a blank, so nothing is erased.
                    start = start == std::string::npos ? 0 : start + 1;
                    if (pick(2) == 0)
                        text.insert(start, std::string(1 + pick(3), ' '));
                    else if (text[start] == ' ')
                        text.erase(start, 1);
                    break;
                }
                default: {  // repeat a line
                    size_t start = text.rfind('\n', pos);
                    start = start == std::string::npos ? 0 : start + 1;
                    size_t end = text.find('\n', pos);
                    // Leaves the switch, not the loop: a last line without a line break is not
                    // repeated, and the next edit goes on.
                    if (end == std::string::npos) break;
                    // When pos is itself on a line break, start is pos + 1 and end is pos, so the
                    // length is 0 and nothing is inserted. Otherwise the copy goes right below its
                    // line, which for a title line gives the duplicate key the full reader
                    // refuses.
                    text.insert(end + 1, text.substr(start, end + 1 - start));
                    break;
                }
            }
        }
        return text;
    }

private:
    // A plain modulo is used because the standard leaves the algorithms of its distributions open,
    // and texts would then vary between libraries. n must be above 0; the result runs from 0 to n
    // - 1.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    std::string value() {
        // Mostly everyday values, so that the simple reader answers often
        // and its answers are checked; the rest is everything YAML treats
        // specially.
        static const char* everyday[] = {"plain",      "two words", "计划",  "Note 00280",
                                         "2026-08-19", "3",         "todo",  "-1.5",
                                         "N3192",      "笔记03192", "x_y.z", "a-b"};
        // Two values in three come from the everyday list.
        if (pick(3) != 0) return everyday[rng_() % std::size(everyday)];
        // Some entries sit at the limits of numbers: 0x8000000000000000 is one above the largest
        // signed 64-bit integer, -9223372036854775808 is exactly the smallest, and 1e999 is too
        // large for a double. The literal with a no-break space is split before its b because b is
        // a hex digit and would extend the escape.
        static const char* values[] = {
            "plain",
            "two words",
            "计划",
            "日本語 テキスト",
            "a  b",
            "1",
            "-5",
            "+5",
            "0",
            "-0",
            "007",
            "1_000",
            "0x1F",
            "0xg",
            "0o17",
            "0o8",
            "1.50",
            "-0.0",
            ".5",
            "5.",
            "1e3",
            "1e",
            "-1E-2",
            ".inf",
            "-.Inf",
            "+.INF",
            ".nan",
            ".NaN",
            ".NAN",
            "~",
            "null",
            "Null",
            "NULL",
            "nUll",
            "true",
            "False",
            "TRUE",
            "tRue",
            "yes",
            "no",
            "on",
            "2026-08-19",
            "10:30",
            "http://x.y/z?q=1#f",
            "a#b",
            "a #b",
            "a: b",
            "a:",
            "it's",
            "say \"hi\"",
            "x,y",
            "x]",
            "x}",
            "-x",
            "--",
            "-",
            "?x",
            ":x",
            ",x",
            ".",
            "..",
            "...",
            "'q'",
            "\"q\"",
            "&a x",
            "*a",
            "!t x",
            "!!str 1",
            "|",
            ">",
            "{a: 1}",
            "%x",
            "@x",
            "`x`",
            "a\xc2\xa0"
            "b",
            "\xc2\xa0",
            "😀",
            "Ünïcödé",
            "a\\b",
            "<<",
            "=",
            "a ",
            "99999999999999999999",
            "1e999",
            "0x8000000000000000",
            "-9223372036854775808",
        };
        return values[rng_() % std::size(values)];
    }

    std::string key() {
        // "status" is listed twice, which makes it, and so a repeated free key, more frequent.
        // "Title" and "TAGS" differ from the known keys in case alone, and "1", "null" and "true"
        // would be other types than text if they were values.
        static const char* keys[] = {"title",   "tags",     "aliases", "status", "priority",
                                     "created", "due date", "k.e-y_1", "中文键", "1",
                                     "null",    "true",     "Title",   "TAGS",   "status"};
        return keys[rng_() % std::size(keys)];
    }

    std::string flow_items() {
        // Values go in unquoted, so one such as "x,y" or "x]" changes the number of items or ends
        // the list early. With no items and the rarer ending, the result is "[, ]".
        std::string out = "[";
        int n = pick(4);
        for (int i = 0; i < n; ++i) {
            if (i) out += pick(4) == 0 ? "," : ", ";
            out += value();
        }
        return out + (pick(10) == 0 ? ", ]" : "]");
    }

    std::string entry() {
        std::string out;
        if (pick(8) == 0) out += "# a comment: with [things]\n";
        if (pick(8) == 0) out += "\n";
        out += key();
        // Both 3 and 4 reach the default, so block lists make up two entries in five.
        switch (pick(5)) {
            case 0:
                out += ": " + value() + "\n";
                break;
            case 1:
                out += ": " + flow_items() + "\n";
                break;
            case 2:
                out += ":\n";
                break;
            default: {
                out += ":\n";
                std::string indent(pick(3) == 0 ? 0 : 2, ' ');
                // The indent is drawn once per list, so its items line up here; uneven items come
                // from mutate. Widths 0 and 2 are the common ones, and this line mixes in 1 to 4
                // now and then.
                if (pick(15) == 0) indent = std::string(1 + pick(4), ' ');
                int n = 1 + pick(4);
                for (int i = 0; i < n; ++i) {
                    if (pick(10) == 0) out += "\n";
                    out += indent + "- " + value() + "\n";
                }
            }
        }
        return out;
    }

    static std::string crlf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }

    std::mt19937 rng_;
};

TEST(FrontmatterFast, GeneratedAndMutatedHeaders) {
    HeaderGenerator gen(20260819);
    size_t total = 0, simple = 0, recognised_by_full = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string text = gen.header();
        // Odd rounds are mutated and even rounds stay as built, so half the texts keep the
        // generator's regular layout.
        if (i % 2 == 1) text = gen.mutate(std::move(text));
        Comparison c = compare(text);
        ASSERT_TRUE(c.result);
        ++total;
        simple += c.simple_answered ? 1 : 0;
        // The full reader runs once more because Comparison carries only whether the simple one
        // answered.
        recognised_by_full += detail::split_note(text, HeaderReader::Full).header ? 1 : 0;
    }
    // Both readers are really exercised: the simple one answers often, and
    // the full one still decides many headers of its own.
    EXPECT_GT(simple, total / 10) << simple;
    // With 40000 texts the simple reader must answer more than 4000, and the full one must
    // recognise over 2000 more than that count.
    EXPECT_GT(recognised_by_full, simple + total / 20) << recognised_by_full;
}

// Frontmatter::from_yaml takes YAML from any caller, also without a final
// line break, and must give the same answer either way.
TEST(FrontmatterFast, FromYamlWithoutTheFinalLineBreak) {
    HeaderGenerator gen(7);
    size_t simple_answers = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = gen.header();
        if (i % 2 == 1) text = gen.mutate(std::move(text));
        size_t open = text.find("---");
        // The slice starts behind the opening dashes and ends before the line break of the closing
        // rule, so that break is missing: "---\ntitle: A\n---" has its close at 12 and gives the 9
        // bytes "\ntitle: A". The search skips the opening rule by starting 3 bytes on.
        size_t close = text.find("\n---", open == std::string::npos ? 0 : open + 3);
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string yaml = text.substr(open + 3, close - open - 3);
        auto simple = detail::read_simple_frontmatter(yaml);
        auto full = detail::read_frontmatter_yaml(yaml);
        auto both = Frontmatter::from_yaml(yaml);
        // An ASSERT, because the next block dereferences both results once full is known to hold a
        // value.
        ASSERT_EQ(both.has_value(), full.has_value()) << escaped(yaml);
        if (full) {
            ASSERT_TRUE(same_frontmatter(*both, *full)) << escaped(yaml);
        }
        if (!simple) continue;
        ++simple_answers;
        // A header that the simple reader accepts and the full one refuses is a difference too, so
        // this comes before the values are compared.
        ASSERT_TRUE(full) << escaped(yaml);
        ASSERT_TRUE(same_frontmatter(*simple, *full)) << escaped(yaml);
    }
    // Keeps the loop from passing idly: more than one in ten of the 20000 rounds must reach the
    // comparisons above.
    EXPECT_GT(simple_answers, 2000u);
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_fast_test
