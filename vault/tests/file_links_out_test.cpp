// A file the vault's tree lists as a link whose real place is outside the
// vault: shown, but never read or written by a scan or a vault-wide rewrite.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ombrix/vault/links.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::file_links_out_test {
namespace {

using testing::TempFolder;

constexpr std::string_view kOutside =
    "---\ntags: [alias]\n---\n#alias secretword [[Old]]\n- [ ] outside task\n";

// base/vault holds "cfg.md" (a link to base/outside/file.md), "inner.md" (a
// link to a note of the vault) and notes that name the same tag and link.
class FileLinksOut : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("outside/file.md", kOutside);
        dir_.write("vault/Old.md", "old\n");
        dir_.write("vault/note.md", "#alias here [[Old]]\n- [ ] inside task\n");
        fs::create_symlink("../outside/file.md", root() / "cfg.md");
        fs::create_symlink((dir_.path() / "outside/file.md").string(), root() / "abs.md");
        fs::create_symlink("note.md", root() / "inner.md");
        auto opened = Vault::open(root());
        ASSERT_TRUE(opened.has_value()) << opened.error().full_message();
        vault_.emplace(std::move(*opened));
    }
    void TearDown() override { EXPECT_EQ(dir_.read("outside/file.md"), kOutside); }

    fs::path root() const { return dir_.path() / "vault"; }
    const FileTreeNode* node(std::string_view name) const {
        const auto& children = vault_->tree().children;
        auto it = std::ranges::find_if(children, [&](const auto& n) { return n.name == name; });
        return it == children.end() ? nullptr : &*it;
    }

    TempFolder dir_;
    std::optional<Vault> vault_;
};

TEST_F(FileLinksOut, ShownButNotAsANote) {
    for (const char* name : {"cfg.md", "abs.md"}) {
        SCOPED_TRACE(name);
        const FileTreeNode* link = node(name);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->node_type, NodeType::Other);
    }
    // A link that stays inside is still a note.
    ASSERT_NE(node("inner.md"), nullptr);
    EXPECT_EQ(node("inner.md")->node_type, NodeType::Markdown);
}

TEST_F(FileLinksOut, ScansNeverReadIt) {
    EXPECT_TRUE(search_vault(*vault_, "secretword").empty());
    for (const auto& task : find_open_tasks(*vault_)) {
        EXPECT_EQ(task.text.find("outside"), std::string::npos) << task.text;
    }
    const auto tags = collect_tag_counts(*vault_);
    auto alias = std::ranges::find_if(tags, [](const TagCount& t) { return t.first == "alias"; });
    ASSERT_NE(alias, tags.end());
    EXPECT_EQ(alias->second, 2u);  // note.md and inner.md, which names it
}

TEST_F(FileLinksOut, RewritesNeverWriteIt) {
    rename_tag_across_vault(*vault_, "alias", "renamed");
    EXPECT_NE(dir_.read("vault/note.md").find("#renamed"), std::string::npos);

    const auto before = vault_->link_resolver();
    auto renamed = vault_->rename_entry(root() / "Old.md", "New");
    ASSERT_TRUE(renamed.has_value());
    update_wikilinks_on_rename(*vault_, *before, root() / "Old.md", *renamed);
    EXPECT_NE(dir_.read("vault/note.md").find("[[New]]"), std::string::npos);
}

TEST_F(FileLinksOut, TreePathsOfTheLinkAreRefusedForContent) {
    for (const char* name : {"cfg.md", "abs.md"}) {
        SCOPED_TRACE(name);
        const fs::path path = root() / name;
        EXPECT_FALSE(vault_->read_raw(path, PathOrigin::Tree).has_value());
        EXPECT_FALSE(vault_->write_raw(path, "changed", PathOrigin::Tree).has_value());
        // The entry itself may still be renamed, moved or deleted.
        EXPECT_TRUE(vault_->confine(path, PathOrigin::Tree, PathUse::Entry).has_value());
    }
    EXPECT_TRUE(vault_->write_raw(root() / "inner.md", "#alias here\n", PathOrigin::Tree));
    EXPECT_EQ(dir_.read("vault/note.md"), "#alias here\n");
}

}  // namespace
}  // namespace ombrix::vault::file_links_out_test
