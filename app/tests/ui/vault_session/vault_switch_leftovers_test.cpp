// A vault switch leaves nothing of the vault left behind: the file tree
// lists the vault switched to, and a password given in one vault is never
// used in another; what the window lets go of is freed before the new
// vault is read.

#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/window_fixture.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace ombrix::app::testing::vault_switch_leftovers_test {
namespace {

class VaultSwitchLeftoversTest : public WindowFixture {
protected:
    fs::path other = dir / "other";

    void switch_to(const fs::path& folder) {
        update([&](AppWindow& win, auto& cx) { switch_vault(win, folder, cx); });
        tw->run_until_parked();
        tw->draw();
    }

    // The files the tree lists, by name.
    std::vector<std::string> tree_names() {
        std::vector<std::string> names;
        update([&](AppWindow& win, auto&) {
            for (const auto& row : *visible_tree_rows(win, "")) names.push_back(*row.name);
        });
        return names;
    }
};

TEST_F(VaultSwitchLeftoversTest, TheTreeListsTheVaultSwitchedTo) {
    write_text(other / "Gamma.md", "# Gamma\n");
    write_text(other / "Delta.md", "# Delta\n");
    open();
    const std::vector<std::string> first = tree_names();
    ASSERT_NE(std::find(first.begin(), first.end(), "Alpha.md"), first.end());
    switch_to(other);
    const std::vector<std::string> second = tree_names();
    EXPECT_NE(std::find(second.begin(), second.end(), "Gamma.md"), second.end());
    EXPECT_EQ(std::find(second.begin(), second.end(), "Alpha.md"), second.end());
    switch_to(vault_dir);
    EXPECT_EQ(tree_names(), first);
}

TEST_F(VaultSwitchLeftoversTest, APasswordGivenInOneVaultIsNeverUsedInAnother) {
    write_text(other / "Gamma.md", "# Gamma\n");
    write_text(vault_dir / "Second.md", "# Second\n");
    open();
    const fs::path alpha = w().vault.root() / "Alpha.md";
    update([&](AppWindow& win, auto&) { win.password->master_password = "first-vault-pw"; });
    update([&](AppWindow& win, auto& cx) { toggle_file_encryption(win, alpha, cx); });
    ASSERT_TRUE(w().vault.is_file_encrypted(alpha));

    switch_to(other);
    const fs::path gamma = w().vault.root() / "Gamma.md";
    const std::string gamma_bytes = read_text(gamma);
    update([&](AppWindow& win, auto& cx) { toggle_file_encryption(win, gamma, cx); });
    EXPECT_EQ(read_text(gamma), gamma_bytes) << "encrypted with the other vault's password";
    EXPECT_TRUE(w().password->password_dialog_open) << "the password is asked for";
    update([](AppWindow& win, auto&) { win.password->password_dialog_open = false; });

    // Back in the first vault its password is known again.
    switch_to(vault_dir);
    const fs::path second = w().vault.root() / "Second.md";
    update([&](AppWindow& win, auto& cx) { toggle_file_encryption(win, second, cx); });
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_TRUE(w().vault.read_text_with_password(second, "first-vault-pw"));
}

TEST_F(VaultSwitchLeftoversTest, TheIndexJobFreesWhatTheWindowLetGoOfBeforeItReadsANote) {
    open();
    // What the window lets go of; freeing it rewrites a note, so the graph
    // shows whether the note was read before or after.
    struct Freed {
        std::atomic<bool> done{false};
        std::thread::id on;
    };
    auto freed = std::make_shared<Freed>();
    const fs::path alpha = vault_dir / "Alpha.md";
    std::shared_ptr<void> leaving(new int(0), [freed, alpha](int* p) {
        delete p;
        std::ofstream(alpha, std::ios::trunc) << "# Alpha\n\n[[Freed first]]\n";
        freed->on = std::this_thread::get_id();
        freed->done = true;
    });
    update(
        [&](AppWindow& win, auto& cx) { index_vault_in_background(win, cx, std::move(leaving)); });
    EXPECT_FALSE(leaving);
    tw->run_until_parked();
    ASSERT_TRUE(freed->done);
    EXPECT_NE(freed->on, std::this_thread::get_id()) << "freed on the pool";
    const auto edges = w().graph.all_edges();
    EXPECT_NE(std::find(edges.begin(), edges.end(),
                        std::pair<std::string, std::string>("Alpha", "Freed first")),
              edges.end());
}

}  // namespace
}  // namespace ombrix::app::testing::vault_switch_leftovers_test
