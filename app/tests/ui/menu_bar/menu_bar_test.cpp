// The desktop menu bar: shortcut texts from the chord table and the
// editor's key map, colours from the window's theme.

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "commands/chord_table.hpp"
#include "commands/shortcut_text.hpp"
#include "markdown_editor/key_map.hpp"
#include "ombrix/ui/native_window.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/native_menu.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::menu_bar_test {
namespace {

using testing::WindowFixture;

// Menus are searched in bar order and the first match wins, which matters for a label that stands
// in two menus, such as "Command Palette..." in View and Help. The result points into `menus`, so
// it is good only as long as that vector lives and is not changed.
const MenuEntry* find_item(const std::vector<MenuSpec>& menus, std::string_view label) {
    for (const auto& m : menus)
        for (const auto& e : m.items)
            if (e.label == label) return &e;
    return nullptr;
}

TEST(MenuBarShortcuts, ItemsShowTheKeysThatAct) {
    const auto menus = build_menu_bar({});
    struct Case {
        const char* label;
        // An empty text stands for an item that shows no key. It is compared like the others, so
        // giving "Open Vault..." a key fails its case.
        const char* shortcut;
    };
    const Case cases[] = {
        {"Save", "Ctrl+S"},
        {"Toggle Edit / Preview", "Ctrl+E"},
        {"Command Palette...", "Ctrl+Shift+P"},
        {"Quick Open...", "Ctrl+P"},
        {"Find in Vault...", "Ctrl+Shift+F"},
        {"New Note", "Ctrl+N"},
        {"Quick Capture to Daily Note...", "Ctrl+Shift+I"},
        {"Export Share Card Image...", "Ctrl+Shift+S"},
        {"Toggle Right Sidebar", "Ctrl+Alt+B"},
        {"Zoom Out", "Ctrl+-"},
        {"Actual Size", "Ctrl+0"},
        {"Quit Ombrix", "Ctrl+Q"},
        {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+Shift+Z"},
        {"Paste", "Ctrl+V"},
        {"Select All", "Ctrl+A"},
        {"Toggle Split Preview", "Ctrl+Alt+V"},
        {"Toggle Knowledge Graph", "Ctrl+Shift+G"},  // Ctrl+G goes to a line
        {"Keyboard Shortcuts", "Ctrl+?"},
        {"Open Vault...", ""},
        {"About Ombrix", ""},
    };
    for (const Case& c : cases) {
        const MenuEntry* e = find_item(menus, c.label);
        // A missing label ends the test here, before the null pointer would be read on the next
        // line.
        ASSERT_TRUE(e) << c.label;
        EXPECT_EQ(e->shortcut, c.shortcut) << c.label;
    }
}

// Turns a shown text back into a key press ("Ctrl+Shift+P").
KeyPress press_of(const std::string& text, std::string& key) {
    KeyPress p;
    std::string_view rest = text;
    // Each round takes one modifier off the front: "Ctrl+Shift+P" sets `control`, then `shift`,
    // and leaves "P" as the key.
    for (;;) {
        size_t plus = rest.find('+');
        // A plus sign in last place is the key itself and not a separator: "Ctrl++" first loses
        // "Ctrl+", and the remaining "+" stops the loop.
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        std::string_view mod = rest.substr(0, plus);
        if (mod == "Ctrl")
            p.control = true;
        else if (mod == "Alt")
            p.alt = true;
        else if (mod == "Shift")
            p.shift = true;
        else
            break;
        rest.remove_prefix(plus + 1);
    }
    key = std::string(rest);
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // holds for non-ASCII bytes on many platforms.
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The characters stay in the caller's string, so they outlive this call even if the press only
    // refers to them. Callers must keep `key` alive until the lookup is done.
    p.key = key;
    return p;
}

// The menu cannot show a key that does something else: every shortcut text
// outside the Edit menu is a chord of the window's chord table, and the
// global bindings are chords of the same command.
TEST(MenuBarShortcuts, ShownKeysAreChordsOfTheTable) {
    for (const auto& m : build_menu_bar({})) {
        if (m.name == "Edit") continue;
        for (const auto& e : m.items) {
            if (e.shortcut.empty()) continue;
            std::string key;
            EXPECT_TRUE(find_chord(press_of(e.shortcut, key))) << e.label << " " << e.shortcut;
        }
    }
    for (const auto& b : global_key_bindings()) {
        // A binding's source is first put into the form the menus show, because press_of() reads
        // only that spelling of the modifiers.
        std::string shown = keystroke_display_text(b.source());
        std::string key;
        auto chord = find_chord(press_of(shown, key));
        ASSERT_TRUE(chord) << b.source();
        const std::pair<ui::AnyAction, ChordCommand> expected[] = {
            {ui::AnyAction::of(app_menu::QuitApp{}), ChordCommand::Quit},
            {ui::AnyAction::of(app_menu::QuickCaptureAction{}), ChordCommand::QuickCapture},
            {ui::AnyAction::of(app_menu::ExportShareCardAction{}), ChordCommand::ShareCard},
            {ui::AnyAction::of(app_menu::ZoomInAction{}), ChordCommand::ZoomIn},
            {ui::AnyAction::of(app_menu::ZoomOutAction{}), ChordCommand::ZoomOut},
            {ui::AnyAction::of(app_menu::ResetZoomAction{}), ChordCommand::ZoomReset},
        };
        // The flag turns a binding whose action is not in `expected` into a failure. Whoever adds
        // a global binding has to add its pair to that list too.
        bool known = false;
        for (const auto& [action, command] : expected) {
            if (action != b.action()) continue;
            known = true;
            EXPECT_EQ(chord->command, command) << b.source();
        }
        EXPECT_TRUE(known) << b.source();
    }
}

// The Help menu names what it does: the shortcut sheet and a real About.
TEST(MenuBarShortcuts, HelpMenuOffersShortcutsAndAbout) {
    for (const auto& m : build_menu_bar({})) {
        if (m.name != "Help") continue;
        std::vector<std::string> labels;
        for (const auto& e : m.items) {
            // Separators are left out, but the labels keep their menu order, so the comparison
            // below fails on a moved item as well as on an added or missing one.
            if (e.kind == MenuEntry::Kind::Action) labels.push_back(e.label);
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Keyboard Shortcuts", "Command Palette...",
                                                    "About Ombrix"}));
        // find_item() points into a one-menu vector that lives only to the end of this statement,
        // so the entry is read at once and not stored.
        EXPECT_EQ(find_item({m}, "About Ombrix")->action,
                  ui::AnyAction::of(app_menu::AboutAction{}));
        // Leaving here is what passes the test; running out of menus falls through to the failure
        // below.
        return;
    }
    FAIL() << "no Help menu";
}

