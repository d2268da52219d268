#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "i18n/shared_text.hpp"
#include "ombrix/core/error.hpp"

namespace ombrix::app {

// Hashes std::string and std::string_view alike, so lookups by a view need
// no temporary string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

using TextMap = std::unordered_map<std::string, SharedText, TextHash, std::equal_to<>>;

// The badge of a pack that names none: a globe with meridians.
std::string default_badge();

// One loaded locale pack. Its file form is an object with `code` and `name`
// (required), `badge` and `strings` (optional), or an array of those four
// values in that order with the last two optional.
struct LocalePack {
    std::string code;  // normalised with Locale::from_code
    SharedText name;
    SharedText badge;
    TextMap strings;
    bool builtin = false;

    static core::Result<LocalePack> from_json_str(std::string_view json, bool builtin);

    // The text of `key`, or null.
    const SharedText* find(std::string_view key) const {
        auto it = strings.find(key);
        return it == strings.end() ? nullptr : &it->second;
    }
};

}  // namespace ombrix::app
