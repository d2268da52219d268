// The agent panel's answers and login card as views: presses on an
// answer stay in the answer (no turn to the open note's source), its code
// blocks fold by their button, and a long login address wraps inside the
// panel instead of pushing its buttons out.

#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/agent/agent_transcript_views.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::agent_answer_view_test {
namespace {

using agent::AcpEvent;
using testing::WindowFixture;
using Cx = ui::Context<AppWindow>;

class AgentAnswerViewTest : public WindowFixture {
protected:
    void start() {
        open();
        update([](AppWindow& win, Cx& cx) {
            open_file_by_path_internal(win, win.vault.root() / "Alpha.md",
                                       vault::NodeType::Markdown, cx);
            win.doc->is_editing = false;
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
            agent::clear_transcript(win.agent->model);
        });
    }

    void pump(std::vector<AcpEvent> events) {
        update([&](AppWindow& win, Cx& cx) { apply_agent_events(win, std::move(events), cx); });
    }

    void screenshot(const std::string& name) {
        const char* dir_env = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir_env ? fs::path(dir_env) : fs::temp_directory_path();
        fs::create_directories(out);
        tw->draw();
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }

    // Whether `inner` lies within `outer` (half a pixel of slack).
    static bool inside(const ui::Bounds& inner, const ui::Bounds& outer) {
        constexpr float kSlack = 0.5f;
        return inner.origin.x >= outer.origin.x - kSlack &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + kSlack;
    }
};

// A double press on a paragraph or a heading of an answer leaves the open
// note in reading mode; on the note's own page it still turns to source.
TEST_F(AgentAnswerViewTest, DoublePressOnAnAnswerLeavesTheNoteAlone) {
    start();
    pump({{AcpEvent::MessageChunk{"# Answer heading\n\nAn answer paragraph.\n"}}});
    for (const char* id : {"preview-heading-0", "preview-para-1"}) {
        SCOPED_TRACE(id);
        auto found = tw->find_all(id);
        // The answer's block, not the page's (the page draws first).
        ASSERT_FALSE(found.empty());
        const ui::ElementRecord& in_answer = found.back();
        auto panel = tw->find("acp-panel");
        ASSERT_TRUE(panel);
        ASSERT_GE(in_answer.bounds.origin.x, panel->bounds.origin.x);
        const ui::Point at{in_answer.bounds.origin.x + 4,
                           in_answer.bounds.origin.y + in_answer.bounds.size.height / 2};
        tw->click_at(at, ui::MouseButton::Left, {}, 1);
        tw->click_at(at, ui::MouseButton::Left, {}, 2);
        tw->draw();
        EXPECT_FALSE(w().doc->is_editing);
    }
}

// The fold button of a code block in an answer folds it and unfolds it.
TEST_F(AgentAnswerViewTest, CodeBlocksOfAnswersFold) {
    start();
    pump({{AcpEvent::MessageChunk{"Code:\n\n```cpp\nint a = 1;\nint b = 2;\n```\n"}}});
    const auto answer_has = [&](const char* id) {
        auto panel = tw->find("acp-panel");
        for (const auto& e : tw->find_all(id)) {
            if (panel && inside(e.bounds, panel->bounds) &&
                e.bounds.origin.y >= panel->bounds.origin.y) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(answer_has("preview-code-body-1"));
    ASSERT_TRUE(tw->click("code-fold-btn-1"));
    tw->draw();
    EXPECT_FALSE(answer_has("preview-code-body-1"));
    ASSERT_TRUE(tw->find("code-fold-btn-1"));
    EXPECT_EQ(tw->find("code-fold-btn-1")->text, "▸ 展开 (2 行)");
    screenshot("agent_answer_code_folded");
    ASSERT_TRUE(tw->click("code-fold-btn-1"));
    tw->draw();
    EXPECT_TRUE(answer_has("preview-code-body-1"));
    // A cleared transcript forgets the folds.
    update([](AppWindow& win, Cx& cx) { clear_acp_chat(win, cx); });
    EXPECT_TRUE(w().agent->transcript_views->folded_code.empty());
}

// A login address of several hundred characters without a space wraps in
// its button and in its notice row; the header's and the composer's
// buttons stay in the panel.
TEST_F(AgentAnswerViewTest, ALongLoginLinkWrapsInsideThePanel) {
    start();
    std::string url = "https://accounts.example.test/o/oauth2/auth?client_id=";
    while (url.size() < 300) url += "0123456789abcdefghij";
    pump({{AcpEvent::State{{agent::AcpConnectionState::LoginRequired{}}}},
          {AcpEvent::AuthMethods{{{.id = "oauth", .name = "Log in with Google"}}}},
          {AcpEvent::LoginLink{url, std::nullopt}}});
    // Every piece of text that shows the address lies in the panel.
    const auto expect_address_inside = [&](const ui::Bounds& panel) {
        size_t pieces = 0;
        for (const auto& e : tw->window().element_records()) {
            if (e.kind != "text" || e.text.find("0123456789abcdefghij") == std::string::npos)
                continue;
            ++pieces;
            EXPECT_TRUE(inside(e.bounds, panel))
                << "text reaches " << e.bounds.origin.x + e.bounds.size.width
                << " past the panel's " << panel.origin.x + panel.size.width;
        }
        EXPECT_GE(pieces, 1u);
    };
    for (bool light : {false, true}) {
        update([light](AppWindow& win, Cx& cx) {
            set_theme_id(win, light ? "catppuccin-latte" : "catppuccin-mocha", cx);
        });
        screenshot(light ? "agent_login_link_light" : "agent_login_link_dark");
        auto panel = tw->find("acp-panel");
        ASSERT_TRUE(panel);
        for (const char* id : {"acp-open-login-link", "acp-login-card", "acp-connect-btn",
                               "acp-send-btn", "acp-auth-btn-0", "acp-composer"}) {
            auto e = tw->find(id);
            ASSERT_TRUE(e) << id;
            EXPECT_TRUE(inside(e->bounds, panel->bounds))
                << id << " reaches " << e->bounds.origin.x + e->bounds.size.width
                << " past the panel's " << panel->bounds.origin.x + panel->bounds.size.width;
        }
        expect_address_inside(panel->bounds);
        // The panel itself stays inside the window.
        EXPECT_LE(panel->bounds.origin.x + panel->bounds.size.width, 1280.5f);
    }

    // Once the link was answered its notice row stays, wrapped.
    update([](AppWindow& win, Cx& cx) {
        win.agent->model.login_link.reset();
        win.agent->model.auth_methods.clear();
        cx.notify();
    });
    auto panel = tw->find("acp-panel");
    ASSERT_TRUE(panel);
    auto row = tw->find("acp-msg-1");
    ASSERT_TRUE(row);
    EXPECT_TRUE(inside(row->bounds, panel->bounds));
    expect_address_inside(panel->bounds);
    screenshot("agent_login_link_row");
}

}  // namespace
}  // namespace ombrix::app::agent_answer_view_test
