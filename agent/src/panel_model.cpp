/*
 * Folds the agent's events into the panel's model and derives from it the texts and choices that
 * the panel shows. apply_events hands a batch, in order, to EventApplier, which overwrites
 * connection state, option lists and flags, and adds or rewrites transcript rows. New rows go
 * through AcpPanelModel::append, and rows rewritten in place draw from the same revision counter.
 * tool_calls and plan_row hold indices into `messages`, so clearing the rows must clear them too.
 * The remaining functions cover actions such as a stop or a disconnect, and lookups on texts and
 * options.
 */
#include "ombrix/agent/panel_model.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "ombrix/core/unicode.hpp"

namespace ombrix::agent {

namespace {

// Shared by tool_call_text, which writes it, and is_tool_call_row, which recognises rows by it, so
// a change here reaches both.
constexpr std::string_view kToolCallPrefix = "🔧 工具调用:";
constexpr size_t kShownRows = 40;
// Counted in characters, not bytes: 4000 Chinese characters of three bytes each give an excerpt of
// 12000 bytes.
constexpr size_t kNoteExcerptChars = 4000;

// The first `count` characters (Unicode scalar values) of `text`.
std::string_view leading_chars(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
        // Takes the lead byte, then its continuation bytes (10xxxxxx), so the cut never splits a
        // character. For "a笔b" and a count of 2, `i` goes to 1, then past the three bytes of 笔 to
        // 4.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Where `needle` first starts in `text`, as `std::string_view::find` says.
// The panel asks this of a streaming answer's whole text in every frame;
// memmem skips through text full of backticks several times faster than a
// search that stops at each one.
size_t find_text(std::string_view text, std::string_view needle) {
    const void* at = ::memmem(text.data(), text.size(), needle.data(), needle.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data())
              : std::string_view::npos;
}

// Appends `text` to the last row when it has `role`, else starts a row.
void stream_into(AcpPanelModel& model, std::string_view role, std::string text) {
    // Chunks join only while the last row has the same role: a thought or tool row in between
    // makes the next answer chunk start a row of its own.
    if (!model.messages.empty() && model.messages.back().role == role) {
        AcpChatMessage& last = model.messages.back();
        last.text += text;
        last.revision = model.next_revision++;
        return;
    }
    model.append(std::string(role), std::move(text));
}

// Rewrites the row of a known call id, else adds a row and remembers its index. Empty fields of an
// update keep the stored title or status: after "Read file" and "running", an update that brings
// just "completed" yields "Read file (completed)" behind the prefix. A call without an id cannot
// be found again, so it gets a new row each time.
void apply_tool_call(AcpPanelModel& model, const AcpEvent::ToolCall& call) {
    if (!call.id.empty()) {
        auto found = model.tool_calls.find(call.id);
        if (found != model.tool_calls.end() && found->second.index < model.messages.size()) {
            AcpToolCallEntry& entry = found->second;
            if (!call.title.empty()) entry.title = call.title;
            if (!call.status.empty()) entry.status = call.status;
            AcpChatMessage& row = model.messages[entry.index];
            row.role = "system";
            row.text = tool_call_text(entry.title, entry.status);
            row.revision = model.next_revision++;
            return;
        }
    }
    std::string title = call.title.empty() ? "工具调用" : call.title;
    std::string status = call.status.empty() ? "running" : call.status;
    size_t index = model.append("system", tool_call_text(title, status));
    if (!call.id.empty()) {
        // The map may still hold this id with an index that no longer fits the transcript;
        // insert_or_assign replaces such an entry, where a plain insert would keep it.
        model.tool_calls.insert_or_assign(
            call.id, AcpToolCallEntry{.title = title, .status = status, .index = index});
    }
}

// A newer plan of the same turn rewrites the plan row in place; the first
// plan after a question starts a row of its own.
void apply_plan(AcpPanelModel& model, const AcpEvent::Plan& plan) {
    std::string text = plan_text(plan.entries);
    if (model.plan_row && *model.plan_row < model.messages.size() &&
        model.messages[*model.plan_row].role == "plan") {
        // A question below the plan row closes that plan: with the plan at row 3 and a user row at
        // 5, the next plan is appended and row 3 stays as it is.
        auto after = model.messages.begin() + static_cast<std::ptrdiff_t>(*model.plan_row) + 1;
        const bool asked_since = std::any_of(after, model.messages.end(),
                                             [](const auto& m) { return m.role == "user"; });
        if (!asked_since) {
            AcpChatMessage& row = model.messages[*model.plan_row];
            row.text = std::move(text);
            row.revision = model.next_revision++;
            return;
        }
    }
    model.plan_row = model.append("plan", std::move(text));
}

struct EventApplier {
    AcpPanelModel& model;
    PumpOutcome& outcome;

    void operator()(AcpEvent::State& e) {
        model.connection_state = std::move(e.state);
        // Visits the model's copy, since `e.state` has been moved from. States without a branch
        // here are just stored.
        std::visit(
            [&](auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, AcpConnectionState::NotConnected>) {
                    // These are the fields that reset_after_disconnect clears as well, so a field
                    // added to one belongs in the other. The transcript stays.
                    model.auth_methods.clear();
                    model.available_commands.clear();
                    model.busy = false;
                    model.current_model.clear();
                    model.model_options.clear();
                    model.current_mode.clear();
                    model.mode_options.clear();
                    model.pending_permissions.clear();
                    model.login_link.reset();
                } else if constexpr (std::is_same_v<S, AcpConnectionState::Connected>) {
                    model.auth_methods.clear();
                    model.login_link.reset();
                    outcome.connected = true;
                    model.append("system", "ACP Agent 已连接，可以开始对话。");
                } else if constexpr (std::is_same_v<S, AcpConnectionState::Failed>) {
                    model.auth_methods.clear();
                    model.busy = false;
                    // A failed connection answers nothing more.
                    model.pending_permissions.clear();
                    model.login_link.reset();
                    model.append("system", fmt::format("连接错误: {}", s.message));
                }
            },
            model.connection_state.value);
    }
    void operator()(AcpEvent::AuthMethods& e) {
        model.auth_methods = std::move(e.methods);
        model.append("system", "🔐 Agent 需要登录认证（-32000），请点击上方认证按钮完成登录。");
    }
    void operator()(AcpEvent::AvailableCommands& e) {
        model.available_commands = std::move(e.commands);
    }
    void operator()(AcpEvent::Models& e) {
        model.current_model = std::move(e.current);
        model.model_options = std::move(e.options);
    }
    void operator()(AcpEvent::Modes& e) {
        model.current_mode = std::move(e.current);
        model.mode_options = std::move(e.options);
    }
    void operator()(AcpEvent::ModeChanged& e) { model.current_mode = std::move(e.mode_id); }
    void operator()(AcpEvent::ThoughtChunk& e) { stream_into(model, "thought", std::move(e.text)); }
    void operator()(AcpEvent::MessageChunk& e) {
        stream_into(model, "assistant", std::move(e.text));
    }
    void operator()(AcpEvent::ToolCall& e) { apply_tool_call(model, e); }
    void operator()(AcpEvent::Plan& e) { apply_plan(model, e); }
    void operator()(AcpEvent::TurnFinished&) { model.busy = false; }
    void operator()(AcpEvent::PermissionRequest& e) {
        model.pending_permissions.push_back(std::move(e));
    }
    void operator()(AcpEvent::Error& e) {
        model.busy = false;
        model.append("system", fmt::format("⚠️ {}", e.text));
    }
    void operator()(AcpEvent::LoginLink& e) {
        model.append("system", fmt::format("🔗 Agent 请求打开登录链接：{}", e.url));
        model.login_link = std::move(e);
    }
};

}  // namespace

// Returns the new row's index, which callers may keep for later rewrites. The revision comes from
// a counter that clear_transcript leaves alone, so rows added after a clear do not repeat earlier
// numbers.
size_t AcpPanelModel::append(std::string role, std::string text) {
    messages.push_back(AcpChatMessage{
        .role = std::move(role), .text = std::move(text), .revision = next_revision++});
    return messages.size() - 1;
}

PumpOutcome apply_events(AcpPanelModel& model, std::vector<AcpEvent> events) {
    PumpOutcome outcome;
    if (events.empty()) return outcome;
    // A non-empty batch counts as a change even when its events leave the model as it was.
    outcome.changed = true;
    for (AcpEvent& event : events) std::visit(EventApplier{model, outcome}, event.value);
    return outcome;
}

std::string tool_call_text(std::string_view title, std::string_view status) {
    return fmt::format("{} {} ({})", kToolCallPrefix, title, status);
}

std::string plan_text(const std::vector<AcpEvent::Plan::Entry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        std::string_view box = entry.status == "completed"     ? "☑"
                               : entry.status == "in_progress" ? "◐"
                                                               : "☐";
        // An entry adds at least its box, so `text` is empty just before the first one and the
        // line feeds fall between entries. An unknown or empty status shows as ☐.
        if (!text.empty()) text += '\n';
        text += fmt::format("{} {}", box, entry.content);
        if (entry.priority == "high") text += " [high]";
    }
    return text;
}

