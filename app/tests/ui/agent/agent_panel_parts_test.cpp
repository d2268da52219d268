// The agent panel between frames: the event pump draws again only the
// window part that holds the panel (the right sidebar's AI tab, or the
// editor column when a pane shows the agent chat) and keeps the others,
// and the frame it draws paints what a full rebuild paints.

#include <QtGui/QImage>
#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/testing/process_temp_dir.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::agent_panel_parts_test {
namespace {

using agent::AcpEvent;
using testing::WindowFixture;
using Cx = ui::Context<AppWindow>;

AcpEvent chunk(std::string text) {
    return {AcpEvent::MessageChunk{std::move(text)}};
}

AcpEvent permission(std::string id, std::string title) {
    return {AcpEvent::PermissionRequest{.title = std::move(title),
                                        .kind = "edit",
                                        .allow_once_id = "once",
                                        .allow_always_id = "always",
                                        .reject_id = "no",
                                        .request_id = core::Json(std::move(id))}};
}

class AgentPanelPartsTest : public WindowFixture {
protected:
    void start(RightPanelTab tab) {
        open();
        update([tab](AppWindow& win, Cx& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = tab;
            cx.notify();
        });
        tw->draw();
    }

    // What a run of the event pump does with these events.
    void pump(std::vector<AcpEvent> events) {
        entity.update(
            *app, [&](AppWindow& win, Cx& cx) { apply_agent_events(win, std::move(events), cx); });
    }

    // Draws the frame the pump asked for, keeping what it may, then the
    // same state with every part drawn again, and compares the pixels.
    // Returns how many parts the first frame kept.
    // `drawn`: the frame was drawn already (as typing draws it).
    size_t expect_frame_matches_full_rebuild(const std::string& name, bool drawn = false) {
        if (!drawn) {
            EXPECT_TRUE(tw->window().needs_frame()) << name;
            tw->window().draw();
        }
        const size_t kept_parts = tw->window().reused_view_count();
        const auto dir = ombrix::testing::process_temp_dir("ombrix_agent_panel_parts");
        const std::string kept = (dir / (name + "-kept.png")).string();
        const std::string full = (dir / (name + "-full.png")).string();
        EXPECT_TRUE(tw->save_png(kept));
        tw->window().set_view_caching(false);
        tw->draw();
        EXPECT_TRUE(tw->save_png(full));
        tw->window().set_view_caching(true);
        tw->draw();  // recorded again for the next step
        const bool same =
            QImage(QString::fromStdString(kept)) == QImage(QString::fromStdString(full));
        EXPECT_TRUE(same) << name << ": " << kept << " differs from " << full;
        if (same) {
            fs::remove(kept);
            fs::remove(full);
        }
        return kept_parts;
    }

    struct Step {
        const char* name;
        std::vector<AcpEvent> events;
    };

