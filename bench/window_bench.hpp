#pragma once

// What every window benchmark does around its measurement: open the
// program's window offscreen on a vault of the benchmark's own (a
// hard-link mirror of the given one in a scratch folder, see
// `mirror_vault`, or one it writes) and time frames and steps by their
// median. Run with QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/local_time.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ui/app_window.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::bench {

namespace fs = std::filesystem;

// The vault's state file as it was, put back when this goes away: the
// window writes it, and each window a benchmark opens over a vault starts
// from the same state. It is put back as the program writes it (a new file
// renamed over the old), so in a hard-link mirror of a vault the given
// vault's own file is never written through the link.
class StateFileKeeper {
public:
    explicit StateFileKeeper(const fs::path& vault) : path_(vault / ".ombrix_state.json") {
        if (std::ifstream in(path_, std::ios::binary); in) {
            saved_ = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    ~StateFileKeeper() {
        std::error_code ec;
        if (saved_) {
            (void)core::write_file_atomic(path_, *saved_);
        } else {
            fs::remove(path_, ec);
        }
    }
    StateFileKeeper(const StateFileKeeper&) = delete;
    StateFileKeeper& operator=(const StateFileKeeper&) = delete;

private:
    fs::path path_;
    std::optional<std::string> saved_;
};

// The environment of a benchmark's window: `home` (created when missing)
// as the user's home folder and a clock standing still at `today`.
inline app::AppEnvironment window_environment(const fs::path& home, core::LocalDateTime today) {
    app::AppEnvironment env;
    env.home = home;
    std::error_code ec;
    fs::create_directories(home, ec);
    env.clock = core::fixed_date_provider(today);
    return env;
}

struct BenchWindowOptions {
    // The user's home folder of the window (created when missing).
    fs::path home;
    // The window's clock stands still at this time.
    core::LocalDateTime today{.year = 2026, .month = 3, .day = 1};
    // Window size in logical px.
    ui::Size size{1280, 820};
    // Whether frames keep their element records (needed by `tw().find`).
    bool record_elements = true;
    // The marketplace feed the window reads; none for the program's default.
    std::optional<std::string> marketplace_feed_url;
};

// The program's window over a vault in an offscreen test window, on a
// manual clock, its first frame drawn and the vault's index landed. The
// vault's state file, which the window writes, is put back as it was when
// the window goes away.
class BenchWindow {
public:
    // None, with the reason on standard error, when the window cannot open.
    static std::unique_ptr<BenchWindow> open(const fs::path& vault,
                                             const BenchWindowOptions& options) {
        // Taken before the window opens: it writes the vault's state file.
        auto state_file = std::make_unique<StateFileKeeper>(vault);
        auto app = std::make_unique<ui::App>(ui::App::Options{.manual_clock = true});
        app::AppEnvironment env = window_environment(options.home, options.today);
        env.marketplace_feed_url = options.marketplace_feed_url;
        auto opened = app::AppWindow::open(*app, vault, std::move(env));
        if (!opened) {
            std::fprintf(stderr, "Failed to open window: %s\n",
                         opened.error().full_message().c_str());
            return nullptr;
        }
        return std::unique_ptr<BenchWindow>(
            new BenchWindow(std::move(state_file), std::move(app), *opened, options));
    }

    ui::App& app() { return *app_; }
    const ui::Entity<app::AppWindow>& entity() const { return entity_; }
    ui::TestWindow& tw() { return *tw_; }
    const app::AppWindow& state() { return entity_.read(*app_); }

    // Runs `f(AppWindow&, Context&)` as an update of the window.
    template <typename F>
    void update(F&& f) {
        entity_.update(*app_,
                       [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) { f(w, cx); });
    }

    // Runs `f(AppWindow&, Context&)` as an update of the window and asks
    // for a new frame, as a change made through the window's own input does.
    template <typename F>
    void change(F&& f) {
        entity_.update(*app_, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            f(w, cx);
            cx.notify();
        });
    }

    // Opens `note` in the editor with the graph board hidden (the vault's
    // files read again first, so a note written since opening is found)
    // and draws the frame.
    void open_note(const fs::path& note) {
        update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.vault.refresh_tree();
            app::open_file_by_path_internal(w, note, vault::NodeType::Markdown, cx);
            w.graph_view->show_graph_view = false;
        });
        tw_->draw();
    }

    // Draws a frame now, whether or not anything asked for one.
    void frame() {
        tw_->window().refresh();
        tw_->draw();
    }
    // The median time of `runs` such frames, in milliseconds.
    double frame_ms(int runs) {
        return median_ms(runs, [&] { frame(); });
    }
    // Draws one frame with element records, for checks with `tw().find`,
    // when the window otherwise keeps none.
    void recorded_frame() {
        tw_->window().set_record_elements(true);
        frame();
        tw_->window().set_record_elements(record_elements_);
    }

private:
    BenchWindow(std::unique_ptr<StateFileKeeper> state_file, std::unique_ptr<ui::App> app,
                ui::Entity<app::AppWindow> entity, const BenchWindowOptions& options)
        : state_file_(std::move(state_file)),
          app_(std::move(app)),
          entity_(std::move(entity)),
          tw_(std::make_unique<ui::TestWindow>(*app_, entity_, options.size)),
          record_elements_(options.record_elements) {
        tw_->window().set_record_elements(record_elements_);
        tw_->draw();
        tw_->run_until_parked();  // the vault's index lands
    }

    // Declared in this order so the test window goes first, then the app,
    // and the vault's state file is put back as it was once both are gone.
    std::unique_ptr<StateFileKeeper> state_file_;
    std::unique_ptr<ui::App> app_;
    ui::Entity<app::AppWindow> entity_;
    std::unique_ptr<ui::TestWindow> tw_;
    bool record_elements_ = true;
};

}  // namespace ombrix::bench
