#pragma once

// Texts with a count in them ("{count} results"): a pack may give the form
// for exactly one under the key with "_one" appended ("1 result").

#include <cstddef>
#include <string>
#include <string_view>

#include "i18n/i18n_registry.hpp"

namespace ombrix::app {

// The text of `key` with "{count}" set to `count`. For a count of one the
// text of `key` + "_one" when the active pack has it; else `key`'s text.
std::string count_text(const I18nRegistry& i18n, std::string_view key, size_t count);

}  // namespace ombrix::app
