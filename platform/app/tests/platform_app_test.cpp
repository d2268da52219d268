/*
 * Exercises the platform layer against a live Qt application: clipboard, desktop services, menu
 * bar and native window. Each test creates an App first, since that brings up Qt and the clipboard
 * is unavailable without it. Input is simulated with events delivered synchronously by sendEvent,
 * so the effect can be checked on the next line.
 */
#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <filesystem>

#include "ombrix/platform_app/clipboard.hpp"
#include "ombrix/platform_app/desktop.hpp"
#include "ombrix/platform_app/menu.hpp"
#include "ombrix/ui/native_window.hpp"
#include "ombrix/ui/sample_view.hpp"
#include "ombrix/ui/ui.hpp"

namespace platform_app_test {

using namespace ombrix;

namespace menu_actions {
OMBRIX_ACTION(menu_test, Save)
}

TEST(Clipboard, TextImagesAndFilesRoundTrip) {
    ui::App app({.manual_clock = true});  // brings up Qt
    platform_app::Clipboard cb;
    // The accented and Chinese characters make the round trip cover the conversion between UTF-8
    // and UTF-16.
    ASSERT_TRUE(cb.write_text("héllo 你好"));
    EXPECT_EQ(cb.read_text(), "héllo 你好");

    // A 1×1 PNG.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
        0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed explicitly because the image contains zero bytes, which would end a C
    // string early.
    std::string bytes(reinterpret_cast<const char*>(png), sizeof png);
    ASSERT_TRUE(cb.write_image({bytes, "png"}));
    auto image = cb.read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, "png");
    // Equal bytes show that the original encoding came back, not a picture decoded and encoded
    // again.
    EXPECT_EQ(image->bytes, bytes);
    // "tiff" has no row in the format table, so the write fails before the clipboard is touched.
    EXPECT_FALSE(cb.write_image({bytes, "tiff"}));
    // The bytes decode for painting too.
    auto decoded = ui::RenderImage::decode(bytes, "png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)->size(), (ui::Size{1, 1}));
    EXPECT_FALSE(ui::RenderImage::decode("not an image", "png"));

    // The space in the second name has to survive the trip through a file URL.
    ASSERT_TRUE(cb.write_files({"/tmp/a.md", "/tmp/b c.png"}));
    EXPECT_EQ(cb.read_files(), (std::vector<std::string>{"/tmp/a.md", "/tmp/b c.png"}));
}

TEST(Desktop, RefusesUnsafeAddressesAndMissingFiles) {
    ui::App app({.manual_clock = true});
    // These calls are turned down by the scheme and existence checks, so running the test launches
    // no program.
    EXPECT_FALSE(platform_app::open_url("javascript:alert(1)"));
    EXPECT_FALSE(platform_app::open_url("ssh://host"));
    EXPECT_FALSE(platform_app::open_path("/definitely/not/here.md"));
    EXPECT_FALSE(platform_app::reveal_in_file_manager("/definitely/not/here.md"));
    EXPECT_FALSE(platform_app::documents_dir().empty());
}

TEST(Menu, ItemsRaiseActionsThroughTheWindow) {
    ui::App app({.manual_clock = true});
    // Bound before the menu is built, otherwise the item would have no hint to show.
    ASSERT_TRUE(app.bind_keys({ui::KeyBinding("cmd-shift-s", menu_actions::Save{})}));
    int saved = 0;
    app.on_action<menu_actions::Save>([&](const menu_actions::Save&, ui::App&) { ++saved; });
    auto view = ui::make_sample_view(app);
    ui::NativeWindow window(app, view);
    platform_app::set_menu_bar(
        window,
        {{"File",
          {platform_app::MenuItem::action_item("Save", menu_actions::Save{}),
           platform_app::MenuItem::separator(), platform_app::MenuItem::services(),
           platform_app::MenuItem::submenu("Open Recent", {})}}},
        app.keymap());
    QMenuBar* bar = window.qt_window()->menuBar();
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_TRUE(file);
    // Four items went in, but the services entry adds nothing, and the empty submenu still counts
    // as one.
    ASSERT_EQ(file->actions().size(), 3);  // Save, separator, submenu (no Services on Linux)
    EXPECT_EQ(file->actions()[0]->text().toStdString(), "Save\tCtrl+Shift+S");
    // trigger() emits the same signal as a click. The action then travels through the window's
    // dispatch to the handler registered on the App, which raises the counter to 1.
    file->actions()[0]->trigger();
    EXPECT_EQ(saved, 1);
}

TEST(NativeWindow, QtKeysAndInputMethodReachTheFocusedInput) {
    ui::App app({.manual_clock = true});
    ui::bind_sample_keys(app);
    auto view = ui::make_sample_view(app);
    ui::NativeWindow window(app, view, {.size = {900, 600}});
    window.show();
    // The events go to the central widget, the one that takes the window's input, and not to the
    // main window around it.
    QWidget* surface = window.qt_window()->centralWidget();
    ASSERT_TRUE(surface);
    QApplication::processEvents();
    window.window().draw();  // first frame (the host draws on expose)
    auto input = view.read(app).input;
    // Focus is set before any key is sent, because typed text goes to the focused element; the
    // draw that follows produces a frame with that focus in place.
    input.read(app).focus_handle().focus(window.window());
    window.window().draw();

    QKeyEvent key_a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QApplication::sendEvent(surface, &key_a);
    // An unfinished composition, with a visible cursor after its fifth letter. The input's text
    // includes it at once, hence "Azhong".
    QInputMethodEvent preedit("zhong",
                              {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 5, 1)});
    QApplication::sendEvent(surface, &preedit);
    EXPECT_EQ(input.read(app).text(), "Azhong");
    // This event has an empty preedit and a commit string, so it ends the composition: "zhong" is
    // replaced by the committed character, not followed by it.
    QInputMethodEvent commit;
    commit.setCommitString("中");
    QApplication::sendEvent(surface, &commit);
    EXPECT_EQ(input.read(app).text(), "A中");
    // One backspace removes the whole character, which is three bytes in UTF-8, and leaves "A".
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(surface, &backspace);
    EXPECT_EQ(input.read(app).text(), "A");

    // A click on the "New" button goes through Qt's mouse events.
    window.window().set_record_elements(true);
    // Drawn again after recording is switched on, so that the records describe a current frame and
    // the button can be found by its id.
    window.window().draw();
    auto before = view.read(app).clicks;
    std::optional<ui::Point> center;
    for (const auto& r : window.window().element_records())
        if (r.id == "new-btn") center = r.bounds.center();
    // Stops the test before the empty optional would be dereferenced if no element has that id.
    ASSERT_TRUE(center);
    QPointF at(center->x, center->y);
    // The last button argument is the set of buttons held after the event: left for the press,
    // none for the release. Both use the same point, so together they make one click on the
    // button.
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    QApplication::sendEvent(surface, &release);
    // Compared with the count read just before, so the check does not depend on the starting
    // value.
    EXPECT_EQ(view.read(app).clicks, before + 1);

    auto shot = std::filesystem::temp_directory_path() / "ombrix_native_window.png";
    // Only the success of the save is checked, not what the picture shows.
    EXPECT_TRUE(window.save_screenshot(shot.string()));
}
}  // namespace platform_app_test
