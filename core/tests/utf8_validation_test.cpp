// is_valid_utf8 against a plain decoder loop, which states the rules one
// code point at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core::utf8_validation_test {
namespace {

// The straightforward validator (decode_utf8 is exact: no overlong forms,
// no surrogates, nothing past U+10FFFF, no truncated sequences).
bool reference_valid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!decode_utf8(text, i)) return false;
    }
    return true;
}

void expect_same(const std::string& text) {
    ASSERT_EQ(is_valid_utf8(text), reference_valid(text)) << ::testing::PrintToString(text);
}

TEST(Utf8Validation, Boundaries) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"\x7F", true},
        {"\xC2\x80", true},           // U+0080
        {"\xC1\xBF", false},          // overlong U+007F
        {"\xDF\xBF", true},           // U+07FF
        {"\xE0\x9F\xBF", false},      // overlong U+07FF
        {"\xE0\xA0\x80", true},       // U+0800
        {"\xED\x9F\xBF", true},       // U+D7FF
        {"\xED\xA0\x80", false},      // U+D800, a surrogate
        {"\xED\xBF\xBF", false},      // U+DFFF
        {"\xEE\x80\x80", true},       // U+E000
        {"\xEF\xBF\xBF", true},       // U+FFFF
        {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
        {"\xF0\x90\x80\x80", true},   // U+10000
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},      // lone continuation
        {"\xE4\xB8", false},  // truncated at the end
        {"\xE4\xB8"
         "a",
         false},  // interrupted
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(is_valid_utf8(bytes), c.valid) << ::testing::PrintToString(bytes);
        // The same at every offset around the blocks and halves, after
        // ASCII and after CJK text.
        for (size_t pad = 0; pad < 160; pad += pad < 40 ? 1 : 7) {
            EXPECT_EQ(is_valid_utf8(std::string(pad, 'a') + bytes), c.valid) << pad;
            EXPECT_EQ(is_valid_utf8(std::string(pad, 'a') + bytes + std::string(pad, 'b')), c.valid)
                << pad;
            std::string cjk;
            for (size_t k = 0; k < pad; ++k) cjk += "中";
            EXPECT_EQ(is_valid_utf8(cjk + bytes + "x"), c.valid) << pad;
        }
    }
}

// Long texts are cut in two near the middle, at the start of a character;
// put every kind of sequence and runs of continuation bytes right there.
TEST(Utf8Validation, AroundTheCutBetweenHalves) {
    const std::string pieces[] = {
        "\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "\xC3\xA9",         "\x80",
        "\x80\x80",         "\x80\x80\x80", "\x80\x80\x80\x80", "\x80\x80\x80\x80\x80",
        "\xF0\x9F\x98",     "\xE4\xB8",     "\xED\xA0\x80"};
    for (const std::string& filler : {std::string("a"), std::string("\xE4\xB8\xAD")}) {
        for (size_t n = 128; n < 140; ++n) {
            std::string base;
            while (base.size() < n) base += filler;
            for (const auto& piece : pieces) {
                for (size_t at = base.size() / 2 - 8; at < base.size() / 2 + 8; ++at) {
                    std::string text = base;
                    text.insert(at, piece);
                    expect_same(text);
                    text.replace(at, piece.size(), piece.size(), 'z');
                    expect_same(text);
                }
            }
        }
    }
}

// Every sequence of up to three bytes, after a prefix that lands it at a
// different place in a block each time.
TEST(Utf8Validation, EveryShortSequence) {
    std::string text;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            text.assign((a * 7 + b) % 19, 'p');
            text += static_cast<char>(a);
            text += static_cast<char>(b);
            expect_same(text);
            if (a < 0xE0 || a > 0xF4) continue;
            for (unsigned c = 0x70; c < 0xC8; ++c) {
                text.push_back(static_cast<char>(c));
                expect_same(text);
                text.push_back('\x80');
                expect_same(text);
                text.resize(text.size() - 2);
            }
        }
    }
}

TEST(Utf8Validation, RandomTextAgainstTheDecoder) {
    std::mt19937 rng(42);
    auto pick = [&](uint32_t n) { return rng() % n; };
    const char* pieces[] = {"a",  "Hello, world. ", "中",          "文字", "😀", "é",
                            "\n", "\xC2\xA0",       "\xEF\xBF\xBF"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Long enough for the halves that are validated side by side.
        size_t length = pick(round % 3 == 0 ? 1200 : 200);
        if (round % 4 == 0) {
            // Raw random bytes, sometimes biased towards the high half.
            for (size_t k = 0; k < length; ++k) {
                unsigned byte = pick(256);
                if (round % 8 == 0) byte |= 0x80;
                text += static_cast<char>(byte);
            }
        } else {
            // Valid text with a few bytes changed, cut or inserted.
            while (text.size() < length) text += pieces[pick(std::size(pieces))];
            int edits = static_cast<int>(pick(3));
            for (int e = 0; e < edits && !text.empty(); ++e) {
                size_t at = pick(static_cast<uint32_t>(text.size()));
                switch (pick(3)) {
                    case 0:
                        text[at] = static_cast<char>(pick(256));
                        break;
                    case 1:
                        text.erase(at, 1);
                        break;
                    default:
                        text.insert(at, 1, static_cast<char>(0x80 + pick(0x80)));
                        break;
                }
            }
        }
        expect_same(text);
    }
}

}  // namespace
}  // namespace ombrix::core::utf8_validation_test
