/*
 * Runs an App and its Windows on Qt. Hooks installed on the App turn its wake-ups, timers and quit
 * requests into Qt events, and these call back into run_pending() on the event loop. A widget
 * feeds a Window mouse, key, wheel and input-method events in its own types, then paints the
 * Window's scene through a software image. Frames are pulled: a request schedules a paint, and the
 * paint handler brings size and scale up to date before drawing. Lifetimes matter, since hooks and
 * widget hold plain pointers: the App must outlive the platform object, and a Window must outlive
 * the widget showing it.
 */
#include "ombrix/ui/native_window.hpp"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>
#include <cmath>
#include <cstdio>
#include <exception>

#include <fmt/format.h>

#include "qt_keys.hpp"
#include "qt_support.hpp"
#include "renderer.hpp"

namespace ombrix::ui {

namespace {

// Nothing may throw through Qt's event loop: a handler that throws is
// reported and the event dropped.
template <typename F>
void guarded(const char* what, F&& f) {
    // f runs before guarded returns, so callers can capture locals by reference, and the
    // statements after the call still run when f throws.
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrix ui: %s failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "ombrix ui: %s failed\n", what);
    }
}

}  // namespace

// ---- QtPlatform ----

struct QtPlatform::Impl {
    App& app;
    // Receiver for the timer signal and the queued wake calls. Qt drops calls still queued for it
    // once it is destroyed, so they can't reach a dead Impl.
    QObject context;
    QTimer timer;
    explicit Impl(App& a) : app(a) {
        // One shot per arming: after it fires, nothing more happens until arm_timer is called
        // again.
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &context,
                         [this] { guarded("timer", [&] { app.run_pending(); }); });
    }
};

QtPlatform::QtPlatform(App& app) : impl_(std::make_unique<Impl>(app)) {
    ensure_gui_application();
    Impl* impl = impl_.get();
    PlatformHooks hooks;
    // The queued connection makes run_pending() start from the event loop and not inside the
    // caller's stack, and lets another thread post the wake-up.
    hooks.wake = [impl] {
        QMetaObject::invokeMethod(
            &impl->context, [impl] { guarded("task", [&] { impl->app.run_pending(); }); },
            Qt::QueuedConnection);
    };
    // There is a single timer, so arming it again replaces the earlier deadline. Fractions of a
    // millisecond are dropped, a negative delay becomes 0, and the cap of 2^30 ms, about 12 days,
    // keeps the value inside an int.
    hooks.arm_timer = [impl](Duration d) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
        impl->timer.start(static_cast<int>(std::clamp<long long>(ms, 0, 1LL << 30)));
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    // Copied first because hooks is moved into the app on the next line.
    auto wake = hooks.wake;
    app.set_platform_hooks(std::move(hooks));
    // Timers and jobs queued before the platform existed run once the loop starts.
    wake();
}

QtPlatform::~QtPlatform() {
    // The hooks capture a raw Impl pointer, so they are replaced while Impl is still alive; it is
    // freed after this body ends.
    impl_->app.set_platform_hooks({});
}

int QtPlatform::run() {
    return QApplication::exec();
}

// ---- The surface widget ----

namespace {

// The switch has no default, which lets a compiler warn about a newly added style; the final
// return covers values outside the enum.
Qt::CursorShape qt_cursor(CursorStyle c) {
    switch (c) {
        case CursorStyle::Arrow:
            return Qt::ArrowCursor;
        case CursorStyle::IBeam:
            return Qt::IBeamCursor;
        case CursorStyle::PointingHand:
            return Qt::PointingHandCursor;
        case CursorStyle::OpenHand:
            return Qt::OpenHandCursor;
        case CursorStyle::ClosedHand:
            return Qt::ClosedHandCursor;
        case CursorStyle::Crosshair:
            return Qt::CrossCursor;
        case CursorStyle::ResizeColumn:
        case CursorStyle::ResizeLeftRight:
            return Qt::SplitHCursor;
        case CursorStyle::ResizeRow:
        case CursorStyle::ResizeUpDown:
            return Qt::SplitVCursor;
        case CursorStyle::Move:
            return Qt::SizeAllCursor;
        case CursorStyle::NotAllowed:
            return Qt::ForbiddenCursor;
    }
    return Qt::ArrowCursor;
}

// A button with no case of its own is reported as Left.
MouseButton our_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        case Qt::BackButton:
            return MouseButton::Back;
        case Qt::ForwardButton:
            return MouseButton::Forward;
        default:
            return MouseButton::Left;
    }
}

