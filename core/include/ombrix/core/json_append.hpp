#pragma once

#include <string>

#include "ombrix/core/json.hpp"

namespace ombrix::core {

// The compact form of `value` (as `write_json_compact` writes it) appended
// to `out`, so a caller writing many messages can reuse one buffer.
void append_json_compact(std::string& out, const Json& value);

}  // namespace ombrix::core
