/*
 * Builds the JSON-RPC messages sent to the agent and turns what the agent sends back into AcpEvent
 * values, login methods and links. An outgoing call pairs an envelope function with one of the
 * *_params or *_result builders. Incoming messages with a method go through parse_acp_message,
 * while the result of a new session goes through parse_session_new_result; both read option lists
 * with parse_config_options. The functions keep no state and do no input or output. Fields that
 * are missing or of the wrong type lead to a default, a skipped element or an empty result.
 */
#include "ombrix/agent/protocol.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "json_access.hpp"
#include "ombrix/agent/list_readers.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::agent {

namespace {

constexpr std::string_view kRetiredLoginPhrase =
    "no longer supported for Gemini Code Assist for individuals";
// The successor service the retired-login failures point to.
constexpr std::string_view kRetiredLoginHost = "aistudio.google.com";
constexpr std::string_view kKeyPage = "https://aistudio.google.com/apikey";

}  // namespace

// ---- envelopes -----------------------------------------------------------

core::Json json_rpc_request(uint64_t id, std::string_view method, core::Json params) {
    // The agent repeats `id` in its answer, where answer_id reads it back, so requests that are
    // open at the same time need different ids.
    core::Json out = core::Json::object();
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["method"] = std::string(method);
    out["params"] = std::move(params);
    return out;
}

// Has no `id`, which in JSON-RPC means that no answer will come.
core::Json json_rpc_notification(std::string_view method, core::Json params) {
    core::Json out = core::Json::object();
    out["jsonrpc"] = "2.0";
    out["method"] = std::string(method);
    out["params"] = std::move(params);
    return out;
}

// `id` is the one the agent chose. It goes back as it came, number or string, because the agent
// finds its open request by it.
core::Json json_rpc_result(const core::Json& id, core::Json result) {
    core::Json out = core::Json::object();
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["result"] = std::move(result);
    return out;
}

// Carries `error` in place of `result`; a JSON-RPC answer holds just one of the two.
core::Json json_rpc_error(const core::Json& id, int code, std::string_view message) {
    core::Json error = core::Json::object();
    error["code"] = code;
    error["message"] = std::string(message);
    core::Json out = core::Json::object();
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["error"] = std::move(error);
    return out;
}

// Gives an empty string when the value cannot be written, so callers need no try block. For
// unwritable `data`, auth_error_text then falls back to the plain message.
std::string json_line(const core::Json& value) {
    try {
        return core::write_json_compact(value);
    } catch (const std::exception&) {
        return {};
    }
}

// ---- outgoing messages ---------------------------------------------------

core::Json initialize_params() {
    // These entries tell the agent which requests it may send: file reads, writes and edits,
    // terminals, and links to open. Announcing one invites such requests, so the list has to match
    // what the client handles.
    core::Json fs_caps = core::Json::object();
    fs_caps["readTextFile"] = true;
    fs_caps["writeTextFile"] = true;
    fs_caps["editTextFile"] = true;
    core::Json elicitation = core::Json::object();
    elicitation["url"] = core::Json::object();
    core::Json meta = core::Json::object();
    meta["terminal-auth"] = true;
    core::Json caps = core::Json::object();
    caps["fs"] = std::move(fs_caps);
    caps["terminal"] = true;
    caps["elicitation"] = std::move(elicitation);
    caps["_meta"] = std::move(meta);
    core::Json info = core::Json::object();
    info["name"] = "ombrix";
    info["version"] = "0.1.0";
    core::Json params = core::Json::object();
    params["protocolVersion"] = 1;
    params["clientCapabilities"] = std::move(caps);
    params["clientInfo"] = std::move(info);
    return params;
}

core::Json new_session_params(const fs::path& cwd) {
    core::Json params = core::Json::object();
    // A POSIX path may hold arbitrary bytes, while JSON text has to be UTF-8; without the
    // conversion one odd directory name could make the whole message unwritable.
    params["cwd"] = core::to_valid_utf8(cwd.native());
    params["mcpServers"] = core::Json::array();
    return params;
}

