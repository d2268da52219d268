// The window's own copies and pastes: through the system clipboard the
// program is given, and never confirmed when the clipboard did not take them.

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include "markdown_editor/edit_menu_actions.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/system_clipboard.hpp"
#include "ombrix/platform_app/clipboard.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/window_fixture.hpp"

namespace clipboard_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// A clipboard that takes nothing, as a desktop without a clipboard owner does.
class RefusingClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return std::nullopt; }
    core::VoidResult write(ClipboardItem) override {
        ++attempts;
        return core::fail("the clipboard refused");
    }
    int attempts = 0;
};

using Route = std::function<void(AppWindow&, ui::Context<AppWindow>&)>;

struct RouteCase {
    const char* name;
    Route copy;
};

std::vector<RouteCase> copy_routes(const fs::path& note) {
    auto command = [](const char* id) {
        return
            [id](AppWindow& w, ui::Context<AppWindow>& cx) { execute_command(w, id, nullptr, cx); };
    };
    return {
        {"palette copy_wikilink", command("copy_wikilink")},
        {"palette copy_full_markdown", command("copy_full_markdown")},
        {"palette copy_body_markdown", command("copy_body_markdown")},
        {"palette copy_relative_path", command("copy_relative_path")},
        {"preview copy", [](AppWindow& w, auto& cx) { copy_preview_selection(w, cx); }},
        {"code block copy button",
         [](AppWindow& w, auto& cx) {
             copy_text_with_toast(w, "let x = 1", "已复制", "Copied", cx);
         }},
        {"tree copy relative path",
         [note](AppWindow& w, auto& cx) { copy_path(w, note, PathForm::Relative, cx); }},
        {"tree copy absolute path",
         [note](AppWindow& w, auto& cx) { copy_path(w, note, PathForm::Absolute, cx); }},
        {"share card", [](AppWindow& w, auto& cx) { export_current_note_share_card(w, cx); }},
    };
}

class ClipboardTest : public WindowFixture {
protected:
    fs::path note = vault_dir / "Alpha.md";

    void open_alpha(std::shared_ptr<Clipboard> clipboard) {
        AppEnvironment env = environment();
        env.clipboard = std::move(clipboard);
        open(std::move(env));
        update([&](AppWindow& win, auto& cx) { open_note(win, note, cx); });
    }

    static bool says_copied(const std::string& text) {
        return text.find("已复制") != std::string::npos ||
               text.find("Copied") != std::string::npos ||
               text.find("并复制到剪贴板") != std::string::npos;
    }
};

// Every copy the window makes itself, with a clipboard that refuses and with
// none at all: an error toast says the copy failed, and no success toast or
// status claims it was made.
TEST_F(ClipboardTest, ACopyThatWasNotMadeIsNeverReportedAsMade) {
    for (bool with_clipboard : {true, false}) {
        auto refusing = std::make_shared<RefusingClipboard>();
        open_alpha(with_clipboard ? std::shared_ptr<Clipboard>(refusing) : nullptr);
        for (const RouteCase& route : copy_routes(note)) {
            SCOPED_TRACE(std::string(route.name) + (with_clipboard ? "" : " (no clipboard)"));
            const int attempts = refusing->attempts;
            update([](AppWindow& win, auto&) {
                win.feedback->toasts.clear();
                set_status(win, "");
            });
            update([&](AppWindow& win, auto& cx) { route.copy(win, cx); });
            if (with_clipboard) {
                EXPECT_GT(refusing->attempts, attempts) << "the copy was tried";
            }
            const auto& toasts = w().feedback->toasts;
            ASSERT_FALSE(toasts.empty());
            // The share card's file is written all the same: its toast warns.
            EXPECT_NE(toasts.back().kind, ToastKind::Success);
            EXPECT_NE(toasts.back().kind, ToastKind::Info);
            EXPECT_TRUE(toasts.back().message.find("复制失败") != std::string::npos ||
                        toasts.back().message.find("未能复制到剪贴板") != std::string::npos)
                << toasts.back().message;
            for (const auto& toast : toasts) {
                EXPECT_NE(toast.kind, ToastKind::Success) << toast.message;
            }
            EXPECT_FALSE(says_copied(w().feedback->status_message)) << w().feedback->status_message;
        }
    }
}

// Cut in the note editor with a clipboard that refuses keeps the text and
// says why; copy says so too.
TEST_F(ClipboardTest, ACutTheClipboardRefusedKeepsTheText) {
    open_alpha(std::make_shared<RefusingClipboard>());
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext&) {
            e.selected_range = {2, 7};  // "Alpha"
        });
    });
    const std::string before = w().doc->raw_text;
    for (auto action :
         {ui::AnyAction::of(app_menu::CutAction{}), ui::AnyAction::of(app_menu::CopyAction{})}) {
        SCOPED_TRACE(std::string(action.name()));
        update([](AppWindow& win, auto&) { win.feedback->toasts.clear(); });
        tw->dispatch_action(action);
        tw->draw();
        EXPECT_EQ(w().doc->raw_text, before);
        EXPECT_EQ(w().doc->editor.entity.read(*app).content(), before);
        ASSERT_FALSE(w().feedback->toasts.empty());
        EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    }
}

