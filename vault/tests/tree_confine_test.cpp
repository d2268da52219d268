#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/core/path.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::tree_confine_test {
namespace {

using testing::open_vault;
using testing::TempFolder;

// A path of the vault's own tree is confined by its text alone; paths that
// are already in normal form take a short way, every other form the full
// one. Both must give what the core rule gives, refusals included.
TEST(TreeConfine, EveryFormGivesWhatTheCoreRuleGives) {
    TempFolder dir;
    dir.write("a/b.md", "x");
    Vault vault = open_vault(dir);
    const std::string root = vault.root().native();
    const std::vector<std::string> paths = {
        root + "/a/b.md",
        root + "/a/missing.md",
        root + "/a",
        root,
        root + "/",
        root + "/a/",
        root + "//a/b.md",
        root + "/a//b.md",
        root + "/./a/b.md",
        root + "/a/./b.md",
        root + "/a/../a/b.md",
        root + "/a/..",
        root + "/..",
        root + "/../outside.md",
        root + "/a/../../outside.md",
        root + "sibling/b.md",
        root + "/.hidden",
        root + "/a/...",
        root + "/a/..b.md",
        root + "/a/b.md/.",
        std::string("/elsewhere/b.md"),
        std::string("a/b.md"),
        std::string("a/../b.md"),
        std::string(""),
        root + std::string("/a/b\0.md", 8),
    };
    for (const auto& text : paths) {
        SCOPED_TRACE(text);
        const fs::path path(text);
        auto expected =
            core::confine_to_root(vault.root(), path, {.links = core::LinkPolicy::Lexical});
        auto got = vault.confine(path, PathOrigin::Tree);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (got) {
            EXPECT_EQ(got->native(), expected->native());
        } else {
            EXPECT_EQ(got.error().full_message(), expected.error().full_message());
        }
    }
}

}  // namespace
}  // namespace ombrix::vault::tree_confine_test
