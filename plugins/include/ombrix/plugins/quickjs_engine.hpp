#pragma once

#include <string_view>

#include "ombrix/plugins/engine.hpp"

namespace ombrix::plugins {

// Runs JavaScript plugins on QuickJS in a small process of our own (the
// script host, plugins/script-host), one per run, so a run never holds the
// calling thread past its deadline: the host has a memory limit, a stack
// limit and an interrupt deadline on script time (time spent in
// `host_fetch_text` does not count), and it is killed when it still runs
// shortly after the deadline, also inside a built-in that never checks it.
// Only the language's own built-in objects exist (no `std`, `os` or
// `require`). Failures that a limit caused say which, in both languages:
// "Exception (超时 5 s / timed out after 5 s)", "Exception (内存超过 64 MiB
// 上限 / out of memory, limit 64 MiB)", "Exception (调用栈超过 1 MiB 上限 /
// stack overflow, limit 1 MiB)".
//
// The script sees `host_notify(text)`, `host_add_node(json)`,
// `host_add_edge(json)` (need "canvasWrite"), `host_import_asset_pack(name,
// json)` (needs "assetLibraryImport"), `host_fetch_text(url)` (needs
// "networkFetch", else "ERR: 插件未声明 networkFetch 权限", and the user's
// approval, else "ERR: 插件的 networkFetch 权限尚未获得批准 …"), and the strings `__plugin_input` and `__plugin_context_json`. It
// defines `run(input, ctx)`, whose value (a JSON text of actions, any value
// serialised to one, or nothing) is read after everything the host
// functions queued. A run is all or nothing.
class QuickJsPluginEngine final : public PluginEngine {
public:
    explicit QuickJsPluginEngine(PluginEngineOptions options) : options_(std::move(options)) {}

    // Reads `entryScript` from the plugin folder (it must stay inside it)
    // and runs it; a failed read gives "读取 QuickJS 插件 {path} 失败: {reason}".
    PluginRunResult execute(const PluginManifest& manifest, std::string_view input,
                            const PluginContext& context) override;

    // Runs one script text.
    PluginRunResult execute_js_source(const PluginManifest& manifest, std::string_view source,
                                      std::string_view input, const PluginContext& context);

private:
    PluginEngineOptions options_;
};

}  // namespace ombrix::plugins