core::Json authenticate_params(std::string_view method_id,
                               const std::optional<std::string>& api_key) {
    core::Json params = core::Json::object();
    params["methodId"] = std::string(method_id);
    if (api_key) {
        // A pasted key often brings spaces or a line feed, so " abc\n" is sent as "abc". A key
        // that is blank after trimming leaves `_meta` out, just as if no key had been given.
        std::string_view trimmed = core::trim(*api_key);
        if (!trimmed.empty()) {
            core::Json meta = core::Json::object();
            meta["api-key"] = std::string(trimmed);
            params["_meta"] = std::move(meta);
        }
    }
    return params;
}

core::Json prompt_params(std::string_view session_id, std::string_view text) {
    core::Json block = core::Json::object();
    block["type"] = "text";
    block["text"] = std::string(text);
    core::Json params = core::Json::object();
    params["sessionId"] = std::string(session_id);
    // The prompt is a list of content blocks, so even a single text has to be wrapped in an array.
    params["prompt"] = core::Json::array({std::move(block)});
    return params;
}

core::Json cancel_params(std::string_view session_id) {
    core::Json params = core::Json::object();
    params["sessionId"] = std::string(session_id);
    return params;
}

core::Json set_model_params(std::string_view session_id, std::string_view model_id) {
    core::Json params = core::Json::object();
    params["sessionId"] = std::string(session_id);
    params["modelId"] = std::string(model_id);
    return params;
}

// `config_id` names an option by the id under which the agent listed it. For the model option,
// parse_config_options records that id in model_config_id.
core::Json set_config_option_params(std::string_view session_id, std::string_view config_id,
                                    std::string_view value) {
    core::Json params = core::Json::object();
    params["sessionId"] = std::string(session_id);
    params["configId"] = std::string(config_id);
    params["value"] = std::string(value);
    return params;
}

core::Json set_mode_params(std::string_view session_id, std::string_view mode_id) {
    core::Json params = core::Json::object();
    params["sessionId"] = std::string(session_id);
    params["modeId"] = std::string(mode_id);
    return params;
}

// The two levels share a name: the outer `outcome` holds an object whose own `outcome` says how
// the request ended, as in {"outcome":{"outcome":"selected","optionId":"x"}}.
core::Json permission_selected_result(std::string_view option_id) {
    core::Json outcome = core::Json::object();
    outcome["outcome"] = "selected";
    outcome["optionId"] = std::string(option_id);
    core::Json result = core::Json::object();
    result["outcome"] = std::move(outcome);
    return result;
}

// Has the same nesting as permission_selected_result, but no `optionId`, since nothing was chosen.
core::Json permission_cancelled_result() {
    core::Json outcome = core::Json::object();
    outcome["outcome"] = "cancelled";
    core::Json result = core::Json::object();
    result["outcome"] = std::move(outcome);
    return result;
}

core::Json elicitation_result(AcpElicitationAction action) {
    core::Json result = core::Json::object();
    // There is no default branch, so an enumerator added without a case here would give an object
    // without `action`.
    switch (action) {
        case AcpElicitationAction::Accept:
            result["action"] = "accept";
            break;
        case AcpElicitationAction::Decline:
            result["action"] = "decline";
            break;
        case AcpElicitationAction::Cancel:
            result["action"] = "cancel";
            break;
    }
    return result;
}

// ---- incoming messages ---------------------------------------------------

std::optional<uint64_t> answer_id(const core::Json& message) {
    // A message with a method is a request or notification from the agent, whose id belongs to the
    // agent's own numbering. Without this test, such an id could be taken for the answer to one of
    // our requests.
    if (!message.is_object() || message.contains("method")) return std::nullopt;
    const core::Json* id = member(message, "id");
    if (!id || !id->is_number_integer()) return std::nullopt;
    if (id->is_number_unsigned()) return id->get<uint64_t>();
    // An integer may also be stored as signed: 7 is still accepted, while -1 is turned away before
    // the cast could make it a huge id.
    int64_t value = id->get<int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<uint64_t>(value);
}

