#pragma once

// The agent panel.

#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct AgentState {
    // Command that starts the agent program; saved in the vault state.
    std::string acp_command;
    // Chat log as (role, text).
    std::vector<std::pair<std::string, std::string>> agent_messages;
    // The model the agent last said it uses; empty when it named none.
    std::string agent_model;
    bool agent_busy = false;
    bool acp_always_proceed = false;
    bool acp_attach_note = false;
    EditorInput agent_command_input;
    EditorInput agent_prompt_input;
    EditorInput api_key_input;
    // Chat and terminal output lists.
    ui::ScrollHandle chat_scroll;
};

}  // namespace ombrix::app
