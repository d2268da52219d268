/*
 * Holds the checks an engine makes around a plugin run, as plain functions that keep no state.
 * Before the child starts, the entry script is resolved inside the plugin folder; before its
 * messages are read, the fetch permission is settled; and the finished action list is counted and
 * its file paths held to the vault. Refusals come back as values, so the engine words the final
 * message.
 */
#include "run_checks.hpp"

#include <fmt/format.h>

#include "ombrix/core/path.hpp"

namespace ombrix::plugins::detail {

namespace fs = std::filesystem;

core::Result<fs::path> resolve_entry_file(const fs::path& plugin_folder,
                                          const std::string& entry_script) {
    const fs::path entry(entry_script);
    if (entry_script.empty()) return core::fail("the entry file name is empty");
    if (entry.is_absolute()) return core::fail("the entry file must lie inside the plugin folder");
    // Components are compared whole: "lib/../main.js" is refused although it stays inside, while a
    // file named "a..b.js" passes.
    for (const auto& part : entry) {
        if (part == "..") return core::fail("the entry file must lie inside the plugin folder");
    }
    // The confined path serves only as a verdict; the caller gets the plain join.
    auto confined = core::confine_to_root(plugin_folder, entry);
    if (!confined) return core::fail("the entry file leads out of the plugin folder");
    return plugin_folder / entry;
}

std::expected<void, std::string> check_run_output(const PluginActions& actions,
                                                  const PluginEngineOptions& options) {
    const size_t entries = count_action_entries(actions);
    if (entries > options.actions.max_entries) {
        return std::unexpected(fmt::format("插件返回的 Action 过多 ({} 项, 上限 {} 项)", entries,
                                           options.actions.max_entries));
    }
    for (const auto& action : actions) {
        const auto* added = std::get_if<AddNodes>(&action);
        if (added == nullptr) continue;
        for (const auto& node : added->nodes) {
            // A node without a file, or with an empty one, has no path to check.
            if (!node.file || node.file->empty()) continue;
            const fs::path file(*node.file);
            if (file.is_absolute() || !core::confine_to_root(options.vault_root, file)) {
                return std::unexpected(
                    fmt::format("节点文件路径超出仓库范围: {}", core::quoted_path(file)));
            }
        }
    }
    return {};
}

}  // namespace ombrix::plugins::detail

namespace ombrix::plugins {

FetchTextFn network_fetch_text(net::FetchOptions options) {
    // The closure owns the options, so it may outlive the caller's object.
    return [options = std::move(options)](
               std::string_view url) -> std::expected<std::string, std::string> {
        auto text = net::fetch_url_text(url, options);
        if (!text) return std::unexpected(text.error().message());
        return std::move(*text);
    };
}

}  // namespace ombrix::plugins

namespace ombrix::plugins::detail {

std::optional<std::string_view> network_refusal(const PluginManifest& manifest,
                                                const PluginHostServices& host) {
    if (!manifest.has_capability(PluginCapability::NetworkFetch)) return kFetchNotDeclared;
    // An unset approval callback counts as not approved.
    if (!host.network_approved || !host.network_approved(manifest.id)) return kFetchNotApproved;
    return std::nullopt;
}

}  // namespace ombrix::plugins::detail
