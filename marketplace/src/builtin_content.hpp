#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::marketplace {

// Where the GTD workflow package will be published; a placeholder until a
// server exists (the fetch fails and the built-in module is installed).
inline constexpr std::string_view GTD_DOWNLOAD_URL =
    "https://plugins.ombrix.invalid/plugins/gtd_workflow.wasm";

// The scripts that ship for the built-in plugin entries, by entry id.
std::optional<std::string_view> builtin_script(std::string_view id);

// The four-line script for a plugin that has no content of its own: a
// comment naming it and a `run` that shows "⚡ 插件「{name}」已触发". Any
// name yields a valid script: the literal escapes quotes, backslashes, all
// control characters and U+2028/U+2029; the comment has line breaks blanked.
std::string stub_script(std::string_view name);

// `text` as a JavaScript string literal in double quotes.
std::string js_string_literal(std::string_view text);

}  // namespace ombrix::marketplace