// Accepts camel case and snake case, each with and without the "session/" prefix. The comparison
// is exact, so another spelling is not treated as a permission request.
bool is_permission_method(std::string_view method) {
    return method == "requestPermission" || method == "request_permission" ||
           method == "session/requestPermission" || method == "session/request_permission";
}

namespace {

std::optional<std::string> content_text(const core::Json& update) {
    const core::Json* content = member(update, "content");
    return content ? string_member(*content, "text") : std::nullopt;
}

std::vector<AcpAvailableCommand> read_commands(const core::Json& array) {
    std::vector<AcpAvailableCommand> commands;
    for (const core::Json& element : array) {
        if (auto command = read_available_command(element)) commands.push_back(std::move(*command));
    }
    return commands;
}

// Translates one update by its `sessionUpdate` kind and appends the events to `events`. Unknown
// kinds, and chunks without a text, add nothing, so an agent may send kinds that this client does
// not know.
void append_session_update(const core::Json& update, std::vector<AcpEvent>& events) {
    auto kind = string_member(update, "sessionUpdate");
    if (!kind) return;
    if (*kind == "agent_message_chunk") {
        if (auto text = content_text(update)) events.push_back({AcpEvent::MessageChunk{*text}});
    } else if (*kind == "agent_thought_chunk") {
        if (auto text = content_text(update)) events.push_back({AcpEvent::ThoughtChunk{*text}});
    } else if (*kind == "tool_call") {
        events.push_back(
            {AcpEvent::ToolCall{.id = string_member(update, "toolCallId").value_or(""),
                                .title = string_member(update, "title").value_or("工具调用"),
                                .status = string_member(update, "status").value_or("running")}});
    } else if (*kind == "tool_call_update") {
        // Unlike a new call, an update leaves missing fields empty instead of filling in defaults.
        // apply_tool_call reads empty as "unchanged"; a default such as "running" would overwrite
        // the status already shown.
        events.push_back(
            {AcpEvent::ToolCall{.id = string_member(update, "toolCallId").value_or(""),
                                .title = string_member(update, "title").value_or(""),
                                .status = string_member(update, "status").value_or("")}});
    } else if (*kind == "current_mode_update") {
        const core::Json* chosen = member(update, "currentModeId");
        // `modeId` is looked up only when there is no `currentModeId`, so the latter decides when
        // both are present.
        if (!chosen) chosen = member(update, "modeId");
        if (chosen && chosen->is_string()) {
            events.push_back({AcpEvent::ModeChanged{chosen->get<std::string>()}});
        }
    } else if (*kind == "config_option_update") {
        const core::Json* options = member(update, "configOptions");
        if (options && options->is_array()) {
            auto parsed = parse_config_options(*options);
            // Just the events are passed on; the `model_config_id` found by the same parse is not
            // part of them.
            for (auto& event : parsed.events) events.push_back(std::move(event));
        }
    } else if (*kind == "plan") {
        const core::Json* entries = member(update, "entries");
        // Without an array the update is ignored, but an empty array still gives a Plan event with
        // no entries.
        if (!entries || !entries->is_array()) return;
        AcpEvent::Plan plan;
        for (const core::Json& entry : *entries) {
            auto content = string_member(entry, "content");
            // An entry without content has nothing to show and is skipped, while the others keep
            // their order.
            if (!content) continue;
            plan.entries.push_back({.content = *content,
                                    .priority = string_member(entry, "priority").value_or(""),
                                    .status = string_member(entry, "status").value_or("")});
        }
        events.push_back({std::move(plan)});
    } else if (*kind == "available_commands_update") {
        const core::Json* commands = member(update, "availableCommands");
        if (commands && commands->is_array()) {
            // An empty list is reported too, so an agent can withdraw its commands during a
            // session. parse_session_new_result, in contrast, leaves an empty list out.
            events.push_back({AcpEvent::AvailableCommands{read_commands(*commands)}});
        }
    }
}

}  // namespace

