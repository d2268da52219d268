#pragma once

// Lower-casing for matching: full Unicode lower-casing (as core::to_lower)
// with fast paths for ASCII and for characters that have no case, and the
// narrowing of a case-insensitive search to a byte pattern.

#include <string>
#include <string_view>

#include "byte_finder.hpp"

namespace ombrix::vault::detail {

// True when the character has no case (Unicode Cased is false) and is not
// U+0307, the one caseless character that lower-casing produces from
// another character (U+0130). Such a character in a lower-cased text can
// only come from itself.
bool is_caseless(char32_t cp);

// True when full lower-casing leaves the character unchanged.
bool lowers_to_itself(char32_t cp);

// The full lower-case form of `text` (same result as core::to_lower), built
// in `buf` or, when nothing changes, returned as `text` itself.
std::string_view lower_for_match(std::string_view text, std::string& buf);

// The lower-case form of one character, appended to `out`.
void append_lower_char(std::string& out, char32_t cp);

// A byte finder that every text holds when `lowered` (an already lower-cased
// pattern) occurs in the text's lower-cased form: the longest run of
// `lowered` made of ASCII characters (letters matched in either case) and
// caseless characters. It watches for U+0130 and U+212A when the run holds
// an 'i' or a 'k'. Empty when there is no such run.
ByteFinder anchor_for_lowered(std::string_view lowered);

// The same for a pattern matched character by character through each
// character's own lower-case form (unlinked mentions).
ByteFinder anchor_for_char_fold(std::string_view pattern);

}  // namespace ombrix::vault::detail
