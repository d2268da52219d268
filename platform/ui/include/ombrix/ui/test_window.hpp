#pragma once

// An offscreen window for tests: draws frames of a root view at a given
// size, finds elements by id, sends mouse, wheel, key and input-method
// events at them, advances the clock and saves screenshots.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

class TestWindow {
public:
    TestWindow(App& app, AnyView root, Size size = {1280, 820}, float scale_factor = 1.0f);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Window& window() { return *window_; }
    App& app() { return app_; }

    // Draws a frame now / only when something asked for one.
    void draw();
    void draw_if_needed();

    // The last frame's element with this id (the last one painted when
    // several share it).
    std::optional<ElementRecord> find(std::string_view id);
    std::vector<ElementRecord> find_all(std::string_view id);
    // Centre of the element, or none.
    std::optional<Point> center_of(std::string_view id);
    // One line per element: indentation, kind, #id, bounds, text.
    std::string dump();

    // Mouse. Each returns whether a handler took the event; the window
    // draws again afterwards when it was asked to.
    bool click(std::string_view id, MouseButton button = MouseButton::Left,
               Modifiers modifiers = {}, int click_count = 1);
    bool click_at(Point p, MouseButton button = MouseButton::Left, Modifiers modifiers = {},
                  int click_count = 1);
    bool mouse_down(Point p, MouseButton button = MouseButton::Left, Modifiers modifiers = {},
                    int click_count = 1);
    bool mouse_up(Point p, MouseButton button = MouseButton::Left, Modifiers modifiers = {},
                  int click_count = 1);
    bool mouse_move(Point p, std::optional<MouseButton> pressed = std::nullopt);
    // Press at `from`, move in `steps` steps, release at `to`.
    void drag(Point from, Point to, int steps = 4);
    bool scroll(std::string_view id, Point pixels);
    bool scroll_at(Point p, ScrollDelta delta);

    // Keys: "cmd-s escape a" (space-separated keystrokes). Returns whether
    // every keystroke was handled; a bad keystroke returns false.
    bool type_keys(std::string_view keystrokes);
    bool key_down(const Keystroke& keystroke);
    bool key_up(const Keystroke& keystroke);
    // Types text character by character as plain keys.
    void type_text(std::string_view text);
    // Input method: show a composition / commit text.
    bool ime_preedit(std::string_view text, std::optional<int> cursor_utf16 = std::nullopt);
    bool ime_commit(std::string_view text);
    bool ime(const ImeEvent& event);
    bool dispatch_action(const AnyAction& action);

    // Time and background work.
    void advance_clock(Duration d);
    void run_until_parked();

    // Rasterises the last frame into the backing image, repainting only
    // what changed since the previous call (everything when `full`).
    // Returns the repainted area.
    Bounds render(bool full = false);
    // Paints the last frame (only what changed) and saves it.
    core::VoidResult save_png(const std::string& path);
    // The painted colour at a point, 0xRRGGBBAA.
    std::uint32_t pixel_at(Point p);

    // How many times the window asked its host to bring it to the front.
    std::size_t activations() const;

private:
    void settle();
    struct Impl;
    App& app_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::ui
