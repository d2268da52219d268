// Theme and language of the window: every editor and input follows the
// theme's light flag, and the language is recorded where the next start
// reads it.

#include <fmt/format.h>

#include <cstdlib>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/window_fixture.hpp"

namespace appearance_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Drives the window through set_theme_id, switch_vault and set_locale_code, then reads back its
// state, its inputs and the state files. open() comes first, run() hands an operation the window
// together with its context, and w() gives the window for the checks. Themes are looked up in the
// vault's .ombrix_state.json and the language in the global state file under home, so a start with
// the same home meets the language again while a vault brings its own theme. Cases within a test
// share the window or the home, so their order matters.
class AppearanceTest : public WindowFixture {
protected:
    // Callers read results captured by reference, such as `found`, right after this returns, so
    // the operation has to be finished by then.
    template <typename Op>
    void run(Op op) {
        update([&](AppWindow& win, WindowCx& cx) { op(win, cx); });
    }
    // The inputs whose light flag does not follow the window's.
    std::vector<std::string> inputs_not_light(bool light) {
        // A hand-kept list: an input missing here is not checked by the tests of this class. The
        // pointers lead into the current window and are used only within this call.
        AppWindow& win = w();
        const std::pair<const char*, EditorInput*> inputs[] = {
            {"editor", &win.doc->editor},
            {"search", &win.search->search_input},
            {"palette", &win.command_palette->palette_input},
            {"find", &win.find->find_input},
            {"replace", &win.find->replace_input},
            {"rename", &win.rename->rename_input},
            {"sidebar filter", &win.right_sidebar->sidebar_filter_input},
            {"vault path", &win.vault_switcher->vault_path_input},
            {"agent prompt", &win.agent->agent_prompt_input},
            {"update feed", &win.update->update_feed_input},
        };
        // Collecting names instead of stopping at the first mismatch lets a failed comparison with
        // the empty vector print every input that was left behind.
        std::vector<std::string> wrong;
        for (const auto& [name, input] : inputs) {
            // The flag is read from the input's own editor, not from appearance->light_mode, so an
            // input the theme change passed by shows up even when the window's flag is right.
            if (input->entity.read(*app).light_theme != light) wrong.push_back(name);
        }
        return wrong;
    }
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        // A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed
        // but goes on.
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }
};

TEST_F(AppearanceTest, SetThemeIdMovesEveryInputAndIsSaved) {
    open();
    struct Case {
        const char* theme;
        bool light;
        const char* name;  // as the status names it
    };
    // The cases run in one window, so each starts from the theme before it: the flag goes on, off,
    // on, off and then stays off for the last two, where only the id and the name change.
    // Reordering them could lose the crossings between light and dark.
    const Case cases[] = {
        {"catppuccin-latte", true, "Catppuccin Latte (经典浅色)"},
        {"dracula", false, "Dracula (经典德古拉)"},
        {"catppuccin-latte", true, "Catppuccin Latte (经典浅色)"},
        {"nord", false, "Nord Studio (北欧极光冷灰)"},
        {"catppuccin-mocha", false, "Catppuccin Mocha (默认深色)"},
        {"sepia", false, "sepia"},  // a theme without a name shows its id
    };
    for (const Case& c : cases) {
        run([&](AppWindow& win, WindowCx& cx) { set_theme_id(win, c.theme, cx); });
        EXPECT_EQ(w().appearance->light_mode, c.light) << c.theme;
        EXPECT_EQ(w().appearance->theme_id, c.theme);
        EXPECT_EQ(inputs_not_light(c.light), std::vector<std::string>{}) << c.theme;
        EXPECT_EQ(w().feedback->status_message, fmt::format("主题皮肤已切换为「{}」", c.name));
        // Flushed before the read, so that the file is compared after this case's theme has been
        // written and not with what an earlier case left there.
        flush_app_state(w());
        std::string state = read_text(vault_dir / ".ombrix_state.json");
        // A plain text search that includes the single space after the colon: writing the JSON
        // with other spacing would fail here even with the right theme saved.
        EXPECT_NE(state.find(fmt::format("\"theme_id\": \"{}\"", c.theme)), std::string::npos)
            << state;
    }
}

TEST_F(AppearanceTest, ALightThemeShowsLightInputsAndBackdrop) {
    open();
    // Theme, palette and query are all set in one update, so the draw below shows them together.
    run([](AppWindow& win, WindowCx& cx) {
        set_theme_id(win, "catppuccin-latte", cx);
        open_command_palette(win, nullptr, cx);
        win.update_editor(
            win.command_palette->palette_input, cx.app(),
            [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("theme", ecx); });
    });
    // Work started by the typed query is run first, then the frame is drawn that find() and the
    // screenshot look at.
    tw->run_until_parked();
    tw->draw();
    ASSERT_TRUE(tw->find("command-palette-backdrop"));
    // Compared with a literal colour and not with the window's roles, so a new backdrop colour for
    // this theme has to be entered here too.
    EXPECT_EQ(tw->find("command-palette-backdrop")->style.background, ui::rgba(0x4c4f6966));
    screenshot("appearance-latte-palette");
}

