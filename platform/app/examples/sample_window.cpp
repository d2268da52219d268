// Opens the UI kit's sample view in a real window with a menu bar.
//   platform_sample_window [--screenshot out.png] [--type TEXT]
// With --screenshot the program types TEXT into the input (if given),
// saves what the window shows after half a second and quits.

#include <cstdio>
#include <string>

#include "ombrix/platform_app/desktop.hpp"
#include "ombrix/platform_app/menu.hpp"
#include "ombrix/ui/native_window.hpp"
#include "ombrix/ui/sample_view.hpp"
#include "ombrix/ui/ui.hpp"

namespace demo {
OMBRIX_ACTION(demo, Quit)
OMBRIX_ACTION(demo, RevealDocuments)
}  // namespace demo

int main(int argc, char** argv) {
    using namespace ombrix;
    std::string screenshot, typed;
    // The bound i + 1 < argc guarantees that a flag has a value after it, so a flag in last place
    // is ignored. The extra ++i consumes the value, which keeps it from being read as a flag
    // itself.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screenshot")
            screenshot = argv[++i];
        else if (a == "--type")
            typed = argv[++i];
    }

    ui::App app;
    ui::QtPlatform platform(app);
    ui::bind_sample_keys(app);
    // The key is bound before the menu bar is built, because the menu looks up its shortcut hints
    // once, while it is being filled.
    app.register_action<demo::Quit>();
    (void)app.bind_keys({ui::KeyBinding("cmd-q", demo::Quit{})});
    app.on_action<demo::Quit>([](const demo::Quit&, ui::App& a) { a.quit(); });
    app.on_action<demo::RevealDocuments>([](const demo::RevealDocuments&, ui::App&) {
        if (auto r = platform_app::reveal_in_file_manager(platform_app::documents_dir()); !r)
            std::fprintf(stderr, "%s\n", r.error().full_message().c_str());
    });

    auto view = ui::make_sample_view(app);
    ui::NativeWindow window(app, view, {.title = "Ombrix UI kit sample"});
    platform_app::set_menu_bar(
        window,
        {{"File",
          {platform_app::MenuItem::action_item("Show Documents Folder", demo::RevealDocuments{}),
           platform_app::MenuItem::separator(),
           platform_app::MenuItem::action_item("Quit", demo::Quit{})}}},
        app.keymap());
    window.show();

    // Declared outside the block so that the task handle is still held while platform.run() works;
    // inside, it would be destroyed before the event loop starts.
    ui::Task shot;
    if (!screenshot.empty()) {
        auto input = view.read(app).input;
        input.read(app).focus_handle().focus(window.window());
        if (!typed.empty()) {
            input.update(app, [&](ui::SampleInput& s, ui::Context<ui::SampleInput>& cx) {
                s.set_text(typed);
                cx.notify();
            });
        }
        // The timer fires from the event loop, when main is still inside run(), so the captured
        // references to window and screenshot are valid. A failed save is only printed; quit()
        // follows either way, so a scripted run does not hang.
        shot = app.timer(std::chrono::milliseconds(500), [&](ui::App& a) {
            if (auto r = window.save_screenshot(screenshot); !r)
                std::fprintf(stderr, "%s\n", r.error().message().c_str());
            a.quit();
        });
    }
    return platform.run();
}