// Answers have no method and give an empty list, as do methods not handled here. A session update
// may yield several events, for instance one for models and one for modes, and they are to be
// applied in the order given.
std::vector<AcpEvent> parse_acp_message(const core::Json& message) {
    std::vector<AcpEvent> events;
    auto method = string_member(message, "method");
    if (!method) return events;
    if (*method == "session/update") {
        if (const core::Json* update = member_path(message, "params", "update")) {
            append_session_update(*update, events);
        }
    } else if (is_permission_method(*method)) {
        const core::Json* id = member(message, "id");
        // Without an id there would be no way to answer the request, so it is not shown at all.
        if (!id) return events;
        const core::Json* tool_call = member_path(message, "params", "toolCall");
        // Stands in for a missing `toolCall`, so that `call` can be a reference in both cases. It
        // is a named local because `call` may refer to it until the event is built.
        const core::Json none;
        const core::Json& call = tool_call ? *tool_call : none;
        PermissionOptionIds ids = extract_permission_option_ids(message);
        events.push_back({AcpEvent::PermissionRequest{
            .title = string_member(call, "title").value_or("Agent 请求执行操作"),
            .kind = string_member(call, "kind").value_or("permission"),
            .allow_once_id = std::move(ids.allow_once),
            .allow_always_id = std::move(ids.allow_always),
            .reject_id = std::move(ids.reject),
            .request_id = *id}});
    }
    return events;
}

// Serves both a result and the `data` of an error, which extract_auth_methods_from_error passes
// in. Elements that read_auth_method does not accept are left out.
std::vector<AcpAuthMethod> parse_auth_methods(const core::Json& result) {
    std::vector<AcpAuthMethod> methods;
    const core::Json* array = member(result, "authMethods");
    if (!array || !array->is_array()) return methods;
    for (const core::Json& element : *array) {
        if (auto method = read_auth_method(element)) methods.push_back(std::move(*method));
    }
    return methods;
}

// Picks the model and mode selectors out of the agent's general option list and turns them into
// Models and Modes events; other options are dropped. An element without an id is skipped.
ConfigOptions parse_config_options(const core::Json& options) {
    ConfigOptions out;
    if (!options.is_array()) return out;
    for (const core::Json& element : options) {
        auto id = string_member(element, "id");
        if (!id) continue;
        auto category = string_member(element, "category");
        std::string current = string_member(element, "currentValue").value_or("");
        std::vector<AcpSelectableOption> choices;
        auto add_choice = [&](const core::Json& choice) {
            auto value = string_member(choice, "value");
            if (!value) return;
            choices.push_back(
                {.id = *value, .name = string_member(choice, "name").value_or(*value)});
        };
        if (const core::Json* list = member(element, "options"); list && list->is_array()) {
            for (const core::Json& entry : *list) {
                // An entry is either a choice itself or a group with its own `options`; groups are
                // flattened one level deep. A choice "a" followed by a group of "b" and "c" gives
                // a, b, c, and the group's name is lost.
                const core::Json* group = member(entry, "options");
                if (group && group->is_array()) {
                    for (const core::Json& choice : *group) add_choice(choice);
                } else {
                    add_choice(entry);
                }
            }
        }
        // Without this, an option with no readable choice would send an event that empties the
        // list shown in the panel.
        if (choices.empty()) continue;
        std::string lower_id = core::ascii_lower(*id);
        std::string lower_category = category ? core::ascii_lower(*category) : "";
        // The model test comes first and accepts "model" anywhere in the id: "chat_model" without
        // a category is a model option, and so is "model_mode" even with category "mode". A mode
        // needs the category or exactly the id "mode" in any letter case, so "edit_mode" without a
        // category is neither.
        if (lower_category == "model" || lower_id.find("model") != std::string::npos) {
            out.events.push_back({AcpEvent::Models{std::move(current), std::move(choices)}});
            // With several model options the last one wins, just as its event, applied last,
            // overwrites the earlier ones.
            out.model_config_id = *id;
        } else if (lower_category == "mode" || lower_id == "mode") {
            out.events.push_back({AcpEvent::Modes{std::move(current), std::move(choices)}});
        }
    }
    return out;
}

