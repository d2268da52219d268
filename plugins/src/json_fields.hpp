#pragma once

// Field readers shared by the strict record readers of this library. Their
// messages follow one pattern: "missing field `id`", "invalid type: null,
// expected a string", "unknown variant `QuickJs`, expected one of …".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::plugins::detail {

// "null", "boolean `true`", "integer `3`", "a string", "a sequence", "a map".
std::string json_type_description(const core::Json& value);

core::Error invalid_type(const core::Json& value, std::string_view expected);
core::Error missing_field(std::string_view key);
// The error with " at field `key`" added to its message.
core::Error at_field(const core::Error& error, std::string_view key);

// The member or null when absent. `object` must be an object.
const core::Json* find_member(const core::Json& object, std::string_view key);

core::Result<std::string> string_value(const core::Json& value);

// Required and optional string members; an optional one that is present
// must be a string (null is a wrong type).
core::Result<std::string> required_string(const core::Json& object, std::string_view key);
core::Result<std::string> optional_string(const core::Json& object, std::string_view key,
                                          std::string fallback);

// A list member read element by element; absent gives an empty list, null
// and any other non-array value fail.
template <typename T, typename Read>
core::Result<std::vector<T>> optional_list(const core::Json& object, std::string_view key,
                                           Read read) {
    std::vector<T> out;
    const core::Json* member = find_member(object, key);
    if (member == nullptr) return out;
    if (!member->is_array()) {
        return core::fail(at_field(invalid_type(*member, "a sequence"), key));
    }
    out.reserve(member->size());
    for (const auto& element : *member) {
        auto value = read(element);
        if (!value) return core::fail(std::move(value.error()));
        out.push_back(std::move(*value));
    }
    return out;
}

// A vocabulary string read through `parse`; `names` lists the accepted
// strings for the message.
template <typename Enum, typename Parse>
core::Result<Enum> variant_value(const core::Json& value, Parse parse, std::string_view names) {
    if (!value.is_string()) return core::fail(invalid_type(value, "a string"));
    const auto& text = value.get_ref<const std::string&>();
    if (auto parsed = parse(text)) return *parsed;
    return core::fail("unknown variant `" + text + "`, expected one of " + std::string(names));
}

}  // namespace ombrix::plugins::detail
