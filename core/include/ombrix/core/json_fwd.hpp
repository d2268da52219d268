#pragma once

// The JSON value type by name only, for headers that pass values along;
// what reads, writes or looks inside one includes "ombrix/core/json.hpp".

#include <nlohmann/json_fwd.hpp>

namespace ombrix::core {

// Objects keep their keys in insertion order, which is the order they are
// written in.
using Json = nlohmann::ordered_json;

}  // namespace ombrix::core
