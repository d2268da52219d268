// Every way of opening a file shows it by the same rules. Each kind (note,
// canvas, drawing, base) in each state (plain, bytes that are not UTF-8,
// mode 000, mode 0444, encrypted with its password given or not, encrypted
// beside another file encrypted with another password) goes through every
// route (file tree, tab switch, split pane and back, restart, vault switch
// away and back). The bytes on disk are compared throughout: opening never
// changes them, an edit is written with the file's own password, and a file
// that cannot be read or may not be written is never written.

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::file_routes_test {
namespace {

constexpr const char* kOwnPassword = "one-Pass-1";
constexpr const char* kOtherPassword = "two-Pass-2";

// One kind of file: the target's name and a companion of the same kind,
// their plain texts, text whose bytes are not UTF-8, and one edit a user
// makes on it (applied and saved, when the view shows the file), leaving
// `mark` in the written text.
struct Kind {
    const char* name;
    const char* target;
    const char* companion;
    std::string plain;
    std::string invalid;
    const char* mark;
    std::function<void(AppWindow&, WindowCx&)> edit;
};

std::vector<Kind> kinds() {
    return {
        {"note", "Doc.md", "Other.md", "# Doc\n\nQuokka notes.\n", "# Doc\n\nBad \xff byte.\n",
         "Edited mark. ",
         [](AppWindow& w, WindowCx& cx) {
             if (w.doc->view_kind != ViewKind::Markdown || w.doc->note_locked) return;
             w.update_editor(w.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
                 e.replace_text_in_range(ByteRange{0, 0}, "Edited mark. ", ecx);
             });
             (void)save_current_note(w, cx);
         }},
        {"canvas", "Board.canvas", "Other.canvas",
         R"({"nodes": [{"id": "a", "type": "text", "x": 0, "y": 0, "width": 200, "height": 100,
              "text": "Quokka plans"}], "edges": []})",
         "{\"nodes\": [], \"edges\": [], \"title\": \"\xff\"}", "Alpha.md",
         [](AppWindow& w, WindowCx& cx) {
             if (w.doc->view_kind != ViewKind::Canvas) return;
             canvas_board(w)->model.add_file_card_at("Alpha.md", "Alpha");
             drain_canvas_board(w, nullptr, cx);
         }},
        {"drawing", "Sketch.draw", "Other.draw",
         R"({"shapes": [{"tool": "Text", "points": [[40, 60]], "color": 7, "stroke_width": 2,
              "text": "Wombat sketch"}]})",
         "{\"shapes\": [], \"title\": \"\xff\"}", "pasted words",
         [](AppWindow& w, WindowCx& cx) {
             if (w.doc->view_kind != ViewKind::Drawing) return;
             drawing_board_view(w)->board.paste_text("pasted words");
             drain_drawing_board(w, nullptr, cx);
         }},
        {"base", "Table.base", "Other.base", R"({"title": "Numbat table"})",
         "{\"title\": \"\xff\"}", "todo",
         [](AppWindow& w, WindowCx& cx) {
             if (w.doc->view_kind != ViewKind::Base) return;
             base_board(w)->model.set_filter_query("todo");
             drain_base_board(w, cx);
         }},
    };
}

enum class State {
    Plain,
    InvalidBytes,
    ModeNone,
    ModeReadOnly,
    EncryptedGiven,
    EncryptedNotGiven,
    TwoPasswords,
};

struct StateCase {
    const char* name;
    State state;
};

constexpr StateCase kStates[] = {
    {"plain", State::Plain},
    {"invalid bytes", State::InvalidBytes},
    {"mode 000", State::ModeNone},
    {"mode 0444", State::ModeReadOnly},
    {"encrypted, password given", State::EncryptedGiven},
    {"encrypted, no password", State::EncryptedNotGiven},
    {"two files, two passwords", State::TwoPasswords},
};

bool encrypted(State s) {
    return s == State::EncryptedGiven || s == State::EncryptedNotGiven || s == State::TwoPasswords;
}

// An edit of the target reaches its file in these states, and nowhere else.
bool writable(State s) {
    return s == State::Plain || s == State::EncryptedGiven || s == State::TwoPasswords;
}

class FileRoutesTest : public WindowFixture {
public:
    using WindowFixture::open;
    using WindowFixture::update;
    using WindowFixture::vault_dir;
    using WindowFixture::w;

