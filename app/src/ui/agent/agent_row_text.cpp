/*
 * Turns a stored transcript row into the text the panel draws, leaving the message itself
 * untouched. A system row is tried against a fixed list of Chinese patterns; the first that fits
 * yields a key and its placeholder values, and the key is then formatted anew through the window's
 * registry. A message carried inside a notice goes through the same two steps with its own key
 * list before the outer text is put together.
 */
#include "ui/agent/agent_row_text.hpp"

#include <fmt/core.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "i18n/text_template.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"

namespace ombrix::app {

namespace {

// The client's rows, most particular first: "⚠️ {message}" would read the
// login warnings too, and "请输入 {variable}" the empty command line.
constexpr std::array<std::string_view, 29> kRowKeys = {
    "connected",
    "connection_error",
    "login_needed",
    "login_link",
    "disconnected",
    "stop_sent",
    "tool_call_untitled",
    "tool_call",
    "not_connected",
    "not_started",
    "empty_command",
    "enter_value",
    "not_a_web_link",
    "launching",
    "note_withheld",
    "login_no_terminal_command",
    "login_terminal_about",
    "login_terminal_failed",
    "login_terminal_started",
    "login_needs_key",
    "login_needs_variable",
    "login_restarting",
    "login_started",
    "canvas_none",
    "canvas_unreadable",
    "canvas_write_failed",
    "canvas_written",
    "canvas_plugin_failed",
    "new_session",
};
// What the connection reports inside "连接错误: …" and "⚠️ …".
constexpr std::array<std::string_view, 5> kMessageKeys = {
    "start_failed", "auth_failed", "prompt_error", "new_session_failed", "send_failed",
};

std::string key_of(std::string_view name) {
    return fmt::format("sidebar.agent.notice.{}", name);
}

// The key and values `text` was written with, among `keys`, read against
// the built-in Chinese pack.
template <size_t N>
std::optional<std::pair<std::string, TemplateValues>> read_back(
    const I18nRegistry& i18n, const std::array<std::string_view, N>& keys, std::string_view text) {
    // The first pack is taken as the Chinese one, so the registry must hold at least one pack and
    // keep Chinese in front.
    const LocalePack& chinese = i18n.packs().front();
    for (std::string_view name : keys) {
        std::string key = key_of(name);
        const SharedText* pattern = chinese.find(key);
        // A key the pack lacks is passed over, so its rows fall through to a later pattern or stay
        // as written.
        if (!pattern) continue;
        if (auto values = match_template(pattern->view(), text)) {
            return std::make_pair(std::move(key), std::move(*values));
        }
    }
    return std::nullopt;
}

std::string say(const I18nRegistry& i18n, const std::string& key, const TemplateValues& values) {
    std::vector<TextArg> args;
    args.reserve(values.size());
    for (const auto& [name, value] : values) args.emplace_back(name, value);
    return i18n.tf(key, args);
}

}  // namespace

std::string agent_row_text(const AppWindow& w, const agent::AcpChatMessage& message) {
    // Other roles leave before matching, so a user's prompt that happens to read like a notice is
    // not reworded.
    if (message.role != "system") return message.text;
    const I18nRegistry& i18n = w.appearance->i18n;
    if (message.text == kAgentGreeting) return i18n.t("sidebar.agent.greeting").str();
    auto found = read_back(i18n, kRowKeys, message.text);
    // The agent's errors ("⚠️ {message}") last: the client's own warnings
    // start the same way.
    if (!found) found = read_back(i18n, std::array<std::string_view, 1>{"error"}, message.text);
    // A system row that fits no pattern is shown in its stored wording.
    if (!found) return message.text;
    // Only the value named "message" can hold a second notice. It is replaced in place, so the
    // final call puts the translated inner text inside the translated outer one; a message that
    // matches nothing stays as it was.
    for (auto& [name, value] : found->second) {
        if (name != "message") continue;
        if (auto inner = read_back(i18n, kMessageKeys, value)) {
            value = say(i18n, inner->first, inner->second);
        }
    }
    return say(i18n, found->first, found->second);
}

}  // namespace ombrix::app
