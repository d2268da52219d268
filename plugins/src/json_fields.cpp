/*
 * Looks up and type-checks members of JSON records and words the errors for those that do not fit.
 * The string readers find a member, test its type and add the field name to a type error, so a
 * null id reads "invalid type: null, expected a string at field `id`". Failures travel back to the
 * caller as results.
 */
#include "json_fields.hpp"

#include <fmt/format.h>

namespace ombrix::plugins::detail {

std::string json_type_description(const core::Json& value) {
    switch (value.type()) {
        case core::Json::value_t::null:
            return "null";
        case core::Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case core::Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<int64_t>());
        // Signed and unsigned integers are separate kinds in the JSON value. Reading each in its
        // own type keeps 18446744073709551615 from being shown as a negative number.
        case core::Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<uint64_t>());
        case core::Json::value_t::number_float:
            return fmt::format("floating point `{}`", core::format_json_float(value.get<double>()));
        case core::Json::value_t::string:
            return fmt::format("string \"{}\"", value.get_ref<const std::string&>());
        case core::Json::value_t::array:
            return "a sequence";
        case core::Json::value_t::object:
            return "a map";
        default:
            return "a value";
    }
}

core::Error invalid_type(const core::Json& value, std::string_view expected) {
    return core::Error(
        fmt::format("invalid type: {}, expected {}", json_type_description(value), expected));
}

core::Error missing_field(std::string_view key) {
    return core::Error(fmt::format("missing field `{}`", key));
}

core::Error at_field(const core::Error& error, std::string_view key) {
    return core::Error(fmt::format("{} at field `{}`", error.message(), key));
}

// The pointer refers into object, so it may be used only while object is alive and unchanged.
const core::Json* find_member(const core::Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

core::Result<std::string> string_value(const core::Json& value) {
    if (!value.is_string()) return core::fail(invalid_type(value, "a string"));
    return value.get<std::string>();
}

core::Result<std::string> required_string(const core::Json& object, std::string_view key) {
    const core::Json* member = find_member(object, key);
    // This message already names the key, so only the type error below goes through at_field.
    if (member == nullptr) return core::fail(missing_field(key));
    auto value = string_value(*member);
    if (!value) return core::fail(at_field(value.error(), key));
    return value;
}

core::Result<std::string> optional_string(const core::Json& object, std::string_view key,
                                          std::string fallback) {
    const core::Json* member = find_member(object, key);
    if (member == nullptr) return fallback;
    auto value = string_value(*member);
    if (!value) return core::fail(at_field(value.error(), key));
    return value;
}

}  // namespace ombrix::plugins::detail
