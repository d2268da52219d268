// Switching the theme or the language from the settings dialog: every
// input, the window and the desktop menu bar show the new palette, and the
// window the new language, in the frame drawn right after the click.

#include <fmt/format.h>

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <cstdlib>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/native_window.hpp"
#include "theme/theme_presets.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/native_menu.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/window_fixture.hpp"

namespace theme_switch_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Clicks the theme pills and language buttons of the settings dialog, draws one frame and compares
// the inputs, the dialog and a Qt menu bar with what was chosen. The window works on a copy of the
// demo vault. In the click tests open() and open_settings() come before the first click, and the
// draw before anything on screen is looked up. The picture test leaves the dialog out, calls the
// setters directly and saves one image for each pairing of palette and language.
class ThemeSwitchTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        fs::remove_all(vault_dir);
        // The old folder is removed first because a recursive copy without an overwrite option
        // fails on files that already exist, and would mix in any others. Using a copy keeps the
        // tests from changing the source tree.
        fs::copy(fs::path(OMBRIX_SOURCE_DIR) / "demo_vault", vault_dir,
                 fs::copy_options::recursive);
    }
    // The inputs whose light flag differs from `light`.
    std::vector<std::string> inputs_not_following(bool light) {
        // The editors are asked directly, so inputs of dialogs and panels that are not on screen
        // count as well. A new input has to be added by hand to be covered.
        AppWindow& win = w();
        const std::pair<const char*, EditorInput*> inputs[] = {
            {"editor", &win.doc->editor},
            {"search", &win.search->search_input},
            {"palette", &win.command_palette->palette_input},
            {"find", &win.find->find_input},
            {"replace", &win.find->replace_input},
            {"rename", &win.rename->rename_input},
            {"property", &win.preview->property_input},
            {"vault path", &win.vault_switcher->vault_path_input},
            {"tag rename", &win.tag_rename->tag_rename_input},
            {"sidebar filter", &win.right_sidebar->sidebar_filter_input},
            {"quick capture", &win.quick_capture->quick_capture_input},
            {"agent command", &win.agent->agent_command_input},
            {"agent prompt", &win.agent->agent_prompt_input},
            {"api key", &win.agent->api_key_input},
            {"update feed", &win.update->update_feed_input},
            {"shortcut filter", &win.shortcuts->shortcut_filter_input},
            {"terminal", &win.terminal->terminal_input},
            {"marketplace", &win.marketplace->marketplace_query_input},
        };
        std::vector<std::string> wrong;
        for (const auto& [name, input] : inputs) {
            if (input->entity.read(*app).light_theme != light) wrong.push_back(name);
        }
        return wrong;
    }
    static bool same(const QColor& q, ui::Rgba c) {
        // The channels are floating-point numbers from two colour types, so they are compared with
        // a tolerance. A step of an 8-bit channel is about 0.0039: two steps (0.0078) still pass,
        // three (0.0118) do not. Alpha is not compared.
        auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
        return near(q.redF(), c.r) && near(q.greenF(), c.g) && near(q.blueF(), c.b);
    }
    void open_settings() {
        update([](AppWindow& win, WindowCx& cx) {
            // The flag is set on the state itself, without going through a button or shortcut;
            // notify() then announces the change, as the pills and buttons clicked later belong to
            // this dialog.
            win.settings->settings_open = true;
            cx.notify();
        });
    }
};

