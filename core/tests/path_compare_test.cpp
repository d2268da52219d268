/*
 * Checks two separate helpers: path comparison by component, and a JSON depth count that gives up
 * just past its limit.
 */
#include <gtest/gtest.h>

#include "ombrix/core/json_depth.hpp"
#include "ombrix/core/path_compare.hpp"

namespace ombrix::core::path_compare_test {
namespace {

// Doubled slashes, a trailing slash and an inner "." make no difference, but a leading "./" and
// letter case do, and ".." is not resolved.
TEST(PathCompare, ComponentWiseEquality) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/v/a.md", "/v//a.md", true},
        {"/v/a.md", "/v/a.md/", true},
        {"/v/./a.md", "/v/a.md", true},
        {"a/./b", "a/b", true},
        {"./a", "a", false},
        {"./a", "./a", true},
        {"/v/x/../a.md", "/v/a.md", false},
        {"/v/A.md", "/v/a.md", false},
        {"/a", "a", false},
        {"", "", true},
        {"/", "//", true},
    };
    for (auto [a, b, equal] : cases) {
        EXPECT_EQ(paths_equal(a, b), equal) << a << " vs " << b;
        // Keys must agree with paths_equal in both directions, or a lookup by key would merge or
        // split paths.
        EXPECT_EQ(path_key(a) == path_key(b), equal) << a << " vs " << b;
    }
}

TEST(JsonDepth, CountsNestingAndStopsEarly) {
    EXPECT_EQ(json_nesting_depth(Json(1), 10), 0u);
    EXPECT_EQ(json_nesting_depth(Json::array(), 10), 1u);
    auto nested = parse_json_strict(R"({"a": [1, {"b": []}], "c": {}})");
    ASSERT_TRUE(nested);
    // The deepest chain is object, array, object, empty array, which makes 4; scalars add nothing.
    EXPECT_EQ(json_nesting_depth(*nested, 10), 4u);
    EXPECT_EQ(json_nesting_depth(*nested, 2), 3u);  // limit + 1 at most
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The parser's own depth limit is raised so that the text reaches the counter, which then
    // answers 128 instead of 100000.
    auto huge = parse_json_strict(deep, {.max_depth = 100000});
    ASSERT_TRUE(huge);
    EXPECT_EQ(json_nesting_depth(*huge, 127), 128u);
}

}  // namespace
}  // namespace ombrix::core::path_compare_test
