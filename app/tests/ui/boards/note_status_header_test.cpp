// A status change (the base board's status click, the properties panel) is
// written only into a header it can change without loss: an unclosed header
// or one that gives a key twice is refused with the reason and no byte is
// written; a comment at the end of the status line stays there.

#include <functional>

#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/preview/properties_ops.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::note_status_header_test {
namespace {

class NoteStatusHeaderTest : public WindowFixture {
protected:
    bool toast_holds(std::string_view text) {
        for (const auto& toast : w().feedback->toasts)
            if (toast.message.find(text) != std::string::npos) return true;
        return false;
    }
};

struct Route {
    const char* name;
    std::function<void(AppWindow&, const fs::path&, WindowCx&)> change;
};

TEST_F(NoteStatusHeaderTest, AHeaderThatCannotBeChangedSafelyIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> written;  // none: refused
        const char* reason;
    } cases[] = {
        {"unclosed header", "---\nstatus: todo\nowner: me\n\nBody\n", std::nullopt, "closing"},
        {"a key given twice", "---\nstatus: todo\nstatus: doing\n---\nBody\n", std::nullopt,
         "given twice"},
        {"comment on the status line",
         "---\nstatus: todo   # the team's call\nowner: me\n---\nBody\n",
         "---\nstatus: doing   # the team's call\nowner: me\n---\nBody\n", ""},
    };
    const Route routes[] = {
        {"base status click",
         [](AppWindow& win, const fs::path& note, WindowCx& cx) {
             (void)update_note_status_frontmatter(win, note, "doing", cx);
         }},
        {"properties panel",
         [](AppWindow& win, const fs::path& note, WindowCx& cx) {
             open_note(win, note, cx);
             cycle_frontmatter_status(win, cx);
         }},
    };
    open();
    update([](AppWindow& win, auto& cx) { set_locale_code(win, "en-US", cx); });
    for (const Route& route : routes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route.name) + " / " + c.name);
            const fs::path note = w().vault.root() / "Task.md";
            write_text(note, c.text);
            w().vault.drop_cached(note);
            update([&](AppWindow& win, auto& cx) {
                win.vault.refresh_tree();
                win.feedback->toasts.clear();
                route.change(win, note, cx);
            });
            if (!c.written) {
                EXPECT_EQ(read_text(note), c.text) << "nothing is written";
                EXPECT_TRUE(toast_holds(c.reason));
                EXPECT_TRUE(toast_holds("not written")) << w().feedback->status_message;
            } else {
                EXPECT_EQ(read_text(note), *c.written);
            }
            // Leave the note so the next case opens it afresh.
            update([&](AppWindow& win, auto& cx) {
                open_note(win, win.vault.root() / "Alpha.md", cx);
            });
        }
    }
}

}  // namespace
}  // namespace ombrix::app::testing::note_status_header_test
