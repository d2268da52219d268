/*
 * Checks that percent escapes turn into raw bytes in either letter case and that malformed ones
 * stay unchanged.
 */
#include <gtest/gtest.h>

#include "ombrix/core/percent_encoding.hpp"

namespace ombrix::core::percent_encoding_test {
namespace {

// In "%%41" the first sign has no two hex digits after it, so it stays and decoding resumes at the
// next one, giving "%A".
TEST(PercentDecode, EscapesBecomeBytesAndTheRestStays) {
    struct Case {
        std::string_view in;
        std::string out;
    };
    const Case cases[] = {
        {"my%20photo.png", "my photo.png"},
        {"%E5%9B%BE.png", "图.png"},
        {"%e5%9b%be", "图"},
        {"100%", "100%"},
        {"%2", "%2"},
        {"a%zzb", "a%zzb"},
        {"%%41", "%A"},
        {"%41%", "A%"},
        {"%00x", std::string("\0x", 2)},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ombrix::core::percent_encoding_test