// Reads the result in a fixed order: `configOptions`, commands, `models`, `modes`. apply_events
// overwrites the lists event by event, so where an agent sends both forms, the choices from
// `models` and `modes` replace those from `configOptions`.
std::vector<AcpEvent> parse_session_new_result(const core::Json& result) {
    std::vector<AcpEvent> events;
    if (const core::Json* options = member(result, "configOptions");
        options && options->is_array()) {
        for (auto& event : parse_config_options(*options).events)
            events.push_back(std::move(event));
    }
    if (const core::Json* commands = member(result, "availableCommands");
        commands && commands->is_array()) {
        auto read = read_commands(*commands);
        if (!read.empty()) events.push_back({AcpEvent::AvailableCommands{std::move(read)}});
    }
    if (const core::Json* models = member(result, "models")) {
        const core::Json* list = member(*models, "availableModels");
        if (list && list->is_array()) {
            std::vector<AcpSelectableOption> options;
            for (const core::Json& element : *list) {
                if (auto option = read_model_option(element)) options.push_back(std::move(*option));
            }
            // A list in which no element could be read gives no event, so it does not wipe out
            // choices already taken from `configOptions`. The modes below follow the same rule.
            if (!options.empty()) {
                events.push_back({AcpEvent::Models{
                    string_member(*models, "currentModelId").value_or(""), std::move(options)}});
            }
        }
    }
    if (const core::Json* modes = member(result, "modes")) {
        const core::Json* list = member(*modes, "availableModes");
        if (list && list->is_array()) {
            std::vector<AcpSelectableOption> options;
            for (const core::Json& element : *list) {
                if (auto option = read_mode_option(element)) options.push_back(std::move(*option));
            }
            if (!options.empty()) {
                events.push_back({AcpEvent::Modes{
                    string_member(*modes, "currentModeId").value_or(""), std::move(options)}});
            }
        }
    }
    return events;
}

// Trims the text and returns it if it starts with one of the two schemes in lower case; other text
// gives nullopt, and so does a link that stands further inside a sentence, which
// plain_text_login_link looks for.
std::optional<std::string> http_link(std::string_view text) {
    std::string_view trimmed = core::trim(text);
    if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://")) return std::nullopt;
    return std::string(trimmed);
}

// Recognises a request to open a link under three method names. The result is nullopt both for
// other messages and for such a request without an id or a usable link, so the caller cannot tell
// these cases apart from it.
std::optional<ElicitationLink> read_elicitation_request(const core::Json& message) {
    const core::Json* id = member(message, "id");
    auto method = string_member(message, "method");
    if (!id || !method) return std::nullopt;
    if (*method != "elicitation/create" && *method != "session/elicitation" &&
        *method != "session/request_elicitation") {
        return std::nullopt;
    }
    const core::Json& params = params_of(message);
    auto url = string_member(params, "url");
    if (!url) {
        // Falls back to a `url` nested in `mode` when `params` has none of its own.
        if (const core::Json* mode = member(params, "mode")) url = string_member(*mode, "url");
    }
    if (!url) return std::nullopt;
    auto link = http_link(*url);
    if (!link) return std::nullopt;
    return ElicitationLink{.request_id = *id, .url = std::move(*link)};
}

