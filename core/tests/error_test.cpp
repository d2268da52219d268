/*
 * Checks how Error carries a message, a system code and a kind through wrapping, and how system
 * codes are sorted into kinds. Wrapping with context adds a message in front and keeps the code
 * and kind of the error beneath, so callers can still decide by them after several layers.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "ombrix/core/error.hpp"

namespace error_test {

using namespace ombrix::core;

TEST(ErrorTest, ContextChainsOutermostFirst) {
    Error error = Error::from_errno(ENOENT).context("Failed to read file at \"/v/a.md\"");
    EXPECT_EQ(error.message(), "Failed to read file at \"/v/a.md\"");
    ASSERT_EQ(error.causes().size(), 1u);
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(error.full_message(),
              "Failed to read file at \"/v/a.md\": " + std::generic_category().message(ENOENT));
}

TEST(ErrorTest, SystemErrorsMapToKinds) {
    struct Case {
        int errnum;
        ErrorKind kind;
    };
    // Codes with a specific meaning get their own kind, while the last three show Io covering
    // other system failures such as a full disk.
    const Case cases[] = {
        {ENOENT, ErrorKind::NotFound},
        {ENOTDIR, ErrorKind::NotFound},
        {EEXIST, ErrorKind::AlreadyExists},
        {EACCES, ErrorKind::PermissionDenied},
        {EPERM, ErrorKind::PermissionDenied},
        {EROFS, ErrorKind::PermissionDenied},
        {ECANCELED, ErrorKind::Cancelled},
        {ETIMEDOUT, ErrorKind::Timeout},
        {ECONNREFUSED, ErrorKind::Network},
        {ENETUNREACH, ErrorKind::Network},
        {EIO, ErrorKind::Io},
        {ENOSPC, ErrorKind::Io},
        {EISDIR, ErrorKind::Io},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Error::from_errno(c.errnum).kind(), c.kind) << c.errnum;
        // The same number has to give the same kind whether it comes as an errno or as an error
        // code in the system category.
        EXPECT_EQ(Error::from_error_code(std::error_code(c.errnum, std::system_category())).kind(),
                  c.kind)
            << c.errnum;
    }
    EXPECT_EQ(Error("plain").kind(), ErrorKind::Other);
    EXPECT_EQ(error_kind_of(std::error_code()), ErrorKind::Other);
}

TEST(ErrorTest, KindSurvivesContextAndCanBeReplaced) {
    Error root(ErrorKind::WrongPassword, "bad tag");
    // context() on a named error returns a new one, and the check on `root` below confirms that
    // the original keeps its kind.
    Error wrapped = root.context("middle").context("outer");
    EXPECT_EQ(wrapped.kind(), ErrorKind::WrongPassword);
    EXPECT_EQ(wrapped.full_message(), "outer: middle: bad tag");
    EXPECT_EQ(root.kind(), ErrorKind::WrongPassword);

    Error missing = Error::from_errno(ENOENT).context("Failed to read");
    // Only the kind changes: the code and the outer message survive the replacement.
    Error retold = std::move(missing).with_kind(ErrorKind::Invalid);
    EXPECT_EQ(retold.kind(), ErrorKind::Invalid);
    EXPECT_EQ(retold.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(retold.message(), "Failed to read");

    // Equal text with another kind is another error.
    EXPECT_NE(Error(ErrorKind::Io, "x"), Error(ErrorKind::Invalid, "x"));
    auto failed = fail(ErrorKind::Cancelled, "stopped");
    EXPECT_EQ(failed.error().kind(), ErrorKind::Cancelled);
}
}  // namespace error_test
