/*
 * Drives the vault switcher: the recent list, the folder picker buttons and the typed path.
 * start() opens the window with a fake folder picker, puts two vaults in the recent list and shows
 * the dialog, so the tests call it first. They check the open vault's root, the list in the window
 * and the list stored on disk, because a change to the recent list has to reach both. Opening
 * another vault closes the dialog, while importing or editing the list leaves it open.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "shell_state/global_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/window_fixture.hpp"

namespace vault_switcher_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class VaultSwitcherDialogTest : public WindowFixture {
protected:
    // A second vault outside the open one. Its parent folder has a name of its own, as the dialog
    // shows that name too.
    fs::path work = dir / "Projects" / "Work";
    fs::path import_source = dir / "Outside";
    // What the fake picker answers. Empty stands for a cancelled picker, and a test may set it at
    // any time before a click.
    std::optional<fs::path> picked;
    // Shows that the picker was really asked; without it, a dead button would look just like a
    // cancelled picker.
    int picks = 0;
    std::vector<std::string> prompts;

    void SetUp() override {
        WindowFixture::SetUp();
        write_text(work / "Plan.md", "# Plan\n");
        write_text(import_source / "Imported.md", "# Imported\n");
        write_text(import_source / "pic.png", "png");
    }
    void start() {
        AppEnvironment env = environment();
        // Captures the fixture and not a copy of picked, so each call sees the current answer. The
        // environment is moved into open(), so the picker has to be set before that.
        env.pick_folder = [this](const std::string& prompt) -> std::optional<fs::path> {
            ++picks;
            prompts.push_back(prompt);
            return picked;
        };
        open(std::move(env));
        // Work was opened before: it is in the recent list behind the vault.
        update([&](AppWindow& win, auto& cx) {
            auto file = global_state_file(win.env.home);
            OmbrixGlobalState global = OmbrixGlobalState::load(file);
            // The vault recorded last comes first, so the open vault gets row 0 and Work row 1.
            // The path is canonical because vault roots are compared in that form below.
            global.record_vault(file, fs::canonical(work));
            global.record_vault(file, win.vault.root());
            // record_vault worked on a state loaded here, so the window's own list has to be
            // brought up to date by hand before the dialog opens.
            win.vault_switcher->recent_vaults = global.recent_vaults;
            open_vault_switcher(win, nullptr, cx);
        });
    }
    // Loads the file anew, so the result is what a later start of the program would find.
    std::vector<fs::path> stored_recent() {
        return OmbrixGlobalState::load(global_state_file(home)).recent_vaults;
    }
};

TEST_F(VaultSwitcherDialogTest, ShowsTheRecentVaultsAndMarksTheOpenOne) {
    start();
    // The input starts out with the path of the open vault.
    EXPECT_EQ(w().editor_text(w().vault_switcher->vault_path_input, *app),
              w().vault.root().string());
    ASSERT_TRUE(tw->find("vault-switcher-card"));
    EXPECT_TRUE(tw->find("recent-vault-0"));
    EXPECT_TRUE(tw->find("recent-vault-1"));
    EXPECT_TRUE(tw->find("recent-vault-current-0"));
    EXPECT_FALSE(tw->find("recent-vault-current-1"));
    std::string dump = tw->dump();
    EXPECT_NE(dump.find("📁 Work"), std::string::npos) << dump;
    EXPECT_NE(dump.find("— 📁 Projects"), std::string::npos);
    for (const char* locale : {"zh-CN", "en-US"}) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_vault_switcher_{}.png", locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }

    // A click on a row switches and closes the dialog.
    ASSERT_TRUE(tw->click("recent-vault-1"));
    EXPECT_EQ(w().vault.root(), fs::canonical(work));
    EXPECT_FALSE(w().vault_switcher->vault_switcher_open);
}

TEST_F(VaultSwitcherDialogTest, RemoveAndClearTheRecentList) {
    start();
    // A copy, to compare with the root after the click.
    const fs::path vault_root = w().vault.root();
    // ✕ removes its entry only; the row beneath does not switch.
    ASSERT_TRUE(tw->click("remove-recent-vault-1"));
    EXPECT_EQ(w().vault.root(), vault_root);
    EXPECT_TRUE(w().vault_switcher->vault_switcher_open);
    // Window and file are checked separately: an entry removed just from the window would be back
    // at the next load.
    EXPECT_EQ(w().vault_switcher->recent_vaults, std::vector<fs::path>{vault_root});
    EXPECT_EQ(stored_recent(), std::vector<fs::path>{vault_root});
    EXPECT_EQ(w().feedback->status_message,
              fmt::format("已从历史中移除: {}", fs::canonical(work).string()));
    EXPECT_FALSE(tw->find("recent-vault-1"));

    ASSERT_TRUE(tw->click("clear-recent-vaults-btn"));
    // Clearing removes the open vault's entry as well, and the clear button goes away with the
    // last row.
    EXPECT_TRUE(w().vault_switcher->recent_vaults.empty());
    EXPECT_TRUE(stored_recent().empty());
    EXPECT_FALSE(tw->find("recent-vault-0"));
    EXPECT_FALSE(tw->find("clear-recent-vaults-btn"));
    EXPECT_TRUE(w().vault_switcher->vault_switcher_open);
}

TEST_F(VaultSwitcherDialogTest, ImportCopiesAFolderAndACancelledPickerDoesNothing) {
    start();
    const fs::path vault_root = w().vault.root();
    const std::string status = w().feedback->status_message;
    ASSERT_TRUE(tw->click("vault-picker-obsidian-btn"));
    // The picker's answer arrives through a task, so the app runs until nothing is pending before
    // the result is looked at.
    app->run_until_parked();
    tw->draw();
    EXPECT_EQ(picks, 1);
    // picked is still empty, so both buttons behave as cancelled: no message, no switch, and the
    // dialog stays.
    EXPECT_EQ(w().feedback->status_message, status);
    EXPECT_TRUE(w().vault_switcher->vault_switcher_open);
    ASSERT_TRUE(tw->click("vault-picker-open-btn"));
    app->run_until_parked();
    tw->draw();
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(w().vault.root(), vault_root);
    EXPECT_EQ(w().feedback->status_message, status);
    // Each button's picker says what the chosen folder is for.
    EXPECT_EQ(prompts, (std::vector<std::string>{"选择外部文件夹导入到当前工作空间",
                                                 "选择本地文件夹作为工作空间"}));
    // Shows below that the prompt is chosen at the click, in the language of that moment.
    auto use_locale = [&](const char* locale) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
    };
    use_locale("en-US");
    ASSERT_TRUE(tw->click("vault-picker-obsidian-btn"));
    app->run_until_parked();
    EXPECT_EQ(prompts.back(), "Choose an outside folder to import into this workspace");
    // The status texts checked below are Chinese.
    use_locale("zh-CN");
    tw->draw();

    // From here on the picker answers with a folder holding one note and one picture, the two
    // counts in the message.
    picked = import_source;
    ASSERT_TRUE(tw->click("vault-picker-obsidian-btn"));
    app->run_until_parked();
    tw->draw();
    EXPECT_EQ(w().vault.root(), vault_root);
    // The import adds to the open vault: the switcher stays.
    EXPECT_TRUE(w().vault_switcher->vault_switcher_open);
    EXPECT_TRUE(tw->find("vault-switcher-card"));
    EXPECT_EQ(w().feedback->status_message, "已成功将 1 篇笔记与 1 个附件导入到当前工作区");
    // The search goes through all subfolders, so the test does not depend on where in the vault
    // the import puts its files.
    bool found = false;
    for (const auto& entry : fs::recursive_directory_iterator(vault_dir))
        found |= entry.path().filename() == "Imported.md";
    EXPECT_TRUE(found);

    // A folder that does not exist reports the failure.
    update(
        [&](AppWindow& win, auto& cx) { import_external_vault(win, dir / "no-such-folder", cx); });
    // Just the start of the message is fixed; the reason after it is left open.
    EXPECT_EQ(w().feedback->status_message.rfind("导入失败: ", 0), 0u);
}

TEST_F(VaultSwitcherDialogTest, TypedPathsOpenOrAreRefused) {
    start();
    // The folder must exist and be empty: the last case opens it through the tilde and expects a
    // Welcome.md in it.
    fs::create_directories(home / "Notes");
    write_text(dir / "file.md", "x");
    const fs::path vault_root = w().vault.root();
    // Refused are a blank path, the home folder in three spellings, the root folder and a plain
    // file. The full-width tilde of the last case expands like the plain one. That case must stay
    // last, since it changes the vault root that the refused cases compare with.
    struct Case {
        std::string typed;
        std::optional<fs::path> opened;  // none: refused, the vault stays
    } cases[] = {
        {"   ", std::nullopt},        {"~", std::nullopt},
        {"~/", std::nullopt},         {home.string(), std::nullopt},
        {"/", std::nullopt},          {(dir / "file.md").string(), std::nullopt},
        {"～/Notes", home / "Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        update([&](AppWindow& win, auto& cx) {
            // Opened again on each pass, so the cases do not depend on whether the one before left
            // the dialog up.
            open_vault_switcher(win, nullptr, cx);
            win.update_editor(
                win.vault_switcher->vault_path_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(c.typed, ecx); });
        });
        ASSERT_TRUE(tw->click("vault-switcher-submit"));
        if (c.opened) {
            EXPECT_EQ(w().vault.root(), fs::canonical(*c.opened));
            EXPECT_TRUE(fs::exists(*c.opened / "Welcome.md"));
        } else {
            EXPECT_EQ(w().vault.root(), vault_root);
        }
    }
    // A missing folder is created and becomes a vault.
    update([&](AppWindow& win, auto& cx) {
        open_vault_switcher(win, nullptr, cx);
        win.update_editor(win.vault_switcher->vault_path_input, cx.app(),
                          [&](MarkdownEditor& e, EditorContext& ecx) {
                              // Neither Brand nor New exists, so two levels have to be created.
                              e.set_content((dir / "Brand" / "New").string(), ecx);
                          });
    });
    ASSERT_TRUE(bind_editor_keys(*app));  // Enter in the input submits
    ASSERT_TRUE(tw->type_keys("enter"));
    // canonical throws for a path that does not exist, so it is called after the submit has
    // created the folder.
    EXPECT_EQ(w().vault.root(), fs::canonical(dir / "Brand" / "New"));
    EXPECT_TRUE(fs::exists(dir / "Brand" / "New" / "Welcome.md"));
}

}  // namespace
}  // namespace vault_switcher_dialog_test
