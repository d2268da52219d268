/*
 * Pins down how version text is read and compared when deciding whether to offer an update.
 * Parsing is lenient about prefixes and missing parts, and the comparison tests build on it: text
 * that does not parse never counts as newer.
 */
#include "ombrix/update/version.hpp"

#include <gtest/gtest.h>

namespace ombrix::update::version_test {
namespace {

struct ParseCase {
    const char* text;
    std::optional<SemVer> expected;
};

TEST(SemVer, ParseTable) {
    // Missing parts become 0, and anything from a fourth part on is ignored, so "1.2.3.x" reads
    // while "1.2.x" does not. Each number may carry one plus sign. The largest 64-bit value fits;
    // one more is refused rather than wrapped.
    const ParseCase cases[] = {
        {"v1.2", SemVer{1, 2, 0, {}}},
        {"V2", SemVer{2, 0, 0, {}}},
        {"vv3.1.4", SemVer{3, 1, 4, {}}},
        {"  1.0.0 \t", SemVer{1, 0, 0, {}}},
        {"1.2.3.4", SemVer{1, 2, 3, {}}},
        {"1.2.3.x", SemVer{1, 2, 3, {}}},
        {"+1.+2.+3", SemVer{1, 2, 3, {}}},
        {"01.002.0003", SemVer{1, 2, 3, {}}},
        {"1.2.3-rc+build", SemVer{1, 2, 3, "rc+build"}},
        {"1.0.0-", SemVer{1, 0, 0, ""}},
        {"18446744073709551615", SemVer{UINT64_MAX, 0, 0, {}}},
        {"18446744073709551616", std::nullopt},
        {"1.2.x", std::nullopt},
        {"1..3", std::nullopt},
        {"1.", std::nullopt},
        {"-1.0.0", std::nullopt},
        {"v", std::nullopt},
        {"", std::nullopt},
        {"1.2.3+build", std::nullopt},
        {"++1", std::nullopt},
        {"1 .2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SemVer::parse(c.text), c.expected) << "\"" << c.text << "\"";
    }
}

TEST(SemVer, IsNewerTable) {
    struct Case {
        const char* current;
        const char* candidate;
        bool newer;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.9. A pre-release is older than its plain
    // version, but beta to rc is not an upgrade.
    const Case cases[] = {
        {"0.1.0", "0.1.0", false},         {"0.1.0", "0.1.1", true},
        {"0.1.0", "v0.2", true},           {"0.1.0", "1", true},
        {"0.1.0", "0.0.9", false},         {"0.1.0", "0.1.0-beta", false},
        {"0.1.0", "garbage", false},       {"0.1.0-beta", "0.1.0", true},
        {"0.1.0-beta", "0.1.0-rc", false}, {"bad", "9.9.9", false},
        {"1.10.0", "1.9.9", false},        {"1.9.9", "1.10.0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer_version(c.current, c.candidate), c.newer)
            << c.current << " -> " << c.candidate;
    }
}

// The candidate must be newer than both the running version and the one awaiting restart: with
// 0.3.0 waiting, 0.2.0 is not wanted although 0.1.0 is running.
TEST(SemVer, ReleaseWantedSkipsWhatAwaitsRestart) {
    EXPECT_TRUE(release_wanted("0.1.0", std::nullopt, "0.2.0"));
    EXPECT_FALSE(release_wanted("0.1.0", std::nullopt, "0.1.0"));
    EXPECT_FALSE(release_wanted("0.1.0", "0.2.0", "0.2.0"));
    EXPECT_TRUE(release_wanted("0.1.0", "0.2.0", "0.3.0"));
    EXPECT_FALSE(release_wanted("0.1.0", "0.3.0", "0.2.0"));
    // A marker that is no version holds nothing back.
    EXPECT_TRUE(release_wanted("0.1.0", "junk", "0.2.0"));
}

}  // namespace
}  // namespace ombrix::update::version_test
