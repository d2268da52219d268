#pragma once

// What the agent panel shows, kept apart from the window: the transcript,
// the connection's state and choices, and the requests waiting for the
// user. `apply_events` folds the connection's events into it; the panel's
// handlers call the operations below. Nothing here draws or touches Qt.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/agent/acp_types.hpp"

namespace ombrix::agent {

// One transcript row. Roles: "user", "assistant", "thought", "plan",
// "system".
struct AcpChatMessage {
    std::string role;
    std::string text;
    // Raised each time the text changes, so a view can keep what it built
    // from the text until the next change (see `RowCache`).
    uint64_t revision = 0;
    friend bool operator==(const AcpChatMessage&, const AcpChatMessage&) = default;
};

// Where a tool call's row is. An index past the transcript counts as none.
struct AcpToolCallEntry {
    std::string title;
    std::string status;
    size_t index = 0;
};

// A permission request the agent waits on.
using AcpPermissionRequest = AcpEvent::PermissionRequest;

struct AcpPanelModel {
    AcpConnectionState connection_state{AcpConnectionState::NotConnected{}};
    std::vector<AcpChatMessage> messages;
    bool busy = false;
    std::vector<AcpAuthMethod> auth_methods;
    std::vector<AcpAvailableCommand> available_commands;
    std::string current_model;
    std::vector<AcpSelectableOption> model_options;
    std::string current_mode;
    std::vector<AcpSelectableOption> mode_options;
    // Oldest first; the card shows the front. None is dropped unanswered:
    // each is answered by its card or cancelled by a stop.
    std::deque<AcpPermissionRequest> pending_permissions;
    // The last login link the agent asked to have opened, until answered.
    std::optional<AcpEvent::LoginLink> login_link;
    std::map<std::string, AcpToolCallEntry> tool_calls;
    // The row of the plan the agent follows in the current turn: a newer
    // plan rewrites it until the user's next question.
    std::optional<size_t> plan_row;
    // Source of row revisions; only grows.
    uint64_t next_revision = 1;

    // Appends a row and returns its position.
    size_t append(std::string role, std::string text);
};

// What a run of the pump asks of the window.
struct PumpOutcome {
    bool changed = false;    // events were applied: scroll down, draw a frame
    bool connected = false;  // the agent just connected: raise the window
};

// Applies events in arrival order. No events: nothing changes and
// `changed` stays false.
PumpOutcome apply_events(AcpPanelModel& model, std::vector<AcpEvent> events);

// The tool call row's text.
std::string tool_call_text(std::string_view title, std::string_view status);

// The plan row's text: one line per entry, its status as a box ("☐"
// pending or unknown, "◐" in progress, "☑" completed), then the content,
// then the priority in brackets when high.
std::string plan_text(const std::vector<AcpEvent::Plan::Entry>& entries);

// True for a "system" row drawn as a tool call.
bool is_tool_call_row(const AcpChatMessage& message);

// The panel's reset after a disconnect: no permission waits (the
// connection answered them while ending), no login, no commands, no choices,
// not busy; appends "已断开 ACP 会话。". The transcript stays.
void reset_after_disconnect(AcpPanelModel& model);

// After a stop was sent: not busy, the permission cards cleared (the
// connection answers every waiting request "cancelled"), and the notice
// row.
void after_stop(AcpPanelModel& model);

// Empties the transcript and the tool call map.
void clear_transcript(AcpPanelModel& model);

// The request the permission card shows: the oldest waiting.
const AcpPermissionRequest* shown_permission(const AcpPanelModel& model);

// Removes the answered request (matched by id) wherever it waits, so a
// card answering an older request never drops a newer one.
void permission_answered(AcpPanelModel& model, const core::Json& request_id);

// The body of the first fenced Mermaid block of an answer, trimmed; none
// when there is no closed fence or the block is blank.
std::optional<std::string> extract_mermaid_block(std::string_view text);

// The display name of the option whose id is `current`, else `current`.
std::string option_name(const std::vector<AcpSelectableOption>& options, std::string_view current);

// The option after the current one (the second when the current is not
// listed); none for an empty list.
std::optional<std::string> next_option(const std::vector<AcpSelectableOption>& options,
                                       std::string_view current);

// The prompt sent for `question` with the open note attached. `note_text`
// is the editor's text, or none when the note's file is encrypted: then
// nothing of the note is sent and `withheld` is set. Only the first 4,000
// characters of a note go out.
struct AttachedPrompt {
    std::string prompt;
    bool withheld = false;
};
AttachedPrompt prompt_with_note(std::string_view question, std::string_view note_name,
                                const std::optional<std::string_view>& note_text);

// Folded transcript: how many of the oldest rows are hidden when not all
// are shown (at most 40 rows are drawn).
size_t hidden_row_count(size_t rows, bool show_all);

// Remembers one built value per row and rebuilds it only when the row's
// revision changed, so a growing answer is parsed again alone and the
// rest of the transcript is taken as it was.
template <typename T>
class RowCache {
public:
    // The value for row `index` at `revision`, built by `build()` when the
    // cache holds none for that revision.
    template <typename Build>
    const T& get(size_t index, uint64_t revision, Build&& build) {
        auto found = entries_.find(index);
        if (found == entries_.end() || found->second.revision != revision) {
            Entry entry{revision, build()};
            found = entries_.insert_or_assign(index, std::move(entry)).first;
        }
        return found->second.value;
    }
    // The value for row `index` at `revision`, brought up to date in place
    // by `refresh(value)` when the cache holds an older one (a new row
    // starts from `T{}`): for values that follow a growing row cheaply.
    template <typename Refresh>
    const T& refresh(size_t index, uint64_t revision, Refresh&& refresh) {
        Entry& entry = entries_.try_emplace(index, Entry{0, T{}}).first->second;
        if (entry.revision != revision) {
            refresh(entry.value);
            entry.revision = revision;
        }
        return entry.value;
    }
    // Drops rows at or past `rows` (after the transcript was emptied).
    void trim(size_t rows) { entries_.erase(entries_.lower_bound(rows), entries_.end()); }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t revision;
        T value;
    };
    std::map<size_t, Entry> entries_;
};

}  // namespace ombrix::agent
