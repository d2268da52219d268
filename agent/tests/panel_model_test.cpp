// The panel's model fed by a real connection to the scripted agent: each
// case's event sequence must give exactly these rows and flags.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "agent_fixture.hpp"
#include "ombrix/agent/panel_model.hpp"

namespace ombrix::agent::panel_model_test {
namespace {

using testing::AgentFixture;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Lines appended after this prefix are played only once the test has sent its prompt. The session
// id s1 is the one that update() and permission() write into their messages.
constexpr const char* kHandshake = R"(expect initialize
reply {"protocolVersion":1}
expect session/new
reply {"sessionId":"s1"}
expect session/prompt
)";
// The row the model adds on connecting; the table's expected rows all start with it.
constexpr const char* kConnected = "ACP Agent 已连接，可以开始对话。";
constexpr const char* kEndTurn = R"(reply {"stopReason":"end_turn"})";

// A session/update notification line of the script.
std::string update(const std::string& body) {
    // Doubled braces are fmt's escape for literal ones. The body is pasted in as raw JSON, so it
    // must be a complete object.
    return fmt::format(
        R"(send {{"jsonrpc":"2.0","method":"session/update","params":{{"sessionId":"s1","update":{}}}}})",
        body);
}
// The text goes between JSON quotes without escaping, so a quote, backslash or line break in it
// would break the script line.
std::string message(const std::string& text) {
    return update(fmt::format(
        R"({{"sessionUpdate":"agent_message_chunk","content":{{"type":"text","text":"{}"}}}})",
        text));
}
std::string thought(const std::string& text) {
    return update(fmt::format(
        R"({{"sessionUpdate":"agent_thought_chunk","content":{{"type":"text","text":"{}"}}}})",
        text));
}
// The id serves as the JSON-RPC request id and, after a "p", as the tool call id: permission(10,
// "first") gives 10 and "p10". The agent's log can then be matched to the request by that number.
// Like the other helpers it adds no line feed.
std::string permission(int id, const std::string& title) {
    return fmt::format(
        R"(send {{"jsonrpc":"2.0","id":{},"method":"session/request_permission","params":{{"sessionId":"s1","toolCall":{{"toolCallId":"p{}","title":"{}","kind":"edit"}},"options":[{{"optionId":"once","kind":"allow_once"}},{{"optionId":"always","kind":"allow_always"}},{{"optionId":"no","kind":"reject_once"}}]}}}})",
        id, id, title);
}

// Keeps only role and text, so one comparison covers the content, order and number of the rows.
Rows rows_of(const AcpPanelModel& model) {
    Rows rows;
    for (const auto& m : model.messages) rows.emplace_back(m.role, m.text);
    return rows;
}

std::vector<std::string> permission_titles(const AcpPanelModel& model) {
    std::vector<std::string> titles;
    for (const auto& p : model.pending_permissions) titles.push_back(p.title);
    return titles;
}

// A prompt that fails ends in Error instead of TurnFinished, so the error cases need both to stop
// waiting.
bool is_turn_end(const AcpEvent& e) {
    return std::holds_alternative<AcpEvent::TurnFinished>(e.value) ||
           std::holds_alternative<AcpEvent::Error>(e.value);
}

class PanelPump : public AgentFixture {};

TEST_F(PanelPump, EventSequencesGiveExactRowsAndFlags) {
    struct Case {
        const char* name;
        std::vector<std::string> script;  // after the prompt arrived
        // Asked after the event was applied, so it may judge by the event or by the model's new
        // state.
        std::function<bool(const AcpPanelModel&, const AcpEvent&)> until;
        Rows rows;  // after the "connected" row
        bool busy;
        std::vector<std::string> permissions;
        std::string state;
    };
    auto turn_end = [](const AcpPanelModel&, const AcpEvent& e) { return is_turn_end(e); };
    // This script never answers the prompt, so no turn end comes; the second card ends the wait
    // and busy stays true.
    auto two_requests = [](const AcpPanelModel& m, const AcpEvent&) {
        return m.pending_permissions.size() == 2;
    };
    // True for the connecting state too, which is harmless only because the loop below asks after
    // the prompt was sent.
    auto stopped = [](const AcpPanelModel& m, const AcpEvent&) {
        return !std::holds_alternative<AcpConnectionState::Connected>(m.connection_state.value);
    };
    // In the tool call case the update for t1 carries no title, so the row keeps "Read a.md" and
    // changes above "reading", which came later. The last call has no id and empty fields, and
    // falls back to a default title and "running". In the plan case only high priority gets a tag,
    // the unknown status "odd" is drawn as an open box, and the entry without content is dropped.
    const std::vector<Case> cases = {
        {"chunks merge into one answer",
         {message("Hel"), message("lo"), kEndTurn},
         turn_end,
         {{"assistant", "Hello"}},
         false,
         {},
         "已连接"},
        {"a thought between chunks splits the answer",
         {message("Hel"), thought("hmm"), thought(" so"), message("lo"), kEndTurn},
         turn_end,
         {{"assistant", "Hel"}, {"thought", "hmm so"}, {"assistant", "lo"}},
         false,
         {},
         "已连接"},
        {"a tool call changes its row in place",
         {update(
              R"({"sessionUpdate":"tool_call","toolCallId":"t1","title":"Read a.md","status":"pending"})"),
          message("reading"),
          update(R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed"})"),
          update(R"({"sessionUpdate":"tool_call","title":"","status":""})"), kEndTurn},
         turn_end,
         {{"system", "🔧 工具调用: Read a.md (completed)"},
          {"assistant", "reading"},
          {"system", "🔧 工具调用: 工具调用 (running)"}},
         false,
         {},
         "已连接"},
        {"permission requests wait in order",
         {message("may I?"), permission(10, "first"), permission(11, "second")},
         two_requests,
         {{"assistant", "may I?"}},
         true,
         {"first", "second"},
         "已连接"},
        {"an error ends the turn with its reason",
         {message("part"),
          R"(error {"code":-32603,"message":"Internal error","data":{"message":"quota"}})"},
         turn_end,
         {{"assistant", "part"}, {"system", "⚠️ Prompt 错误: Internal error: quota"}},
         false,
         {},
         "已连接"},
        {"a plan is one row, rewritten as it changes, beside the answer",
         {update(
              R"({"sessionUpdate":"plan","entries":[{"content":"Read a.md","priority":"high","status":"in_progress"},{"content":"Write b.md","priority":"low","status":"pending"}]})"),
          message("working"),
          update(
              R"({"sessionUpdate":"plan","entries":[{"content":"Read a.md","priority":"high","status":"completed"},{"content":"Write b.md","priority":"low","status":"in_progress"},{"content":"Check","status":"odd"},{"priority":"low"}]})"),
          kEndTurn},
         turn_end,
         {{"plan", "☑ Read a.md [high]\n◐ Write b.md\n☐ Check"}, {"assistant", "working"}},
         false,
         {},
         "已连接"},
        {"an error without a message shows the error itself",
         {R"(error {"code":-32603})"},
         turn_end,
         {{"system", R"(⚠️ Prompt 错误: {"code":-32603})"}},
         false,
         {},
         "已连接"},
        {"the agent exits mid-turn",
         {message("bye"), permission(12, "left behind"), "exit 0"},
         stopped,
         {{"assistant", "bye"}},
         false,
         {},
         "未连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so events kept from the previous connection must go before
        // the next one starts.
        forget_events();
        std::string script = kHandshake;
        for (const auto& line : c.script) script += line + "\n";
        start(script);
        AcpPanelModel model;
        bool prompted = false;
        events_until([&](const AcpEvent& e) {
            // Events are applied one at a time, so the stop condition sees the model right after
            // each of them and nothing later gets in.
            apply_events(model, {e});
            // The script waits at "expect session/prompt" until this runs; the flag keeps a later
            // connected state from sending a second prompt.
            if (!prompted && testing::state_label(e) == "已连接") {
                prompted = true;
                EXPECT_TRUE(client.send_prompt("hi"));
                // Set here by the sender of the prompt. Without it the cases that expect false
                // would pass even if no event cleared the flag.
                model.busy = true;
            }
            return prompted && c.until(model, e);
        });
        Rows expected = {{"system", kConnected}};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        // Rows beyond the expected ones are cut for the case that ends the connection; std::min
        // leaves a shorter list as it is, so a missing row still fails.
        Rows actual = rows_of(model);
        // Rows from the ending connection are checked by their state.
        if (c.state == "未连接") actual.resize(std::min(actual.size(), expected.size()));
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(model.busy, c.busy);
        // In the exit case the request "left behind" was never answered, yet its card must be gone
        // with the agent.
        EXPECT_EQ(permission_titles(model), c.permissions);
        EXPECT_EQ(std::string(model.connection_state.label()), c.state);
        client.disconnect();
    }
}

// Stop answers every waiting request (the connection sends "cancelled")
// and clears the cards; an answer removes only its own request.
TEST_F(PanelPump, StopCancelsEveryWaitingRequestAndClearsTheCards) {
    start(std::string(kHandshake) + permission(10, "first") + "\n" + permission(11, "second") +
          "\n" + permission(12, "third") + "\n");
    AcpPanelModel model;
    bool prompted = false;
    events_until([&](const AcpEvent& e) {
        apply_events(model, {e});
        if (!prompted && testing::state_label(e) == "已连接") {
            prompted = true;
            (void)client.send_prompt("hi");
        }
        return model.pending_permissions.size() == 3;
    });
    // The oldest waiting request is the one shown.
    ASSERT_EQ(shown_permission(model)->title, "first");
    // The card answers the request it shows; the newer ones stay.
    client.respond_permission(shown_permission(model)->request_id, "once");
    // The client only sends the answer; the card leaves the model through this separate call. The
    // id is compared as JSON, so it must be the number 10 and not a string.
    permission_answered(model, core::Json(10));
    EXPECT_EQ(permission_titles(model), (std::vector<std::string>{"second", "third"}));
    // Again two steps: cancel_turn works on the connection, after_stop on the model's cards, busy
    // flag and transcript.
    client.cancel_turn();
    after_stop(model);
    EXPECT_EQ(shown_permission(model), nullptr);
    EXPECT_FALSE(model.busy);
    EXPECT_EQ(model.messages.back().text, "已发送停止生成请求 (session/cancel)。");
    // The agent logs from its own process, so the lines must be waited for. Indexes 0 to 2 are
    // taken by initialize, session/new and session/prompt; 3 is the answer to request 10, and 4
    // and 5 are the cancelled answers to 11 and 12 in the order they arrived.
    auto lines = log_lines_at_least(6);
    EXPECT_EQ(
        lines[3],
        R"({"jsonrpc":"2.0","id":10,"result":{"outcome":{"outcome":"selected","optionId":"once"}}})");
    EXPECT_EQ(lines[4],
              R"({"jsonrpc":"2.0","id":11,"result":{"outcome":{"outcome":"cancelled"}}})");
    EXPECT_EQ(lines[5],
              R"({"jsonrpc":"2.0","id":12,"result":{"outcome":{"outcome":"cancelled"}}})");
}

TEST(PanelModel, StateChangesAndDisconnectResetTheChoices) {
    AcpPanelModel model;
    // No connection is involved here; the events are built by hand and applied as one batch.
    apply_events(model, {{AcpEvent::Models{"m1", {{"m1", "One"}, {"m2", "Two"}}}},
                         {AcpEvent::Modes{"ask", {{"ask", "Ask"}}}},
                         {AcpEvent::AuthMethods{{{.id = "oauth", .name = "OAuth"}}}},
                         {AcpEvent::PermissionRequest{.title = "p", .request_id = core::Json(1)}}});
    EXPECT_EQ(model.auth_methods.size(), 1u);
    // The login row is still last although the permission request came after it: a request adds a
    // card but no row.
    EXPECT_EQ(model.messages.back().text,
              "🔐 Agent 需要登录认证（-32000），请点击上方认证按钮完成登录。");
    // Connecting means the login is done, so the offered login methods are cleared.
    auto outcome = apply_events(model, {{AcpEvent::State{{AcpConnectionState::Connected{}}}}});
    EXPECT_TRUE(outcome.connected);
    EXPECT_TRUE(model.auth_methods.empty());
    EXPECT_FALSE(apply_events(model, {}).changed);
    apply_events(model, {{AcpEvent::State{{AcpConnectionState::Failed{"gone"}}}}});
    EXPECT_EQ(model.messages.back().text, "连接错误: gone");
    // The request from the first batch can't outlive the connection that would carry its answer.
    EXPECT_TRUE(model.pending_permissions.empty());
    reset_after_disconnect(model);
    EXPECT_TRUE(model.model_options.empty());
    EXPECT_EQ(model.current_mode, "");
    EXPECT_EQ(model.messages.back().text, "已断开 ACP 会话。");
    // After the transcript was cleared, an update for an old tool call id
    // appends a new row.
    apply_events(model, {{AcpEvent::ToolCall{"t", "Edit", "running"}}});
    clear_transcript(model);
    // Puts back a stale entry whose index 5 lies outside the emptied transcript. The index has to
    // be checked before use, and the new row shows the default title instead of the stored "Edit".
    model.tool_calls["t"] = {.title = "Edit", .status = "running", .index = 5};
    apply_events(model, {{AcpEvent::ToolCall{"t", "", "done"}}});
    EXPECT_EQ(rows_of(model), (Rows{{"system", "🔧 工具调用: 工具调用 (done)"}}));
}

TEST(PanelModel, MermaidBlocks) {
    struct Case {
        const char* text;
        std::optional<std::string> block;
    };
    // The first closed block wins, and text after the word mermaid on the fence line becomes the
    // block's first line. An unclosed or blank block counts as none. In the mixed case "```mermai"
    // opens nothing and the two backticks after Z don't close the block, so they stay in its text.
    // Four backticks still open one, as the last three stand before the word.
    const std::vector<Case> cases = {
        {"a\n```mermaid\ngraph TD\nA-->B\n```\n```mermaid\nB\n```", "graph TD\nA-->B"},
        {"```mermaid\r\nA\r\n```", "A"},
        {"```mermaid flowchart\nA\n```", "flowchart\nA"},
        {"```mermaid\nA never closed", std::nullopt},
        {"```mermaid\n  \n\n```", std::nullopt},
        {"no fence", std::nullopt},
        // Backticks that almost open or close one.
        {"`x` `` ```mermai ```cpp\n``` ```mermaid\nZ\n``\n```", "Z\n``"},
        {"````mermaid\nA\n```", "A"},
        {"```mermaid\nA\n``", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_mermaid_block(c.text), c.block) << c.text;
}

TEST(PanelModel, OptionsFoldingAndTheAttachedNote) {
    std::vector<AcpSelectableOption> options = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    EXPECT_EQ(next_option(options, "b"), "c");
    // Wraps from the last option to the first.
    EXPECT_EQ(next_option(options, "c"), "a");
    // An unknown id counts as the first option, so the next one is "b"; an empty list has no next
    // option at all.
    EXPECT_EQ(next_option(options, "zz"), "b");
    EXPECT_EQ(next_option({{"only", "O"}}, "only"), "only");
    EXPECT_EQ(next_option({}, "x"), std::nullopt);
    EXPECT_EQ(option_name(options, "b"), "B");
    // An id that isn't in the list is shown as it is.
    EXPECT_EQ(option_name(options, "raw"), "raw");
    // Up to 40 rows show while folded, so 41 rows hide one; unfolded, none are hidden.
    EXPECT_EQ(hidden_row_count(40, false), 0u);
    EXPECT_EQ(hidden_row_count(41, false), 1u);
    EXPECT_EQ(hidden_row_count(41, true), 0u);

    std::string note;
    // Each character takes three bytes in UTF-8, so a limit counted in bytes would give a
    // different length from one counted in characters.
    for (int i = 0; i < 4100; ++i) note += "墨";
    auto cut = prompt_with_note("Q", "n.md", note);
    EXPECT_FALSE(cut.withheld);
    EXPECT_NE(cut.prompt.find("参考当前笔记《n.md》：\n```\n"), std::string::npos);
    // 12300 bytes / 4100 gives 3 bytes a character, times 4000 is 12000: the note is cut at 4000
    // characters. The exact sum leaves no room for a mark at the cut.
    EXPECT_EQ(cut.prompt.size(),
              note.size() / 4100 * 4000 +
                  std::string("参考当前笔记《n.md》：\n```\n\n```\n\n问题：Q").size());
    // A note without readable text is passed as nullopt; the prompt still carries the question,
    // and withheld reports that the note is not in it.
    auto locked = prompt_with_note("Q", "secret.md", std::nullopt);
    EXPECT_TRUE(locked.withheld);
    EXPECT_EQ(locked.prompt.find("墨"), std::string::npos);
    EXPECT_NE(locked.prompt.find("问题：Q"), std::string::npos);
}

// A plan after the user's next question starts a row of its own; a
// cleared transcript forgets the plan row.
TEST(PanelModel, PlanRowsFollowTheTurns) {
    AcpPanelModel model;
    auto plan = [](std::string content, std::string status) {
        return AcpEvent{AcpEvent::Plan{{{.content = content, .priority = "", .status = status}}}};
    };
    // Each plan event replaces the whole list, so two in a row leave one row with the later
    // status.
    apply_events(model, {plan("a", "pending"), plan("a", "completed")});
    model.append("user", "next");
    apply_events(model, {plan("b", "in_progress")});
    EXPECT_EQ(rows_of(model), (Rows{{"plan", "☑ a"}, {"user", "next"}, {"plan", "◐ b"}}));
    clear_transcript(model);
    // Before the clear the plan row was at index 2; kept, that index would point past the single
    // row "x". An empty status is drawn as an open box.
    apply_events(model, {{AcpEvent::MessageChunk{"x"}}, plan("c", "")});
    EXPECT_EQ(rows_of(model), (Rows{{"assistant", "x"}, {"plan", "☐ c"}}));
}

// A refreshed value follows its row in place and only when it changed.
TEST(PanelModel, RowCacheRefreshesInPlace) {
    AcpPanelModel model;
    apply_events(model, {{AcpEvent::MessageChunk{"a"}}});
    RowCache<std::string> cache;
    int refreshes = 0;
    auto draw = [&] {
        const auto& m = model.messages[0];
        // The callback runs only when the revision differs from the cached one, and it gets the
        // stored value to change.
        return cache.refresh(0, m.revision, [&](std::string& seen) {
            ++refreshes;
            seen += "|" + m.text;
        });
    };
    EXPECT_EQ(draw(), "|a");
    EXPECT_EQ(draw(), "|a");
    apply_events(model, {{AcpEvent::MessageChunk{"b"}}});
    // The chunk made the row "ab". The old "|a" is still in front, which shows that the value was
    // handed back and not started afresh.
    EXPECT_EQ(draw(), "|a|ab");
    EXPECT_EQ(refreshes, 2);
}

// Only a row whose text changed is built again.
TEST(PanelModel, RowCacheRebuildsOnlyTheGrowingRow) {
    AcpPanelModel model;
    // The thought keeps the two message chunks apart, so this makes three rows.
    apply_events(model, {{AcpEvent::MessageChunk{"a"}},
                         {AcpEvent::ThoughtChunk{"t"}},
                         {AcpEvent::MessageChunk{"b"}}});
    RowCache<std::string> cache;
    int builds = 0;
    auto draw = [&] {
        for (size_t i = 0; i < model.messages.size(); ++i) {
            const auto& m = model.messages[i];
            // Comparing with the current text on every draw catches a stale cached row, while the
            // counter catches needless builds.
            EXPECT_EQ(cache.get(i, m.revision,
                                [&] {
                                    ++builds;
                                    return m.text;
                                }),
                      m.text);
        }
    };
    draw();
    EXPECT_EQ(builds, 3);
    // Joins the last row, making it "bc"; the other two keep their revisions, so only one build is
    // added.
    apply_events(model, {{AcpEvent::MessageChunk{"c"}}});
    draw();
    EXPECT_EQ(builds, 4);
    draw();
    EXPECT_EQ(builds, 4);
    clear_transcript(model);
    // Row indexes start again at 0 after a clear. An entry left from the old row 0 would be
    // returned for the new one if their revisions happened to be equal.
    cache.trim(0);
    apply_events(model, {{AcpEvent::MessageChunk{"new"}}});
    draw();
    EXPECT_EQ(builds, 5);
}

}  // namespace
}  // namespace ombrix::agent::panel_model_test
