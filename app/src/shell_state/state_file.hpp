#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::app {

// Deepest nesting of objects and arrays a state file may have.
inline constexpr size_t kMaxStateJsonDepth = 127;

// Reads a state file whole as UTF-8 text. Absent when it is missing or
// cannot be read; a file that is not UTF-8 is first kept aside as
// "<name>.invalid" with a warning.
std::optional<std::string> read_state_text(const std::filesystem::path& file);

// Keeps the bytes of a state file that could not be used beside it as
// "<name>.invalid" (replacing an older copy) and logs why, so the next save
// never destroys settings silently.
void keep_invalid_state_copy(const std::filesystem::path& file, std::string_view why);

// Strict JSON of a whole state file, refusing nesting beyond
// `kMaxStateJsonDepth` except below `deep_key` of the top object, which the
// caller checks itself.
core::Result<core::Json> parse_state_json(std::string_view text, std::string_view deep_key = {});

// Replaces the file with `text` through a temporary file in its folder.
core::VoidResult write_state_text(const std::filesystem::path& file, std::string_view text);

}  // namespace ombrix::app
