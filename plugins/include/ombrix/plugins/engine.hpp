#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ombrix/net/fetch.hpp"
#include "ombrix/plugins/action.hpp"
#include "ombrix/plugins/context.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::plugins {

// A run's answer: the actions to apply in order, or one error text ready to
// show (the board shows it as "插件执行失败: {}").
using PluginRunResult = std::expected<PluginActions, std::string>;

// Downloads the text at an http:// or https:// address; the error is a
// ready-to-show text.
using FetchTextFn = std::function<std::expected<std::string, std::string>(std::string_view url)>;

// Whether the user has approved network access ("networkproxy") for the
// plugin with this id.
using NetworkApprovalFn = std::function<bool(std::string_view plugin_id)>;

// Downloads through curl (http:// and https:// only; see net::fetch_url_text).
FetchTextFn network_fetch_text(net::FetchOptions options = {});

// What the host offers plugins beyond the canvas. A fetch happens only when
// the manifest declares "networkFetch" and `network_approved` says yes for
// the plugin's id; an unset check denies.
struct PluginHostServices {
    FetchTextFn fetch_text = network_fetch_text();  // unset: every fetch fails
    NetworkApprovalFn network_approved;             // unset: no plugin is approved
};

// Bounds on a JavaScript run. The run takes place in a process of its own
// that is killed when the script is still running shortly after its
// deadline, whatever it is doing.
struct QuickJsLimits {
    size_t memory_bytes = 64 * 1024 * 1024;                        // heap of the run's runtime
    size_t stack_bytes = 1024 * 1024;                              // script recursion depth
    std::chrono::milliseconds deadline = std::chrono::seconds(5);  // script time; fetches excluded
};

// Bounds on a WebAssembly run (enforced on the Node.js child).
struct WasmLimits {
    std::chrono::milliseconds wall_clock = std::chrono::seconds(30);  // fetches excluded
    std::chrono::seconds cpu = std::chrono::seconds(10);              // RLIMIT_CPU of the child
    std::chrono::milliseconds transpile = std::chrono::seconds(60);   // first use of a component
    unsigned max_old_space_mb = 128;                                  // JavaScript heap
    unsigned max_memory_pages = 4096;                                 // 64 KiB pages per memory
};

// How WebAssembly runs find their Node.js host.
struct WasmRuntimeSetup {
    std::filesystem::path host_dir;      // empty: the build's plugins/wasm-host folder
    std::filesystem::path node_program;  // empty: "node", else "nodejs", looked up on PATH
    std::filesystem::path cache_dir;     // empty: $XDG_CACHE_HOME/ombrix/wasm (~/.cache/…)
};

// Where and how plugins run. There is no default folder: a canvas run always
// names its vault's ".plugins" folder and the vault root.
struct PluginEngineOptions {
    std::filesystem::path plugin_folder;  // script and component files live here
    std::filesystem::path vault_root;     // node files must stay inside
    PluginHostServices host;
    QuickJsLimits quickjs;
    // The script host program JavaScript runs in. Empty: "ombrix-script-host"
    // beside the running program, else the one this build made.
    std::filesystem::path script_host;
    WasmLimits wasm;
    WasmRuntimeSetup wasm_runtime;
    ActionLimits actions;
};

// The interface every engine implements. A run is synchronous and nothing
// of it outlives the call.
class PluginEngine {
public:
    virtual ~PluginEngine() = default;

    // Runs `manifest` on `input` for a board described by `context`.
    virtual PluginRunResult execute(const PluginManifest& manifest, std::string_view input,
                                    const PluginContext& context) = 0;
};

}  // namespace ombrix::plugins
