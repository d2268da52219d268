// Update checks through the window against the local HTTPS server: what
// the status, the status text, the settings section and the status bar say
// after each kind of feed and download, that nothing is installed twice and
// one check runs at a time, and the restart that saves the open note.

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/update/install_folder.hpp"
#include "ombrix/update/release.hpp"
#include "shell_state/global_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/update/update_services.hpp"
#include "ui/update/update_state.hpp"
#include "ui/window_fixture.hpp"

namespace update_check_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

using S = AutoUpdateStatus;

// Runs update checks through a live window against a local HTTPS server and reads the outcome from
// the update state, the status text and the elements on screen. SetUp() lays out an install folder
// at 0.1.0 and packs release 0.2.0; start() then opens a window wired to the server, serve_feed()
// decides what the next check finds, and check_now() runs it to its end. A check reads the feed,
// compares versions, downloads, verifies the digest and replaces the install folder, and program()
// tells whether that last step happened. The server must be running before start(), which takes
// its address and curl settings from it.
class UpdateCheckTest : public WindowFixture {
public:
    std::unique_ptr<net::testing::HttpsServer> server;
    fs::path install_root;
    // Calls to the fake relaunch, counted whether or not it fails. Setting relaunch_error makes
    // the following calls fail with that text until it is reset.
    int relaunches = 0;
    std::optional<std::string> relaunch_error;

    void SetUp() override {
        WindowFixture::SetUp();
        auto started = net::testing::HttpsServer::start();
        // Where the server cannot start, the tests are skipped rather than failed, and the rest of
        // this setup is left out.
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        install_root = dir / "apps" / "Ombrix";
        write_text(install_root / update::INSTALL_MARKER, R"({"version": "0.1.0"})");
        // The text stands for the program: tests compare it with "new program" to see whether the
        // folder was replaced.
        write_text(install_root / "bin/ombrix", "old program");
        ::chmod((install_root / "bin/ombrix").c_str(), 0755);
        // The release 0.2.0, served as an archive.
        fs::path stage = dir / "stage";
        // The files lie under a top folder Ombrix, and tar packs that folder relative to the
        // stage, so the archive's paths start with "Ombrix/".
        write_text(stage / "Ombrix" / update::INSTALL_MARKER, R"({"version": "0.2.0"})");
        write_text(stage / "Ombrix/bin/ombrix", "new program");
        ::chmod((stage / "Ombrix/bin/ombrix").c_str(), 0755);
        const fs::path archive = dir / "release.tar.gz";
        ASSERT_EQ(std::system(
                      fmt::format("tar -czf '{}' -C '{}' Ombrix", archive.string(), stage.string())
                          .c_str()),
                  0);
        // Kept in memory because serve_feed() takes the digest from these bytes and StateTable
        // serves them again from each new server.
        archive_bytes = read_text(archive);
        server->set_route("/Ombrix.tar.gz", {.body = archive_bytes});
    }

    // A window whose update checks use the server, the install folder and
    // a fake relaunch, with the settings dialog open.
    void start(std::string locale = "zh-CN") {
        auto services = std::make_shared<UpdateServices>();
        // The feed and the download are separate requests to the same server, so both need its
        // curl settings, and each has its own time limit.
        services->feed.fetch.env = server->curl_env();
        // A short limit lets the stalling cases end after about two seconds of real waiting.
        services->feed.max_time = std::chrono::seconds(2);
        services->install.install_root = install_root;
        services->install.download.fetch.env = server->curl_env();
        services->install.download.max_time = std::chrono::seconds(2);
        // Stands in for restarting the process: it counts the call and returns the chosen result.
        // It holds `this`, so the fixture has to outlive the window that uses it.
        services->relaunch = [this]() -> core::VoidResult {
            ++relaunches;
            if (relaunch_error) return core::fail(*relaunch_error);
            return {};
        };
        AppEnvironment env = environment();
        env.update_services = services;
        open(std::move(env));
        update([&](AppWindow& w, WindowCx& cx) {
            w.appearance->i18n.set_active_code(locale);
            w.appearance->locale = locale;
            w.update->update_feed_url = server->url("/latest.json");
            // The dialog's elements, such as settings-update-status, can be found only while it is
            // open.
            w.settings->settings_open = true;
            cx.notify();
        });
    }