// In Chinese the whole bar is Chinese (the program's name aside); the keys
// shown do not change with the language.
TEST(MenuBarShortcuts, ChineseMenusAreChinese) {
    auto has_cjk = [](const std::string& text) {
        // Stopping two bytes before the end leaves room for a whole three-byte character, and
        // adding to `i` instead of subtracting from the size keeps a text of under two bytes from
        // wrapping around.
        for (size_t i = 0; i + 2 < text.size(); ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            // Continuation bytes lie in 0x80 to 0xBF, so a hit is a lead byte and never the middle
            // of another character. "文" is E6 96 87 and matches on its first byte.
            if (b >= 0xe4 && b <= 0xe9) return true;  // U+4E00 to U+9FFF lead bytes
        }
        return false;
    };
    const auto english = build_menu_bar({});
    const auto chinese = build_menu_bar({}, true);
    // Both bars are walked with the same indices below, so their sizes have to agree before
    // anything is read.
    ASSERT_EQ(english.size(), chinese.size());
    EXPECT_EQ(chinese[1].name, "文件");
    EXPECT_EQ(chinese[4].name, "帮助");
    for (size_t m = 0; m < chinese.size(); ++m) {
        // Only the title of menu 0 is excused, as it is the program's name. The items in that menu
        // are still checked.
        if (m > 0) {
            EXPECT_TRUE(has_cjk(chinese[m].name)) << chinese[m].name;
        }
        ASSERT_EQ(english[m].items.size(), chinese[m].items.size());
        for (size_t i = 0; i < chinese[m].items.size(); ++i) {
            const MenuEntry& zh = chinese[m].items[i];
            if (zh.kind == MenuEntry::Kind::Separator) continue;
            EXPECT_TRUE(has_cjk(zh.label)) << zh.label;
            EXPECT_EQ(zh.shortcut, english[m].items[i].shortcut) << zh.label;
            // Entries are paired by position, so this also fails if the Chinese bar lists the same
            // items in another order.
            EXPECT_EQ(zh.action, english[m].items[i].action) << zh.label;
        }
    }
}

class MenuBarTest : public WindowFixture {};

