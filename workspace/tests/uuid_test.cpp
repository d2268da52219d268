/*
 * Checks that generated ids have the version 4 form, that the accepted spellings of an id parse to
 * the same value, and that malformed text gives no value.
 */
#include <gtest/gtest.h>

#include "ombrix/workspace/uuid.hpp"

namespace ombrix::workspace::uuid_test {
namespace {

TEST(Uuid, GeneratedIdsAreVersionFourAndDistinct) {
    core::UuidGenerator ids(7);
    Uuid a = Uuid::generate(ids);
    Uuid b = Uuid::generate(ids);
    EXPECT_NE(a, b);
    std::string text = a.to_string();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 is the first digit of the third group, after 8 digits, a dash, 4 digits and a dash.
    // It holds the version.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::parse(text), a);
}

TEST(Uuid, ParsesEveryStandardForm) {
    const std::string canonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    auto expected = Uuid::parse(canonical);
    // Needed before the loop: if this were empty, a failed parse below would compare equal to it.
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->to_string(), canonical);
    for (std::string form :
         {"67E55044-10B1-426F-9247-BB680E5FE0C8", "67e5504410b1426f9247bb680e5fe0c8",
          "{67e55044-10b1-426f-9247-bb680e5fe0c8}", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
          "URN:UUID:67E55044-10b1-426f-9247-bb680e5fe0c8"}) {
        EXPECT_EQ(Uuid::parse(form), expected) << form;
    }
}

TEST(Uuid, RefusesMalformedText) {
    // Among these are ids one digit short, an unclosed brace, a trailing space, and "uuid:"
    // without "urn:" in front.
    for (std::string bad :
         {"", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044_10b1_426f_9247_bb680e5fe0c8",
          "g7e55044-10b1-426f-9247-bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8",
          "67e55044-10b1-426f-9247-bb680e5fe0c8 ", "uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
          "67e5504410b1426f9247bb680e5fe0c"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

}  // namespace
}  // namespace ombrix::workspace::uuid_test