// Both the Qt widget and the Window's platform side. It registers itself with the Window on
// construction and unregisters on destruction, so the Window must be alive at both moments. The Qt
// parent owns it.
class Surface final : public QWidget, public PlatformWindow {
public:
    Surface(Window* window, QWidget* parent) : QWidget(parent), window_(window) {
        // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
        // widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled);
        // Without tracking, Qt sends moves just while a button is held, and hovering would go
        // unnoticed.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        window_->set_platform(this);
        clicks_.start();
    }
    ~Surface() override { window_->set_platform(nullptr); }

    // Draws nothing itself: update() schedules a paint, and several requests before it merge into
    // one.
    void request_frame() override { update(); }
    void set_cursor(CursorStyle cursor) override { setCursor(qt_cursor(cursor)); }
    void input_method_changed() override {
        if (QGuiApplication::inputMethod() && hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
    void activate() override {
        // This is QWidget::window(), the top-level widget, not the window_ member.
        QWidget* top = window();
        if (top->isMinimized()) top->showNormal();
        top->raise();
        top->activateWindow();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        Size size{static_cast<float>(width()), static_cast<float>(height())};
        float scale = static_cast<float>(devicePixelRatioF());
        // Repeated here although resizeEvent does it too, because the device pixel ratio can
        // change without a resize, for example on moving to another screen.
        window_->resize(size, scale);
        // When no new frame is needed, such as on a plain re-expose, the existing scene is
        // rendered again. If draw() throws, painting still goes on with whatever the scene holds.
        if (window_->needs_frame()) guarded("frame", [&] { window_->draw(); });
        renderer_.render(window_->scene(), window_->viewport_size(), window_->scale_factor(),
                         window_->background());
        QPainter p(this);
        p.drawImage(QPointF(0, 0), renderer_.image());
    }
    void resizeEvent(QResizeEvent*) override {
        window_->resize({static_cast<float>(width()), static_cast<float>(height())},
                        static_cast<float>(devicePixelRatioF()));
    }

    void mousePressEvent(QMouseEvent* e) override { press(e); }
    // Qt sends this in place of the second press of a double click. Routing both through press()
    // lets the count run on: a triple click arrives as press, double click, press and gives 1, 2,
    // 3.
    void mouseDoubleClickEvent(QMouseEvent* e) override { press(e); }
    // Reuses the count of the latest press, so the release ending a double click also carries 2.
    void mouseReleaseEvent(QMouseEvent* e) override {
        guarded("mouse up", [&] {
            window_->dispatch_mouse_up({our_button(e->button()), point(e),
                                        modifiers_from_qt(e->modifiers()), click_count_});
        });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // One button is reported even if several are held: Left wins over Right, and Right over
        // Middle. It stays empty when none of these three is down.
        std::optional<MouseButton> pressed;
        if (e->buttons() & Qt::LeftButton)
            pressed = MouseButton::Left;
        else if (e->buttons() & Qt::RightButton)
            pressed = MouseButton::Right;
        else if (e->buttons() & Qt::MiddleButton)
            pressed = MouseButton::Middle;
        guarded("mouse move", [&] {
            window_->dispatch_mouse_move({point(e), pressed, modifiers_from_qt(e->modifiers())});
        });
    }
    void wheelEvent(QWheelEvent* e) override {
        ScrollDelta delta;
        // Exact pixel distances are preferred when the device supplies them. Both branches flip
        // Qt's sign: an angle delta of 120 becomes -3 lines, and a finer step of 30 becomes -0.75.
        if (!e->pixelDelta().isNull()) {
            delta = {ScrollDelta::Unit::Pixels,
                     {static_cast<float>(-e->pixelDelta().x()),
                      static_cast<float>(-e->pixelDelta().y())}};
        } else {
            // One notch (120) scrolls three lines.
            delta = {ScrollDelta::Unit::Lines,
                     {static_cast<float>(-e->angleDelta().x()) / 40.0f,
                      static_cast<float>(-e->angleDelta().y()) / 40.0f}};
        }
        guarded("wheel", [&] {
            window_->dispatch_scroll_wheel(
                {{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
                 delta,
                 modifiers_from_qt(e->modifiers())});
        });
    }
    void leaveEvent(QEvent*) override { window_->dispatch_mouse_exited(); }

    void keyPressEvent(QKeyEvent* e) override {
        auto k = keystroke_from_qt(e->key(), e->modifiers(), from_qstring(e->text()));
        // A key with no keystroke mapping is dropped here.
        if (!k) return;
        guarded("key", [&] { window_->dispatch_key_down({*k, e->isAutoRepeat()}); });
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        auto k = keystroke_from_qt(e->key(), e->modifiers(), {});
        if (k) window_->dispatch_key_up({*k});
    }
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other
    bool event(QEvent* e) override {
        // Keep Tab and Backtab for the views.
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepts the override whatever the key, so Qt delivers it to keyPressEvent instead of
            // firing a matching shortcut.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }

    void inputMethodEvent(QInputMethodEvent* e) override {
        ImeEvent ime;
        ime.commit = from_qstring(e->commitString());
        ime.preedit = from_qstring(e->preeditString());
        ime.replacement_start = e->replacementStart();
        ime.replacement_length = e->replacementLength();
        // If several cursor attributes arrive, the last one wins; with none, preedit_cursor keeps
        // its default.
        for (const auto& a : e->attributes())
            if (a.type == QInputMethodEvent::Cursor) ime.preedit_cursor = a.start;
        guarded("input method", [&] { window_->dispatch_ime(ime); });
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        // Qt declares this query const, while the Window and its handler are used through
        // non-const references.
        auto* self = const_cast<Surface*>(this);
        InputHandler* h = self->window_->focused_input_handler();
        switch (query) {
            case Qt::ImEnabled:
                // With no focused input handler this answers false, which turns the input method
                // off for the widget.
                return h != nullptr;
            case Qt::ImHints:
                return static_cast<int>(Qt::ImhMultiLine);
            case Qt::ImCursorRectangle: {
                auto b = self->window_->ime_cursor_bounds();
                if (!b) return QRectF();
                // A caret may have zero width; at least 1 keeps the rectangle from being empty on
                // that side.
                return QRectF(b->origin.x, b->origin.y, std::max(1.0f, b->size.width),
                              b->size.height);
            }
            case Qt::ImCursorPosition:
            case Qt::ImAnchorPosition: {
                if (!h) return 0;
                auto sel = h->selected_text_range(*self->window_, self->window_->app());
                if (!sel) return 0;
                bool anchor = query == Qt::ImAnchorPosition;
                // The anchor is the fixed end of a selection and the cursor the moving one. For
                // range 2 to 5 not reversed, the cursor is 5 and the anchor 2; reversed, the
                // cursor is 2 and the anchor 5.
                std::size_t pos = (sel->reversed != anchor) ? sel->range.start : sel->range.end;
                return static_cast<int>(pos);
            }
            case Qt::ImCurrentSelection: {
                if (!h) return QString();
                auto sel = h->selected_text_range(*self->window_, self->window_->app());
                if (!sel) return QString();
                // Output argument that text_for_range requires; its value is not used here.
                Utf16Range adjusted;
                auto text =
                    h->text_for_range(sel->range, adjusted, *self->window_, self->window_->app());
                return text ? to_qstring(*text) : QString();
            }
            default:
                return QWidget::inputMethodQuery(query);
        }
    }

private:
    Point point(QMouseEvent* e) const {
        return {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    }
    void press(QMouseEvent* e) {
        setFocus();
        Point p = point(e);
        MouseButton b = our_button(e->button());
        // Counts clicks of one button close in time and space.
        qint64 now = clicks_.elapsed();
        // Time and distance are measured from the previous press, not the first of the series.
        // With an interval of 400 ms, presses at 1000, 1300 and 1600 ms on one spot count 1, 2, 3.
        // Another button, a longer gap or a move of more than 4 units on either axis starts again
        // at 1.
        bool again = last_button_ == b &&
                     now - last_press_ms_ <= QApplication::doubleClickInterval() &&
                     std::abs(p.x - last_press_.x) <= 4 && std::abs(p.y - last_press_.y) <= 4;
        click_count_ = again ? click_count_ + 1 : 1;
        last_press_ms_ = now;
        last_press_ = p;
        last_button_ = b;
        guarded("mouse down", [&] {
            window_->dispatch_mouse_down({b, p, modifiers_from_qt(e->modifiers()), click_count_});
        });
    }

    Window* window_;
    Renderer renderer_;
    QElapsedTimer clicks_;
    // Far enough in the past that the first press counts as 1, even a left press near the origin,
    // which would otherwise match the initial values below.
    qint64 last_press_ms_ = -100000;
    Point last_press_;
    MouseButton last_button_ = MouseButton::Left;
    int click_count_ = 1;
};

}  // namespace

struct NativeWindow::Impl {
    std::unique_ptr<Window> window;
    std::unique_ptr<QMainWindow> main;
    // Owned by main through Qt's parent link, so it must not be deleted here.
    Surface* surface = nullptr;
};

NativeWindow::NativeWindow(App& app, AnyView root, WindowOptions options)
    : impl_(std::make_unique<Impl>()) {
    // Qt needs its application object before any widget is created.
    ensure_gui_application();
    // Must exist before the Surface, whose constructor calls into it. The scale of 1 is a
    // placeholder until the first resize or paint passes the real ratio.
    impl_->window = std::make_unique<Window>(app, std::move(root), options.size, 1.0f);
    impl_->window->set_background(options.background);
    impl_->main = std::make_unique<QMainWindow>();
    impl_->surface = new Surface(impl_->window.get(), impl_->main.get());
    impl_->main->setCentralWidget(impl_->surface);
    impl_->main->setWindowTitle(to_qstring(options.title));
    impl_->main->setMinimumSize(static_cast<int>(options.min_size.width),
                                static_cast<int>(options.min_size.height));
    impl_->main->resize(static_cast<int>(options.size.width),
                        static_cast<int>(options.size.height));
    // The result is dropped on purpose: a bad icon does not keep the window from opening.
    if (options.icon_path) (void)set_icon(*options.icon_path);
}

NativeWindow::~NativeWindow() {
    impl_->main.reset();  // deletes the surface before the window it draws
}

Window& NativeWindow::window() {
    return *impl_->window;
}
QMainWindow* NativeWindow::qt_window() {
    return impl_->main.get();
}

void NativeWindow::show() {
    impl_->main->show();
    // Gives the surface the keyboard focus, so keys reach the views without a click first.
    impl_->surface->setFocus();
}

void NativeWindow::close() {
    // Delete-on-close is not set here, so closing hides the window and show() can bring it back.
    impl_->main->close();
}

void NativeWindow::set_title(const std::string& title) {
    impl_->main->setWindowTitle(to_qstring(title));
}

core::VoidResult NativeWindow::set_icon(const std::string& path) {
    QIcon icon(to_qstring(path));
    if (icon.isNull()) return core::fail(fmt::format("Failed to load window icon \"{}\"", path));
    impl_->main->setWindowIcon(icon);
    // Also becomes the application-wide default, used by windows that have no icon of their own;
    // the latest successful call wins.
    QGuiApplication::setWindowIcon(icon);
    return {};
}

core::VoidResult NativeWindow::save_screenshot(const std::string& path) {
    // grab() paints the window and its children into the pixmap, so it goes through
    // Surface::paintEvent and may draw a pending frame.
    QPixmap pixmap = impl_->main->grab();
    // The format is PNG whatever extension the path has.
    if (pixmap.isNull() || !pixmap.save(to_qstring(path), "PNG"))
        return core::fail(fmt::format("Failed to save screenshot \"{}\"", path));
    return {};
}

}  // namespace ombrix::ui
