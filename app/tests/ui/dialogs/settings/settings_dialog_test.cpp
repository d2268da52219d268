// The settings dialog: every control saves its setting into the right file
// at once, the texts follow the locale, and the update section shows the
// update status.

#include <fmt/format.h>

#include <cstdlib>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/json.hpp"
#include "shell_state/global_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/settings/settings_model.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/window_fixture.hpp"

namespace settings_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Opens a window with the settings dialog showing and reads back the two JSON files that settings
// go to, one in the vault folder and one found from the home folder. The tests compare against
// these files and not only against the window's fields, because a control that changes the window
// without saving would otherwise pass.
class SettingsDialogTest : public WindowFixture {
protected:
    void start() {
        open();
        update([](AppWindow& win, WindowCx& cx) {
            // The dialog is opened through its flag, with no button or command involved; notify
            // reports the change so that the dialog is drawn before the lookup below.
            win.settings->settings_open = true;
            cx.notify();
        });
        ASSERT_TRUE(tw->find("settings-modal-backdrop"));
    }
    core::Json vault_state() {
        // The vault state is flushed before it is read, so a write still waiting does not count as
        // missing. The global file gets no such help: its settings have to be on disk once the
        // click is done.
        flush_app_state(w());
        auto json = core::parse_json_strict(read_text(vault_dir / ".ombrix_state.json"));
        // The streamed part runs only when the check fails, so error() is not called on a good
        // result. A failed parse marks the test as failed and hands back an empty value, which
        // lets the caller go on to its own comparison.
        EXPECT_TRUE(json) << json.error().full_message();
        return json ? *json : core::Json();
    }
    core::Json global_state() {
        auto json = core::parse_json_strict(read_text(*global_state_file(home)));
        EXPECT_TRUE(json) << json.error().full_message();
        return json ? *json : core::Json();
    }
    // Searches the dump of the whole window, so a text that also occurs outside the dialog would
    // match there.
    bool shows(std::string_view text) { return tw->dump().find(text) != std::string::npos; }
    void screenshot(const std::string& name) {
        // Without the variable the pictures go to the temporary folder. The folder is created when
        // missing, and one that already exists is left as it is.
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }
};

// Runs all cases in one window, so each starts from what the case before it left, unless its
// before step sets the value it needs.
TEST_F(SettingsDialogTest, EachControlSavesItsSettingInTheRightFile) {
    // A third pack with a one-byte code, loaded from the user's locale folder.
    write_text(home / ".config" / "ombrix" / "locales" / "x.json",
               R"({"code": "x", "name": "Xish", "strings": {}})");
    start();
    enum class File { Vault, Global };
    // One click and the value it must leave under key in the chosen file. A setting stored in both
    // files takes two rows.
    struct Case {
        const char* what;
        std::function<void(AppWindow&)> before;  // puts the window in the case's state
        const char* click;
        File file;
        const char* key;
        core::Json value;
    };
    // The order matters. The first click on the theme button gives light mode and the second leads
    // to catppuccin-mocha, so those two rows cannot be swapped. The second english row clicks a
    // pack that is already active and looks in the other file. For the font size, 24 and 12 are
    // the ends where another step changes nothing, while 15 goes up to 16.
    const Case cases[] = {
        {"english pack", {}, "settings-locale-en-US", File::Global, "locale", "en-US"},
        {"english pack, vault", {}, "settings-locale-en-US", File::Vault, "locale", "en-US"},
        {"one-byte pack", {}, "settings-locale-x", File::Global, "locale", "x"},
        {"chinese pack", {}, "settings-locale-zh-CN", File::Global, "locale", "zh-CN"},
        {"theme button to light", {}, "settings-theme-toggle", File::Vault, "theme_mode", "Light"},
        {"theme button id",
         {},
         "settings-theme-toggle",
         File::Vault,
         "theme_id",
         "catppuccin-mocha"},
        {"dracula pill", {}, "theme-pill-dracula", File::Vault, "theme_id", "dracula"},
        {"latte pill", {}, "theme-pill-catppuccin-latte", File::Vault, "theme_mode", "Light"},
        {"A+ at 24 stays 24", [](AppWindow& win) { win.appearance->preview_font_size = 24; },
         "settings-font-inc", File::Vault, "preview_font_size", 24.0},
        {"A- at 12 stays 12", [](AppWindow& win) { win.appearance->preview_font_size = 12; },
         "settings-font-dec", File::Vault, "preview_font_size", 12.0},
        {"A+ at 15", [](AppWindow& win) { win.appearance->preview_font_size = 15; },
         "settings-font-inc", File::Vault, "preview_font_size", 16.0},
        {"readable width off", [](AppWindow& win) { win.appearance->readable_line_width = true; },
         "settings-readable-width", File::Vault, "readable_line_width", false},
        {"auto-save off", [](AppWindow& win) { win.doc->auto_save = true; },
         "settings-autosave-toggle", File::Vault, "auto_save", false},
        {"auto-save on", [](AppWindow& win) { win.doc->auto_save = false; },
         "settings-autosave-toggle", File::Vault, "auto_save", true},
        {"auto-update off", [](AppWindow& win) { win.update->auto_update_enabled = true; },
         "settings-autoupdate-toggle", File::Global, "auto_update_enabled", false},
    };
    for (const Case& c : cases) {
        // Rows written with {} hold an empty std::function, which tests as false; calling it would
        // throw.
        if (c.before) {
            update([&](AppWindow& win, WindowCx& cx) {
                c.before(win);
                cx.notify();
            });
        }
        ASSERT_TRUE(tw->click(c.click)) << c.what;
        tw->draw();
        // The file is read after every click, so a missing save fails under its own row's name,
        // with the file's content in the message.
        core::Json state = c.file == File::Vault ? vault_state() : global_state();
        EXPECT_EQ(state[c.key], c.value) << c.what << ": " << state.dump();
        // The dialog has to stay open, or the next row would find no control to click.
        EXPECT_TRUE(w().settings->settings_open) << c.what;
    }
    // The last font case went from 15 to 16 and no later row touches the size.
    EXPECT_FLOAT_EQ(w().appearance->preview_font_size, 16);
    // The message belongs to the last row, and it is in Chinese because zh-CN was the last pack
    // clicked. A row added at the end changes what is expected here.
    EXPECT_EQ(w().feedback->status_message, "已关闭后台自动检查更新");
}

