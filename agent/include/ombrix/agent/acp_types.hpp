#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::agent {

namespace fs = std::filesystem;

// Launch settings of one agent program.
struct AcpConfig {
    std::string program;            // looked up on the agent's PATH
    std::vector<std::string> args;  // one argument each, no shell
    fs::path cwd;                   // the vault root; every agent path is confined to it
    // Variables set on top of the inherited environment (a login method's
    // credential, for one); never logged.
    std::vector<std::pair<std::string, std::string>> env;
    // A login method to ask for right after the handshake, before the
    // session: the method of an environment login, whose credential is in
    // `env`.
    std::optional<std::string> login_method;

    // Splits a command line at runs of Unicode white space. There is no
    // quoting: quote characters stay part of their word. A line without words
    // fails with the text the connection bar shows.
    static core::Result<AcpConfig> from_command_line(std::string_view command, const fs::path& cwd);
};

// One login method the agent offers.
struct AcpTerminalAuth {
    std::optional<std::string> command;
    std::vector<std::string> args;
    friend bool operator==(const AcpTerminalAuth&, const AcpTerminalAuth&) = default;
};

struct AcpAuthMethod {
    std::string id;
    std::string name;
    std::string description;
    std::optional<AcpTerminalAuth> terminal_auth;  // a login run in a terminal
    bool api_key = false;                          // the method takes an API key
    // Variables the user fills in before the agent is restarted with them
    // set (a method of type "env_var"); such a method never takes an API key.
    std::vector<std::string> env_vars;
    friend bool operator==(const AcpAuthMethod&, const AcpAuthMethod&) = default;
};

// A model or mode the user can pick.
struct AcpSelectableOption {
    std::string id;
    std::string name;
    friend bool operator==(const AcpSelectableOption&, const AcpSelectableOption&) = default;
};

// A slash command the agent advertises.
struct AcpAvailableCommand {
    std::string name;
    std::string description;
    friend bool operator==(const AcpAvailableCommand&, const AcpAvailableCommand&) = default;
};

// How the user answered a login-link prompt; the agent's elicitation gets
// the matching action ("accept", "decline", "cancel").
enum class AcpElicitationAction { Accept, Decline, Cancel };

// Window → connection thread.
struct AcpCommand {
    struct Authenticate {
        std::string method_id;
        std::optional<std::string> api_key;
    };
    struct NewSession {};
    struct Prompt {
        std::string text;
    };
    struct Cancel {};
    struct SetModel {
        std::string model_id;
    };
    struct SetMode {
        std::string mode_id;
    };
    struct PermissionReply {
        std::string option_id;
        core::Json request_id;
    };
    struct Disconnect {};
    // The user's answer to a login link the agent asked to open
    // (`AcpEvent::LoginLink` with a request id).
    struct ElicitationReply {
        core::Json request_id;
        AcpElicitationAction action = AcpElicitationAction::Cancel;
    };

    std::variant<Authenticate, NewSession, Prompt, Cancel, SetModel, SetMode, PermissionReply,
                 Disconnect, ElicitationReply>
        value;
};

struct AcpConnectionState {
    struct NotConnected {};
    struct Connecting {};
    struct LoginRequired {};
    struct Connected {};
    struct Failed {
        std::string message;
    };
    std::variant<NotConnected, Connecting, LoginRequired, Connected, Failed> value;

    // The status label of the connection bar ("未连接", "连接中...", …).
    std::string_view label() const;
};

// Connection thread → window.
struct AcpEvent {
    struct State {
        AcpConnectionState state;
    };
    struct AuthMethods {
        std::vector<AcpAuthMethod> methods;
    };
    struct AvailableCommands {
        std::vector<AcpAvailableCommand> commands;
    };
    struct Models {
        std::string current;
        std::vector<AcpSelectableOption> options;
    };
    struct Modes {
        std::string current;
        std::vector<AcpSelectableOption> options;
    };
    struct ModeChanged {
        std::string mode_id;
    };
    struct ThoughtChunk {
        std::string text;
    };
    struct MessageChunk {
        std::string text;
    };
    struct ToolCall {
        std::string id;
        std::string title;
        std::string status;
    };
    struct TurnFinished {};
    // The agent's plan for the turn, whole each time it changes.
    struct Plan {
        struct Entry {
            std::string content;
            std::string priority;  // "high", "medium", "low"; may be empty
            std::string status;    // "pending", "in_progress", "completed"; may be empty
            friend bool operator==(const Entry&, const Entry&) = default;
        };
        std::vector<Entry> entries;
    };
    struct PermissionRequest {
        std::string title;
        std::string kind;
        std::string allow_once_id;
        std::string allow_always_id;
        std::string reject_id;
        core::Json request_id;
    };
    struct Error {
        std::string text;
    };
    // A login link (http or https only) the agent wants opened. The thread
    // never opens it: the view asks the user and opens it with
    // `open_browser_url`. When `request_id` is set the agent waits for an
    // answer, sent back as `AcpCommand::ElicitationReply`; a stop answers it
    // "cancel".
    struct LoginLink {
        std::string url;
        std::optional<core::Json> request_id;
    };

    std::variant<State, AuthMethods, AvailableCommands, Models, Modes, ModeChanged, ThoughtChunk,
                 MessageChunk, ToolCall, TurnFinished, PermissionRequest, Error, LoginLink, Plan>
        value;
};

}  // namespace ombrix::agent