    // The feed: `version` at `archive_path`, with this digest (the
    // archive's own when none).
    void serve_feed(const std::string& version, const std::string& archive_path = "/Ombrix.tar.gz",
                    std::optional<std::string> sha256 = std::nullopt) {
        // By default the digest is computed from the bytes being served, so feed and archive
        // agree; a test passes its own value to make them differ.
        std::string digest = sha256.value_or(core::sha256_hex(archive_bytes));
        // Doubled braces come out of fmt as single ones, giving plain JSON. The notes differ by
        // language, so the tests can tell which one was picked.
        server->set_route("/latest.json",
                          {.body = fmt::format(R"({{"version": "{}", "url": "{}", "sha256": "{}",
                                   "notes": {{"en-US": "Faster sync", "zh-CN": "同步更快"}}}})",
                                               version, server->url(archive_path), digest)});
    }

    // Starts a visible check (as the settings button, the palette and the
    // menu do) and lets it run to its end.
    void check_now() {
        update([](AppWindow& w, WindowCx& cx) { trigger_update_check(w, false, cx); });
        settle();
    }
    // First lets the queued work finish, then draws, so that shown() and find() see elements made
    // from the final state rather than from an earlier one.
    void settle() {
        tw->run_until_parked();
        tw->draw();
    }

    std::string status_text() { return w().feedback->status_message; }
    std::string shown(std::string_view id) {
        auto e = tw->find(id);
        return e ? e->text : std::string("<none>");
    }
    // False in any other state, even while the same version is still being downloaded or
    // installed.
    bool installed(std::string_view version) {
        auto* s = std::get_if<S::Installed>(&w().update->update_status.value);
        return s && s->version == version;
    }
    std::string program() { return read_text(install_root / "bin/ombrix"); }
    // The count belongs to the current server and to this exact path; StateTable starts a new
    // server for each case, so its cases count from zero.
    size_t archive_requests() { return server->request_count("/Ombrix.tar.gz"); }
    size_t feed_requests() { return server->request_count("/latest.json"); }

    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }

    std::string archive_bytes;
    using WindowFixture::dir;
    using WindowFixture::tw;
    using WindowFixture::update;
    using WindowFixture::w;
};

}  // namespace