// Only the locale field is changed here, not the active code of the i18n table, so the test covers
// the texts that are picked by the locale itself.
TEST_F(SettingsDialogTest, InlineTextsFollowTheLocaleAndTheActivePackIsMarked) {
    write_text(home / ".config" / "ombrix" / "locales" / "x.json",
               R"({"code": "x", "name": "Xish", "strings": {}})");
    start();
    struct Case {
        const char* locale;
        const char* active_pack;
        const char* update_title;
    };
    // An empty locale counts as Chinese and marks that pack. The pack x brings no strings, and its
    // locale gets the English title.
    const Case cases[] = {
        {"", "settings-locale-zh-CN", "🚀 软件更新"},
        {"en-US", "settings-locale-en-US", "🚀 Software Updates"},
        {"x", "settings-locale-x", "🚀 Software Updates"},
        {"zh-CN", "settings-locale-zh-CN", "🚀 软件更新"},
    };
    for (const Case& c : cases) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.appearance->locale = c.locale;
            cx.notify();
        });
        EXPECT_TRUE(shows(c.update_title)) << c.locale;
        for (const char* pack :
             {"settings-locale-zh-CN", "settings-locale-en-US", "settings-locale-x"}) {
            auto record = tw->find(pack);
            ASSERT_TRUE(record) << pack;
            // A pack is marked by the accent colour behind it. All three are looked at for every
            // locale, so a mark left on the former pack fails as well as a missing one.
            bool marked = record->style.background == w().roles().accent;
            // The string_view makes this a comparison of characters; two plain pointers would be
            // compared by address.
            EXPECT_EQ(marked, std::string_view(pack) == c.active_pack) << c.locale << " " << pack;
        }
    }
}

// After clearing, three values differ: the file gets the default address, the window's own setting
// is empty, and the field keeps exactly what was typed. Blanks alone count as cleared.
TEST_F(SettingsDialogTest, ClearingTheFeedWritesTheDefaultAddress) {
    start();
    // Edits as typing makes them: each replaces the field's whole text.
    auto edit_feed = [&](std::string_view text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.update->update_feed_input, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.apply_text_edit(0, e.content().size(), text, ecx);
                              });
        });
        // Lets the work queued by the edit finish before the file and the window are looked at.
        tw->run_until_parked();
        tw->draw();
    };
    ASSERT_TRUE(tw->click("settings-feed-box"));
    edit_feed("  https://example.org/feed.json ");
    // The two blanks before the address and the one after it are cut before it is stored.
    EXPECT_EQ(global_state()["update_feed_url"], "https://example.org/feed.json");
    EXPECT_EQ(w().update->update_feed_url, "https://example.org/feed.json");

    for (std::string_view blank : {"", "   "}) {
        edit_feed(blank);
        EXPECT_EQ(global_state()["update_feed_url"], default_update_feed_url());
        EXPECT_EQ(w().update->update_feed_url, "");
        // The field is not rewritten to match the stored value, so the three blanks stay as typed.
        EXPECT_EQ(w().editor_text(w().update->update_feed_input, *app), blank);
    }
    // Editing in the card never closes the dialog.
    EXPECT_TRUE(w().settings->settings_open);
}

