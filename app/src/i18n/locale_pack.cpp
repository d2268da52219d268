/*
 * Reads the JSON text of a pack into a `LocalePack`, or returns the first problem met as an error.
 * The text is parsed, its outer shape checked, and then the fields are read in turn, each asked
 * for by name and by position to serve both the object and the array form. A pack is returned only
 * when whole: a single text of the wrong type rejects all of it.
 */
#include "i18n/locale_pack.hpp"

#include <fmt/format.h>

#include "commands/shortcut_text.hpp"
#include "i18n/locale.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::app {

namespace {

constexpr const char* kRecord = "struct RawLocalePack";

// Words a value's type for the error messages. JSON numbers have several `value_t` kinds, which
// all end in the default case.
const char* type_name(const core::Json& value) {
    switch (value.type()) {
        case core::Json::value_t::null:
            return "null";
        case core::Json::value_t::boolean:
            return "a boolean";
        case core::Json::value_t::string:
            return "a string";
        case core::Json::value_t::array:
            return "a sequence";
        case core::Json::value_t::object:
            return "a map";
        default:
            return "a number";
    }
}

// `index` is the field's place in the array form. An absent field and one of the wrong type give
// different messages, so the writer of a pack can tell them apart.
core::Result<std::string> required_string(const core::Json& record, std::string_view name,
                                          size_t index) {
    const core::Json* value = core::record_field(record, name, index);
    if (!value) return core::fail(fmt::format("missing field `{}`", name));
    if (!value->is_string()) {
        return core::fail(
            fmt::format("invalid type: {}, expected a string for `{}`", type_name(*value), name));
    }
    return value->get<std::string>();
}

}  // namespace

std::string default_badge() {
    return "\xF0\x9F\x8C\x90";
}  // U+1F310

core::Result<LocalePack> LocalePack::from_json_str(std::string_view json, bool builtin) {
    auto parsed = core::parse_json_strict(json);
    if (!parsed) return std::unexpected(parsed.error());
    const core::Json& raw = *parsed;
    if (!raw.is_object() && !raw.is_array()) {
        return core::fail(fmt::format("invalid type: {}, expected {}", type_name(raw), kRecord));
    }
    // Only an array that is too long is refused here. A short one is left to the field reads
    // below, since its last two values may be absent.
    if (raw.is_array() && raw.size() > 4) {
        return core::fail(
            fmt::format("invalid length {}, expected {} with 4 elements", raw.size(), kRecord));
    }

    auto code = required_string(raw, "code", 0);
    if (!code) return std::unexpected(code.error());
    auto name = required_string(raw, "name", 1);
    if (!name) return std::unexpected(name.error());

    LocalePack pack;
    // A pack that calls itself "en" becomes "en-US" here, which is how `register_json` comes to
    // merge it into the built-in pack.
    pack.code = Locale::from_code(*code).code();
    pack.name = SharedText(std::move(*name));
    pack.builtin = builtin;

    if (const core::Json* badge = core::record_field(raw, "badge", 2)) {
        if (!badge->is_string()) {
            return core::fail(
                fmt::format("invalid type: {}, expected a string for `badge`", type_name(*badge)));
        }
        pack.badge = SharedText(badge->get<std::string>());
    } else {
        pack.badge = SharedText(default_badge());
    }

    if (const core::Json* strings = core::record_field(raw, "strings", 3)) {
        if (!strings->is_object()) {
            return core::fail(
                fmt::format("invalid type: {}, expected a map for `strings`", type_name(*strings)));
        }
        // Makes room for all entries at once, so the inserts below need no rehash.
        pack.strings.reserve(strings->size());
        for (auto it = strings->begin(); it != strings->end(); ++it) {
            if (!it.value().is_string()) {
                return core::fail(fmt::format("invalid type: {}, expected a string for `{}`",
                                              type_name(it.value()), it.key()));
            }
            // Packs are written for several systems; shortcut names show the
            // way this one's keyboards print them.
            pack.strings.insert_or_assign(
                it.key(), SharedText(shortcut_names_in_text(it.value().get<std::string>())));
        }
    }
    return pack;
}

}  // namespace ombrix::app