    // Events a turn brings: an answer streamed in chunks (links, a code
    // fence growing, a list), a thought, a tool call and its update, two
    // permission requests, the end of the turn and an error.
    static std::vector<Step> turn() {
        std::vector<Step> steps;
        steps.push_back({"answer starts", {chunk("Here is **the plan**, see https://x.test/a ")}});
        steps.push_back({"answer line ends", {chunk("and [docs](https://y.test).\n\n```cpp\n")}});
        steps.push_back({"code grows", {chunk("int main() {\n"), chunk("  return 0;\n")}});
        steps.push_back({"code closes, a list", {chunk("}\n```\n\n- one\n- two `x`\n")}});
        steps.push_back({"thought", {{AcpEvent::ThoughtChunk{"Checking the file."}}}});
        steps.push_back({"tool call", {{AcpEvent::ToolCall{"t1", "Read Alpha.md", "pending"}}}});
        steps.push_back({"tool call update", {{AcpEvent::ToolCall{"t1", "", "completed"}}}});
        steps.push_back({"permission card", {permission("p1", "Edit Alpha.md")}});
        steps.push_back({"second permission waits", {permission("p2", "Edit Beta.md")}});
        steps.push_back({"answer goes on", {chunk("More text after the tool.\n")}});
        steps.push_back({"turn finished", {{AcpEvent::TurnFinished{}}}});
        steps.push_back({"error", {{AcpEvent::Error{"agent stopped"}}}});
        return steps;
    }
};

TEST_F(AgentPanelPartsTest, PumpInTheSidebarKeepsTheOtherPartsAndPaintsAFullRebuild) {
    start(RightPanelTab::Ai);
    ASSERT_TRUE(tw->find("acp-chat-scroll"));
    for (Step& s : turn()) {
        SCOPED_TRACE(s.name);
        pump(std::move(s.events));
        EXPECT_EQ(expect_frame_matches_full_rebuild(std::string("sidebar ") + s.name), 3u)
            << "the header, the left sidebar and the editor column are kept";
    }
    ASSERT_TRUE(tw->find("acp-permission-card"));
    EXPECT_NE(tw->find("acp-permission-card")->text.find("Edit Alpha.md"), std::string::npos);
    EXPECT_TRUE(tw->find("acp-msg-1"));
}

TEST_F(AgentPanelPartsTest, PumpInAPaneKeepsTheSidebars) {
    start(RightPanelTab::Outline);
    update([](AppWindow& win, Cx& cx) {
        split_pane_with_ai(win, workspace::SplitDirection::Horizontal, cx);
    });
    tw->draw();
    ASSERT_TRUE(tw->find("agent-chat-slot"));
    for (Step& s : turn()) {
        SCOPED_TRACE(s.name);
        pump(std::move(s.events));
        EXPECT_EQ(expect_frame_matches_full_rebuild(std::string("pane ") + s.name), 3u)
            << "the header and both sidebars are kept";
    }
    EXPECT_TRUE(tw->find("acp-permission-card"));
}

// A long answer builds only the blocks near the end of the transcript,
// where streaming keeps it, and still paints what a full rebuild paints.
TEST_F(AgentPanelPartsTest, LongAnswerBuildsTheBlocksInViewOnly) {
    start(RightPanelTab::Ai);
    std::string answer;
    for (int i = 0; answer.size() < 120'000; ++i) {
        answer += fmt::format(
            "Step {} with `code` and https://x.test/{}.\n\n- a point\n- another\n\n```cpp\n"
            "int x = {};\n```\n\n",
            i, i, i);
    }
    answer += "The last line of the answer.";
    for (size_t sent = 0; sent < answer.size(); sent += 4096) {
        if (sent > 0) tw->window().draw();
        pump({chunk(answer.substr(sent, 4096))});
    }
    EXPECT_EQ(expect_frame_matches_full_rebuild("long answer"), 3u);
    bool last_line = false;
    for (const auto& record : tw->window().element_records()) {
        last_line =
            last_line || record.text.find("The last line of the answer.") != std::string::npos;
    }
    EXPECT_TRUE(last_line);
    EXPECT_TRUE(tw->find("acp-msg-1-before")) << "blocks far above the viewport are a spacer";
    EXPECT_FALSE(tw->find("acp-msg-1-after"));
    const char* dir_env = std::getenv("OMBRIX_SCREENSHOT_DIR");
    const fs::path out = dir_env ? fs::path(dir_env) : fs::temp_directory_path();
    ASSERT_TRUE(tw->save_png((out / "agent_panel_streaming_dark.png").string()));
    update([](AppWindow& win, Cx& cx) { set_theme_id(win, "catppuccin-latte", cx); });
    ASSERT_TRUE(tw->save_png((out / "agent_panel_streaming_light.png").string()));
    // Scrolled to the top, the first blocks are built again.
    update([](AppWindow& win, Cx&) { win.agent->chat_scroll.set_offset({0, 0}); });
    tw->draw();
    EXPECT_FALSE(tw->find("acp-msg-1-before"));
    EXPECT_TRUE(tw->find("acp-msg-1-after"));
}

// A code block of thousands of lines streamed in 4 KB chunks builds only
// the lines near the viewport, and its frames paint what a full rebuild
// paints while it grows and after the wheel took the transcript to the
// block's top and middle.
TEST_F(AgentPanelPartsTest, LongCodeBlockBuildsTheLinesInViewOnly) {
    start(RightPanelTab::Ai);
    std::string answer = "The whole file:\n\n```cpp\n";
    for (int i = 1; i <= 3000; ++i) {
        answer += fmt::format("int line_{:04} = {}; // `x` *y* [z]\n", i, i);
    }
    answer += "```\n\nThe end of the answer.\n";
    size_t step = 0;
    for (size_t sent = 0; sent < answer.size(); sent += 4096, ++step) {
        pump({chunk(answer.substr(sent, 4096))});
        // The block short, crossing into windowed lines, long, and closed
        // with text after it in the last chunk.
        if (step < 3 || step % 10 == 0 || sent + 4096 >= answer.size()) {
            EXPECT_EQ(expect_frame_matches_full_rebuild(fmt::format("code grows {}", step)), 3u);
        } else {
            tw->window().draw();
        }
    }
    auto code_text = [&] {
        const auto body = tw->find("preview-code-body-1");
        return body ? body->text : std::string();
    };
    EXPECT_NE(code_text().find("line_3000"), std::string::npos) << "streaming shows the end";
    EXPECT_NE(tw->find("acp-msg-1")->text.find("The end of the answer."), std::string::npos);
    EXPECT_EQ(code_text().find("line_2500"), std::string::npos) << "lines far above are a spacer";
    EXPECT_EQ(code_text().find("line_0001"), std::string::npos);
    const char* dir_env = std::getenv("OMBRIX_SCREENSHOT_DIR");
    const fs::path out = dir_env ? fs::path(dir_env) : fs::temp_directory_path();
    ASSERT_TRUE(tw->save_png((out / "agent_panel_long_code_dark.png").string()));
    update([](AppWindow& win, Cx& cx) { set_theme_id(win, "catppuccin-latte", cx); });
    ASSERT_TRUE(tw->save_png((out / "agent_panel_long_code_light.png").string()));
    update([](AppWindow& win, Cx& cx) { set_theme_id(win, "catppuccin-mocha", cx); });
    tw->draw();

    // The wheel over the block moves the transcript, not the block.
    const auto wheel = [&](float dy) {
        const auto at = tw->center_of("acp-chat-scroll");
        ASSERT_TRUE(at);
        tw->window().dispatch_scroll_wheel({*at, {ui::ScrollDelta::Unit::Pixels, {0, dy}}, {}});
    };
    const float end = w().agent->chat_scroll.offset().y;
    ASSERT_GT(end, 60'000);
    wheel(-end);
    expect_frame_matches_full_rebuild("code top");
    EXPECT_NE(code_text().find("line_0001"), std::string::npos);
    EXPECT_EQ(code_text().find("line_0500"), std::string::npos);
    EXPECT_EQ(code_text().find("line_3000"), std::string::npos);

    wheel(end / 2);
    expect_frame_matches_full_rebuild("code middle");
    const std::string middle = code_text();
    EXPECT_EQ(middle.find("line_0001"), std::string::npos);
    EXPECT_EQ(middle.find("line_3000"), std::string::npos);
    EXPECT_NE(middle.find("line_1500"), std::string::npos);

    // Lines longer than the panel scroll sideways.
    const auto dir = ombrix::testing::process_temp_dir("ombrix_agent_panel_parts");
    ASSERT_TRUE(tw->save_png((dir / "code-before-sideways.png").string()));
    const auto at = tw->center_of("preview-code-body-1");
    ASSERT_TRUE(at);
    EXPECT_TRUE(tw->scroll_at(*at, {ui::ScrollDelta::Unit::Pixels, {80, 0}}));
    ASSERT_TRUE(tw->save_png((dir / "code-sideways.png").string()));
    EXPECT_FALSE(QImage(QString::fromStdString((dir / "code-before-sideways.png").string())) ==
                 QImage(QString::fromStdString((dir / "code-sideways.png").string())));
}

// A keystroke in the prompt draws the panel's window part again and keeps
// the others, painting what a full rebuild paints.
TEST_F(AgentPanelPartsTest, PromptKeystrokeDrawsThePanelAlone) {
    start(RightPanelTab::Ai);
    update(
        [this](AppWindow& win, Cx&) { win.agent->agent_prompt_input.focus.focus(tw->window()); });
    tw->draw();
    for (const char* key : {"h", "i", "space"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(tw->type_keys(key));
        EXPECT_EQ(expect_frame_matches_full_rebuild(std::string("prompt ") + key, true), 3u)
            << "the header, the left sidebar and the editor column are kept";
    }
    EXPECT_EQ(w().editor_text(w().agent->agent_prompt_input, *app), "hi ");
}

// The header's presets follow the plugins folder at the next frame (the
// folder is hidden from the vault's tree and its events); its files are
// read again only when one of them changed.
TEST_F(AgentPanelPartsTest, PresetsFollowThePluginFolderAtTheNextFrame) {
    start(RightPanelTab::Ai);
    const auto presets = [&] {
        size_t n = 0;
        for (const auto& record : tw->window().element_records()) {
            n += record.id.starts_with("acp-preset-");
        }
        return n;
    };
    EXPECT_EQ(presets(), 0u) << "folded behind their chip";
    ASSERT_TRUE(tw->click("acp-presets-toggle"));
    tw->draw();
    EXPECT_EQ(presets(), 5u) << "the built-in presets";
    testing::write_text(vault_dir / ".plugins" / "agent_servers.json",
                        R"([{"id": "mine", "name": "Mine", "command": "mine-acp"}])");
    pump({chunk("a frame")});
    tw->draw();
    EXPECT_EQ(presets(), 6u);
    EXPECT_TRUE(tw->find("acp-preset-mine"));
    // Edited in place by hand.
    testing::write_text(vault_dir / ".plugins" / "agent_servers.json",
                        R"([{"id": "yours", "name": "Yours", "command": "yours-acp"}])");
    pump({chunk("another frame")});
    tw->draw();
    EXPECT_FALSE(tw->find("acp-preset-mine"));
    EXPECT_TRUE(tw->find("acp-preset-yours"));
    fs::remove(vault_dir / ".plugins" / "agent_servers.json");
    pump({chunk("a third frame")});
    tw->draw();
    EXPECT_EQ(presets(), 5u) << "after the file was removed";
}

TEST_F(AgentPanelPartsTest, HiddenPanelAsksForNoFrame) {
    start(RightPanelTab::Outline);
    ASSERT_FALSE(tw->find("acp-panel"));
    ASSERT_FALSE(tw->window().needs_frame());
    pump({chunk("an answer nobody sees yet")});
    EXPECT_FALSE(tw->window().needs_frame());
    // Shown later, the panel has the answer.
    update([](AppWindow& win, Cx& cx) {
        win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
        cx.notify();
    });
    tw->draw();
    ASSERT_TRUE(tw->find("acp-msg-1"));
    EXPECT_NE(tw->find("acp-msg-1")->text.find("an answer nobody sees yet"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::app::agent_panel_parts_test
