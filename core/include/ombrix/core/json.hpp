#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json_fwd.hpp"

namespace ombrix::core {

// Deepest nesting of objects and arrays the strict reader accepts unless
// told otherwise.
inline constexpr size_t kDefaultJsonMaxDepth = 512;

struct JsonReadOptions {
    // Levels of objects and arrays ("[]" is 1); a document nested deeper is
    // refused as soon as the reader gets there, before it is read further.
    size_t max_depth = kDefaultJsonMaxDepth;
};

// Strict reading: exactly one JSON value with nothing but white space after
// it, no duplicate keys in any object, integers and floats kept apart, no
// nesting beyond `options.max_depth`. Errors carry "line L column C".
Result<Json> parse_json_strict(std::string_view text, JsonReadOptions options = {});

// The same, reading the file as it goes: a document refused early (too
// deep, not JSON) costs only what was read up to there. Errors carry the
// byte offset instead of the line; a missing file gives the system error.
Result<Json> parse_json_file_strict(const std::filesystem::path& file,
                                    JsonReadOptions options = {});

// Pretty form: two-space indentation, one member per line, "[]" and "{}"
// for empty containers. Floats are printed in their shortest exact form
// (as 32-bit floats when the value is one) with ".0" on whole values;
// strings keep non-ASCII text as is.
std::string write_json_pretty(const Json& value);
std::string write_json_compact(const Json& value);

// Appends `text` as a JSON string: quotation mark and backslash escaped,
// control characters as \b \t \n \f \r or \u00xx, everything else (non-ASCII
// text and "/" included) as is.
void append_json_string(std::string& out, std::string_view text);

// Appends the pretty form of `value` as it stands inside a container nested
// `depth` levels deep: its inner lines are indented by (depth + 1) * 2 spaces
// and its closing bracket by depth * 2; the caller writes the indentation of
// the first line.
void append_json_pretty(std::string& out, const Json& value, int depth);

// Shortest text of a float as the writer prints it ("1.0", "0.1", "2.5").
std::string format_json_float(double value);

// The same text written to `out`, which must have room for
// `kJsonFloatMaxChars`; returns the end of what was written. Allocates
// nothing, for writers of many numbers.
inline constexpr size_t kJsonFloatMaxChars = 32;
char* write_json_float(char* out, double value);

// The 1-based line and column of a byte offset of `text`, as the strict
// reader reports its errors.
std::pair<size_t, size_t> json_line_and_column(std::string_view text, size_t position);

// The name of a field-less enum value, written either as a string ("Dark")
// or as an object with one null member ({"Dark": null}); nothing for any
// other shape.
std::optional<std::string_view> unit_variant_name(const Json& value);

// A record read either as an object or as an array of its fields in their
// declared order: returns the member `name` at `index` when `record` is an
// array, else the member by name; null when absent.
const Json* record_field(const Json& record, std::string_view name, size_t index);

}  // namespace ombrix::core
