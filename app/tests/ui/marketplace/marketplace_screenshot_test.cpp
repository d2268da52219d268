// Pictures of the marketplace, the consent dialog and the preferences
// dialog in a dark and a light theme, over a local feed of 40 entries.

#include <fmt/format.h>

#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/window_fixture.hpp"

namespace marketplace_screenshot_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;
using marketplace::RegistryPluginEntry;
using plugins::PluginPermission;
using plugins::PluginPlacement;
using plugins::PluginPrefType;

namespace {

// Forty entries of every look: agents, WASM and script plugins, with and
// without badges; the first declares every permission and every kind of
// setting.
std::vector<RegistryPluginEntry> forty_entries() {
    std::vector<RegistryPluginEntry> entries;
    for (int i = 0; i < 40; ++i) {
        RegistryPluginEntry e;
        // Zero padding matters to the search below: "shot-0" is the start of shot-00 to shot-09
        // but not of shot-10 to shot-39.
        e.id = fmt::format("shot-{:02}", i);
        e.name = i == 0 ? "Team Sync Bridge" : fmt::format("示例插件 Sample {}", i);
        // The agent test comes first and overrides the odd/even split: 1 and 6 both become agents,
        // while 3 is WASM and 2 is QuickJS.
        e.kind = i % 5 == 1 ? std::string(marketplace::AGENT_KIND)
                            : (i % 2 ? "WASM 插件" : "QuickJS 插件");
        e.description = fmt::format(
            "把笔记与画布整理成卡片、看板和图表，离线运行 (offline cards and boards, {})", i);
        // Reads kind and id, so both must be set before this.
        e.command_or_script =
            e.kind == marketplace::AGENT_KIND ? "sample-agent --acp" : e.id + ".js";
        // Entries 2, 5, 8 and so on keep an empty placement list, and the next line leaves 3, 7,
        // 11 and so on without permissions, so 11 has neither.
        if (i % 3 != 2) e.placements = {PluginPlacement::Sidebar, PluginPlacement::CanvasBar};
        if (i % 4 != 3) e.permissions = {PluginPermission::VaultRead};
        entries.push_back(std::move(e));
    }
    // Taken only after the loop, because push_back may reallocate the vector and leave an earlier
    // reference dangling.
    RegistryPluginEntry& first = entries.front();
    first.placements = {PluginPlacement::Modal};
    // Replaces the single permission set in the loop. The consent check in the test relies on
    // there being five here.
    first.permissions = {PluginPermission::CanvasWrite, PluginPermission::VaultRead,
                         PluginPermission::VaultWrite, PluginPermission::NetworkProxy,
                         PluginPermission::AgentSpawn};
    // Designated initialisers must follow the declaration order of the struct's fields. Fields
    // left out keep their defaults, as the type does for "server".
    first.preferences = {
        {.name = "server",
         .title = "服务器地址 Server",
         .description = "同步目标 where to sync",
         .required = true,
         .default_value = "https://sync.example.org"},
        {.name = "token",
         .title = "访问令牌 Token",
         .description = "保存在系统凭据库",
         .type = PluginPrefType::Password,
         .required = true},
        {.name = "auto",
         .title = "自动同步 Auto sync",
         .description = "每次保存后同步",
         .type = PluginPrefType::Checkbox,
         .default_value = "true"},
        {.name = "mode",
         .title = "冲突处理 Conflicts",
         .description = "两边都改时",
         .type = PluginPrefType::Dropdown,
         .default_value = "ask",
         .options = {"ask", "keep-local", "keep-remote"}},
    };
    return entries;
}

class MarketplaceScreenshotTest : public WindowFixture {};

// Both themes run in one window, so each pass has to leave the marketplace closed and its filter
// reset for the next.
TEST_F(MarketplaceScreenshotTest, DialogsInDarkAndLight) {
    const fs::path feed = dir / "feed.json";
    write_text(feed, core::write_json_pretty(marketplace::marketplace_manifest_to_json(
                         {.version = "0.1.0", .updated_at = "", .plugins = forty_entries()})));
    // Two installed entries, one of them with settings.
    write_text(vault_dir / ".plugins" / "shot-00.js", "function run() {}\n");
    // The scripts are written before the window opens, and their names match the ids of feed
    // entries 0 and 2.
    write_text(vault_dir / ".plugins" / "shot-02.js", "function run() {}\n");
    AppEnvironment env = environment();
    // A plain file path stands where a URL could, so the entries come from disk.
    env.marketplace_feed_url = feed.string();
    open(std::move(env));

    for (const char* theme : {"catppuccin-mocha", "catppuccin-latte"}) {
        // Adds the theme to any failure message. A failed ASSERT returns from the whole test, so
        // the light pass is then skipped.
        SCOPED_TRACE(theme);
        update([&](AppWindow& win, auto& cx) {
            set_theme_id(win, theme, cx);
            open_marketplace(win, &tw->window(), cx);
        });
        // Lets pending work settle before the typing and lookups that depend on the list.
        tw->run_until_parked();
        // No field is clicked first, so this relies on the search box having focus once the
        // marketplace opens.
        tw->type_text("shot-0");  // the fed entries, the first two installed
        ASSERT_TRUE(tw->find("registry-item-shot-00"));
        EXPECT_NE(tw->find("registry-item-shot-00")->text.find("✓ 已安装"), std::string::npos);
        EXPECT_NE(tw->find("registry-item-shot-01")->text.find("未安装"), std::string::npos);
        // The theme in the name keeps the second pass from overwriting the first. Only the success
        // of saving is checked, not the pixels.
        ASSERT_TRUE(tw->save_png(
            (fs::temp_directory_path() / fmt::format("ombrix_marketplace_{}.png", theme))
                .string()));

        ASSERT_TRUE(tw->click("registry-filter-all"));
        // This entry is already installed, and the consent card is still expected to appear.
        ASSERT_TRUE(tw->click("registry-install-shot-00"));
        ASSERT_TRUE(tw->find("plugin-consent-card"));
        // Counting from zero, index 4 is the last of the five permissions declared by the first
        // entry.
        EXPECT_TRUE(tw->find("plugin-consent-permission-4"));
        ASSERT_TRUE(tw->save_png(
            (fs::temp_directory_path() / fmt::format("ombrix_plugin_consent_{}.png", theme))
                .string()));
        ASSERT_TRUE(tw->click("consent-cancel-btn"));

        ASSERT_TRUE(tw->click("registry-prefs-shot-00"));
        ASSERT_TRUE(tw->find("plugin-prefs-card"));
        // The click moves focus to the token field, so the typed text goes there.
        ASSERT_TRUE(tw->click("pref-input-token"));
        tw->type_text("secret");
        ASSERT_TRUE(tw->save_png(
            (fs::temp_directory_path() / fmt::format("ombrix_plugin_prefs_{}.png", theme))
                .string()));
        // The token is a Password preference, so its rendered text must not contain what was
        // typed.
        EXPECT_EQ(tw->find("pref-input-token")->text.find("secret"), std::string::npos);
        ASSERT_TRUE(tw->click("prefs-close-btn"));

        // Installed only, with a search nothing matches: the empty state.
        ASSERT_TRUE(tw->click("registry-filter-installed"));
        // No id, name or description in the feed contains "-none", so the list has to come up
        // empty.
        tw->type_text("-none");
        EXPECT_NE(tw->find("registry-list-scroll")->text.find("未找到符合条件的插件或智能体"),
                  std::string::npos);
        ASSERT_TRUE(tw->save_png(
            (fs::temp_directory_path() / fmt::format("ombrix_marketplace_empty_{}.png", theme))
                .string()));
        ASSERT_TRUE(tw->click("registry-filter-all"));
        tw->type_keys("escape");
    }
}

}  // namespace
}  // namespace marketplace_screenshot_test
