/*
 * Drives a window with no desktop behind it, so that tests can send input, look up recorded
 * elements and read pixels. Input methods share one path: draw if a frame is due, so the event
 * meets the current layout, dispatch it, then settle so its effects are drawn before the caller
 * looks. Lookups by id read the element records of the latest frame. Pixels take another path,
 * from the window's scene through the renderer into an image.
 */
#include "ombrix/ui/test_window.hpp"

#include <QtGui/QImage>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "qt_support.hpp"
#include "renderer.hpp"

namespace ombrix::ui {

// The host of an offscreen window: frames are drawn by the test, and what
// the window asks of the desktop is only counted.
struct TestWindow::Impl final : PlatformWindow {
    Renderer renderer;
    std::size_t activations = 0;

    void request_frame() override {}
    void set_cursor(CursorStyle) override {}
    void activate() override { ++activations; }
};

TestWindow::TestWindow(App& app, AnyView root, Size size, float scale_factor)
    : app_(app),
      window_(std::make_unique<Window>(app, std::move(root), size, scale_factor)),
      impl_(std::make_unique<Impl>()) {
    // The host and the recording are set before the first draw, so that this frame can already
    // reach the host and leaves records for `find`.
    window_->set_platform(impl_.get());
    window_->set_record_elements(true);
    window_->draw();
}

TestWindow::~TestWindow() {
    // The window holds a plain pointer to `impl_`; it is cleared here, before the members are
    // destroyed, so the order in which they go does not matter.
    window_->set_platform(nullptr);
}

std::size_t TestWindow::activations() const {
    return impl_->activations;
}

void TestWindow::draw() {
    // A frame nobody asked for (a test changed state behind the window's
    // back and draws by hand) reuses no cached view: it shows what the state
    // is now, as the window did before views were cached. `window().draw()`
    // draws a frame that may reuse them.
    if (!window_->needs_frame()) window_->refresh();
    window_->draw();
}

void TestWindow::draw_if_needed() {
    if (window_->needs_frame()) window_->draw();
}

// Calls draw at most once: if that frame leads to another, it waits for the next call.
void TestWindow::settle() {
    draw_if_needed();
}

// Searches from the back, so of several records with one id the one recorded last wins. The record
// is returned as a copy and outlives later frames.
std::optional<ElementRecord> TestWindow::find(std::string_view id) {
    draw_if_needed();
    const auto& records = window_->element_records();
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->id == id) return *it;
    return std::nullopt;
}

std::vector<ElementRecord> TestWindow::find_all(std::string_view id) {
    draw_if_needed();
    std::vector<ElementRecord> out;
    for (const auto& r : window_->element_records())
        if (r.id == id) out.push_back(r);
    return out;
}

std::optional<Point> TestWindow::center_of(std::string_view id) {
    auto r = find(id);
    if (!r) return std::nullopt;
    // Clips to the viewport so that a click lands inside the window: an element from y 500 to 700
    // in a window 600 high gives 550, not 600. Clipping by scrolling ancestors is not considered
    // here. An element wholly outside gives its plain centre.
    Bounds visible = r->bounds.intersect({{0, 0}, window_->viewport_size()});
    return visible.empty() ? r->bounds.center() : visible.center();
}

std::string TestWindow::dump() {
    draw_if_needed();
    std::string out;
    for (const auto& r : window_->element_records()) {
        // Two spaces for each level of depth, so the dump reads as a tree.
        out += std::string(static_cast<std::size_t>(r.depth) * 2, ' ');
        out += r.kind;
        if (!r.id.empty()) out += "#" + r.id;
        out += fmt::format(" [{:g},{:g} {:g}x{:g}]", r.bounds.origin.x, r.bounds.origin.y,
                           r.bounds.size.width, r.bounds.size.height);
        if (r.kind == "text" || r.kind == "run") out += " \"" + r.text + "\"";
        out += '\n';
    }
    return out;
}

