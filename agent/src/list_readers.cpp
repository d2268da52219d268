/*
 * Turns single JSON elements describing login methods, commands, models and modes into typed
 * values. Each public reader insists on one identifying string and returns an empty optional
 * without it; other missing text falls back to that identifier or to an empty string.
 */
#include "ombrix/agent/list_readers.hpp"

#include "json_access.hpp"

namespace ombrix::agent {

namespace {

// Accepts incomplete input: a missing command stays unset, and arguments that are not strings are
// dropped while the rest keep their order.
AcpTerminalAuth read_terminal_auth(const core::Json& source) {
    AcpTerminalAuth auth;
    auth.command = string_member(source, "command");
    if (const core::Json* args = member(source, "args"); args && args->is_array()) {
        for (const core::Json& arg : *args) {
            if (arg.is_string()) auth.args.push_back(arg.get<std::string>());
        }
    }
    return auth;
}

// The variables an "env_var" method names: each `vars[].name`, or the
// older single `varName`. Names that could not be set are skipped.
std::vector<std::string> read_env_var_names(const core::Json& source) {
    std::vector<std::string> names;
    auto add = [&](std::optional<std::string> name) {
        // In an environment entry "=" ends the name and NUL ends the whole string, so a name can
        // contain neither.
        if (name && !name->empty() && name->find('=') == std::string::npos &&
            name->find('\0') == std::string::npos) {
            names.push_back(std::move(*name));
        }
    };
    if (const core::Json* vars = member(source, "vars"); vars && vars->is_array()) {
        for (const core::Json& entry : *vars) add(string_member(entry, "name"));
    }
    // Consulted when "vars" gave no usable name, not just when it is absent: a sole entry "A=B" is
    // skipped, and a varName of "KEY" is then used.
    if (names.empty()) add(string_member(source, "varName"));
    return names;
}

}  // namespace

std::optional<AcpAuthMethod> read_auth_method(const core::Json& element) {
    auto id = string_member(element, "id");
    if (!id) return std::nullopt;
    AcpAuthMethod method;
    method.id = *id;
    method.name = string_member(element, "name").value_or(*id);
    method.description = string_member(element, "description").value_or("");
    const core::Json* meta = member(element, "_meta");
    const core::Json* terminal = meta ? member(*meta, "terminal-auth") : nullptr;
    // Details under "_meta" win over the element's own fields. If "terminal-auth" is not an
    // object, the type test still gets its chance.
    if (terminal && terminal->is_object()) {
        method.terminal_auth = read_terminal_auth(*terminal);
    } else if (string_member(element, "type") == "terminal") {
        method.terminal_auth = read_terminal_auth(element);
    }
    // Returns early so that api_key keeps its default, even for an id containing "api-key".
    if (string_member(element, "type") == "env_var") {
        method.env_vars = read_env_var_names(element);
        return method;
    }
    // The presence of "api-key" is enough, whatever its value, even null. Without it the id
    // decides: "my-api-key" matches by substring, "vertex-ai" by exact comparison.
    method.api_key = (meta && member(*meta, "api-key") != nullptr) ||
                     method.id.find("api-key") != std::string::npos || method.id == "vertex-ai";
    return method;
}

std::optional<AcpAvailableCommand> read_available_command(const core::Json& element) {
    auto name = string_member(element, "name");
    if (!name) return std::nullopt;
    return AcpAvailableCommand{.name = *name,
                               .description = string_member(element, "description").value_or("")};
}

std::optional<AcpSelectableOption> read_model_option(const core::Json& element) {
    // Models carry their identifier in "modelId", whereas modes use "id"; the two readers are
    // otherwise alike.
    auto id = string_member(element, "modelId");
    if (!id) return std::nullopt;
    return AcpSelectableOption{.id = *id, .name = string_member(element, "name").value_or(*id)};
}

std::optional<AcpSelectableOption> read_mode_option(const core::Json& element) {
    auto id = string_member(element, "id");
    if (!id) return std::nullopt;
    return AcpSelectableOption{.id = *id, .name = string_member(element, "name").value_or(*id)};
}

}  // namespace ombrix::agent
