#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/json.hpp"

namespace ombrix::agent {

// Member lookups that treat a non-object as having no members.

inline const core::Json* member(const core::Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// The member when it is a string.
inline std::optional<std::string> string_member(const core::Json& value, std::string_view key) {
    const core::Json* found = member(value, key);
    if (!found || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The member when it is a non-negative integer.
inline std::optional<uint64_t> non_negative_member(const core::Json& value, std::string_view key) {
    const core::Json* found = member(value, key);
    if (!found || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<uint64_t>();
    int64_t number = found->get<int64_t>();
    if (number < 0) return std::nullopt;
    return static_cast<uint64_t>(number);
}

// A nested member by path ("params", "update", …); null when any step is
// missing.
template <typename... Keys>
const core::Json* member_path(const core::Json& value, std::string_view first, Keys... rest) {
    const core::Json* found = member(value, first);
    if constexpr (sizeof...(rest) == 0) {
        return found;
    } else {
        return found ? member_path(*found, rest...) : nullptr;
    }
}

// The message's params, or an empty object when absent.
inline const core::Json& params_of(const core::Json& message) {
    static const core::Json empty = core::Json::object();
    const core::Json* params = member(message, "params");
    return params ? *params : empty;
}

}  // namespace ombrix::agent
