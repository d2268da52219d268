#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/agent/acp_types.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::agent {

// The Agent Client Protocol as the client writes and reads it: JSON-RPC 2.0,
// one compact JSON object per line. Objects keep their keys in the order they
// are built. None of the readers fail: absent or mistyped members give
// defaults or no event.

// {"jsonrpc":"2.0","id":id,"method":method,"params":params}.
core::Json json_rpc_request(uint64_t id, std::string_view method, core::Json params);

// {"jsonrpc":"2.0","method":method,"params":params}.
core::Json json_rpc_notification(std::string_view method, core::Json params);

// {"jsonrpc":"2.0","id":id,"result":result}; `id` is copied unchanged.
core::Json json_rpc_result(const core::Json& id, core::Json result);

// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}.
core::Json json_rpc_error(const core::Json& id, int code, std::string_view message);

// The compact line for `value` without its line feed. A value that cannot be
// written (it holds invalid UTF-8) gives an empty line.
std::string json_line(const core::Json& value);

// ---- messages the client writes ------------------------------------------

core::Json initialize_params();
// `cwd` as text with bytes that are not UTF-8 replaced by U+FFFD.
core::Json new_session_params(const fs::path& cwd);
// "_meta":{"api-key":…} only when `api_key`, trimmed, is not empty.
core::Json authenticate_params(std::string_view method_id,
                               const std::optional<std::string>& api_key);
core::Json prompt_params(std::string_view session_id, std::string_view text);
core::Json cancel_params(std::string_view session_id);
core::Json set_model_params(std::string_view session_id, std::string_view model_id);
core::Json set_config_option_params(std::string_view session_id, std::string_view config_id,
                                    std::string_view value);
core::Json set_mode_params(std::string_view session_id, std::string_view mode_id);

// {"outcome":{"outcome":"selected","optionId":option_id}}.
core::Json permission_selected_result(std::string_view option_id);
// {"outcome":{"outcome":"cancelled"}}.
core::Json permission_cancelled_result();
// {"action":"accept"|"decline"|"cancel"}.
core::Json elicitation_result(AcpElicitationAction action);

// ---- messages the client reads -------------------------------------------

// The id of an answer to one of the client's requests: a message without a
// "method" whose "id" is an unsigned integer.
std::optional<uint64_t> answer_id(const core::Json& message);

// True for the four method names of a permission request.
bool is_permission_method(std::string_view method);

// Session updates and permission requests as events; empty for anything else.
std::vector<AcpEvent> parse_acp_message(const core::Json& message);

// The "authMethods" of an initialize result.
std::vector<AcpAuthMethod> parse_auth_methods(const core::Json& result);

struct ConfigOptions {
    std::optional<std::string> model_config_id;  // the model option's id, when there is one
    std::vector<AcpEvent> events;                // Models and Modes events in order
};
// The elements of a "configOptions" array.
ConfigOptions parse_config_options(const core::Json& options);

// Events of a session/new result: its config options, commands, models and
// modes, in that order.
std::vector<AcpEvent> parse_session_new_result(const core::Json& result);

struct ElicitationLink {
    core::Json request_id;
    std::string url;  // trimmed; http:// or https://
};
// The agent's elicitation request with a web link; nothing for any other
// message or for a link of another scheme.
std::optional<ElicitationLink> read_elicitation_request(const core::Json& message);

struct PermissionOptionIds {
    std::string allow_once = "allow_once";
    std::string allow_always = "allow_always";
    std::string reject = "reject_once";
    // Whether the agent offered an option of that kind (else the id above
    // is the default).
    bool allow_once_offered = false;
    bool allow_always_offered = false;
};
// The option ids of a permission request; defaults for kinds not offered.
PermissionOptionIds extract_permission_option_ids(const core::Json& message);

// The option the always-proceed switch answers with: the offered
// allow-always option (unless its id is exactly "allow_always" and an
// allow-once option is offered too), else the offered allow-once option;
// nothing when the agent offered no allowing option (the user is asked
// instead).
std::optional<std::string> always_proceed_choice(const PermissionOptionIds& ids);

// What an authentication error offers: its data's methods, else `known`,
// plus the API-key method when the message says the old login is gone, else
// one "default" method.
std::vector<AcpAuthMethod> extract_auth_methods_from_error(const core::Json& error,
                                                           const std::vector<AcpAuthMethod>& known);

// The "message" string of a JSON-RPC error followed by its reason, the
// "data" member (its "message" string, else its "details" string, else
// "data" itself when a string, else "data" as compact JSON), as "message:
// reason"; the error as compact JSON when it has no "message" string.
std::string auth_error_text(const core::Json& error);

// The first http(s) address in a line of plain text (up to the next white
// space), or nothing: what an agent prints when it asks the user to open a
// login page.
std::optional<std::string> plain_text_login_link(std::string_view line);

// The login link of an authenticate result: "url", or "authUrl" when there
// is no "url" member; nothing unless it is a string.
std::optional<std::string> auth_result_link(const core::Json& result);

// True when a login failure names the retired personal login.
bool is_retired_login_error(std::string_view text);

// Hints posted after a retired-login failure, during the handshake (long)
// and later (short).
std::string login_hint_long();
std::string login_hint_short();

// The transcript note shown once the view opened a login link.
std::string login_link_opened_text(std::string_view url);

// An http(s) link trimmed of white space, or nothing.
std::optional<std::string> http_link(std::string_view text);

}  // namespace ombrix::agent