// The program's own environment, as `main` builds it: every service a user
// reaches is the real one, so a service left out of the shipped program
// fails here rather than on a user's desktop.
TEST(ProgramEnvironment, EveryServiceAUserNeedsIsTheRealOne) {
    ui::App app({.manual_clock = true});
    AppEnvironment env = AppEnvironment::from_process();
    ASSERT_NE(env.clipboard, nullptr) << "the window's copies and pastes need the clipboard";
    EXPECT_NE(dynamic_cast<SystemClipboard*>(env.clipboard.get()), nullptr);
    ASSERT_TRUE(env.clock);
    EXPECT_TRUE(env.now().has_value()) << "the system clock answers";
    if (const char* home = std::getenv("HOME"); home && *home) {
        ASSERT_TRUE(env.home);
        EXPECT_EQ(*env.home, fs::path(home));
    }
    EXPECT_TRUE(env.pick_folder) << "Open Vault and Import need the folder picker";
    EXPECT_EQ(env.update_services, nullptr) << "no stand-in: update checks use this machine's";
    EXPECT_FALSE(env.terminal_shell) << "terminal commands run under the user's shell";

    // The clipboard it holds is the application's own.
    ASSERT_TRUE(env.clipboard->write(ClipboardItem::plain_text("from the program")));
    EXPECT_EQ(platform_app::Clipboard().read_text(), "from the program");
}

// A window given the program's clipboard (home and clock stay the test's,
// so nothing is written outside the test folder), used as a user would:
// the palette, the preview and the tree put their text on the system
// clipboard, and text and images on it paste onto a canvas.
class RealClipboardTest : public ClipboardTest {
protected:
    platform_app::Clipboard system;

    void open_with_system_clipboard() { open_alpha(AppEnvironment::from_process().clipboard); }
};

TEST_F(RealClipboardTest, CopiesReachTheSystemClipboard) {
    open_with_system_clipboard();
    struct Case {
        const char* name;
        Route copy;
        std::string expected;
    } cases[] = {
        {"palette copy_wikilink",
         [](AppWindow& w, auto& cx) { execute_command(w, "copy_wikilink", nullptr, cx); },
         "[[Alpha]]"},
        {"palette copy_relative_path",
         [](AppWindow& w, auto& cx) { execute_command(w, "copy_relative_path", nullptr, cx); },
         "Alpha.md"},
        {"preview copy of the whole note",
         [](AppWindow& w, auto& cx) {
             w.doc->is_editing = false;
             copy_preview_selection(w, cx);
         },
         "# Alpha\n\nLinks to [[Beta]].\n"},
        {"tree copy absolute path",
         [this](AppWindow& w, auto& cx) { copy_path(w, note, PathForm::Absolute, cx); },
         note.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(system.write_text("stale"));
        update([&](AppWindow& win, auto& cx) { c.copy(win, cx); });
        EXPECT_EQ(system.read_text(), c.expected);
        EXPECT_TRUE(says_copied(w().feedback->status_message) ||
                    (!w().feedback->toasts.empty() &&
                     w().feedback->toasts.back().kind == ToastKind::Success))
            << w().feedback->status_message;
    }

    // Edit › Copy in the editor copies its selection.
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext&) {
            e.selected_range = {2, 7};
        });
    });
    tw->dispatch_action(ui::AnyAction::of(app_menu::CopyAction{}));
    EXPECT_EQ(system.read_text(), "Alpha");
}

TEST_F(RealClipboardTest, TextAndImagesPasteOntoACanvasThroughTheEditMenuAndKeys) {
    const fs::path board = vault_dir / "Board.canvas";
    write_text(board, R"({"nodes": [], "edges": []})");
    open_with_system_clipboard();
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, board, vault::NodeType::Canvas, cx);
    });
    tw->draw();
    auto nodes = [&]() -> const auto& {
        return canvas_board(w())->model.document().nodes;
    };
    update([&](AppWindow& win, auto&) { win.boards->canvas_board.focus.focus(tw->window()); });

    // Text, by Ctrl+V on the focused board.
    ASSERT_TRUE(system.write_text("pasted words"));
    tw->type_keys("ctrl-v");
    tw->draw();
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(nodes()[0].type, "text");
    EXPECT_EQ(nodes()[0].text, "pasted words");
    EXPECT_NE(read_text(board).find("pasted words"), std::string::npos) << "written at once";

    // An image, by Edit › Paste.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const std::string bytes(png.constData(), static_cast<size_t>(png.size()));
    ASSERT_TRUE(system.write_image({bytes, "png"}));
    tw->dispatch_action(ui::AnyAction::of(app_menu::PasteAction{}));
    tw->draw();
    ASSERT_EQ(nodes().size(), 2u);
    EXPECT_EQ(nodes()[1].type, "image");
    ASSERT_TRUE(nodes()[1].file);
    EXPECT_EQ(read_text(vault_dir / *nodes()[1].file), bytes);

    // Edit › Undo takes the image card off the board, and off the disk.
    tw->dispatch_action(ui::AnyAction::of(app_menu::UndoAction{}));
    tw->draw();
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(read_text(board).find("\"image\""), std::string::npos);
    // Edit › Redo puts it back.
    tw->dispatch_action(ui::AnyAction::of(app_menu::RedoAction{}));
    tw->draw();
    EXPECT_EQ(nodes().size(), 2u);
}

}  // namespace

}  // namespace clipboard_test
