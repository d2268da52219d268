#include <gtest/gtest.h>

#include <cerrno>

#include "ombrix/core/error.hpp"

using namespace ombrix::core;

TEST(ErrorTest, ContextChainsOutermostFirst) {
    Error error = Error::from_errno(ENOENT).context("Failed to read file at \"/v/a.md\"");
    EXPECT_EQ(error.message(), "Failed to read file at \"/v/a.md\"");
    ASSERT_EQ(error.causes().size(), 1u);
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(error.full_message(),
              "Failed to read file at \"/v/a.md\": " + std::generic_category().message(ENOENT));
}