// Switching auto-save on has to write a note that was changed while it was off, without waiting
// for another edit.
TEST_F(SettingsDialogTest, AutoSaveSwitchedOnSavesTheUnsavedNote) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        // Switched off before the edit, so that the change stays unsaved until the click.
        win.doc->auto_save = false;
        open_note(win, "Alpha", cx);
        set_markdown_view_mode(win, true, false, nullptr, cx);
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            e.apply_text_edit(0, e.content().size(), "# Alpha\n\nEdited.\n", ecx);
        });
        // Set last, so the dialog is up for the click whatever opening the note did to it.
        win.settings->settings_open = true;
    });
    tw->run_until_parked();
    tw->draw();
    // Makes sure the edit is still unsaved; otherwise an earlier save could make the file check
    // below pass.
    ASSERT_TRUE(w().doc->note_dirty);
    ASSERT_TRUE(tw->click("settings-autosave-toggle"));
    EXPECT_EQ(read_text(vault_dir / "Alpha.md"), "# Alpha\n\nEdited.\n");
    EXPECT_FALSE(w().doc->note_dirty);
}

// With no release feed set the field is empty with its hint, and the
// section says what a check would say; a feed typed in is used and the
// hint goes. In both languages.
TEST_F(SettingsDialogTest, UpdateSettingsShowTheFeedReallyUsed) {
    start();
    struct Case {
        const char* locale;
        const char* hint;
        const char* no_feed;
        const char* idle;
    };
    // The no_feed text is only the beginning of the status line and of the message, so it is
    // matched with starts_with. The hint and the idle line are compared whole.
    const Case cases[] = {
        {"zh-CN", "未设置 · 例如 https://example.com/latest.json", "未设置发布源",
         "状态: 就绪（启动后自动静默检查，发现新版自动替换安装目录）"},
        {"en-US", "Not set · e.g. https://example.com/latest.json", "No release feed is set",
         "Status: Idle (checks silently in background and updates the installed copy "
         "in-place)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        update([&](AppWindow& win, WindowCx& cx) {
            set_locale_code(win, c.locale, cx);
            win.settings->settings_open = true;
            // Each turn ends with an address in the field, so the next one has to clear it before
            // the hint can show again.
            win.update_editor(win.update->update_feed_input, cx.app(),
                              [](MarkdownEditor& e, EditorContext& ecx) {
                                  e.apply_text_edit(0, e.content().size(), "", ecx);
                              });
        });
        tw->run_until_parked();
        tw->draw();
        EXPECT_EQ(w().editor_text(w().update->update_feed_input, *app), "");
        auto hint = tw->find("settings-feed-hint");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text, c.hint);
        auto status = tw->find("settings-update-status");
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->text.starts_with(c.no_feed)) << status->text;
        // Check Now says the same and leaves the section as it was.
        ASSERT_TRUE(tw->click("settings-check-updates-btn"));
        tw->draw();
        EXPECT_TRUE(w().feedback->status_message.starts_with(c.no_feed));
        // The left side is looked up again after the redraw, and the right side is the record
        // found before the click.
        EXPECT_EQ(tw->find("settings-update-status")->text, status->text);

        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.update->update_feed_input, cx.app(),
                              [](MarkdownEditor& e, EditorContext& ecx) {
                                  e.apply_text_edit(0, e.content().size(),
                                                    "https://example.org/latest.json", ecx);
                              });
        });
        tw->run_until_parked();
        tw->draw();
        EXPECT_FALSE(tw->find("settings-feed-hint"));
        EXPECT_EQ(tw->find("settings-update-status")->text, c.idle);
    }
    // The next start shows the feed the user set.
    open();
    // The address is the one typed in the last turn of the loop. It has to come back from the
    // saved settings.
    EXPECT_EQ(w().update->update_feed_url, "https://example.org/latest.json");
    EXPECT_EQ(w().editor_text(w().update->update_feed_input, *app),
              "https://example.org/latest.json");
}