    const Kind* kind = nullptr;
    State state = State::Plain;
    fs::path target, companion;
    fs::path other_vault = dir / "other";

protected:
    void TearDown() override {
        // Leave nothing the temporary folder cannot remove.
        if (!target.empty()) ::chmod(target.c_str(), 0644);
        WindowFixture::TearDown();
    }

public:
    // The vault for one case: the target in its state and the companion
    // (encrypted with the other password in the two-password state).
    void write_files(const Kind& k, State s) {
        close();
        if (!target.empty()) ::chmod(target.c_str(), 0644);
        fs::remove_all(vault_dir);
        write_text(vault_dir / "Alpha.md", "# Alpha\n\nLinks to [[Beta]].\n");
        write_text(other_vault / "Gamma.md", "# Gamma\n");
        kind = &k;
        state = s;
        target = vault_dir / k.target;
        companion = vault_dir / k.companion;
        std::string text = s == State::InvalidBytes ? k.invalid : k.plain;
        if (encrypted(s)) text = *vault::crypto::encrypt_payload(text, kOwnPassword);
        write_text(target, text);
        std::string other = k.plain;
        if (s == State::TwoPasswords)
            other = *vault::crypto::encrypt_payload(other, kOtherPassword);
        write_text(companion, other);
        if (s == State::ModeNone) ::chmod(target.c_str(), 0000);
        if (s == State::ModeReadOnly) ::chmod(target.c_str(), 0444);
    }

    // The password the user gives when asked for `path`'s; none when the
    // user gives none in this state.
    std::optional<std::string> given_password(const fs::path& path) {
        if (state == State::EncryptedGiven || state == State::TwoPasswords) {
            if (path == w().vault.root() / kind->target) return kOwnPassword;
        }
        if (state == State::TwoPasswords && path == w().vault.root() / kind->companion)
            return kOtherPassword;
        return std::nullopt;
    }

    // One step of the user; an unlock dialog it opened is answered with the
    // file's password, or closed when the user gives none.
    void step(const std::function<void(AppWindow&, WindowCx&)>& act) {
        update(act);
        tw->run_until_parked();
        tw->draw();
        if (!w().password->password_dialog_open || !w().password->password_dialog_target) return;
        auto password = given_password(*w().password->password_dialog_target);
        update([&](AppWindow& win, auto& cx) {
            if (!password) {
                win.password->password_dialog_open = false;
                return;
            }
            win.update_editor(
                win.password->password_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(*password, ecx); });
            submit_note_password(win, cx);
        });
        tw->run_until_parked();
        tw->draw();
    }

    void open_path(const fs::path& path) {
        step([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, path, vault::NodeType::Other, cx);
        });
    }

    // Clicks the active pane's tab of `path`, when it has one.
    void click_tab(const fs::path& path) {
        step([&](AppWindow& win, auto& cx) {
            const workspace::Pane* pane = win.panes->workspace.active_pane();
            for (size_t i = 0; pane && i < pane->items.size(); ++i) {
                const fs::path* file = pane->items[i].kind.file_path();
                if (file && *file == path) return switch_tab(win, i, cx);
            }
        });
    }

    fs::path in_vault(const char* name) { return w().vault.root() / name; }
};

// The ways of reaching the target, each ending where the user edits it.
struct Route {
    const char* name;
    std::function<void(FileRoutesTest&)> go;
};

std::vector<Route> routes() {
    return {
        {"file tree",
         [](FileRoutesTest& t) {
             t.open_path(t.in_vault(t.kind->companion));
             t.open_path(t.in_vault(t.kind->target));
         }},
        {"tab switch",
         [](FileRoutesTest& t) {
             t.open_path(t.in_vault(t.kind->target));
             t.open_path(t.in_vault(t.kind->companion));
             t.click_tab(t.in_vault(t.kind->target));
         }},
        {"split pane and click back",
         [](FileRoutesTest& t) {
             t.open_path(t.in_vault(t.kind->target));
             workspace::Uuid first = t.w().panes->workspace.active_pane_id;
             t.step([](AppWindow& win, auto& cx) {
                 split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
             });
             t.open_path(t.in_vault(t.kind->companion));
             t.step([&](AppWindow& win, auto& cx) { focus_pane(win, first, cx); });
         }},
        {"restart",
         [](FileRoutesTest& t) {
             t.open_path(t.in_vault(t.kind->target));
             t.open_path(t.in_vault(t.kind->companion));
             t.open();
             t.click_tab(t.in_vault(t.kind->target));
         }},
        {"vault switch away and back",
         [](FileRoutesTest& t) {
             t.open_path(t.in_vault(t.kind->target));
             t.open_path(t.in_vault(t.kind->companion));
             t.step([&](AppWindow& win, auto& cx) { switch_vault(win, t.other_vault, cx); });
             t.step([&](AppWindow& win, auto& cx) { switch_vault(win, t.vault_dir, cx); });
             t.click_tab(t.in_vault(t.kind->target));
         }},
    };
}