// Sorts the offered options into allow once, allow always and reject. For once and reject the
// first match is kept, for always the last. Two options of kind "allow_once" with ids "a" and "b"
// therefore give "a", while two of kind "allow_always" give "b".
PermissionOptionIds extract_permission_option_ids(const core::Json& message) {
    std::optional<std::string> once, always, reject;
    if (const core::Json* options = member_path(message, "params", "options");
        options && options->is_array()) {
        for (const core::Json& option : *options) {
            auto id = string_member(option, "optionId");
            if (!id) continue;
            std::string kind = string_member(option, "kind").value_or("");
            // The kind decides; only an option without one is judged by its
            // id, and an id that rejects never counts as an allow
            // ("reject-always" must not turn always-allow on).
            if (kind.empty()) {
                std::string lower = core::ascii_lower(*id);
                bool rejects = lower.find("reject") != std::string::npos ||
                               lower.find("deny") != std::string::npos;
                if (rejects) {
                    if (!reject) reject = *id;
                } else if (lower.find("always") != std::string::npos) {
                    // An id such as "proceed", with neither a kind nor one of these words, is left
                    // out altogether instead of being taken for an allow.
                    always = *id;
                }
            } else if (kind == "allow_always") {
                always = *id;
            } else if (kind.starts_with("allow")) {
                // Reached by allow kinds other than "allow_always", which the branch above has to
                // catch first because it starts with "allow" as well. A kind like "allow_session"
                // thus counts as allow once.
                if (!once) once = *id;
            } else if (kind.starts_with("reject") || kind.starts_with("deny")) {
                if (!reject) reject = *id;
            }
        }
    }
    PermissionOptionIds ids;
    // What was not offered keeps the default of PermissionOptionIds. For the two allow ids, the
    // flags below tell an offered id from such a default.
    if (once) ids.allow_once = *once;
    if (always) ids.allow_always = *always;
    if (reject) ids.reject = *reject;
    ids.allow_once_offered = once.has_value();
    ids.allow_always_offered = always.has_value();
    return ids;
}

// Chooses the id for answering without asking the user. With "allow_always" and an offered
// allow-once id "p1" the result is "p1"; with "allow_always" alone it is "allow_always". If
// neither was offered the result is nullopt, so a default id that the agent never listed is not
// returned.
std::optional<std::string> always_proceed_choice(const PermissionOptionIds& ids) {
    // An allow-always option whose id is the default's own gives way to an
    // offered allow-once option.
    const bool always_usable =
        ids.allow_always_offered && (ids.allow_always != "allow_always" || !ids.allow_once_offered);
    if (always_usable) return ids.allow_always;
    if (ids.allow_once_offered) return ids.allow_once;
    return std::nullopt;
}

// Either the phrase or the host name is enough, matched with exact letter case. Text that quotes
// the key page, such as the login hints built below, matches as well.
bool is_retired_login_error(std::string_view text) {
    return text.find(kRetiredLoginPhrase) != std::string_view::npos ||
           text.find(kRetiredLoginHost) != std::string_view::npos;
}

// Finds login methods for a failed call and never returns an empty list, so the panel has at least
// one button to offer. The methods in the error's own `data` come first, then those already
// `known`; a retired login adds a key entry, and a generic entry is the last resort.
std::vector<AcpAuthMethod> extract_auth_methods_from_error(
    const core::Json& error, const std::vector<AcpAuthMethod>& known) {
    std::vector<AcpAuthMethod> methods;
    if (const core::Json* data = member(error, "data")) methods = parse_auth_methods(*data);
    if (methods.empty()) methods = known;
    auto message = string_member(error, "message");
    if (message && is_retired_login_error(*message)) {
        bool has_key_method = false;
        for (const auto& method : methods) {
            // Either mark counts, so an agent that lists its own key method does not get a second
            // one next to it.
            if (method.id == "api-key" || method.api_key) has_key_method = true;
        }
        if (!has_key_method) {
            methods.push_back({.id = "api-key",
                               .name = "🔑 使用 Gemini API Key 认证 (推荐)",
                               .description =
                                   "在 Google AI Studio 申请的 API Key，绕过已关停的个人版 "
                                   "Code Assist",
                               .terminal_auth = std::nullopt,
                               .api_key = true});
        }
    }
    // Reached with no methods only when the error is not a retired login, since that case has just
    // added one. An error with just the message "Login required" gives a single "default" entry
    // with that text as its description.
    if (methods.empty()) {
        methods.push_back({.id = "default",
                           .name = "登录认证",
                           .description = message.value_or("Authentication required"),
                           .terminal_auth = std::nullopt,
                           .api_key = false});
    }
    return methods;
}

