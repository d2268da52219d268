#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <optional>
#include <string>

#include "main/desktop_credentials.hpp"

namespace desktop_credentials_test {

namespace {

// Runs only where the session has a Secret Service (a desktop session, or a
// keyring daemon started for the test); elsewhere the window keeps secrets
// in memory and this is skipped.
TEST(DesktopCredentials, WhatIsWrittenReadsBackAndAMissingItemReadsAsNone) {
    int argc = 1;
    char program[] = "desktop_credentials_test";
    char* argv[] = {program, nullptr};
    QCoreApplication qt(argc, argv);
    auto store = ombrix::app::open_desktop_credential_store();
    if (!store) GTEST_SKIP() << "no Secret Service in this session";

    const std::string value = "secret-" + std::to_string(::getpid());
    ASSERT_TRUE(store->write("ombrix-tests", "token", value));
    EXPECT_EQ(store->read("ombrix-tests", "token"), value);
    ASSERT_TRUE(store->write("ombrix-tests", "token", value + "-2"));
    EXPECT_EQ(store->read("ombrix-tests", "token"), value + "-2");
    EXPECT_EQ(store->read("ombrix-tests", "never-written"), std::nullopt);
}

}  // namespace
}  // namespace desktop_credentials_test