bool is_tool_call_row(const AcpChatMessage& message) {
    return message.role == "system" && message.text.starts_with(kToolCallPrefix);
}

void reset_after_disconnect(AcpPanelModel& model) {
    model.connection_state = {AcpConnectionState::NotConnected{}};
    model.pending_permissions.clear();
    model.login_link.reset();
    model.auth_methods.clear();
    model.available_commands.clear();
    model.busy = false;
    model.current_model.clear();
    model.model_options.clear();
    model.current_mode.clear();
    model.mode_options.clear();
    model.append("system", "已断开 ACP 会话。");
}

// Ends the turn in the model at once, without waiting for a TurnFinished event, and drops the open
// permission requests and login link along with it.
void after_stop(AcpPanelModel& model) {
    model.busy = false;
    model.pending_permissions.clear();
    model.login_link.reset();
    model.append("system", "已发送停止生成请求 (session/cancel)。");
}

void clear_transcript(AcpPanelModel& model) {
    model.messages.clear();
    // Both this map and `plan_row` refer to rows by index; left in place, a later update could
    // rewrite an unrelated new row.
    model.tool_calls.clear();
    model.plan_row.reset();
}

// The oldest request comes first. The pointer leads into pending_permissions and holds until that
// list next changes; null means that nothing waits for an answer.
const AcpPermissionRequest* shown_permission(const AcpPanelModel& model) {
    return model.pending_permissions.empty() ? nullptr : &model.pending_permissions.front();
}

