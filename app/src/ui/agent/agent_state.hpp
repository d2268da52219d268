#pragma once

// The agent panel: the connection, what the panel shows (a Qt-free model
// the event pump fills) and the panel's own switches.

#include <memory>
#include <set>
#include <string>

#include "ombrix/agent/acp_client.hpp"
#include "ombrix/agent/panel_model.hpp"
#include "ombrix/markdown/streamed_document.hpp"
#include "ombrix/marketplace/credentials.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct AgentState {
    // Command that starts the agent program; saved in the vault state.
    std::string acp_command;
    // The connection; one client serves every connection of the window.
    std::unique_ptr<agent::AcpClient> acp_client = std::make_unique<agent::AcpClient>();
    // Transcript, connection state, choices and waiting requests.
    agent::AcpPanelModel model;
    // Answers parsed as Markdown, kept per row; a growing answer is read
    // again only from its last final block, and a long last block (an open
    // code fence, a paragraph) grows in place.
    agent::RowCache<markdown::StreamedDocument> parsed_rows;
    // Where API keys typed for a login are kept (never the state file).
    std::shared_ptr<marketplace::CredentialStore> credentials =
        std::make_shared<marketplace::MemoryCredentialStore>();
    bool acp_always_proceed = false;
    bool acp_show_all_messages = false;
    bool acp_model_menu_open = false;
    // Positions of thought rows shown expanded.
    std::set<size_t> acp_expanded_thoughts;
    EditorInput agent_command_input;
    EditorInput agent_prompt_input;
    EditorInput api_key_input;
    ui::ScrollHandle chat_scroll;
};

}  // namespace ombrix::app
