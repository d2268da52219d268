#pragma once

// A text the window keeps showing, held in a form it can say again after the
// interface language changes: both built-in languages, or a locale pack key
// with its arguments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "i18n/i18n_registry.hpp"

namespace ombrix::app {

// A text given in both built-in languages.
struct LocalText {
    std::string chinese;
    std::string english;

    friend bool operator==(const LocalText&, const LocalText&) = default;
};

// A text of the active locale pack: `key` with every "{name}" of `args`
// filled in; with a `count`, the key's singular form for one (as
// `count_text`) and "{count}" set to it.
struct PackText {
    std::string key;
    std::vector<std::pair<std::string, std::string>> args;
    std::optional<size_t> count;

    friend bool operator==(const PackText&, const PackText&) = default;
};

// Where a shown text came from; `std::monostate` for a text that reads the
// same in every language (a name, an error from below, a user's words).
using TextSource = std::variant<std::monostate, LocalText, PackText>;

// The text of `source` in the interface language: `locale_code` picks a
// `LocalText`'s form (Chinese for an empty or "zh…" code), `i18n`'s active
// pack says a `PackText`. None for `std::monostate`.
std::optional<std::string> say_again(const TextSource& source, const I18nRegistry& i18n,
                                     std::string_view locale_code);

}  // namespace ombrix::app
