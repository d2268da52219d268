/*
 * Checks the terminal's state and queue without running a process: the messages a command would
 * send are built by hand and passed to apply, while typed input goes through submit. submit
 * handles built-ins itself or returns Start, after which the caller reports the command's id with
 * command_started; that id decides whether a later notice ends the running command. The queue
 * tests check that bounding the pending lines leaves the same log as applying all of them, with
 * the limit refreshed from the state after a drain.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ombrix/core/unicode.hpp"
#include "ombrix/terminal/terminal_queue.hpp"
#include "ombrix/terminal/terminal_state.hpp"

namespace terminal_state_test {

using namespace ombrix::terminal;
namespace fs = std::filesystem;

namespace {

const fs::path kRoot = "/home/u/Notes";
const std::string kBusyWarning =
    "⚠️ 警告：当前已有命令在运行中，"
    "请等待其结束或点击右上角 [终止] 按钮。";

std::string text_of(const TerminalLine& line) {
    std::string out;
    for (const auto& s : line.segments) out += s.text;
    return out;
}

// Kind and text of every line, for readable failures.
std::vector<std::string> described(const TerminalState& state) {
    std::vector<std::string> out;
    for (const auto& line : state.lines) {
        // The kind is printed as its number, so a System line begins with "3:".
        out.push_back(std::to_string(static_cast<int>(line.kind)) + ":" + text_of(line));
    }
    return out;
}

std::deque<TerminalMsg> messages(std::initializer_list<TerminalMsg> list) {
    return list;
}

}  // namespace

TEST(TerminalStateTest, BuiltinsTable) {
    struct Case {
        // Built-in names are matched after trimming and by exact case: " help " is handled here,
        // while HELP is handed back to be started as a command.
        const char* input;
        // Built-ins such as cls and pwd still work while a command runs; ls -la is echoed and then
        // refused with the busy warning.
        bool running;
        SubmitAction action;
        std::vector<std::string> log;  // texts after the submit
        bool visible_after;
    } cases[] = {
        {"", false, SubmitAction::Ignored, {}, true},
        {"  \t ", false, SubmitAction::Ignored, {}, true},
        {" help ",
         false,
         SubmitAction::Handled,
         {"➜ Notes $ help", "Ombrix 交互式内置终端常用说明:",
          "  git status / git diff / git log   - Vault 版本控制与工作区状态",
          "  clear                             - 清空当前终端输出屏幕",
          "  pwd                               - 输出当前 Vault 根目录绝对路径",
          "  快捷键: Ctrl+` 或 Ctrl+J 随时呼出 / 收起终端抽屉"},
         true},
        {"HELP", false, SubmitAction::Start, {"➜ Notes $ HELP"}, true},
        {"clear", false, SubmitAction::Handled, {}, true},
        {"cls", true, SubmitAction::Handled, {}, true},
        {"exit", false, SubmitAction::Handled, {"➜ Notes $ exit"}, false},
        {"pwd", true, SubmitAction::Handled, {"➜ Notes $ pwd", "/home/u/Notes"}, true},
        {"ls -la", true, SubmitAction::Handled, {"➜ Notes $ ls -la", kBusyWarning}, true},
        {" git status ", false, SubmitAction::Start, {"➜ Notes $ git status"}, true},
    };
    for (const auto& c : cases) {
        TerminalState state;
        state.visible = true;
        state.running = c.running;
        SubmitResult r = state.submit(c.input, kRoot);
        EXPECT_EQ(r.action, c.action) << c.input;
        std::vector<std::string> log;
        for (const auto& line : state.lines) log.push_back(text_of(line));
        EXPECT_EQ(log, c.log) << c.input;
        EXPECT_EQ(state.visible, c.visible_after) << c.input;
        EXPECT_EQ(state.running, c.running) << c.input;  // submit never starts by itself
        if (r.action == SubmitAction::Start) {
            EXPECT_EQ(r.command, std::string(ombrix::core::trim(c.input)));
        }
    }
}

// In English every line the terminal writes itself is English: the banner,
// the help, the busy warning and the notices of ended and stopped commands.
TEST(TerminalStateTest, EnglishTerminalWritesNoChinese) {
    TerminalState state;
    state.chinese = false;
    state.show(kRoot);
    state.submit("help", kRoot);
    state.running = true;
    state.kill_target = CommandId{7};
    state.submit("ls", kRoot);
    state.apply(messages({msg::Exited{CommandId{7}, 2}, msg::Killed{CommandId{8}}}), kRoot);
    std::vector<std::string> log = described(state);
    // One banner, six lines for help with its echo, two for the refused ls and two notices. The
    // Killed for command 8 is written although the running command was 7.
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(text_of(state.lines[0]),
              "Ombrix terminal · workspace: Notes (type help for common commands, clear to clear)");
    EXPECT_EQ(text_of(state.lines[6]), "  Keys: Ctrl+` or Ctrl+J show / hide the terminal drawer");
    EXPECT_EQ(text_of(state.lines.back()), "[command stopped]");
    for (const std::string& line : log) {
        // In UTF-8 the characters U+4000 to U+9FFF, which include the common Chinese ideographs,
        // begin with bytes 0xe4 to 0xe9. The echo's arrow and the banner's middle dot begin with
        // other bytes and pass. The byte is read as unsigned because a signed char would be
        // negative here and match nothing.
        for (unsigned char c : line) EXPECT_FALSE(c >= 0xe4 && c <= 0xe9) << line;
    }
}

TEST(TerminalStateTest, EchoAndBuiltinStyles) {
    TerminalState state;
    state.submit("pwd", kRoot);
    const TerminalLine& echo = state.lines[0];
    EXPECT_EQ(echo.kind, TerminalLineKind::Input);
    EXPECT_EQ(echo.segments, (std::vector<TerminalSegment>{{"➜ ", 0xa6e3a1, true},
                                                           {"Notes ", 0x89b4fa, true},
                                                           {"$ ", 0x6c7086, false},
                                                           {"pwd", 0xcdd6f4, false}}));
    EXPECT_EQ(state.lines[1].segments[0].colour, 0x89dceb);
    EXPECT_EQ(state.lines[1].kind, TerminalLineKind::Stdout);
    // The help rows put their dash at character 36.
    state.submit("help", kRoot);
    for (size_t i = 4; i <= 6; ++i) {
        const std::string& row = state.lines[i].segments[0].text;
        // The match starts at the space, so adding one gives the dash. With no match, npos plus
        // one wraps to 0 and the check for 36 fails.
        size_t dash = row.find(" - ") + 1;
        EXPECT_EQ(ombrix::core::char_count(row.substr(0, dash)), 36u) << row;
    }
    // The root of the file system has no name.
    TerminalState at_root;
    at_root.submit("x", "/");
    EXPECT_EQ(at_root.lines[0].segments[1].text, "Vault ");
    TerminalState trailing;
    // std::filesystem gives an empty filename for a path ending in a slash, so the name has to
    // come from the part before it.
    trailing.submit("x", "/home/u/Notes/");
    EXPECT_EQ(trailing.lines[0].segments[1].text, "Notes ");
}

TEST(TerminalStateTest, ExitNoticesAndRunningFlag) {
    TerminalState state;
    state.command_started(1);
    state.apply(messages({msg::Line{1, "\x1b[32mok", TerminalLineKind::Stdout},
                          msg::Line{1, "bad", TerminalLineKind::Stderr}, msg::Exited{1, 1}}),
                kRoot);
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.kill_target);
    ASSERT_EQ(state.lines.size(), 3u);
    EXPECT_EQ(state.lines[0].segments[0].colour, 0xa6e3a1);
    // Stderr text with no colour of its own gets the error colour; the line above keeps the one
    // its escape sequence set.
    EXPECT_EQ(state.lines[1].segments[0].colour, 0xf38ba8);
    EXPECT_EQ(state.lines[2].segments,
              (std::vector<TerminalSegment>{{"[进程已结束，退出代码: 1]", 0xf38ba8, false}}));
    EXPECT_EQ(state.lines[2].kind, TerminalLineKind::System);

    // Code 0 and a signal add no notice.
    state.command_started(2);
    state.apply(messages({msg::Exited{2, 0}}), kRoot);
    state.command_started(3);
    state.apply(messages({msg::Exited{3, std::nullopt}}), kRoot);
    EXPECT_EQ(state.lines.size(), 3u);
    EXPECT_EQ(state.apply({}, kRoot), Redraw::No);
}

TEST(TerminalStateTest, LateNoticeOfAKilledCommandLeavesTheNewOneRunning) {
    TerminalState state;
    state.command_started(1);
    // Taking the target clears the running flag at once, before a notice arrives, so command 2 can
    // start while command 1 is still ending.
    EXPECT_EQ(state.take_kill_target(), 1u);
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.take_kill_target(), std::nullopt);  // one kill per command
    state.command_started(2);
    // Both notices carry id 1 while the kill target is 2, so they write their lines and leave the
    // running flag alone.
    state.apply(messages({msg::Killed{1}, msg::Exited{1, 137}}), kRoot);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.kill_target, 2u);
    ASSERT_EQ(state.lines.size(), 2u);
    EXPECT_EQ(text_of(state.lines[0]), "[已终止该命令进程]");
    EXPECT_EQ(state.lines[0].segments[0].colour, 0xf9e2af);
    EXPECT_EQ(text_of(state.lines[1]), "[进程已结束，退出代码: 137]");
    // The new command is still killable and its own notice ends it.
    state.apply(messages({msg::Killed{2}}), kRoot);
    EXPECT_FALSE(state.running);
}

TEST(TerminalStateTest, OutputTrimsTheLogButNoticesDoNot) {
    TerminalState state;
    // Each pwd writes an echo and an answer, and submit does not trim, so the log can grow past
    // 1,500 lines.
    for (int i = 0; i < 1600; ++i) state.submit("pwd", kRoot);  // 3,200 built-in lines
    ASSERT_EQ(state.lines.size(), 3200u);
    state.apply(messages({msg::Line{1, "a", TerminalLineKind::Stdout}}), kRoot);
    // A log already over 1,500 lines is not cut down to that size; output only keeps it from
    // growing, so one line leaves at the front.
    EXPECT_EQ(state.lines.size(), 3200u);  // one in, one out
    EXPECT_EQ(text_of(state.lines.back()), "a");
    state.clear();
    std::deque<TerminalMsg> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(msg::Line{1, std::to_string(i), TerminalLineKind::Stdout});
    state.apply(std::move(many), kRoot);
    ASSERT_EQ(state.lines.size(), 1500u);
    EXPECT_EQ(text_of(state.lines.front()), "500");
}

// Whatever the queue lets go while the window lags, the log comes out as
// if every line had been applied.
TEST(TerminalStateTest, DroppedLinesLeaveTheSameLog) {
    struct Case {
        // log_before counts pwd submits, which write two lines each: 1499 of them make a log of
        // 2,998 lines before output arrives.
        size_t log_before, lines;
        size_t drain_every;  // lines pushed between drains (0: one drain at the end)
        size_t batch;        // lines pushed at once
    } cases[] = {{0, 5000, 0, 1},        {10, 1600, 0, 1},     {1499, 3000, 700, 1},
                 {2500, 9000, 0, 1},     {0, 1400, 0, 1},      {0, 9000, 0, 2000},
                 {10, 6000, 1000, 1700}, {1600, 3000, 0, 500}, {1499, 8000, 333, 3100}};
    for (const auto& c : cases) {
        TerminalState direct, queued;
        for (size_t i = 0; i < c.log_before; ++i) {
            direct.submit("pwd", kRoot);
            queued.submit("pwd", kRoot);
        }
        TerminalQueue queue;
        // A log longer than 1,500 lines keeps its length when output comes in, so the queue must
        // hold that many pending lines; a smaller bound would lose lines that direct keeps.
        queue.set_line_limit(queued.pending_line_limit());
        std::deque<TerminalMsg> all;
        std::vector<msg::Line> batch;
        for (size_t i = 0; i < c.lines; ++i) {
            msg::Line line{7, "line " + std::to_string(i), TerminalLineKind::Stdout};
            all.push_back(line);
            batch.push_back(line);
            // The batch is also flushed at the middle line, so the lines before the Exited enter
            // the queue ahead of it, in the same order as in all.
            if (batch.size() == c.batch || i == c.lines / 2) {
                queue.push_lines(std::move(batch));
                // A moved-from vector has unspecified contents, so it is emptied before reuse.
                batch.clear();
            }
            if (i == c.lines / 2) {
                all.push_back(msg::Exited{7, 2});
                queue.push(msg::Exited{7, 2});
            }
            if (c.drain_every != 0 && i % c.drain_every == 0) {
                queued.apply(queue.drain(), kRoot);
                queue.set_line_limit(queued.pending_line_limit());
            }
        }
        queue.push_lines(std::move(batch));
        direct.apply(std::move(all), kRoot);
        queued.apply(queue.drain(), kRoot);
        EXPECT_EQ(described(queued), described(direct))
            << c.log_before << " " << c.lines << " " << c.batch;
        // described leaves out colours and bold, so the lines are compared whole as well.
        EXPECT_TRUE(queued.lines == direct.lines);
    }
}

TEST(TerminalQueueTest, BoundsPendingLinesAndWakesOncePerBatch) {
    TerminalQueue queue;
    int wakeups = 0;
    queue.set_wakeup([&] { ++wakeups; });
    std::vector<msg::Line> big;
    for (int i = 0; i < 10000; ++i) big.push_back({1, std::to_string(i), TerminalLineKind::Stdout});
    queue.push(msg::Started{1, 42});
    queue.push_lines(std::move(big));
    queue.push(msg::Exited{1, 0});
    // Three pushes give one wakeup because only the first found the queue empty. The drain below
    // arms it again, so the Killed brings the second.
    EXPECT_EQ(wakeups, 1);
    auto drained = queue.drain();
    // One Started, one LinesDropped standing where the lost lines were, the newest 1,500 lines and
    // the Exited; 8,500 dropped and 1,500 kept make up the 10,000 pushed.
    ASSERT_EQ(drained.size(), 1u + 1u + 1500u + 1u);
    EXPECT_TRUE(std::holds_alternative<msg::Started>(drained[0]));
    EXPECT_EQ(std::get<msg::LinesDropped>(drained[1]).count, 8500u);
    EXPECT_EQ(std::get<msg::Line>(drained[2]).text, "8500");
    EXPECT_TRUE(std::holds_alternative<msg::Exited>(drained.back()));
    queue.push(msg::Killed{1});
    EXPECT_EQ(wakeups, 2);
}

TEST(TerminalStateTest, ShowingWritesTheBannerOnlyOnAnEmptyLog) {
    TerminalState state;
    const uint64_t before = state.revision;
    state.show(kRoot);
    EXPECT_TRUE(state.visible);
    ASSERT_EQ(state.lines.size(), 1u);
    EXPECT_EQ(state.lines[0].kind, TerminalLineKind::System);
    EXPECT_EQ(state.lines[0].segments,
              (std::vector<TerminalSegment>{
                  {"Ombrix 内置终端 · 当前工作区: Notes", 0x89b4fa, true},
                  {" (输入 help 查看常用命令，输入 clear 清屏)", 0x6c7086, false}}));
    EXPECT_GT(state.revision, before);

    state.visible = false;
    state.show(kRoot);  // shown again: the log already holds the banner
    EXPECT_EQ(state.lines.size(), 1u);

    // Clearing removes the banner along with the rest, so the next show finds an empty log and
    // writes it again.
    state.submit("clear", kRoot);
    EXPECT_TRUE(state.lines.empty());
    state.show(kRoot);
    EXPECT_EQ(described(state),
              (std::vector<std::string>{"3:Ombrix 内置终端 · 当前工作区: Notes (输入 help "
                                        "查看常用命令，输入 clear 清屏)"}));
}
}  // namespace terminal_state_test
