// The marketplace dialog against a feed served by the local HTTPS server:
// filtering, installing through the consent dialog, preferences,
// uninstalling, and refreshing without the network.

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/canvas/chrome/plugin_runs.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_ops.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace marketplace_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;
using marketplace::RegistryPluginEntry;
using plugins::PluginPermission;
using plugins::PluginPlacement;
using plugins::PluginPrefType;

namespace {

// Used both as the body the server sends and as the input of the entry's checksum, so the two
// agree. It is also what the installed file is compared with.
constexpr std::string_view kWeatherScript = "function run() { host_notify(\"weather\"); }\n";

// Builds the smallest useful entry: no permissions, no download address and no settings, so
// installing it asks for no consent. The id is copied rather than moved because the script name is
// made from it afterwards: "tidy-notes" gives "tidy-notes.js".
RegistryPluginEntry plugin_entry(std::string id, std::string name, std::string description) {
    RegistryPluginEntry e;
    e.id = id;
    e.name = std::move(name);
    e.kind = "QuickJS 插件";
    e.description = std::move(description);
    e.command_or_script = id + ".js";
    return e;
}

// A plugin that asks for the network, with one setting of each kind.
RegistryPluginEntry weather_entry(const net::testing::HttpsServer& server) {
    // Needs the running server, since the download address contains wherever that server listens.
    RegistryPluginEntry e = plugin_entry("weather-proxy", "Weather Proxy", "Fetches forecasts");
    e.download_url = server.url("/weather.js");
    // Computed from the script itself, so a change to the script needs no second edit here.
    e.sha256 = core::sha256_hex(kWeatherScript);
    e.placements = {PluginPlacement::Sidebar};
    // One standard and one sensitive permission. The consent dialog lists them in this order as
    // rows 0 and 1, and the recorded approval is compared in the same order.
    e.permissions = {PluginPermission::VaultRead, PluginPermission::NetworkProxy};
    // The tests build on these defaults: typing " Lyon" into the city gives "Paris Lyon", the
    // checkbox starts on, and the dropdown starts at "plain" so that choosing "rich" is a change.
    // The password has no default and goes to the credential store, not to the preferences file.
    e.preferences = {
        {.name = "city", .title = "City", .description = "Where", .default_value = "Paris"},
        {.name = "token",
         .title = "Token",
         .description = "API key",
         .type = PluginPrefType::Password,
         .required = true},
        {.name = "metric",
         .title = "Metric",
         .description = "Units",
         .type = PluginPrefType::Checkbox,
         .default_value = "1"},
        {.name = "style",
         .title = "Style",
         .description = "Look",
         .type = PluginPrefType::Dropdown,
         .default_value = "plain",
         .options = {"plain", "rich"}},
    };
    return e;
}

// The same text serves as the server's feed and as the cached feed on disk, so both go through the
// program's own manifest writer and stay in the form it reads.
std::string feed_text(const std::vector<RegistryPluginEntry>& entries) {
    return core::write_json_pretty(marketplace::marketplace_manifest_to_json(
        {.version = "0.1.0", .updated_at = "", .plugins = entries}));
}

// Joins a window over a temporary vault to a local HTTPS server. The usual order in a test is
// serve_feed(), open_window(), open_dialog(): the window must know the feed's address before the
// dialog opens, and opening the dialog is what fetches it. Checks then look at the drawn elements,
// the window's state, the files in the vault and the server's request counts.
class MarketplaceDialogTest : public WindowFixture {
protected:
    std::unique_ptr<net::testing::HttpsServer> server;
    // Shared between the test and the window, so a test can read what a save stored, or set
    // fail_writes while the window is already using the store.
    std::shared_ptr<marketplace::MemoryCredentialStore> secrets =
        std::make_shared<marketplace::MemoryCredentialStore>();

    void SetUp() override {
        WindowFixture::SetUp();
        // If the server cannot start, the test is skipped and its body does not run, so the bodies
        // may use the server pointer without a check.
        auto started = net::testing::HttpsServer::start();
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        server->set_route("/weather.js", {.body = std::string(kWeatherScript)});
    }

    // The plugin folder inside the vault. Scripts sit directly in it, saved settings under
    // "preferences" and the last feed under ".cache".
    fs::path plugins() const { return vault_dir / ".plugins"; }

    // Must run before the dialog opens, because the fetch starts there and a route set later would
    // come too late for it.
    void serve_feed(const std::vector<RegistryPluginEntry>& entries) {
        server->set_route("/marketplace.json", {.body = feed_text(entries)});
    }

    // The window over the vault, its feed on the server, its secrets in
    // memory.
    void open_window(const std::string& feed_path = "/marketplace.json") {
        // The address goes into the environment before the window is opened with it. A test may
        // pass a path without a route to get a failing feed.
        AppEnvironment env = environment();
        env.marketplace_feed_url = server->url(feed_path);
        open(std::move(env));
        // The fetch gets the curl settings that belong to this server, and the credential store is
        // replaced by the one in memory. Both must be in place before open_dialog() starts the
        // first fetch.
        update([&](AppWindow& win, auto&) {
            win.marketplace->marketplace_fetch.env = server->curl_env();
            win.agent->credentials = secrets;
        });
    }

