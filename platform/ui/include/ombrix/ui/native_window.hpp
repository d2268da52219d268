#pragma once

// The real window on the desktop: a Qt widget that hosts a root view,
// turns Qt input into our events, repaints only when the window asked for
// a frame, and handles HiDPI. `QtPlatform` connects the App's timers,
// background results and quit to the Qt event loop.

#include <memory>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"

class QMainWindow;

namespace ombrix::ui {

struct WindowOptions {
    std::string title = "Ombrix";
    Size size{1280, 820};
    Size min_size{640, 400};
    Rgba background = rgb(0x181825);
    std::optional<std::string> icon_path;
};

class QtPlatform {
public:
    explicit QtPlatform(App& app);
    ~QtPlatform();
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;
    // Runs the event loop until `App::quit`; returns its exit code.
    int run();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class NativeWindow {
public:
    NativeWindow(App& app, AnyView root, WindowOptions options = {});
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    Window& window();
    QMainWindow* qt_window();
    void show();
    void close();
    void set_title(const std::string& title);
    core::VoidResult set_icon(const std::string& path);
    // Grabs what the window shows into a PNG.
    core::VoidResult save_screenshot(const std::string& path);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::ui
