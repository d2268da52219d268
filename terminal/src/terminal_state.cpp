/*
 * Keeps the terminal's log, its visibility and the state of the running command. submit answers
 * built-in commands itself and returns Start for others; the caller then reports the new process
 * through command_started, whose id lets apply match later Exited and Killed messages. Changes to
 * the log come with a new revision number. Nothing here locks, so calls from several threads must
 * be serialised by the caller.
 */
#include "ombrix/terminal/terminal_state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "ombrix/core/unicode.hpp"
#include "ombrix/terminal/ansi.hpp"
#include "ombrix/terminal/git_branch.hpp"

namespace ombrix::terminal {

namespace {

constexpr std::string_view kBusyWarning =
    "⚠️ 警告：当前已有命令在运行中，"
    "请等待其结束或点击右上角 [终止] 按钮。";
constexpr std::string_view kBusyWarningEnglish =
    "⚠️ A command is still running: wait for it to end or press [Stop] at the top right.";

// The Chinese text for a Chinese terminal, else the English.
std::string in_language(bool chinese, std::string_view zh, std::string_view en) {
    return std::string(chinese ? zh : en);
}

TerminalLine single(std::string text, Rgb colour, bool bold, TerminalLineKind kind) {
    return TerminalLine{{TerminalSegment{std::move(text), colour, bold}}, kind};
}

// A help row: two blanks, the left column padded to 34 characters, then
// "- " and the description.
std::string help_row(std::string_view left, std::string_view description) {
    std::string row = "  ";
    row += left;
    // The min keeps the unsigned subtraction from wrapping when the left text exceeds 34
    // characters; it then gets no padding. "clear" gets 29 blanks.
    row.append(34 - std::min<size_t>(34, core::char_count(left)), ' ');
    row += "- ";
    row += description;
    return row;
}

// Trailing slashes are removed first because filename() of "/a/notes/" is empty. For "/" the name
// stays empty, so the result is "Vault", as it is for a name that is not valid UTF-8.
std::string folder_name(const std::filesystem::path& root) {
    std::string text = root.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::string name = std::filesystem::path(text).filename().string();
    if (name.empty() || !core::is_valid_utf8(name)) return "Vault";
    return name;
}

// Output lines the queue let go stand in the log as placeholders until
// newer lines push them out; they never show.
bool is_placeholder(const TerminalLine& line) {
    return line.segments.empty();
}

}  // namespace

TerminalLine echo_line(std::string_view command, const std::filesystem::path& vault_root) {
    return TerminalLine{{
                            {"➜ ", 0xa6e3a1, true},
                            {fmt::format("{} ", folder_name(vault_root)), 0x89b4fa, true},
                            {"$ ", 0x6c7086, false},
                            {std::string(command), 0xcdd6f4, false},
                        },
                        TerminalLineKind::Input};
}

// The branch is read again on each call, but the greeting is added only to an empty log, so it
// returns when the terminal is shown after a clear.
void TerminalState::show(const std::filesystem::path& vault_root) {
    visible = true;
    git_branch = detect_git_branch(vault_root);
    if (!lines.empty()) return;
    ++revision;
    // The format text is chosen at run time, which is why it goes through fmt::runtime without a
    // compile-time check: both translations must keep exactly one {}.
    lines.push_back(TerminalLine{
        {
            {fmt::format(fmt::runtime(in_language(chinese, "Ombrix 内置终端 · 当前工作区: {}",
                                                  "Ombrix terminal · workspace: {}")),
                         folder_name(vault_root)),
             0x89b4fa, true},
            {in_language(chinese, " (输入 help 查看常用命令，输入 clear 清屏)",
                         " (type help for common commands, clear to clear)"),
             0x6c7086, false},
        },
        TerminalLineKind::System});
}

// The built-in commands are handled before the running check, so clear, exit, pwd and help also
// work while a process is active. Blank input returns a default result and leaves the log and
// revision alone.
SubmitResult TerminalState::submit(std::string_view text, const std::filesystem::path& vault_root) {
    std::string_view command = core::trim(text);
    if (command.empty()) return {};
    ++revision;
    lines.push_back(echo_line(command, vault_root));
    if (command == "clear" || command == "cls") {
        // This also removes the echo pushed just above, leaving the log empty.
        lines.clear();
        return {SubmitAction::Handled, {}};
    }
    if (command == "exit") {
        // Only hides the terminal: the log and a running command are left as they are.
        visible = false;
        return {SubmitAction::Handled, {}};
    }
    if (command == "pwd") {
        lines.push_back(single(vault_root.string(), 0x89dceb, false, TerminalLineKind::Stdout));
        return {SubmitAction::Handled, {}};
    }
    if (command == "help") {
        constexpr auto kSystem = TerminalLineKind::System;
        const bool zh = chinese;
        lines.push_back(single(
            in_language(zh, "Ombrix 交互式内置终端常用说明:", "Ombrix terminal, common commands:"),
            0xf9e2af, true, kSystem));
        lines.push_back(single(help_row("git status / git diff / git log",
                                        in_language(zh, "Vault 版本控制与工作区状态",
                                                    "The vault's version control and status")),
                               0xa6adc8, false, kSystem));
        lines.push_back(single(help_row("clear", in_language(zh, "清空当前终端输出屏幕",
                                                             "Clear the terminal's output")),
                               0xa6adc8, false, kSystem));
        lines.push_back(
            single(help_row("pwd", in_language(zh, "输出当前 Vault 根目录绝对路径",
                                               "Print the vault folder's absolute path")),
                   0xa6adc8, false, kSystem));
        lines.push_back(
            single(in_language(zh, "  快捷键: Ctrl+` 或 Ctrl+J 随时呼出 / 收起终端抽屉",
                               "  Keys: Ctrl+` or Ctrl+J show / hide the terminal drawer"),
                   0x89b4fa, false, kSystem));
        return {SubmitAction::Handled, {}};
    }
    if (running) {
        lines.push_back(single(std::string(chinese ? kBusyWarning : kBusyWarningEnglish), 0xf9e2af,
                               false, TerminalLineKind::Stderr));
        return {SubmitAction::Handled, {}};
    }
    // running is not set here. command_started must be called before the next submit, or that one
    // gets Start as well.
    return {SubmitAction::Start, std::string(command)};
}

void TerminalState::command_started(CommandId id) {
    running = true;
    kill_target = id;
}

// Hands out the id once; a second call returns nullopt. Since kill_target is then empty, the later
// Killed or Exited message of this command matches nothing and cannot end a command started in the
// meantime.
std::optional<CommandId> TerminalState::take_kill_target() {
    running = false;
    return std::exchange(kill_target, std::nullopt);
}

void TerminalState::clear() {
    ++revision;
    lines.clear();
}

// The log can exceed kMaxLogLines, because submit and the end notices push without trimming.
// Output then replaces lines one for one and the log keeps its length, so up to lines.size()
// pending lines could still be displayed; a lower queue limit would lose some of them.
size_t TerminalState::pending_line_limit() const {
    return std::max(kMaxLogLines, lines.size());
}

Redraw TerminalState::apply(std::deque<TerminalMsg>&& messages,
                            const std::filesystem::path& vault_root) {
    if (messages.empty()) return Redraw::No;
    ++revision;
    bool placeholders = false;
    // Removes at most one old line per new one, so a log already over the limit stays at its
    // length instead of shrinking.
    auto append_output = [&](TerminalLine&& line) {
        lines.push_back(std::move(line));
        if (lines.size() > kMaxLogLines) lines.pop_front();
    };
    // An empty kill_target equals no id, and a late message from an earlier command does not match
    // the current one, so neither clears running.
    auto end_if_current = [&](CommandId command) {
        if (kill_target == command) {
            running = false;
            kill_target.reset();
        }
    };
    for (auto& message : messages) {
        if (auto* line = std::get_if<msg::Line>(&message)) {
            append_output(
                TerminalLine{parse_ansi_line(line->text, default_colour(line->kind)), line->kind});
        } else if (auto* dropped = std::get_if<msg::LinesDropped>(&message)) {
            // As if that many lines had been appended: the same old lines go.
            const size_t old = lines.size();
            const size_t kept =
                old >= kMaxLogLines ? old : std::min(old + dropped->count, kMaxLogLines);
            const size_t removed = old + dropped->count - kept;
            const size_t removed_old = std::min(old, removed);
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(removed_old));
            const size_t stand_ins = dropped->count - (removed - removed_old);
            lines.insert(lines.end(), stand_ins, TerminalLine{{}, TerminalLineKind::Stdout});
            placeholders = placeholders || stand_ins > 0;
        } else if (std::holds_alternative<msg::Started>(message)) {
            git_branch = detect_git_branch(vault_root);
        } else if (auto* exited = std::get_if<msg::Exited>(&message)) {
            end_if_current(exited->command);
            // The command may have switched branches, so the name is read again once it ends.
            git_branch = detect_git_branch(vault_root);
            if (exited->code && *exited->code != 0) {
                // Pushed directly rather than through append_output, so a notice displaces no
                // output line. A zero or absent exit code adds none.
                lines.push_back(single(
                    fmt::format(fmt::runtime(in_language(chinese, "[进程已结束，退出代码: {}]",
                                                         "[process ended, exit code: {}]")),
                                *exited->code),
                    0xf38ba8, false, TerminalLineKind::System));
            }
        } else if (auto* killed = std::get_if<msg::Killed>(&message)) {
            end_if_current(killed->command);
            lines.push_back(single(in_language(chinese, "[已终止该命令进程]", "[command stopped]"),
                                   0xf9e2af, false, TerminalLineKind::System));
        }
    }
    if (placeholders) std::erase_if(lines, is_placeholder);
    return Redraw::Yes;
}

}  // namespace ombrix::terminal