void permission_answered(AcpPanelModel& model, const core::Json& request_id) {
    auto found =
        std::find_if(model.pending_permissions.begin(), model.pending_permissions.end(),
                     [&](const AcpPermissionRequest& r) { return r.request_id == request_id; });
    if (found != model.pending_permissions.end()) model.pending_permissions.erase(found);
}

// Returns the trimmed body of the first mermaid fence. Without a closing fence, as while an answer
// is still streaming, or with a blank body, the result is nullopt.
std::optional<std::string> extract_mermaid_block(std::string_view text) {
    constexpr std::string_view kOpen = "```mermaid";
    size_t open = find_text(text, kOpen);
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(open + kOpen.size());
    if (rest.starts_with('\r')) rest.remove_prefix(1);
    if (rest.starts_with('\n')) rest.remove_prefix(1);
    size_t close = find_text(rest, "```");
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = core::trim(rest.substr(0, close));
    if (body.empty()) return std::nullopt;
    return std::string(body);
}

std::string option_name(const std::vector<AcpSelectableOption>& options, std::string_view current) {
    for (const auto& option : options) {
        if (option.id == current) return option.name;
    }
    return std::string(current);
}

std::optional<std::string> next_option(const std::vector<AcpSelectableOption>& options,
                                       std::string_view current) {
    if (options.empty()) return std::nullopt;
    auto found = std::find_if(options.begin(), options.end(),
                              [&](const AcpSelectableOption& o) { return o.id == current; });
    // Steps to the following option and wraps at the end. An unknown `current` counts as the first
    // option: of three options the second is chosen, while with a single one 1 % 1 gives 0.
    size_t next = found == options.end()
                      ? 1 % options.size()
                      : (static_cast<size_t>(found - options.begin()) + 1) % options.size();
    return options[next].id;
}

// A missing `note_text` means that the content stays out: the prompt then carries a notice with
// the note's name and the question, and `withheld` is true. Otherwise the leading part of the note
// goes into a fenced block before the question.
AttachedPrompt prompt_with_note(std::string_view question, std::string_view note_name,
                                const std::optional<std::string_view>& note_text) {
    if (!note_text) {
        return {
            .prompt = fmt::format("（安全隔离提示：当前活动笔记《{}》已启用端到端加密 "
                                  "E2EE，根据隐私安全隔离策略，其明文内容已自动屏蔽，不传给外部 AI "
                                  "模型。）\n\n问题：{}",
                                  note_name, question),
            .withheld = true};
    }
    std::string_view excerpt = leading_chars(*note_text, kNoteExcerptChars);
    return {.prompt = fmt::format("参考当前笔记《{}》：\n```\n{}\n```\n\n问题：{}", note_name,
                                  excerpt, question),
            .withheld = false};
}

// 100 rows give 60 hidden ones; 40 or fewer, or `show_all`, give 0. The comparison guards the
// subtraction, which would wrap round for fewer than 40 rows.
size_t hidden_row_count(size_t rows, bool show_all) {
    return !show_all && rows > kShownRows ? rows - kShownRows : 0;
}

}  // namespace ombrix::agent
