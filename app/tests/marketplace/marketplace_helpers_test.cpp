/*
 * Pins down how marketplace entries are matched against a search and sorted into categories: a
 * blank query matches, and case and outer spaces are ignored.
 */
#include <gtest/gtest.h>

#include "marketplace/marketplace_helpers.hpp"

namespace ombrix::app::marketplace_helpers_test {
namespace {

TEST(Marketplace, SearchAndCategory) {
    EXPECT_TRUE(
        matches_registry_search("Git Sync", "sync notes", "Plugin", "plugin-git-sync", "  "));
    // Only the last field before the query contains "git", so that field is searched too.
    EXPECT_TRUE(matches_registry_search("Sync", "d", "Plugin", "plugin-git-sync", "GIT"));
    EXPECT_TRUE(matches_registry_search("Ünïcode", "", "", "", " ünï "));
    EXPECT_FALSE(matches_registry_search("a", "b", "c", "d", "e"));
    // The exact label "ACP Agent" wins over the id; in lower case it does not count.
    EXPECT_EQ(classify_registry_entry("anything", "ACP Agent"), RegistryCategory::Agents);
    EXPECT_EQ(classify_registry_entry("plugin-git-sync", "ACP Agent"), RegistryCategory::Agents);
    EXPECT_EQ(classify_registry_entry("plugin-git-sync", "Plugin"), RegistryCategory::Sync);
    EXPECT_EQ(classify_registry_entry("plugin-webdav-s3", ""), RegistryCategory::Sync);
    EXPECT_EQ(classify_registry_entry("plugin-mermaid-uml", "Plugin"), RegistryCategory::Format);
    EXPECT_EQ(classify_registry_entry("plugin-other", "acp agent"), RegistryCategory::Tools);
}

}  // namespace
}  // namespace ombrix::app::marketplace_helpers_test
