/*
 * Checks two helpers by exact value: the text that describes the first malformed UTF-8 sequence in
 * a byte string, and the argument list built for curl. Whole strings and whole vectors are
 * compared, so a change in wording, option order or spelling fails here.
 */
#include <gtest/gtest.h>

#include "fetch_internal.hpp"

namespace utf8_error_test {

using ombrix::net::utf8_error_description;

// "Incomplete" means the input ended while the sequence could still have become valid; "invalid"
// means a byte broke it, and the count covers the bytes accepted before that. In "a\xe4\xb8z" the
// bytes e4 b8 fit and z does not, giving 2 bytes from index 1. After e0 or ed the second byte is
// already out of range, so the count is 1. Indexes count bytes: 中 fills 0 to 2, which puts the
// stray 80 at 3.
TEST(Utf8ErrorTest, DescribesTheFirstInvalidSequence) {
    struct Case {
        std::string bytes, expected;
    } cases[] = {
        {"plain", ""},
        {"caf\xe9", "incomplete utf-8 byte sequence from index 3"},
        {"caf\xe9!", "invalid utf-8 sequence of 1 bytes from index 3"},
        {"\xff", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"a\xe4\xb8", "incomplete utf-8 byte sequence from index 1"},
        {"a\xe4\xb8z", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"中\x80", "invalid utf-8 sequence of 1 bytes from index 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_error_description(c.bytes), c.expected) << c.bytes;
}

TEST(CurlArgumentsTest, AddressAlwaysComesLastAfterTheOptionEnd) {
    using namespace std::chrono_literals;
    // The address starts with a dash, so curl would read it as an option if it did not follow
    // "--".
    auto args = ombrix::net::curl_arguments("-K/x", {});
    std::vector<std::string> expected = {"-q",      "-fsSL",       "--max-time",    "15",
                                         "--proto", "=http,https", "--proto-redir", "=http,https",
                                         "--",      "-K/x"};
    EXPECT_EQ(args, expected);
    // Each option that is set adds its flag and value ahead of "--", and 20s becomes the plain
    // number "20".
    auto full = ombrix::net::curl_arguments(
        "https://x/",
        {.max_time = 20s, .connect_timeout = 8s, .user_agent = "UA", .headers = {"A: b"}});
    std::vector<std::string> expected_full = {"-q",
                                              "-fsSL",
                                              "--max-time",
                                              "20",
                                              "--proto",
                                              "=http,https",
                                              "--proto-redir",
                                              "=http,https",
                                              "--connect-timeout",
                                              "8",
                                              "-A",
                                              "UA",
                                              "-H",
                                              "A: b",
                                              "--",
                                              "https://x/"};
    EXPECT_EQ(full, expected_full);
}
}  // namespace utf8_error_test