TEST_F(SettingsDialogTest, UpdateSectionFollowsTheStatus) {
    start();
    // A feed address is set first, because without one the idle line would say that no feed is
    // set. The statuses are then put in by hand, so the cases need no real check or download.
    update([](AppWindow& win, WindowCx&) {
        win.update->update_feed_url = "https://example.org/x.json";
    });
    using S = AutoUpdateStatus;
    using Notes = update::ReleaseNotes;
    struct Case {
        S::Value status;
        const char* line;
        bool check_button;
        const char* check_label;
        const char* restart_label;  // "" when there is no restart button
    };
    // The check button stays during checking, downloading and installing but reads 检查中...; in the
    // Installed rows it gives way to the restart button. Notes made of blanks add nothing to the
    // line. Notes by locale add the text for the current locale after a dash, here 更快, because the
    // window is in Chinese.
    const Case cases[] = {
        {S::Idle{}, "状态: 就绪（启动后自动静默检查，发现新版自动替换安装目录）", true,
         "立即检查更新", ""},
        {S::Checking{}, "🔄 正在请求更新清单...", true, "检查中...", ""},
        {S::Downloading{"0.2.0"}, "⬇ 正在下载并校验安装包 v0.2.0...", true, "检查中...", ""},
        {S::Installing{"0.2.0"}, "⚙️ 正在原地更新安装目录 v0.2.0...", true,
         "检查中...", ""},
        {S::UpToDate{"0.1.0"}, "✅ 当前已是最新版本 (v0.1.0)", true, "立即检查更新", ""},
        {S::Installed{"0.2.0", Notes{std::string("  ")}}, "✨ v0.2.0 已安装完毕，点击重启即可生效",
         false, "", "✨ 重启生效 v0.2.0"},
        {S::Installed{"0.2.0", Notes{Notes::ByLocale{{"en-US", "Faster"}, {"zh-CN", "更快"}}}},
         "✨ v0.2.0 已安装完毕，点击重启即可生效 — 更快", false, "", "✨ 重启生效 v0.2.0"},
        {S::Failed{"网络错误"}, "⚠️ 网络错误", true, "立即检查更新", ""},
    };
    for (const Case& c : cases) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update->update_status.value = c.status;
            cx.notify();
        });
        EXPECT_TRUE(shows(c.line)) << c.line;
        auto check = tw->find("settings-check-updates-btn");
        EXPECT_EQ(bool(check), c.check_button) << c.line;
        // The label is looked for only where a button is expected; the other rows leave it empty,
        // and an empty text would be found in any dump.
        if (c.check_button) {
            EXPECT_TRUE(shows(c.check_label)) << c.line;
        }
        auto restart = tw->find("settings-update-restart-btn");
        // Looks at the first character of the label: an empty string starts with its terminator,
        // so no restart button is expected then.
        EXPECT_EQ(bool(restart), *c.restart_label != 0) << c.line;
        if (restart) {
            EXPECT_EQ(restart->text, c.restart_label);
        }
    }
}

// The close button is checked by what is drawn afterwards and the backdrop by the flag. The dialog
// is opened again in between, since the first half closes it.
TEST_F(SettingsDialogTest, BackdropAndCloseButtonCloseIt) {
    start();
    ASSERT_TRUE(tw->click("settings-close-btn"));
    tw->draw();
    EXPECT_FALSE(tw->find("settings-modal-backdrop"));
    update([](AppWindow& win, WindowCx& cx) {
        win.settings->settings_open = true;
        cx.notify();
    });
    // This point is close to the window's corner and outside the card, so the click lands on the
    // backdrop.
    ASSERT_TRUE(tw->click_at({4, 4}));
    tw->draw();
    EXPECT_FALSE(w().settings->settings_open);
}

TEST_F(SettingsDialogTest, Screenshots) {
    start();
    screenshot("settings-mocha-zh");
    update([](AppWindow& win, WindowCx& cx) {
        set_locale_code(win, "en-US", cx);
        set_theme_id(win, "catppuccin-latte", cx);
    });
    // The second picture needs the dialog still open after the locale and the theme have changed.
    ASSERT_TRUE(tw->find("settings-modal-backdrop"));
    // Read from the drawn record, so it shows that the new theme reached the screen and not only
    // the settings.
    EXPECT_EQ(tw->find("settings-modal-backdrop")->style.background, ui::rgba(0x4c4f6966));
    screenshot("settings-latte-en");
}

}  // namespace
}  // namespace settings_dialog_test
