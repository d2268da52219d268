/*
 * Keeps a fixed table that pairs component file names with their embedded bytes, and finds the
 * bytes by exact file name.
 */
#include "ombrix/plugins/builtin_components.hpp"

#include "builtin_component_bytes.hpp"

namespace ombrix::plugins {

std::span<const BuiltinComponent> builtin_components() {
    // Static storage keeps the returned span valid after the call; a local array would leave it
    // dangling.
    static constexpr BuiltinComponent kComponents[] = {
        {"cloud_sync.wasm", detail::kCloudSyncWasm},
        {"git_sync.wasm", detail::kGitSyncWasm},
        {"gtd_workflow.wasm", detail::kGtdWorkflowWasm},
        {"latex_math.wasm", detail::kLatexMathWasm},
    };
    return kComponents;
}

std::optional<std::string_view> builtin_component(std::string_view file_name) {
    for (const auto& component : builtin_components()) {
        if (component.file_name == file_name) return component.bytes;
    }
    return std::nullopt;
}

}  // namespace ombrix::plugins
