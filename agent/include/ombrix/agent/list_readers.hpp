#pragma once

#include <optional>

#include "ombrix/agent/acp_types.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::agent {

// Readers of one element of the agent's lists. Each returns nothing when the
// element is not an object or lacks its one required string member; other
// members of the wrong type fall back to their defaults. They never fail.

// An "authMethods" element: "id" required; "name" (else the id);
// "description" (else empty); a terminal login from "_meta"."terminal-auth"
// when that is an object, else from the element itself when "type" is
// "terminal"; the API-key flag when "_meta" has "api-key" (any value), the id
// contains "api-key", or the id is "vertex-ai".
std::optional<AcpAuthMethod> read_auth_method(const core::Json& element);

// An "availableCommands" element: "name" required; "description" or empty.
std::optional<AcpAvailableCommand> read_available_command(const core::Json& element);

// An "availableModels" element: "modelId" required; "name" or the id.
std::optional<AcpSelectableOption> read_model_option(const core::Json& element);

// An "availableModes" element: "id" required; "name" or the id.
std::optional<AcpSelectableOption> read_mode_option(const core::Json& element);

}  // namespace ombrix::agent