TEST_F(AppearanceTest, SwitchingToALightVaultMovesEveryInput) {
    open();
    // Without this check the one at the end could pass with inputs that were light from the start.
    ASSERT_EQ(inputs_not_light(false), std::vector<std::string>{});
    fs::path light_vault = dir / "light";
    write_text(light_vault / "Note.md", "# Note\n");
    // The state file has to be in place before the switch: the light theme comes from it alone, as
    // no set_theme_id call is made here.
    write_text(light_vault / ".ombrix_state.json",
               R"({"theme_mode": "Light", "theme_id": "catppuccin-latte"})");
    run([&](AppWindow& win, WindowCx& cx) { switch_vault(win, light_vault, cx); });
    ASSERT_TRUE(w().appearance->light_mode);
    EXPECT_EQ(inputs_not_light(true), std::vector<std::string>{});
}

TEST_F(AppearanceTest, SetLocaleCodeFindsThePackOrChangesNothing) {
    open();
    struct Case {
        const char* code;
        bool found;
        const char* locale;
        const char* status;
    };
    // Between them the codes leave out the region, are empty, differ in case or use an underscore
    // for the hyphen. The unknown "x" must follow "EN-us": its expected locale and status are the
    // ones that case left behind.
    const Case cases[] = {
        {"en", true, "en-US", "Language switched: English (en-US)"},
        {"", true, "zh-CN", "语言已切换: 简体中文 (zh-CN)"},
        {"EN-us", true, "en-US", "Language switched: English (en-US)"},
        {"x", false, "en-US", "Language switched: English (en-US)"},  // unknown: nothing changes
        {"zh_CN", true, "zh-CN", "语言已切换: 简体中文 (zh-CN)"},
    };
    for (const Case& c : cases) {
        bool found = false;
        run([&](AppWindow& win, WindowCx& cx) { found = set_locale_code(win, c.code, cx); });
        EXPECT_EQ(found, c.found) << c.code;
        EXPECT_EQ(w().appearance->locale, c.locale) << c.code;
        EXPECT_EQ(w().feedback->status_message, c.status) << c.code;
        // Checked for the unknown code as well: a refused switch must leave the recorded locale as
        // it was, here still "en-US".
        std::string global = read_text(*global_state_file(home));
        EXPECT_NE(global.find(fmt::format("\"locale\": \"{}\"", c.locale)), std::string::npos)
            << c.code << ": " << global;
    }
}

// With no state yet the first start speaks the system's language and records
// it; a later start keeps the recorded language whatever the system says,
// until the user switches.
TEST_F(AppearanceTest, FirstStartFollowsTheSystemLanguageAndKeepsIt) {
    struct Case {
        const char* first;
        const char* locale;
        const char* saved_title;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en-US", "Saved"},
        {"zh_CN.UTF-8", "zh-CN", "已保存"},
        {"", "en-US", "Saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case needs an empty home; otherwise the second would find the language recorded by
        // the first and would not count as a first start.
        fs::remove_all(home);
        fs::create_directories(home);
        AppEnvironment env = environment();
        env.system_locale = c.first;
        open(std::move(env));
        EXPECT_EQ(w().appearance->locale, c.locale);
        EXPECT_EQ(w().appearance->i18n.active_pack().code, c.locale);
        EXPECT_EQ(w().feedback->status_message, c.saved_title);
        std::string global = read_text(*global_state_file(home));
        EXPECT_NE(global.find(fmt::format("\"locale\": \"{}\"", c.locale)), std::string::npos)
            << global;

        // The next start under the other language keeps the first choice.
        AppEnvironment again = environment();
        // The system language is turned against the recorded one: after "en-US" the next start
        // gets zh_CN.UTF-8, so a start that followed the system would be noticed. home is not
        // cleared in between, which is what carries the choice over.
        again.system_locale = prefers_chinese(c.locale) ? "en_US.UTF-8" : "zh_CN.UTF-8";
        open(std::move(again));
        EXPECT_EQ(w().appearance->locale, c.locale);
    }
    // A switch is what the start after it keeps.
    run([&](AppWindow& win, WindowCx& cx) { set_locale_code(win, "zh-CN", cx); });
    // The last case left en-US recorded and the system says English too, so zh-CN can only come
    // from the switch just made.
    AppEnvironment english = environment();
    english.system_locale = "en_US.UTF-8";
    open(std::move(english));
    EXPECT_EQ(w().appearance->locale, "zh-CN");
}

}  // namespace
}  // namespace appearance_test