bool TestWindow::mouse_down(Point p, MouseButton button, Modifiers modifiers, int click_count) {
    draw_if_needed();
    // The result is taken before settling, since it tells about the event and not about the frame
    // drawn after it.
    bool handled = window_->dispatch_mouse_down({button, p, modifiers, click_count});
    settle();
    return handled;
}

bool TestWindow::mouse_up(Point p, MouseButton button, Modifiers modifiers, int click_count) {
    draw_if_needed();
    bool handled = window_->dispatch_mouse_up({button, p, modifiers, click_count});
    settle();
    return handled;
}

bool TestWindow::mouse_move(Point p, std::optional<MouseButton> pressed) {
    draw_if_needed();
    // Takes the modifiers the window holds at the moment, whereas presses and releases get theirs
    // from the caller.
    bool handled = window_->dispatch_mouse_move({p, pressed, window_->modifiers()});
    settle();
    return handled;
}

bool TestWindow::click_at(Point p, MouseButton button, Modifiers modifiers, int click_count) {
    // Moving first brings the hover to the point before the press. The press settles before the
    // release is sent, so the release meets the frame that the press led to.
    mouse_move(p);
    bool a = mouse_down(p, button, modifiers, click_count);
    bool b = mouse_up(p, button, modifiers, click_count);
    // Both events have been sent by now; either one being handled is enough.
    return a || b;
}

bool TestWindow::click(std::string_view id, MouseButton button, Modifiers modifiers,
                       int click_count) {
    auto c = center_of(id);
    // An id that is not found gives the same false as a click nobody handled.
    if (!c) return false;
    return click_at(*c, button, modifiers, click_count);
}

void TestWindow::drag(Point from, Point to, int steps) {
    mouse_move(from);
    mouse_down(from);
    // Zero or negative steps become one, which also avoids dividing by zero. From x 0 to 100 in 4
    // steps the moves go to 25, 50, 75 and 100, so the target is reached before the release.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        mouse_move(from + (to - from) * t, MouseButton::Left);
    }
    mouse_up(to);
}

bool TestWindow::scroll_at(Point p, ScrollDelta delta) {
    draw_if_needed();
    bool handled = window_->dispatch_scroll_wheel({p, delta, {}});
    settle();
    return handled;
}

bool TestWindow::scroll(std::string_view id, Point pixels) {
    auto c = center_of(id);
    if (!c) return false;
    return scroll_at(*c, {ScrollDelta::Unit::Pixels, pixels});
}

bool TestWindow::key_down(const Keystroke& keystroke) {
    draw_if_needed();
    bool handled = window_->dispatch_key_down({keystroke, false});
    settle();
    return handled;
}

bool TestWindow::key_up(const Keystroke& keystroke) {
    draw_if_needed();
    bool handled = window_->dispatch_key_up({keystroke});
    settle();
    return handled;
}

// Sends keystrokes separated by spaces. A token that does not parse ends the run with false, but
// the keys before it have been sent already.
bool TestWindow::type_keys(std::string_view keystrokes) {
    bool all = true;
    std::size_t pos = 0;
    while (pos < keystrokes.size()) {
        std::size_t end = keystrokes.find(' ', pos);
        if (end == std::string_view::npos) end = keystrokes.size();
        std::string_view token = keystrokes.substr(pos, end - pos);
        pos = end + 1;
        // Repeated or leading spaces give empty tokens, which are skipped.
        if (token.empty()) continue;
        auto k = Keystroke::parse(token);
        if (!k) return false;
        const Modifiers& m = k->modifiers;
        // With control, alt or platform held, the text stays as the parser left it, so a shortcut
        // does not gain a character here.
        if (!m.control && !m.alt && !m.platform) {
            if (k->key == "space")
                k->key_char.push_back(0x20);
            else if (k->key.size() == 1) {
                char c = k->key[0];
                // Shift turns "a" into "A" but leaves "1" as it is: no keyboard layout is applied.
                if (m.shift) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                k->key_char = std::string(1, c);
            } else if (static_cast<unsigned char>(k->key[0]) >= 0x80) {
                // A first byte of 0x80 or more means a non-ASCII character; named keys of several
                // ASCII letters do not get here and gain no text.
                k->key_char.append(k->key.begin(), k->key.end());
            }
        }
        // `key_down` stands first so that it runs even after an earlier key went unhandled.
        all = key_down(*k) && all;
    }
    return all;
}