TEST_F(MenuBarTest, AboutShowsTheVersionAndLeadsToTheShortcutSheet) {
    open();
    ASSERT_TRUE(tw->dispatch_action(ui::AnyAction::of(app_menu::AboutAction{})));
    auto version = tw->find("about-version");
    ASSERT_TRUE(version);
    // The exact version is not pinned: a text such as "0.4.1" passes because it contains "0.".
    EXPECT_NE(version->text.find("0."), std::string::npos) << version->text;
    EXPECT_TRUE(tw->click("about-shortcuts-btn"));
    // The button swaps one dialog for the other, so About has to be closed by the time the
    // shortcut sheet is open.
    EXPECT_FALSE(w().about->about_open);
    EXPECT_TRUE(w().shortcuts->shortcuts_open);
}

// The title must match exactly, including any mnemonic sign. Null comes back both for an unknown
// title and for an entry that has no submenu.
QMenu* top_menu(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

QColor pixel_of(const QImage& img, int x, int y) {
    return img.pixelColor(x, y);
}

TEST_F(MenuBarTest, ThemedMenusWithShortcutTextsFollowTheTheme) {
    open();
    // This native window shows the same `entity` as the test window, so a change made through
    // update() further down concerns both.
    ui::NativeWindow window(*app, entity, {.size = {900, 600}});
    ASSERT_TRUE(window.qt_window());
    install_native_menu(window, {}, app->keymap());
    // The subscription is held in a local to the end of the test, so it is still there when the
    // theme changes.
    ui::Subscription theme = keep_menu_theme(window, *app, entity);

    QMenuBar* bar = window.qt_window()->menuBar();
    QMenu* file = top_menu(bar, "File");
    ASSERT_TRUE(file);
    QStringList texts;
    for (QAction* a : file->actions()) texts << a->text();
    // Qt draws what follows the tab character in the shortcut column, so label and key are both
    // part of one action text.
    EXPECT_TRUE(texts.contains("Save\tCtrl+S")) << texts.join("|").toStdString();
    QMenu* view = top_menu(bar, "View");
    ASSERT_TRUE(view);
    // The indices are places in the menu, and separators count as actions too. Inserting an item
    // above these two moves them.
    EXPECT_EQ(view->actions()[0]->text().toStdString(), "Command Palette...\tCtrl+Shift+P");
    EXPECT_EQ(view->actions()[2]->text().toStdString(), "Toggle Edit / Preview\tCtrl+E");

    // Dark theme: the open menu is drawn on the window's panel colour.
    window.show();
    // popup() returns at once, unlike exec(), so the events are processed by hand before the
    // picture is taken.
    file->popup(QPoint(0, 0));
    QApplication::processEvents();
    QImage dark = file->grab().toImage();
    ASSERT_FALSE(dark.isNull());
    ASSERT_TRUE(dark.save(
        QString::fromStdString((fs::temp_directory_path() / "ombrix_menu_dark.png").string())));
    const ui::Rgba panel_dark = w().roles().panel;
    // The sample lies 4 pixels from the right edge at half height, away from the labels. In a
    // picture 200 wide and 300 high that is the point (196, 150).
    QColor bg = pixel_of(dark, dark.width() - 4, dark.height() / 2);
    // The tolerance of 0.02 is about 5 steps of an 8-bit channel, enough for rounding but not for
    // another colour.
    EXPECT_NEAR(bg.redF(), panel_dark.r, 0.02);
    EXPECT_NEAR(bg.greenF(), panel_dark.g, 0.02);
    EXPECT_NEAR(bg.blueF(), panel_dark.b, 0.02);
    // Comparing with the role alone would also pass if the panel itself were light, so the
    // darkness is checked separately.
    EXPECT_LT(bg.lightnessF(), 0.3);
    file->hide();

    // Switching to a light theme recolours the menus.
    update([](AppWindow& win, ui::Context<AppWindow>& cx) {
        win.appearance->light_mode = true;
        cx.notify();
    });
    // Pending work has to run before the menu is shown again, so that the notification can reach
    // the menu theme.
    app->run_pending();
    file->popup(QPoint(0, 0));
    QApplication::processEvents();
    QImage light = file->grab().toImage();
    ASSERT_TRUE(light.save(
        QString::fromStdString((fs::temp_directory_path() / "ombrix_menu_light.png").string())));
    QColor lbg = pixel_of(light, light.width() - 4, light.height() / 2);
    EXPECT_GT(lbg.lightnessF(), 0.7);
    // The role is read again after the switch; `panel_dark` is a copy and still holds the old
    // colour.
    const ui::Rgba panel_light = w().roles().panel;
    EXPECT_NEAR(lbg.redF(), panel_light.r, 0.02);
    file->hide();
}

}  // namespace
}  // namespace ombrix::app::menu_bar_test