    void open_dialog() {
        update([&](AppWindow& win, auto& cx) { open_marketplace(win, &tw->window(), cx); });
        // Elements are looked up in what was drawn last, so the draw has to follow the end of the
        // fetch or the fed entries would be missing.
        tw->run_until_parked();  // the feed's fetch ends
        tw->draw();
    }

    // Replaces the search text as typed into the focused search field.
    void search(std::string_view text) {
        // The clear button exists only while there is search text, so it is clicked only when
        // shown. Without the clearing, new text would be added to the old. Calling this with an
        // empty string therefore just clears the field.
        if (shown("clear-registry-search-btn")) {
            EXPECT_TRUE(tw->click("clear-registry-search-btn"));
        }
        tw->type_text(text);
    }

    // The ids of the catalogue entries the list holds, in order (the view
    // builds only those in view).
    std::vector<std::string> listed() {
        std::vector<std::string> ids;
        // Asks the list's model, so an entry scrolled out of view is still counted. The view's
        // rows hold indices into the catalogue, which are turned into ids here because the tests
        // know the entries by id.
        update([&](AppWindow& win, auto&) {
            const auto& catalogue = marketplace_catalogue(win);
            for (size_t i : marketplace_list_view(win, catalogue).rows.entries) {
                ids.push_back(catalogue.entry(i).id);
            }
        });
        return ids;
    }
    // True when the current filter and search keep the entry, even if its card is not built. Use
    // shown() to ask whether a card is on screen.
    bool listed(std::string_view id) {
        auto ids = listed();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    std::string text_of(std::string_view id) {
        // A missing element gives a text such as "<missing pref-chk-metric>", so a failed
        // comparison names it instead of reading an empty optional. It also means that a check for
        // the absence of some words holds for a missing element, so the element's presence needs a
        // check of its own.
        auto found = tw->find(id);
        return found ? found->text : std::string("<missing ") + std::string(id) + ">";
    }
    bool shown(std::string_view id) { return tw->find(id).has_value(); }
};

// Follows one plugin through its whole life in a single window. The later parts build on the
// earlier ones: the settings need the installed plugin, and the final install needs the approval
// given the first time.
TEST_F(MarketplaceDialogTest, FiltersInstallsWithConsentSetsPreferencesAndUninstalls) {
    // An entry counts as an agent by its kind, which the agents' filter chip goes by. Its command
    // is a command line, not a script name.
    RegistryPluginEntry agent = plugin_entry("acme-agent", "Acme Agent", "Talks ACP");
    agent.kind = std::string(marketplace::AGENT_KIND);
    agent.command_or_script = "acme --acp";
    agent.permissions = {PluginPermission::AgentSpawn};
    serve_feed(
        {weather_entry(*server), plugin_entry("tidy-notes", "Tidy Notes", "Sorts lists"), agent});
    open_window();
    open_dialog();
    ASSERT_TRUE(shown("registry-modal-backdrop"));
    // Opening the dialog fetches the feed once.
    EXPECT_EQ(server->request_count("/marketplace.json"), 1u);
    EXPECT_TRUE(listed("weather-proxy"));
    EXPECT_EQ(text_of("registry-filter-all"), "🌐 全部(20)");  // 17 built in, 3 fed
    EXPECT_TRUE(shown("registry-local-mermaid-to-canvas"));

    // Text: typed into the focused search field, matched without case.
    search("FORECAST");
    EXPECT_EQ(w().marketplace->marketplace_query, "FORECAST");
    // The upper-case search matches "Fetches forecasts" in the description. The entry's name and
    // id do not contain the word.
    EXPECT_EQ(listed(), std::vector<std::string>{"weather-proxy"});
    EXPECT_TRUE(shown("registry-item-weather-proxy"));
    EXPECT_FALSE(shown("registry-local-mermaid-to-canvas"));
    ASSERT_TRUE(tw->click("clear-registry-search-btn"));
    EXPECT_TRUE(listed("tidy-notes"));
    EXPECT_TRUE(shown("registry-local-mermaid-to-canvas"));
    // The button goes with the text it clears, which search() relies on.
    EXPECT_FALSE(shown("clear-registry-search-btn"));

    // Kind: the agents' chip keeps agents alone and no local rows; the
    // search text stays.
    search("acme");
    ASSERT_TRUE(tw->click("registry-filter-acp"));
    // Search and kind filter apply together: only the agent remains for "acme" with the chip on.
    EXPECT_EQ(listed(), std::vector<std::string>{"acme-agent"});
    EXPECT_TRUE(shown("registry-use-acme-agent"));
    search("");
    // Six built-in agents and the one from the feed make seven. The number has to change when a
    // built-in agent is added or removed, as does the total above.
    EXPECT_EQ(listed().size(), 7u);  // six built in
    EXPECT_FALSE(listed("weather-proxy"));
    EXPECT_FALSE(shown("registry-local-mermaid-to-canvas"));
    ASSERT_TRUE(tw->click("registry-filter-all"));

    // A plugin without sensitive permissions installs at once.
    search("tidy");
    ASSERT_TRUE(tw->click("registry-install-tidy-notes"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    // The file is there right after the click, with no consent card in between, because this entry
    // asks for no permission.
    EXPECT_TRUE(fs::exists(plugins() / "tidy-notes.js"));
    EXPECT_EQ(w().feedback->status_message, "已成功安装插件「Tidy Notes」");

    // The network asks first: the consent dialog lists both permissions.
    search("weather");
    ASSERT_TRUE(tw->click("registry-install-weather-proxy"));
    ASSERT_TRUE(shown("plugin-consent-card"));
    // While the question is open nothing may have been written; the script arrives only after the
    // approval.
    EXPECT_FALSE(fs::exists(plugins() / "weather-proxy.js"));
    // Row 0 is the vault read, marked as standard, and row 1 the network, marked as sensitive. The
    // absence of a row 2 shows that just the two are listed.
    EXPECT_NE(text_of("plugin-consent-permission-0").find("标准权限"), std::string::npos);
    EXPECT_NE(text_of("plugin-consent-permission-1").find("敏感权限"), std::string::npos);
    EXPECT_FALSE(shown("plugin-consent-permission-2"));
    ASSERT_TRUE(tw->click("consent-approve-btn"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    // Compares the whole content, so a cut or changed download would fail here.
    EXPECT_EQ(read_text(plugins() / "weather-proxy.js"), kWeatherScript);
    EXPECT_EQ(w().feedback->status_message, "已授权并成功安装「Weather Proxy」");
    // Recorded in the user's state folder, never in the vault.
    EXPECT_FALSE(fs::exists(plugins() / "approvals.json"));
    // Loads the approvals afresh from the store, so this shows what was written and not what the
    // window remembers.
    auto approvals = marketplace::load_install_approvals(approval_store_of(w()));
    // Stops the test when the record is missing, before the lookup by key below.
    ASSERT_TRUE(approvals.contains("weather-proxy"));
    EXPECT_EQ(approvals["weather-proxy"].permissions,
              (std::vector{PluginPermission::VaultRead, PluginPermission::NetworkProxy}));
    EXPECT_NE(text_of("registry-item-weather-proxy").find("✓ 已安装"), std::string::npos);
    EXPECT_EQ(text_of("registry-install-weather-proxy"), "✓ 已就绪");

    // Preferences: the defaults, each control kind, a typed value.
    ASSERT_TRUE(tw->click("registry-prefs-weather-proxy"));
    ASSERT_TRUE(shown("plugin-prefs-card"));
    // The default "1" counts as on. One click turns it off, and it is then saved as the text
    // "false".
    EXPECT_EQ(text_of("pref-chk-metric"), "✓ 已启用");
    ASSERT_TRUE(tw->click("pref-chk-metric"));
    EXPECT_EQ(text_of("pref-chk-metric"), "○ 已禁用");
    ASSERT_TRUE(tw->click("pref-opt-style-rich"));
    ASSERT_TRUE(tw->click("pref-input-token"));
    // The spaces around the value are typed on purpose: the store is later expected to hold
    // "s3cret" without them.
    tw->type_text("  s3cret ");
    EXPECT_EQ(text_of("pref-input-token").find("s3cret"), std::string::npos);  // bullets only
    ASSERT_TRUE(tw->click("pref-input-city"));
    // Typed after a click into the field, the text is added at the end of the default, giving
    // "Paris Lyon".
    tw->type_text(" Lyon");
    ASSERT_TRUE(tw->click("prefs-save-btn"));
    EXPECT_FALSE(shown("plugin-prefs-card"));
    EXPECT_EQ(w().feedback->status_message, "已保存「Weather Proxy」偏好配置");
    auto saved =
        core::parse_json_strict(read_text(plugins() / "preferences" / "weather-proxy.json"));
    ASSERT_TRUE(saved);
    // Compares the whole object, so it also shows that the token is not in the file. All values
    // are strings, the checkbox included.
    EXPECT_EQ(*saved, core::Json({{"city", "Paris Lyon"}, {"metric", "false"}, {"style", "rich"}}));
    EXPECT_EQ(secrets->read("weather-proxy", "token"), "s3cret");
    // Reopened, the secret is back in its field.
    ASSERT_TRUE(tw->click("registry-prefs-weather-proxy"));
    // Reads the field's real content, as the drawn text shows bullets in place of the secret.
    EXPECT_EQ(w().editor_text(*plugin_preference_input(*w().plugin_prefs, "token"), *app),
              "s3cret");
    // Escape closes the preferences and leaves the marketplace beneath them open.
    tw->type_keys("escape");
    EXPECT_FALSE(shown("plugin-prefs-card"));
    EXPECT_TRUE(shown("registry-modal-backdrop"));

    // Uninstalled: the file goes, the approval stays, no consent again.
    ASSERT_TRUE(tw->click("registry-uninstall-weather-proxy"));
    EXPECT_FALSE(fs::exists(plugins() / "weather-proxy.js"));
    EXPECT_EQ(w().feedback->status_message, "已卸载插件「Weather Proxy」");
    EXPECT_EQ(text_of("registry-install-weather-proxy"), "一键安装");
    EXPECT_FALSE(shown("registry-uninstall-weather-proxy"));
    // The permissions are the ones approved before and the approval outlived the uninstall, so
    // this click installs directly.
    ASSERT_TRUE(tw->click("registry-install-weather-proxy"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    EXPECT_TRUE(fs::exists(plugins() / "weather-proxy.js"));
}

// A local plugin that declares "networkFetch" is refused as not approved
// (not as undeclared) until the user approves it from its row through the
// consent dialog; then its fetches reach the server. An installed
// catalogue plugin is listed once, as its card.
TEST_F(MarketplaceDialogTest, LocalPluginsGetNetworkApprovalAndInstalledOnesAreListedOnce) {
    // The request count of this route tells whether the plugin's fetch really went out.
    server->set_route("/forecast", {.body = "sunny"});
    // The manifest names the network twice, as a capability and as a permission, so the plugin has
    // declared all it needs and just the user's approval is missing.
    write_text(plugins() / "fetcher.json",
               R"({"id": "fetcher", "name": "Fetcher", "version": "0.1.0",
                   "description": "Fetches the forecast", "entryScript": "fetcher.js",
                   "runtime": "quickJs", "capabilities": ["canvasWrite", "networkFetch"],
                   "placements": ["canvas-bar"], "permissions": ["canvaswrite", "networkproxy"]})");
    // The script passes the result of its fetch straight to the notification, so the board's
    // notice shows either the server's answer or the error. The doubled braces are how fmt writes
    // a single one.
    write_text(plugins() / "fetcher.js",
               fmt::format("function run() {{ host_notify(host_fetch_text('{}')); }}",
                           server->url("/forecast")));
    // An empty board is enough; the plugin needs a canvas to run on, not any content.
    write_text(vault_dir / "Board.canvas", R"({"nodes":[],"edges":[]})");
    serve_feed({plugin_entry("tidy-notes", "Tidy Notes", "Sorts lists")});
    open_window();
    // Opens the board, runs the plugin, waits until all work is done and returns the notice. It is
    // called before and after the approval with nothing else changed, so a different result comes
    // from the approval.
    auto run_fetcher = [&] {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas,
                                       cx);
            start_canvas_plugin_run(win, "fetcher", "", cx);
        });
        tw->run_until_parked();
        return canvas_board(w())->model.asset_notice();
    };
    EXPECT_EQ(run_fetcher(),
              "ERR: 插件的 networkFetch 权限尚未获得批准 (可在插件市场的本地插件列表中授权)");
    // Zero requests show that the plugin was stopped before the network was used, not after.
    EXPECT_EQ(server->request_count("/forecast"), 0u);

    open_dialog();
    search("tidy");
    ASSERT_TRUE(tw->click("registry-install-tidy-notes"));
    EXPECT_TRUE(shown("registry-item-tidy-notes"));
    EXPECT_FALSE(shown("registry-local-js:tidy-notes")) << "its file is not listed again";
    ASSERT_TRUE(tw->click("registry-filter-installed"));
    EXPECT_TRUE(shown("registry-item-tidy-notes"));
    EXPECT_FALSE(shown("registry-local-js:tidy-notes"));
    ASSERT_TRUE(tw->click("registry-filter-all"));
    // Finds the local plugin by its name, so the search covers local rows as well as catalogue
    // cards.
    search("fetch");
    EXPECT_TRUE(shown("registry-local-fetcher"));

    // Refused: nothing recorded.
    ASSERT_TRUE(tw->click("registry-local-net-fetcher"));
    ASSERT_TRUE(shown("plugin-consent-card"));
    EXPECT_NE(text_of("plugin-consent-plugin").find("ID: fetcher"), std::string::npos);
    ASSERT_TRUE(tw->click("consent-cancel-btn"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    // A cancelled question must leave no record, or the plugin could fetch after a refusal.
    EXPECT_FALSE(marketplace::load_install_approvals(approval_store_of(w())).contains("fetcher"));

    // Approved: recorded, and the row says so.
    ASSERT_TRUE(tw->click("registry-local-net-fetcher"));
    ASSERT_TRUE(tw->click("consent-approve-btn"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    auto approvals = marketplace::load_install_approvals(approval_store_of(w()));
    ASSERT_TRUE(approvals.contains("fetcher"));
    // Only the network is recorded, although the manifest also asks for canvas writing: this
    // dialog approves one thing.
    EXPECT_EQ(approvals["fetcher"].permissions, std::vector{PluginPermission::NetworkProxy});
    // The button goes away once there is nothing left to approve, and the row's text takes over.
    EXPECT_FALSE(shown("registry-local-net-fetcher"));
    EXPECT_NE(text_of("registry-local-fetcher").find("已授权联网"), std::string::npos);
    update([](AppWindow& win, auto& cx) { close_marketplace(win, cx); });

    // The same call that was refused above now returns the body of the route, after exactly one
    // request.
    EXPECT_EQ(run_fetcher(), "sunny");
    EXPECT_EQ(server->request_count("/forecast"), 1u);
}

// The network question says what approving really allows, the same way in
// the dialog's line and in the permission's row, in both languages: any
// http(s) address, with no list of addresses and no log.
TEST_F(MarketplaceDialogTest, TheNetworkQuestionSaysWhatTheProgramDoes) {
    // Two plugins lead to the network question by two paths: this local one by the button in its
    // row, and the catalogue's weather entry by installing it.
    write_text(plugins() / "fetcher.json",
               R"({"id": "fetcher", "name": "Fetcher", "version": "0.1.0",
                   "description": "Fetches", "entryScript": "fetcher.js", "runtime": "quickJs",
                   "capabilities": ["networkFetch"], "permissions": ["networkproxy"]})");
    write_text(plugins() / "fetcher.js", "function run() {}");
    serve_feed({weather_entry(*server)});
    // The phrases are parts of longer sentences, so they are searched for in the card's text and
    // not compared with it as a whole.
    struct Case {
        const char* locale;
        std::vector<std::string> said;  // in the dialog's line and again in the row
        std::vector<std::string> never;
    };
    // The last forbidden phrase is "logged)" with its bracket, because the bare word also occurs
    // in the correct sentence "the requests are not logged".
    const Case cases[] = {
        {"zh-CN",
         {"任意 http:// 或 https:// 网址", "不限定网址，也不记录请求"},
         {"白名单", "审计"}},
        {"en-US",
         {"any http:// or https:// address",
          "no list of addresses limits it and the requests are not logged"},
         {"allow-listed", "logged)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        open_window();
        update([&](AppWindow& win, auto& cx) { set_locale_code(win, c.locale, cx); });
        open_dialog();
        // Reads the whole card, which holds both the dialog's line and the permission rows. An
        // ASSERT inside returns from this lambda alone, so the loop goes on after a failure.
        auto check = [&](std::string_view question) {
            SCOPED_TRACE(question);
            const std::string card = text_of("plugin-consent-card");
            for (const std::string& words : c.said) {
                const size_t first = card.find(words);
                ASSERT_NE(first, std::string::npos) << card;
                // The local approval says the phrase twice, in the line and in the row, so a
                // second match is searched for from one place after the first. For the install
                // question one match is enough.
                if (question == "approval") {
                    EXPECT_NE(card.find(words, first + 1), std::string::npos)
                        << "the line and the row agree: " << card;
                }
            }
            for (const std::string& words : c.never)
                EXPECT_EQ(card.find(words), std::string::npos) << card;
            // Cancelling records nothing, so the question is asked again in the next language.
            ASSERT_TRUE(tw->click("consent-cancel-btn"));
        };
        search("fetcher");
        ASSERT_TRUE(tw->click("registry-local-net-fetcher"));
        check("approval");
        search("weather");
        ASSERT_TRUE(tw->click("registry-install-weather-proxy"));
        check("install");
    }
}

// Approvals the vault kept itself count only for a vault the user had
// opened before, once: a vault opened for the first time (a clone, a shared
// folder) cannot bring its own consent along.
TEST_F(MarketplaceDialogTest, TheVaultsOwnApprovalsCarryOverOnlyForAKnownVault) {
    // Put into the vault before any window opens, just as a vault copied from elsewhere would
    // bring it along.
    write_text(plugins() / "approvals.json",
               R"({"weather-proxy": {"pluginId": "weather-proxy", "version": "0.1.0",)"
               R"( "permissions": ["vaultread", "networkproxy"], "approvedAt": "1"}})");
    // Opens the same vault twice with the same approvals file; the difference is whether the
    // user's own state already lists the vault.
    for (bool known : {false, true}) {
        SCOPED_TRACE(known ? "known vault" : "new vault");
        // Clears the user's state folder, so neither the vault's entry in the history nor an
        // approval taken over can pass from one round to the next.
        fs::remove_all(home / ".ombrix");
        if (known) {
            // Written before the window opens, which reads it. The path is made canonical so that
            // it is the same path even when the temporary folder is reached through a link.
            write_text(home / ".ombrix/global_state.json",
                       core::write_json_pretty(
                           core::Json{{"last_vault", fs::canonical(vault_dir).string()},
                                      {"recent_vaults", {fs::canonical(vault_dir).string()}}}));
        }
        open_window();
        auto approvals = marketplace::load_install_approvals(approval_store_of(w()));
        // One check covers both rounds: the approval must be present for the known vault and
        // absent for the new one.
        EXPECT_EQ(approvals.contains("weather-proxy"), known);
    }
}

TEST_F(MarketplaceDialogTest, OfflineRefreshKeepsTheCachedListAndSaysWhyOnce) {
    // An earlier session cached a feed; the server has none now.
    fs::create_directories(plugins() / ".cache");
    // Must be on disk before the window opens, as it stands for what an earlier run left behind.
    write_text(plugins() / ".cache" / "marketplace_cache.json",
               feed_text({plugin_entry("cached-one", "Cached One", "From the cache")}));
    // No route is set for this path, so the fetch fails, yet the server still counts the request.
    open_window("/gone.json");
    open_dialog();
    search("cached");
    EXPECT_TRUE(shown("registry-item-cached-one"));
    EXPECT_EQ(w().feedback->status_message, "已保存");  // the quiet refresh says nothing

    // Two clicks while the fetch runs start one fetch.
    ASSERT_TRUE(tw->click("registry-sync-remote-btn"));
    // Read before the fetch is allowed to finish, so the button still shows that it is running.
    EXPECT_EQ(text_of("registry-sync-remote-btn"), "🔄 同步中...");
    // The second click falls into the running fetch. It is accepted as a click but must not start
    // another request, which the count below shows.
    ASSERT_TRUE(tw->click("registry-sync-remote-btn"));
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(server->request_count("/gone.json"), 2u);  // the quiet one and one click
    // Said inside the dialog, not in the status bar dimmed behind it.
    const std::string said = text_of("registry-refresh-notice");
    // The reason for the failure stands between these two parts and is not fixed, so just the
    // start and the end are compared.
    EXPECT_TRUE(said.starts_with("同步失败: ")) << said;
    EXPECT_TRUE(said.ends_with("，已使用本地底座")) << said;
    EXPECT_EQ(w().feedback->status_message, "已保存");
    EXPECT_TRUE(w().feedback->toasts.empty());
    EXPECT_EQ(text_of("registry-sync-remote-btn"), "🔄 刷新云端源");
    // The failed fetch must not empty the list: the cached entry is still there.
    EXPECT_TRUE(shown("registry-item-cached-one"));
}

// With no catalogue address set, a refresh fetches nothing and says, in the
// interface's language, that no remote catalogue is set and how to set one.
TEST_F(MarketplaceDialogTest, ARefreshWithNoCatalogueSetSaysHowToSetOne) {
    // The expected text is the start of the notice; what follows it is not compared.
    struct Case {
        const char* locale;
        const char* says;
    } cases[] = {
        {"zh-CN", "未设置远程插件目录：设置环境变量 OMBRIX_MARKETPLACE_FEED_URL"},
        {"en-US", "No remote plugin catalogue is set: set OMBRIX_MARKETPLACE_FEED_URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        AppEnvironment env = environment();
        // Cleared explicitly, so the case holds even if the fixture's environment brings an
        // address along.
        env.marketplace_feed_url.reset();
        open(std::move(env));
        update([&](AppWindow& win, auto& cx) { set_locale_code(win, c.locale, cx); });
        open_dialog();
        // Checked right after opening: without an address the automatic refresh must not start,
        // nor show a notice that nobody asked for.
        EXPECT_FALSE(w().marketplace->marketplace_refreshing)
            << "the quiet refresh fetches nothing";
        EXPECT_FALSE(shown("registry-refresh-notice"));
        // A click is a question from the user, so this time the notice has to appear.
        ASSERT_TRUE(tw->click("registry-sync-remote-btn"));
        tw->run_until_parked();
        tw->draw();
        EXPECT_TRUE(text_of("registry-refresh-notice").starts_with(c.says))
            << text_of("registry-refresh-notice");
        EXPECT_FALSE(w().marketplace->marketplace_refreshing);
        EXPECT_TRUE(listed("wasm-gtd-workflow")) << "the built-in entries stay";
    }
}

// Every way of opening the dialog fetches the feed once and shows what it
// brought: the header button, Ctrl+Shift+X and the agent panel's chip; the
// last refresh's outcome goes with the dialog it was said in.
TEST_F(MarketplaceDialogTest, EveryWayOfOpeningRefreshesTheList) {
    serve_feed({plugin_entry("fresh-one", "Fresh One", "Only in the feed")});
    open_window();
    // The agent panel's chip can be clicked only while it is on screen, so the right sidebar is
    // opened on the agent's tab. The notify asks for a redraw after the direct change of state.
    update([](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
        cx.notify();
    });
    // open returns whether the key or click arrived, so a missing button fails at the route itself
    // and not at a later check.
    struct Route {
        const char* name;
        std::function<bool()> open;
    };
    const Route routes[] = {
        {"ctrl-shift-x", [&] { return tw->type_keys("ctrl-shift-x"); }},
        {"agent chip", [&] { return tw->click("acp-open-registry-btn"); }},
        {"header button", [&] { return tw->click("top-marketplace-btn"); }},
    };
    // Counts from whatever has been fetched so far; each route must then add exactly one.
    size_t fetches = server->request_count("/marketplace.json");
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // What the last fetch left (the list and the cached feed) goes.
        fs::remove(plugins() / ".cache" / "marketplace_cache.json");
        // Undoes what the previous route brought: the entries in memory go, and their generation
        // is raised by hand because the state is changed directly. A made-up failure notice is
        // planted to show that reopening removes it. Closing the dialog comes last, so each route
        // has to open it itself.
        update([](AppWindow& win, auto& cx) {
            win.marketplace->marketplace_entries.reset();
            ++win.marketplace->marketplace_entries_generation;
            win.marketplace->refresh_notice = MarketplaceRefreshNotice{{"旧", "old"}, true};
            close_marketplace(win, cx);
        });
        // Makes sure the entry is really gone, or the check after the refresh would prove nothing.
        ASSERT_FALSE(listed("fresh-one"));
        ASSERT_TRUE(route.open());
        EXPECT_TRUE(w().marketplace->marketplace_open);
        tw->run_until_parked();
        tw->draw();
        // The counter is raised within the check. That is sound because EXPECT_EQ evaluates its
        // arguments once, so three routes raise it by three.
        EXPECT_EQ(server->request_count("/marketplace.json"), ++fetches);
        EXPECT_TRUE(listed("fresh-one"));
        EXPECT_FALSE(shown("registry-refresh-notice")) << "an earlier outcome is not said again";
    }
    // Pressed again, the chord closes the dialog and fetches nothing.
    ASSERT_TRUE(tw->type_keys("ctrl-shift-x"));
    tw->run_until_parked();
    EXPECT_FALSE(w().marketplace->marketplace_open);
    EXPECT_EQ(server->request_count("/marketplace.json"), fetches);
}

TEST_F(MarketplaceDialogTest, AFailedPreferencesSaveKeepsTheDialogAndTheEdits) {
    serve_feed({weather_entry(*server)});
    open_window();
    open_dialog();
    fs::create_directories(plugins());
    // The script is put in place by hand, which makes the plugin count as installed without going
    // through the consent dialog.
    write_text(plugins() / "weather-proxy.js", std::string(kWeatherScript));
    search("weather");

    // Each way of failing comes with its repair, so the same dialog can be saved again once the
    // cause is gone.
    struct Case {
        const char* what;
        std::function<void()> break_store;
        std::function<void()> mend_store;
    } cases[] = {
        {"credential store refuses", [&] { secrets->fail_writes = true; },
         [&] { secrets->fail_writes = false; }},
        {"preferences folder is a file",
         [&] {
             // A file in the folder's place makes it impossible to write a settings file beneath
             // it. The folder is removed first because a file cannot take its name while it
             // exists.
             fs::remove_all(plugins() / "preferences");
             write_text(plugins() / "preferences", "not a folder");
         },
         [&] { fs::remove(plugins() / "preferences"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tw->click("registry-prefs-weather-proxy"));
        // Two edits of different kinds: the choice is kept in the dialog's values, the city in its
        // own text field. Both have to survive the failed save.
        ASSERT_TRUE(tw->click("pref-opt-style-rich"));
        ASSERT_TRUE(tw->click("pref-input-city"));
        tw->type_text("X");
        // Broken only after the dialog is open and edited, so it is the save that fails and not
        // the loading.
        c.break_store();
        ASSERT_TRUE(tw->click("prefs-save-btn"));
        // An ASSERT, because the checks below read the dialog's state, which exists only while it
        // is open.
        ASSERT_TRUE(shown("plugin-prefs-card"));
        EXPECT_TRUE(w().feedback->status_message.starts_with("保存偏好配置失败: "));
        // The error is shown in the dialog as well as in the status bar.
        EXPECT_NE(text_of("plugin-prefs-error").find("保存偏好配置失败"), std::string::npos);
        EXPECT_EQ(w().plugin_prefs->active_plugin_preferences->values.at("style"), "rich");
        EXPECT_EQ(w().editor_text(*plugin_preference_input(*w().plugin_prefs, "city"), *app),
                  "ParisX");
        c.mend_store();
        // Nothing is typed again: the second save must succeed with the edits that were kept.
        ASSERT_TRUE(tw->click("prefs-save-btn"));
        EXPECT_FALSE(shown("plugin-prefs-card"));
        EXPECT_EQ(w().feedback->status_message, "已保存「Weather Proxy」偏好配置");
        // Removes the saved settings so the next case starts from the defaults again. Otherwise
        // the city would open as "ParisX" and become "ParisXX".
        fs::remove_all(plugins() / "preferences");
    }
}

// On a desktop without a keyring a password is kept in memory: the save
// says so in the interface's language, and nothing secret reaches the disk.
TEST_F(MarketplaceDialogTest, APasswordSavedWithoutAKeyringSaysItLastsThisSession) {
    serve_feed({weather_entry(*server)});
    open_window();
    // Replaces the store set by open_window() with the one for a single session, before any
    // settings dialog has used it.
    update([](AppWindow& win, auto&) { win.agent->credentials = session_credentials(); });
    open_dialog();
    fs::create_directories(plugins());
    write_text(plugins() / "weather-proxy.js", std::string(kWeatherScript));
    search("weather");
    struct Case {
        const char* locale;
        const char* says;
    } cases[] = {
        {"zh-CN", "已保存「Weather Proxy」偏好配置；未找到系统钥匙串，密码仅在本次运行中保留"},
        {"en-US",
         "Saved the preferences of \"Weather Proxy\"; no keyring found, so its "
         "passwords are kept for this session only"},
    };
    // Both languages run in one window with the marketplace open, so the switch has to reach a
    // dialog that is already there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        update([&](AppWindow& win, auto& cx) { set_locale_code(win, c.locale, cx); });
        ASSERT_TRUE(tw->click("registry-prefs-weather-proxy"));
        ASSERT_TRUE(tw->click("pref-input-token"));
        tw->type_text("s3cret-token");
        ASSERT_TRUE(tw->click("prefs-save-btn"));
        EXPECT_FALSE(shown("plugin-prefs-card"));
        EXPECT_EQ(w().feedback->status_message, c.says);
        const std::string saved = read_text(plugins() / "preferences" / "weather-proxy.json");
        // Searches for the start of the typed password, so even a part of it in the file would be
        // found. The file's text is printed on failure.
        EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
    }
}

TEST_F(MarketplaceDialogTest, EscapeClosesConsentThenMarketplaceAndCancelWritesNothing) {
    serve_feed({weather_entry(*server)});
    open_window();
    open_dialog();
    search("weather");
    ASSERT_TRUE(tw->click("registry-install-weather-proxy"));
    ASSERT_TRUE(shown("plugin-consent-card"));
    // Typing while it asks filters nothing beneath it.
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::Root);
    tw->type_text("zz");
    EXPECT_EQ(w().marketplace->marketplace_query, "weather");
    // A press on the card is not a cancel.
    ASSERT_TRUE(tw->click("plugin-consent-plugin"));
    EXPECT_TRUE(shown("plugin-consent-card"));
    // One press closes the top dialog alone; the marketplace needs a second one.
    tw->type_keys("escape");
    EXPECT_FALSE(shown("plugin-consent-card"));
    EXPECT_TRUE(shown("registry-modal-backdrop"));
    ASSERT_TRUE(tw->click("registry-install-weather-proxy"));
    ASSERT_TRUE(tw->click("consent-cancel-btn"));
    EXPECT_FALSE(shown("plugin-consent-card"));
    // Looks in all three places an approval could have left a trace: the vault's own file, the
    // user's store and the script itself.
    EXPECT_FALSE(fs::exists(plugins() / "approvals.json"));
    EXPECT_TRUE(marketplace::load_install_approvals(approval_store_of(w())).empty());
    EXPECT_FALSE(fs::exists(plugins() / "weather-proxy.js"));
    // The focus returns to the search field once the question is closed, so typing goes on
    // filtering.
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::MarketplaceQueryInput);
    tw->type_keys("escape");
    EXPECT_FALSE(shown("registry-modal-backdrop"));
}

TEST_F(MarketplaceDialogTest, ConnectingAnAgentFillsThePanelsCommandAndStartsNothing) {
    // No feed is served, as the built-in entries are enough here.
    open_window();
    open_dialog();
    ASSERT_TRUE(tw->click("registry-filter-acp"));
    // Takes whatever entry is first in the built-in catalogue, so the test does not depend on its
    // name. It must be an agent, because the agents' filter would hide anything else and the click
    // would fail.
    const RegistryPluginEntry first = marketplace::builtin_registry_catalog().front();
    ASSERT_TRUE(first.is_agent());
    ASSERT_TRUE(tw->click(fmt::format("registry-use-{}", first.id)));
    EXPECT_FALSE(w().marketplace->marketplace_open);
    EXPECT_EQ(w().agent->acp_command, first.command_or_script);
    // The command is held both as a value and as the text of the panel's field, and the two must
    // agree.
    EXPECT_EQ(w().editor_text(w().agent->agent_command_input, *app), first.command_or_script);
    EXPECT_TRUE(w().chrome->right_sidebar_open);
    EXPECT_EQ(w().right_sidebar->right_panel_tab, RightPanelTab::Ai);
    EXPECT_EQ(w().feedback->status_message, fmt::format("已连接 ACP 智能体「{}」", first.name));
}

TEST_F(MarketplaceDialogTest, ScrollingBuildsTheCardsComingIntoViewAndANewSearchStartsAtTheTop) {
    std::vector<RegistryPluginEntry> bulk;
    // Thirty cards are more than the dialog can show at once. The ids are padded to two digits,
    // "bulk-00" to "bulk-29", so the search for "bulk-1" below finds 10 to 19 and not "bulk-01".
    for (int i = 0; i < 30; ++i) {
        bulk.push_back(
            plugin_entry(fmt::format("bulk-{:02}", i), fmt::format("Bulk {}", i), "One of many"));
    }
    serve_feed(bulk);
    open_window();
    open_dialog();
    EXPECT_TRUE(shown("registry-local-mermaid-to-canvas"));
    // A card out of view is not built at all, so looking for it finds nothing.
    EXPECT_FALSE(shown("registry-item-bulk-29"));
    // Far past the end: the scroll stops at the last card, fully in view.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(tw->scroll("registry-list-scroll", {0, 800}));
    tw->draw();
    ASSERT_TRUE(shown("registry-item-bulk-29"));
    // The rows that left the view at the top are no longer built.
    EXPECT_FALSE(shown("registry-local-mermaid-to-canvas"));
    const auto list = tw->find("registry-list-scroll")->bounds;
    const auto last = tw->find("registry-item-bulk-29")->bounds;
    // The card's lower edge may pass the list's by at most 1, which leaves room for rounding. The
    // next check does the same for the top edge, so the whole card is in view.
    EXPECT_LE(last.origin.y + last.size.height, list.origin.y + list.size.height + 1);
    EXPECT_GT(last.origin.y, list.origin.y);
    // A card built while scrolling must work like one that was there from the start.
    ASSERT_TRUE(tw->click("registry-install-bulk-29"));
    EXPECT_TRUE(fs::exists(plugins() / "bulk-29.js"));

    search("bulk-1");
    // The shorter result starts at the top. With the old offset kept, its first card, bulk-10,
    // could lie outside the view and would not be built.
    EXPECT_EQ(w().marketplace->list_scroll.offset().y, 0);
    EXPECT_TRUE(shown("registry-item-bulk-10"));
}

}  // namespace
}  // namespace marketplace_dialog_test