// Sends one keystroke per UTF-8 character, with the length taken from its first byte: "é" starts
// with 0xc3 and takes 2 bytes.
void TestWindow::type_text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        // A character cut off at the end of the text must not read past it.
        len = std::min(len, text.size() - i);
        Keystroke k;
        k.key_char = std::string(text.substr(i, len));
        k.key = k.key_char;
        // "A" goes out as key "a" with shift, while its text stays "A".
        if (len == 1 && std::isupper(b)) {
            k.modifiers.shift = true;
            k.key[0] = static_cast<char>(std::tolower(b));
        }
        if (k.key == " ") k.key = "space";
        // A newline is sent as the enter key with no text; a space keeps its text " " under the
        // key name "space".
        if (k.key == "\n") {
            k.key = "enter";
            k.key_char.clear();
        }
        key_down(k);
        i += len;
    }
}

bool TestWindow::ime(const ImeEvent& event) {
    draw_if_needed();
    bool handled = window_->dispatch_ime(event);
    settle();
    return handled;
}

bool TestWindow::ime_preedit(std::string_view text, std::optional<int> cursor_utf16) {
    ImeEvent e;
    e.preedit = std::string(text);
    e.preedit_cursor = cursor_utf16;
    return ime(e);
}

bool TestWindow::ime_commit(std::string_view text) {
    ImeEvent e;
    e.commit = std::string(text);
    return ime(e);
}

bool TestWindow::dispatch_action(const AnyAction& action) {
    draw_if_needed();
    bool handled = window_->dispatch_action(action);
    settle();
    return handled;
}

void TestWindow::advance_clock(Duration d) {
    app_.advance_clock(d);
    settle();
}

void TestWindow::run_until_parked() {
    app_.run_until_parked();
    settle();
}

// Renders the scene as it stands, without drawing a frame that may be due, unlike `save_png` and
// `pixel_at`. A full render invalidates the renderer first.
Bounds TestWindow::render(bool full) {
    if (full) impl_->renderer.invalidate();
    return impl_->renderer.render(window_->scene(), window_->viewport_size(),
                                  window_->scale_factor(), window_->background());
}

core::VoidResult TestWindow::save_png(const std::string& path) {
    draw_if_needed();
    impl_->renderer.render(window_->scene(), window_->viewport_size(), window_->scale_factor(),
                           window_->background());
    if (!impl_->renderer.image().save(to_qstring(path), "PNG"))
        return core::fail(fmt::format("Failed to save screenshot \"{}\"", path));
    return {};
}

std::uint32_t TestWindow::pixel_at(Point p) {
    draw_if_needed();
    impl_->renderer.render(window_->scene(), window_->viewport_size(), window_->scale_factor(),
                           window_->background());
    const QImage& img = impl_->renderer.image();
    // The point is in window units and the image in device pixels: x 10.4 at scale 1.5 is 15.6,
    // which is column 15. Floor, unlike a cast alone, keeps -0.5 outside the image.
    int x = static_cast<int>(std::floor(p.x * window_->scale_factor()));
    int y = static_cast<int>(std::floor(p.y * window_->scale_factor()));
    // Outside the image the answer is 0, the same as for a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
    QColor c = img.pixelColor(x, y);
    // Packed as red, green, blue, alpha from the high byte down: opaque red is 0xff0000ff.
    return static_cast<std::uint32_t>(c.red()) << 24 | static_cast<std::uint32_t>(c.green()) << 16 |
           static_cast<std::uint32_t>(c.blue()) << 8 | static_cast<std::uint32_t>(c.alpha());
}

}  // namespace ombrix::ui
