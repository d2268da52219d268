#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ombrix::plugins {

// A WebAssembly component that ships inside the program (built from the text
// sources in plugins/components).
struct BuiltinComponent {
    std::string_view file_name;  // "gtd_workflow.wasm", …
    std::string_view bytes;
};

// The four components installed by the marketplace under these names:
// "cloud_sync.wasm" (a sync notice), "git_sync.wasm" (a git notice),
// "gtd_workflow.wasm" (three task cards) and "latex_math.wasm" (a formula
// card). Each exports `run` and answers an action list.
std::span<const BuiltinComponent> builtin_components();

// The component with this file name, if one ships.
std::optional<std::string_view> builtin_component(std::string_view file_name);

}  // namespace ombrix::plugins
