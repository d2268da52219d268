#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"
#include "markdown_editor/clipboard.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app::testing {

namespace fs = std::filesystem;

inline fs::path unique_temp_dir(const char* tag) {
    static std::atomic<int> counter{0};
    fs::path dir =
        fs::temp_directory_path() / ("ombrix-" + std::string(tag) + "-" +
                                     std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A clipboard in memory, as every window the program makes has one: copies
// the window makes are kept here and read back by pastes.
class FixtureClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem written) override {
        item = std::move(written);
        return {};
    }
    std::optional<ClipboardItem> item;
};

// A vault and a home folder in a temporary folder, a window over them on a
// manual clock, drawn offscreen.
class WindowFixture : public ::testing::Test {
protected:
    fs::path dir = unique_temp_dir("window");
    fs::path home = dir / "home";
    fs::path vault_dir = dir / "vault";
    std::unique_ptr<ui::App> app;
    ui::Entity<AppWindow> entity;
    std::unique_ptr<ui::TestWindow> tw;

    void SetUp() override {
        fs::create_directories(home);
        write_text(vault_dir / "Alpha.md", "# Alpha\n\nLinks to [[Beta]].\n");
        write_text(vault_dir / "Beta.md", "# Beta\n\nBody.\n");
    }
    void TearDown() override {
        close();
        fs::remove_all(dir);
    }

    // The test window and the window go before the app they live in.
    void close() {
        tw.reset();
        entity = {};
        app.reset();
    }

    AppEnvironment environment(std::vector<fs::path> menu_vaults = {}) {
        AppEnvironment env;
        env.home = home;
        env.clock = core::fixed_date_provider({.year = 2025, .month = 3, .day = 14, .hour = 9});
        env.menu_recent_vaults = std::move(menu_vaults);
        // A feed that is never fetched from the network: opening the
        // marketplace reads this (missing) file.
        env.marketplace_feed_url = "file://" + (dir / "marketplace.json").string();
        env.clipboard = std::make_shared<FixtureClipboard>();
        return env;
    }

    // Opens the window over the vault; a window opened earlier is closed first.
    void open(AppEnvironment env) {
        close();
        app = std::make_unique<ui::App>(ui::App::Options{.manual_clock = true});
        auto opened = AppWindow::open(*app, vault_dir, std::move(env));
        ASSERT_TRUE(opened) << opened.error().full_message();
        entity = *opened;
        tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{1280, 820});
        tw->draw();
        // The first frame is drawn; the vault's index then lands from the
        // background pool, as it does in the running program.
        tw->run_until_parked();
    }
    void open() { open(environment()); }

    AppWindow& w() { return const_cast<AppWindow&>(entity.read(*app)); }

    template <typename F>
    void update(F f) {
        entity.update(*app, [&](AppWindow& win, ui::Context<AppWindow>& cx) { f(win, cx); });
        tw->draw();
    }
};

}  // namespace ombrix::app::testing
