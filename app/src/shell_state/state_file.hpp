#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::app {

// Deepest nesting of objects and arrays a state file may have.
inline constexpr size_t kMaxStateJsonDepth = 127;

// The largest state file read; a larger one is kept aside as invalid.
inline constexpr uint64_t kMaxStateFileBytes = 16ull * 1024 * 1024;

// Why a state file gave no JSON.
enum class StateFileProblem : uint8_t {
    Unreadable,  // missing, unreadable, a link (moved aside) or not UTF-8
    Invalid,     // too large, or UTF-8 but not acceptable JSON; kept aside as "<name>.invalid"
};

// Reads a state file as strict JSON. Nesting follows `parse_state_json`.
// The file is one this program keeps (`core::read_kept_file`): a symbolic
// link at its name is moved aside, never followed, and the caller goes on
// with defaults. Files over `kMaxStateFileBytes`, not UTF-8 or not valid are
// kept aside with a warning.
std::expected<core::Json, StateFileProblem> read_state_json(const std::filesystem::path& file,
                                                            std::string_view deep_key = {});

// Keeps the bytes of a state file that could not be used beside it as
// "<name>.invalid" (replacing an older copy, copied a piece at a time) and
// logs why, so the next save never destroys settings silently. Neither name
// is followed as a link.
void keep_invalid_state_copy(const std::filesystem::path& file, std::string_view why);

// Strict JSON of a whole state file, refusing nesting beyond
// `kMaxStateJsonDepth` except below `deep_key` of the top object, which the
// caller checks itself (up to the reader's own limit).
core::Result<core::Json> parse_state_json(std::string_view text, std::string_view deep_key = {});

// The nesting check of `parse_state_json` on a document already read.
core::VoidResult check_state_json_depth(const core::Json& json, std::string_view deep_key = {});

// Replaces the file with `text` through a temporary file in its folder; a
// link at its name is moved aside first, never written through.
core::VoidResult write_state_text(const std::filesystem::path& file, std::string_view text);

}  // namespace ombrix::app
