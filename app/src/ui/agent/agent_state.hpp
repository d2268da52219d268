#pragma once

// The agent panel: the connection, what the panel shows (a Qt-free model
// the event pump fills) and the panel's own switches.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ombrix/agent/acp_client.hpp"
#include "ombrix/agent/panel_model.hpp"
#include "ombrix/marketplace/credentials.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

// Secrets kept in memory for this session, for a desktop without a keyring.
inline std::shared_ptr<marketplace::CredentialStore> session_credentials() {
    auto store = std::make_shared<marketplace::MemoryCredentialStore>();
    store->stands_for_keyring = false;
    return store;
}

// The entity the panel's drawing reads besides the window (it holds
// nothing: what the panel shows is in `AgentState`).
struct AgentPanelRedraw {};

struct AgentTranscriptViews;

// The agent presets the header offers, as read from a vault's plugins
// folder while it had one stamp (plugins::plugin_folder_stamp).
struct AgentPresetCache {
    std::filesystem::path root;
    std::string folder_stamp;
    std::vector<plugins::AcpAgentPreset> presets;
};

struct AgentState {
    // Command that starts the agent program; saved in the vault state.
    std::string acp_command;
    // `acp_command` was read from the vault's state file (a file of the
    // vault, which others may write) and the user has not changed or
    // chosen it since: the panel and the launch notice say so.
    bool acp_command_from_vault = false;
    // The agent presets are listed in the header (folded behind one chip
    // otherwise, so the transcript keeps the height).
    bool presets_open = false;
    // The connection; one client serves every connection of the window.
    std::unique_ptr<agent::AcpClient> acp_client = std::make_unique<agent::AcpClient>();
    // Transcript, connection state, choices and waiting requests.
    agent::AcpPanelModel model;
    // What the transcript's drawing keeps between frames: the answers
    // parsed as they stream in, with their links (agent_transcript_views.hpp).
    std::shared_ptr<AgentTranscriptViews> transcript_views;
    // Notified by the event pump instead of the window: the window parts
    // that hold the panel are drawn again, the others are kept.
    ui::Entity<AgentPanelRedraw> panel_redraw;
    // The header's presets, read again when the vault or its tree changes;
    // none until first drawn and after the marketplace installed or removed
    // something.
    std::optional<AgentPresetCache> presets;
    // Where API keys typed for a login are kept (never the state file): the
    // desktop's keyring when the program finds one, else memory.
    std::shared_ptr<marketplace::CredentialStore> credentials = session_credentials();
    bool acp_always_proceed = false;
    bool acp_show_all_messages = false;
    bool acp_model_menu_open = false;
    // Positions of thought rows shown expanded.
    std::set<size_t> acp_expanded_thoughts;
    EditorInput agent_command_input;
    EditorInput agent_prompt_input;
    EditorInput api_key_input;
    ui::ScrollHandle chat_scroll;
    // The prompt box's, which scrolls once the prompt is a few lines long.
    ui::ScrollHandle prompt_scroll;
};

}  // namespace ombrix::app