// Joins the error's message with the more precise reason in `data`, if there is one: "Auth failed"
// with {"message":"expired"} gives "Auth failed: expired". An error without a message is shown as
// its whole JSON text.
std::string auth_error_text(const core::Json& error) {
    auto message = string_member(error, "message");
    if (!message) return json_line(error);
    const core::Json* data = member(error, "data");
    if (!data || data->is_null()) return *message;
    std::string reason;
    auto inner = data->is_object() ? string_member(*data, "message") : std::nullopt;
    // `details` is tried only when `data` has no message. A plain string is then used as it is,
    // and anything else is shown as JSON.
    if (!inner && data->is_object()) inner = string_member(*data, "details");
    if (inner) {
        reason = *inner;
    } else if (data->is_string()) {
        reason = data->get<std::string>();
    } else {
        reason = json_line(*data);
    }
    // Agents may repeat the message inside `data`; this keeps the text from reading "expired:
    // expired".
    if (reason.empty() || reason == *message) return *message;
    return message->empty() ? reason : fmt::format("{}: {}", *message, reason);
}

std::optional<std::string> plain_text_login_link(std::string_view line) {
    size_t start = std::string_view::npos;
    for (std::string_view scheme : {"https://", "http://"}) {
        // npos is the largest size_t, so std::min keeps the earliest scheme found and stays at
        // npos when neither occurs.
        start = std::min(start, line.find(scheme));
    }
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = start;
    // The cast is needed because std::isspace is undefined for negative values, which the bytes of
    // non-ASCII text can be where char is signed. Quotes and angle brackets end the link too, as
    // in a log line that wraps it in <...>.
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
           line[end] != '"' && line[end] != '<' && line[end] != '>') {
        ++end;
    }
    // Punctuation that closes a sentence is not part of the address.
    while (end > start && std::string_view(").,;'").find(line[end - 1]) != std::string_view::npos) {
        --end;
    }
    return http_link(line.substr(start, end - start));
}

std::optional<std::string> auth_result_link(const core::Json& result) {
    const core::Json* link = member(result, "url");
    // `authUrl` is a second name for the same field and is looked at only when `url` is absent.
    if (!link) link = member(result, "authUrl");
    if (!link || !link->is_string()) return std::nullopt;
    return link->get<std::string>();
}

namespace {

// Ends without punctuation, because the two hints below close the sentence differently: the long
// one goes on with another agent to switch to, the short one just adds a full stop.
std::string login_hint_head() {
    return fmt::format(
        "\n💡 提示：Google 已停用个人版 Gemini Code Assist OAuth 登录。\n👉 "
        "解决方案：在上方输入框填入 "
        "Google AI Studio ({}) 申请的 Gemini API Key，并点击「使用 Gemini API Key "
        "认证」即可正常使用",
        kKeyPage);
}

}  // namespace

std::string login_hint_long() {
    return login_hint_head() + "；或在设置中切换为 claude-code-acp。\n";
}

std::string login_hint_short() {
    return login_hint_head() + "。\n";
}

// The line feeds at both ends keep the notice on a line of its own when it is added to other
// output.
std::string login_link_opened_text(std::string_view url) {
    return fmt::format("\n🔗 已在浏览器打开登录链接：{}\n", url);
}

}  // namespace ombrix::agent