TEST_F(ThemeSwitchTest, PillsRecolourInputsAndMenuBarInTheNextFrame) {
    open();
    // A second window on the same entity as `tw`: the clicks go to `tw`, and the menu bar of this
    // one has to follow through the shared entity.
    ui::NativeWindow native(*app, entity, {.size = {900, 600}});
    ASSERT_TRUE(native.qt_window());
    install_native_menu(native, {}, app->keymap());
    // Kept in a variable up to the end of the test, because the menu bar has to follow every click
    // in the loop and not just the first.
    ui::Subscription menu_theme = keep_menu_theme(native, *app, entity);
    QMenuBar* bar = native.qt_window()->menuBar();
    open_settings();

    // Latte last, then back to a dark one: both directions are crossed.
    std::vector<CustomThemePreset> presets = builtin_theme_presets();
    // The first preset is added again at the end, so the six built-in ones make seven clicks and
    // the last click leaves the theme that closes the built-in list.
    presets.push_back(presets.front());
    for (const CustomThemePreset& preset : presets) {
        ASSERT_TRUE(tw->click(fmt::format("theme-pill-{}", preset.id))) << preset.id;
        tw->draw();  // the next frame: nothing else has run in between
        const bool light = !preset.dark;
        EXPECT_EQ(w().appearance->theme_id, preset.id);
        EXPECT_EQ(w().appearance->light_mode, light) << preset.id;
        EXPECT_EQ(inputs_not_following(light), std::vector<std::string>{}) << preset.id;
        // The roles are read after the click and serve as the expected colours for the menu bar,
        // card and backdrop. They come from the window itself, so the theme_id check above is what
        // ties them to the clicked preset.
        const ThemeRoles roles = w().roles();
        const MenuColors menu = menu_colors(roles);
        EXPECT_TRUE(same(bar->palette().color(QPalette::Window), menu.background)) << preset.id;
        EXPECT_TRUE(same(bar->palette().color(QPalette::WindowText), menu.text)) << preset.id;
        // The dialog's card and the window behind it are drawn in the palette.
        auto card = tw->find("settings-modal-card");
        // Stops here if the dialog is gone, since the card is dereferenced next.
        ASSERT_TRUE(card);
        EXPECT_EQ(card->style.background, roles.surface) << preset.id;
        EXPECT_EQ(tw->find("settings-modal-backdrop")->style.background, roles.backdrop);
    }
}

TEST_F(ThemeSwitchTest, LanguageButtonsChangeTheWindowsTextsInTheNextFrame) {
    open();
    open_settings();
    struct Case {
        const char* pack;
        const char* settings_title;
        const char* update_title;
    };
    // English comes first and Chinese second, so the second click is a real change whatever
    // language the window opened in.
    const Case cases[] = {
        {"settings-locale-en-US", "⚙️ Settings", "🚀 Software Updates"},
        {"settings-locale-zh-CN", "⚙️ 设置", "🚀 软件更新"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tw->click(c.pack));
        tw->draw();
        // The dump is taken after the draw and searched for two titles, so a section that kept its
        // old language is noticed even if the other one changed.
        std::string dump = tw->dump();
        EXPECT_NE(dump.find(c.settings_title), std::string::npos) << c.pack;
        EXPECT_NE(dump.find(c.update_title), std::string::npos) << c.pack;
    }
}

// Pictures of the demo vault in every palette and both languages, written
// to $OMBRIX_SCREENSHOT_DIR (else a temporary folder) for a look.
TEST_F(ThemeSwitchTest, DemoVaultInEveryPaletteAndLanguage) {
    open();
    const char* env_dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
    fs::path out = env_dir ? fs::path(env_dir) : fs::temp_directory_path() / "ombrix-palettes";
    fs::create_directories(out);
    // The note is opened once, before the loops, and its pending work is run, so every picture
    // shows the same content and differs only in palette and language.
    update([](AppWindow& win, WindowCx& cx) { open_note(win, "Welcome", cx); });
    tw->run_until_parked();
    size_t written = 0;
    for (const char* locale : {"zh-CN", "en-US"}) {
        for (const CustomThemePreset& preset : builtin_theme_presets()) {
            // Language and theme change in one update, so the single draw after it has to show
            // both.
            update([&](AppWindow& win, WindowCx& cx) {
                set_locale_code(win, locale, cx);
                set_theme_id(win, preset.id, cx);
            });
            tw->draw();
            EXPECT_EQ(inputs_not_following(!preset.dark), std::vector<std::string>{});
            // Both the preset id and the locale are in the name; with either left out, later
            // pictures would overwrite earlier ones.
            fs::path png = out / fmt::format("demo-{}-{}.png", preset.id, locale);
            ASSERT_TRUE(tw->save_png(png.string())) << png;
            ++written;
        }
    }
    // Two languages times six built-in presets. Adding or removing a preset or a language changes
    // this number, and a loop that ran over nothing would fail here instead of passing unnoticed.
    EXPECT_EQ(written, 12u);
}

}  // namespace
}  // namespace theme_switch_test
