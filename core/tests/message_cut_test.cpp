/*
 * Checks that text over a byte limit is cut between UTF-8 characters and marked with an ellipsis.
 */
#include "ombrix/core/message_cut.hpp"

#include <gtest/gtest.h>

#include <string>

namespace message_cut_test {

using ombrix::core::cut_for_message;

// The ellipsis comes on top of the limit. Invalid bytes each become U+FFFD, so two bytes of input
// give six of output.
TEST(MessageCut, LongNamesAreCutOnACharacterBoundary) {
    struct Case {
        std::string text;
        size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven byte", 10, "eleven byt…"},
        // "é" is two bytes: a cut inside it goes before it.
        {"aaaaaaaaaé", 10, "aaaaaaaaa…"},
        {"\xff\xfe", 10, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string(100'000, 'n'), 200, std::string(200, 'n') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(cut_for_message(c.text, c.max), c.shown) << c.text.size();
}

}  // namespace message_cut_test
