#pragma once

#include <string_view>

namespace ombrix::vault {

// `word` with the characters other than letters, digits, "_" and "-" cut
// from both ends, as an inline tag is read; an invalid byte counts as such a
// character.
std::string_view trim_to_tag(std::string_view word);

}  // namespace ombrix::vault
