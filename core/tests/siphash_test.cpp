/*
 * Pins the SipHash functions to fixed outputs, so that hashes stay the same across changes to the
 * code. siphash24 is checked against reference vectors, and siphash13 against known values. The
 * streaming SipHasher13 is then held to the one-shot siphash13, first over many ways to cut one
 * input and then for an integer written as bytes.
 */
#include "ombrix/core/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ombrix::core::siphash_test {
namespace {

// Gives the bytes 0, 1, 2 and so on up to n - 1; past 256 bytes the pattern would start again from
// 0.
std::string counting_bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// The reference vectors of SipHash-2-4: key 00..0f, message 00..(len-1).
TEST(SipHash, MatchesPublishedSipHash24Vectors) {
    // Each key half is eight key bytes read little-endian, so bytes 00 to 07 become
    // 0x0706050403020100.
    const uint64_t k0 = 0x0706050403020100ULL;
    const uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
    const uint64_t expected[16] = {
        0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL,
        0xcf2794e0277187b7ULL, 0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL,
        0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL, 0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL,
        0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL, 0xa129ca6149be45e5ULL,
    };
    // SipHash takes its input in 8-byte words, so lengths 0 to 15 cover each possible tail length,
    // both with no full word before it and after one.
    for (size_t len = 0; len < 16; ++len) {
        EXPECT_EQ(siphash24(counting_bytes(len), k0, k1), expected[len]) << "length " << len;
    }
}

// SipHash-1-3 with both keys zero, the values CPython 3.11 computes for
// bytes objects with PYTHONHASHSEED=0 (its hash of bytes is this function).
TEST(SipHash, SipHash13WithZeroKeysMatchesKnownValues) {
    struct Case {
        std::string input;
        uint64_t expected;
    };
    // Inputs of 7, 8, 15 and 16 bytes sit on both sides of a word boundary.
    const Case cases[] = {
        {"a", 0x407448d2b89b1813ULL},
        {"abc", 0xc03bc3a0042630f2ULL},
        {"abcdefg", 0x6db12aae9070f506ULL},
        {"abcdefgh", 0x3f7b849c0b8e35eaULL},
        {"0123456789abcde", 0x26f4d862282d8fcbULL},
        {"0123456789abcdef", 0x1d42b30f7e060c24ULL},
        {"/home/user/vault/\xe7\xac\x94\xe8\xae\xb0.md", 0xc8ee1b3c10703358ULL},
        {counting_bytes(64), 0x75e05fd5bbc870c6ULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(siphash13(c.input), c.expected) << c.input;
    }
}

TEST(SipHash, StreamingEqualsOneShotForEverySplit) {
    std::string data = counting_bytes(37);
    uint64_t whole = siphash13(data);
    for (size_t a = 0; a <= data.size(); ++a) {
        // The second cut moves in steps of five from the first. With a = 3 and b = 8 the pieces
        // are 3, 5 and 29 bytes, so bytes left over from one write must be carried into the next;
        // pieces may also be empty.
        for (size_t b = a; b <= data.size(); b += 5) {
            SipHasher13 h;
            h.write(std::string_view(data).substr(0, a));
            h.write(std::string_view(data).substr(a, b - a));
            h.write(std::string_view(data).substr(b));
            ASSERT_EQ(h.finish(), whole) << a << "," << b;
        }
    }
}

TEST(SipHash, U64IsWrittenLittleEndian) {
    // 1700000000 = 0x6553F100 followed by "hello\n"; the value is CPython's.
    SipHasher13 h;
    h.write_u64_le(1700000000ULL);
    h.write("hello\n");
    EXPECT_EQ(h.finish(), 0x14cd148dd407cd04ULL);
    // The explicit length of 14, eight integer bytes and six of text, is needed because the string
    // would otherwise end at its first NUL.
    std::string bytes("\x00\xf1\x53\x65\x00\x00\x00\x00hello\n", 14);
    EXPECT_EQ(siphash13(bytes), 0x14cd148dd407cd04ULL);
}

}  // namespace
}  // namespace ombrix::core::siphash_test