void run_route(FileRoutesTest& t, const Route& route) {
    for (const Kind& k : kinds()) {
        for (const StateCase& s : kStates) {
            SCOPED_TRACE(std::string(route.name) + " / " + k.name + " / " + s.name);
            t.write_files(k, s.state);
            const std::string target_bytes = read_text(t.target);
            const std::string companion_bytes = read_text(t.companion);
            t.open();
            route.go(t);

            // Opening, by whatever route, changes no byte.
            EXPECT_EQ(read_text(t.target), target_bytes);
            EXPECT_EQ(read_text(t.companion), companion_bytes);
            const fs::path shown = t.w().doc->path;

            // The user edits the target where it is shown, and saves.
            if (shown == t.in_vault(k.target)) {
                t.update([&](AppWindow& win, auto& cx) { k.edit(win, cx); });
                t.update([](AppWindow& win, auto& cx) { (void)save_current_note(win, cx); });
            }
            EXPECT_EQ(read_text(t.companion), companion_bytes) << "the companion was not edited";
            if (!writable(s.state)) {
                EXPECT_EQ(read_text(t.target), target_bytes) << "never written";
                continue;
            }
            // The route ends on the target, which takes the edit.
            EXPECT_EQ(shown, t.in_vault(k.target));
            const std::string bytes = read_text(t.target);
            ASSERT_NE(bytes, target_bytes) << "the edit was not written";
            if (!encrypted(s.state)) {
                EXPECT_NE(bytes.find(k.mark), std::string::npos) << bytes;
                continue;
            }
            EXPECT_TRUE(vault::crypto::is_encrypted_payload(bytes)) << "written in the clear";
            EXPECT_FALSE(vault::crypto::decrypt_text(bytes, kOtherPassword))
                << "written with another file's password";
            auto plain = vault::crypto::decrypt_text(bytes, kOwnPassword);
            ASSERT_TRUE(plain) << "not written with its own password";
            EXPECT_NE(plain->find(k.mark), std::string::npos) << *plain;
        }
    }
}

TEST_F(FileRoutesTest, FromTheFileTree) {
    run_route(*this, routes()[0]);
}

TEST_F(FileRoutesTest, ThroughATabSwitch) {
    run_route(*this, routes()[1]);
}

TEST_F(FileRoutesTest, InASplitPaneEnteredAgain) {
    run_route(*this, routes()[2]);
}

TEST_F(FileRoutesTest, AfterARestart) {
    run_route(*this, routes()[3]);
}

TEST_F(FileRoutesTest, AfterAVaultSwitchAwayAndBack) {
    run_route(*this, routes()[4]);
}

// The toolbar's lock on an encrypted file whose password is held unlocks
// it; the file stays encrypted, byte for byte, and later edits are written
// encrypted with its own password.
TEST_F(FileRoutesTest, TheLockOnAnEncryptedFileNeverDecryptsIt) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        write_files(k, State::TwoPasswords);
        const std::string bytes = read_text(target);
        open();
        open_path(in_vault(k.companion));
        open_path(in_vault(k.target));
        ASSERT_EQ(w().doc->path, in_vault(k.target));
        // On the bar, or in its overflow menu when the bar is full.
        if (!tw->click("top-e2ee-toggle-btn")) {
            ASSERT_TRUE(tw->click("toolbar-overflow-btn"));
            ASSERT_TRUE(tw->click(fmt::format("toolbar-overflow-item-{}",
                                              static_cast<int>(ToolbarControl::Encrypt))));
        }
        tw->run_until_parked();
        tw->draw();
        EXPECT_EQ(read_text(target), bytes) << "the lock wrote the file";
        EXPECT_FALSE(w().password->password_dialog_open) << "the held password was not used";
        update([&](AppWindow& win, auto& cx) { k.edit(win, cx); });
        update([](AppWindow& win, auto& cx) { (void)save_current_note(win, cx); });
        auto plain = vault::crypto::decrypt_text(read_text(target), kOwnPassword);
        ASSERT_TRUE(plain) << "not encrypted with its own password";
        EXPECT_NE(plain->find(k.mark), std::string::npos);
    }
}

}  // namespace
}  // namespace ombrix::app::testing::file_routes_test