TEST_F(UpdateCheckTest, StateTable) {
    struct Case {
        const char* name;
        std::function<void(UpdateCheckTest&)> run;
    };
    using T = UpdateCheckTest;
    const Case cases[] = {
        {"a feed at the running version: up to date, nothing fetched",
         [](T& t) {
             // The version equals the running one. The feed still names an archive that could be
             // fetched, so zero archive requests shows that the comparison ended the check.
             t.serve_feed("0.1.0");
             t.check_now();
             ASSERT_TRUE(std::holds_alternative<S::UpToDate>(t.w().update->update_status.value));
             EXPECT_EQ(t.status_text(), "当前已是最新版本 (v0.1.0)");
             EXPECT_EQ(t.shown("settings-update-status"), "✅ 当前已是最新版本 (v0.1.0)");
             EXPECT_EQ(t.archive_requests(), 0u);
             EXPECT_FALSE(t.tw->find("status-update-restart-btn"));
         }},
        {"a newer release is downloaded, installed into the install folder and shown with notes",
         [](T& t) {
             t.serve_feed("0.2.0");
             t.check_now();
             ASSERT_TRUE(t.installed("0.2.0"));
             EXPECT_EQ(t.program(), "new program");
             EXPECT_EQ(t.status_text(), "✨ v0.2.0 已就绪，点击底部状态栏重启更新");
             // The notes follow the status after a dash, in the window's language: the feed
             // carries both, and zh-CN gives "同步更快".
             EXPECT_EQ(t.shown("settings-update-status"),
                       "✨ v0.2.0 已安装完毕，点击重启即可生效 — 同步更快");
             EXPECT_EQ(t.shown("settings-update-restart-btn"), "✨ 重启生效 v0.2.0");
             EXPECT_EQ(t.shown("status-update-restart-btn"), "✨ 点击重启以完成更新 v0.2.0");
             // Once a release is installed, the dialog offers the restart button in place of the
             // check button.
             EXPECT_FALSE(t.tw->find("settings-check-updates-btn"));
         }},
        {"a wrong SHA-256 fails and leaves the install folder alone",
         [](T& t) {
             // Sixty-four hex digits have the right form for a SHA-256, so the check gets as far
             // as comparing it with the downloaded archive.
             t.serve_feed("0.2.0", "/Ombrix.tar.gz", std::string(64, 'a'));
             t.check_now();
             auto* failed = std::get_if<S::Failed>(&t.w().update->update_status.value);
             ASSERT_TRUE(failed);
             EXPECT_TRUE(failed->message.starts_with("安装包 SHA-256 校验不匹配"))
                 << failed->message;
             EXPECT_TRUE(t.status_text().starts_with("安装更新失败: 安装包 SHA-256 校验不匹配"))
                 << t.status_text();
             // The dialog shows the bare message behind a warning sign, while the status text puts
             // "安装更新失败: " before it.
             EXPECT_EQ(t.shown("settings-update-status"), "⚠️ " + failed->message);
             EXPECT_EQ(t.program(), "old program");
         }},
        {"a truncated download fails and leaves the install folder alone",
         [](T& t) {
             // The server cuts the body; the query only gives the address
             // the archive's ending.
             t.serve_feed("0.2.0", "/truncated?as=Ombrix.tar.gz");
             t.check_now();
             ASSERT_TRUE(std::holds_alternative<S::Failed>(t.w().update->update_status.value));
             // The message names the download, so the check stopped there and did not go on to the
             // digest.
             EXPECT_TRUE(t.status_text().starts_with("安装更新失败: 下载更新安装包失败"))
                 << t.status_text();
             EXPECT_EQ(t.program(), "old program");
         }},
        {"a feed server that stalls is given up after the time limit",
         [](T& t) {
             t.update([&](AppWindow& w, WindowCx&) {
                 // Replaces the address that start() set, so the feed request itself is the one
                 // that hangs.
                 w.update->update_feed_url = t.server->url("/stall");
             });
             t.check_now();
             ASSERT_TRUE(std::holds_alternative<S::Failed>(t.w().update->update_status.value));
             // A failure while reading the feed says "检查更新失败", one after it says "安装更新失败"; the
             // prefix tells which request ran out of time.
             EXPECT_TRUE(t.status_text().starts_with("检查更新失败: 请求更新接口失败"))
                 << t.status_text();
         }},
        {"a download that stalls is given up after the time limit",
         [](T& t) {
             // The feed answers normally here; the archive's address is the one that stalls.
             t.serve_feed("0.2.0", "/stall?as=Ombrix.tar.gz");
             t.check_now();
             ASSERT_TRUE(std::holds_alternative<S::Failed>(t.w().update->update_status.value));
             EXPECT_TRUE(t.status_text().starts_with("安装更新失败: 下载更新安装包失败"))
                 << t.status_text();
             EXPECT_EQ(t.program(), "old program");
         }},
        {"a feed not newer than the installed release keeps it installed and fetches nothing",
         [](T& t) {
             t.serve_feed("0.2.0");
             t.check_now();
             ASSERT_TRUE(t.installed("0.2.0"));
             ASSERT_EQ(t.archive_requests(), 1u);
             // By hand, then by the hourly timer (silent).
             t.check_now();
             // The running program is still 0.1.0, so comparing the feed with that would fetch
             // 0.2.0 again. The comparison has to use the installed release.
             EXPECT_TRUE(t.installed("0.2.0"));
             EXPECT_EQ(t.status_text(), "✨ v0.2.0 已就绪，点击底部状态栏重启更新");
             t.update([](AppWindow& w, WindowCx& cx) { trigger_update_check(w, true, cx); });
             t.settle();
             EXPECT_TRUE(t.installed("0.2.0"));
             EXPECT_EQ(t.archive_requests(), 1u);
             // The installing check, the one by hand and the silent one all read the feed, but
             // only the first fetched the archive.
             EXPECT_EQ(t.feed_requests(), 3u);
             EXPECT_TRUE(t.tw->find("status-update-restart-btn"));
         }},
        {"a check asked for while one runs changes nothing",
         [](T& t) {
             t.serve_feed("0.2.0");
             ASSERT_TRUE(t.tw->click("settings-check-updates-btn"));
             // Nothing has settled since the click, so the first check is still at its start when
             // the second is asked for.
             EXPECT_TRUE(std::holds_alternative<S::Checking>(t.w().update->update_status.value));
             EXPECT_EQ(t.shown("settings-check-updates-btn"), "检查中...");
             t.update([](AppWindow& w, WindowCx& cx) {
                 set_status(w, "marker");
                 trigger_update_check(w, false, cx);
             });
             // The second request returned without writing a status text of its own.
             EXPECT_EQ(t.status_text(), "marker");
             t.settle();
             EXPECT_TRUE(t.installed("0.2.0"));
             // One request in all: the second check was dropped, not queued to run after the
             // first.
             EXPECT_EQ(t.feed_requests(), 1u);
             EXPECT_EQ(t.archive_requests(), 1u);
         }},
        {"a feed address that is not http(s) is refused before anything is fetched",
         [](T& t) {
             t.update([](AppWindow& w, WindowCx&) {
                 w.update->update_feed_url = "ftp://example.org/latest.json";
             });
             t.check_now();
             auto* failed = std::get_if<S::Failed>(&t.w().update->update_status.value);
             ASSERT_TRUE(failed);
             // Searched for anywhere in the message, so text before or after it does not matter to
             // the test.
             EXPECT_NE(failed->message.find("仅支持 http:// 或 https:// 协议"), std::string::npos)
                 << failed->message;
         }},
        {"a local feed file is read (for tests and offline installs)",
         [](T& t) {
             fs::path feed = t.dir / "latest.json";
             // A plain path is accepted as the feed's address. The version is the running one, so
             // the archive address inside is not used.
             write_text(feed, R"({"version": "0.1.0", "url": "https://example.org/x.tar.gz"})");
             t.update([&](AppWindow& w, WindowCx&) { w.update->update_feed_url = feed.string(); });
             t.check_now();
             EXPECT_TRUE(std::holds_alternative<S::UpToDate>(t.w().update->update_status.value));
         }},
        {"a silent check that fails leaves no trace",
         [](T& t) {
             t.update([&](AppWindow& w, WindowCx& cx) {
                 // The server has no route for this path, so the request fails. A visible check
                 // would end in Failed with a message; a silent one goes back to Idle and keeps
                 // the text that was there.
                 w.update->update_feed_url = t.server->url("/missing");
                 set_status(w, "unchanged");
                 trigger_update_check(w, true, cx);
             });
             t.settle();
             EXPECT_TRUE(std::holds_alternative<S::Idle>(t.w().update->update_status.value));
             EXPECT_EQ(t.status_text(), "unchanged");
         }},
        {"a silent check that installs says so",
         [](T& t) {
             t.serve_feed("0.2.0");
             t.update([](AppWindow& w, WindowCx& cx) { trigger_update_check(w, true, cx); });
             t.settle();
             EXPECT_TRUE(t.installed("0.2.0"));
             // Silence covers failures and the lack of news; an installed release is announced,
             // because it takes effect only after a restart.
             EXPECT_EQ(t.status_text(), "✨ v0.2.0 已就绪，点击底部状态栏重启更新");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the old program in a fresh window.
        write_text(install_root / update::INSTALL_MARKER, R"({"version": "0.1.0"})");
        write_text(install_root / "bin/ombrix", "old program");
        ::chmod((install_root / "bin/ombrix").c_str(), 0755);
        // An install may leave other entries beside the install folder; they are removed so that
        // one case cannot affect the next.
        for (const auto& entry : fs::directory_iterator(install_root.parent_path())) {
            if (entry.path() != install_root) fs::remove_all(entry.path());
        }
        // A new server brings request counts of zero and no feed from the case before. It has to
        // be in place before start(), which reads its address.
        auto fresh = net::testing::HttpsServer::start();
        ASSERT_TRUE(fresh);
        server = std::move(*fresh);
        server->set_route("/Ombrix.tar.gz", {.body = archive_bytes});
        start();
        c.run(*this);
        close();
    }
}

TEST_F(UpdateCheckTest, EnglishTexts) {
    // One window goes through three checks: up to date, failed, installed. The failure in the
    // middle does not keep the next check from working.
    start("en-US");
    serve_feed("0.1.0");
    check_now();
    EXPECT_EQ(status_text(), "Ombrix is up to date (v0.1.0)");
    update([&](AppWindow& w, WindowCx&) { w.update->update_feed_url = server->url("/missing"); });
    check_now();
    EXPECT_TRUE(status_text().starts_with("Update check failed: ")) << status_text();
    serve_feed("0.2.0");
    // serve_feed() changes what the server answers, not where the window looks, so the address has
    // to be put back as well.
    update(
        [&](AppWindow& w, WindowCx&) { w.update->update_feed_url = server->url("/latest.json"); });
    check_now();
    EXPECT_EQ(status_text(), "✨ v0.2.0 ready — click status bar to restart");
    EXPECT_EQ(shown("settings-update-status"),
              "✨ v0.2.0 installed — click Restart to apply — Faster sync");
    EXPECT_EQ(shown("status-update-restart-btn"), "✨ Restart to Update v0.2.0");
}

// The built-in feed addresses name no release server: a check the user
// asks for fetches nothing and says where to set a feed; the silent
// periodic check stays quiet.
TEST_F(UpdateCheckTest, WithNoReleaseFeedSetACheckSaysWhereToSetOne) {
    struct Case {
        const char* locale;
        std::string feed;
        const char* says;
    } cases[] = {
        {"zh-CN", default_update_feed_url(), "未设置发布源"},
        {"en-US", default_update_feed_url(), "No release feed is set"},
        {"en-US", std::string(update::DEFAULT_UPDATE_FEED_URL), "No release feed is set"},
    };
    for (const Case& c : cases) {
        // The parentheses make " " + c.feed a std::string first; two plain character pointers
        // could not be added.
        SCOPED_TRACE(c.locale + (" " + c.feed));
        start(c.locale);
        update([&](AppWindow& w, WindowCx& cx) {
            // start() pointed the window at the local server, so the built-in address is put back
            // before checking.
            w.update->update_feed_url = c.feed;
            // Emptied first, so that any text found after the silent check must have come from it.
            set_status(w, "");
            trigger_update_check(w, true, cx);
        });
        settle();
        EXPECT_EQ(status_text(), "") << "the silent check says nothing";
        check_now();
        EXPECT_TRUE(status_text().starts_with(c.says)) << status_text();
        // The refused check has ended: a state left busy would block later ones.
        EXPECT_FALSE(w().update->update_status.busy());
        EXPECT_EQ(program(), "old program");
        close();
    }
}

TEST_F(UpdateCheckTest, RestartSavesAnUnsavedNoteOnceThenRelaunches) {
    start();
    update([](AppWindow& w, WindowCx& cx) {
        // Set directly, with no feed or download, because the test needs just the restart button
        // this state brings.
        w.update->update_status.value = S::Installed{"0.2.0", std::nullopt};
        w.settings->settings_open = false;
        w.doc->is_editing = true;
        cx.notify();
    });
    fs::path note = w().doc->path;
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // An empty range at 0 inserts at the start and replaces nothing.
        e.replace_text_in_range(ByteRange{0, 0}, "Edited. ", ecx);
    });
    tw->draw();
    ASSERT_TRUE(w().doc->note_dirty);
    // Another message replaced the unsaved mark in the status text.
    update([](AppWindow& w, WindowCx&) { set_status(w, "something else"); });
    // With the mark gone from the text, the restart has to go by note_dirty to know that the note
    // needs saving.
    ASSERT_EQ(status_text().find('*'), std::string::npos);
    const auto before = fs::last_write_time(note);

    // A relaunch that fails keeps the window alive, so the order can be seen: the note is already
    // on disk when the relaunch is tried.
    relaunch_error = "boom";
    ASSERT_TRUE(tw->click("status-update-restart-btn"));
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(w().doc->note_dirty);
    EXPECT_TRUE(read_text(note).starts_with("Edited. "));
    EXPECT_EQ(status_text(), "重启更新失败: boom");
    // The failed relaunch leaves the release installed, so the button is still there for another
    // try.
    EXPECT_TRUE(installed("0.2.0"));

    // Nothing unsaved now: the second restart writes no note.
    const auto saved = fs::last_write_time(note);
    // The first save changed the file's time, so an equal time after the second restart means that
    // the note was not written again.
    EXPECT_NE(saved, before);
    relaunch_error.reset();
    ASSERT_TRUE(tw->click("status-update-restart-btn"));
    EXPECT_EQ(relaunches, 2);
    EXPECT_EQ(fs::last_write_time(note), saved);
}

TEST_F(UpdateCheckTest, Screenshots) {
    using Notes = update::ReleaseNotes;
    // The states are assigned directly, so the pictures need no server answers and can show
    // short-lived states such as Checking.
    const std::pair<const char*, S::Value> states[] = {
        {"idle", S::Idle{}},
        {"checking", S::Checking{}},
        {"downloading", S::Downloading{"0.2.0"}},
        {"installing", S::Installing{"0.2.0"}},
        {"installed", S::Installed{"0.2.0", Notes{Notes::ByLocale{{"en-US", "Faster sync"},
                                                                  {"zh-CN", "同步更快"}}}}},
        {"up-to-date", S::UpToDate{"0.1.0"}},
        {"failed", S::Failed{"请求更新接口失败 (https://example.org/latest.json): timed out"}},
    };
    for (bool light : {false, true}) {
        // The light pictures are in English and the dark ones in Chinese, so two passes cover both
        // themes and both languages.
        start(light ? "en-US" : "zh-CN");
        for (const auto& [name, status] : states) {
            update([&](AppWindow& w, WindowCx& cx) {
                w.appearance->light_mode = light;
                w.appearance->theme_id = light ? "catppuccin-latte" : "catppuccin-mocha";
                w.update->update_status.value = status;
                cx.notify();
            });
            screenshot(fmt::format("update-{}-{}", name, light ? "light" : "dark"));
        }
        // The status bar's indicator without the dialog over it.
        for (const auto& [name, status] : {states[2], states[4]}) {
            update([&](AppWindow& w, WindowCx& cx) {
                // The dialog stays closed for the rest of this pass; start() opens it again for
                // the next one.
                w.settings->settings_open = false;
                w.update->update_status.value = status;
                cx.notify();
            });
            ASSERT_TRUE(tw->find(std::holds_alternative<S::Installed>(status)
                                     ? "status-update-restart-btn"
                                     : "status-update-progress"));
            screenshot(fmt::format("update-statusbar-{}-{}", name, light ? "light" : "dark"));
        }
        close();
    }
}
}  // namespace update_check_test
