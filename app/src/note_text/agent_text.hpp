#pragma once

// The texts of handing note text to the agent and of a saved conversation.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::app {

// The prompt prepared for a piece of note text: the trimmed text behind
// "> " (only its first line is quoted), then the request in the locale's
// language.
std::string agent_prompt_for(std::string_view text, bool chinese);

struct AgentChatNote {
    std::string now;      // "YYYY-MM-DD HH:MM:SS", or "Now" without a clock
    std::string command;  // the agent's launch command
    std::string model;    // empty when the agent named none
    std::vector<std::pair<std::string, std::string>> messages;  // (role, text), oldest first
};

// The Markdown of a saved conversation: a heading with the time, the
// command and model, then one section per message headed by its role; the
// headings in Chinese when `chinese`, else in English ("assistant" and
// "agent" are both the agent's answers).
std::string agent_chat_note_text(const AgentChatNote& note, bool chinese);

}  // namespace ombrix::app
