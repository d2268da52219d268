#pragma once

#include <cstddef>

#include "ombrix/core/json.hpp"

namespace ombrix::core {

// Levels of objects and arrays in `value` (a scalar is 0, "[]" is 1),
// counted no further than `limit` + 1 so a hostile document costs nothing
// to reject.
size_t json_nesting_depth(const Json& value, size_t limit);

}  // namespace ombrix::core
