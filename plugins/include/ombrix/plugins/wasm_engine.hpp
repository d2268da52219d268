#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/plugins/engine.hpp"

namespace ombrix::plugins {

// The jco-transpile release the Node.js host is pinned to; part of every
// cache key.
inline constexpr std::string_view kJcoTranspileVersion = "0.15.0";

// The oldest Node.js major version the host runs on.
inline constexpr int kMinimumNodeMajor = 20;

// Runs WebAssembly component plugins. Each run starts one Node.js child
// (see plugins/wasm-host) in its own process group with an empty
// environment, Node's permission model (reads only the host folder and the
// component's cache entry), a JavaScript heap and WebAssembly memory cap, a
// CPU-time limit and a wall-clock deadline that does not count host fetches;
// the group is killed when the deadline passes or the run ends, so no child
// outlives a run.
//
// The component gets WASI 0.2 with nothing in it (no environment, arguments
// or pre-opened folders, sockets denied, standard streams discarded) and the
// host interface "tarn-editor:plugin/host@0.1.0": `log(message)` and
// `fetch-text(url) -> result<string, string>` (needs "networkFetch", else the
// error "插件未声明 networkFetch 权限", and the user's approval, else
// "插件的 networkFetch 权限尚未获得批准 …"). It must
// export `run(input: string, context: string) -> result<string, string>`
// whose ok text is the JSON action list.
//
// A component is transpiled once into
// <cache>/<sha256 of the component and the jco version>/ (mode 0700, built in
// a temporary folder and renamed into place) and reused from there.
class WasmPluginEngine final : public PluginEngine {
public:
    // Finds the Node.js program and the host folder. Error:
    // "Node.js Engine 初始化失败: {reason}".
    static std::expected<WasmPluginEngine, std::string> create(PluginEngineOptions options);

    // Reads `entryScript` from the plugin folder (it must stay inside it);
    // a failed read gives "读取 Wasm 组件 {path} 失败: {reason}".
    PluginRunResult execute(const PluginManifest& manifest, std::string_view input,
                            const PluginContext& context) override;

    // Runs component bytes.
    PluginRunResult execute_wasm_bytes(const PluginManifest& manifest, std::string_view bytes,
                                       std::string_view input, const PluginContext& context);

    // The folder transpiled components are cached in.
    const std::filesystem::path& cache_dir() const { return cache_dir_; }

private:
    WasmPluginEngine(PluginEngineOptions options, std::filesystem::path node,
                     std::filesystem::path host_dir, std::filesystem::path cache_dir)
        : options_(std::move(options)),
          node_(std::move(node)),
          host_dir_(std::move(host_dir)),
          cache_dir_(std::move(cache_dir)) {}

    std::expected<std::filesystem::path, std::string> prepare(std::string_view bytes);
    std::string child_failure(const std::string& stage_prefix, const std::string& status,
                              const std::string& output);

    PluginEngineOptions options_;
    std::filesystem::path node_;
    std::filesystem::path host_dir_;
    std::filesystem::path cache_dir_;
};

// The host folder for the program at `program`: "../share/ombrix/wasm-host"
// from its folder when that holds host.mjs (an installed copy, as
// scripts/package lays it out), else the build's plugins/wasm-host in the
// source tree.
std::filesystem::path wasm_host_dir_for_program(const std::filesystem::path& program);

// The host folder for the running program (see wasm_host_dir_for_program).
std::filesystem::path default_wasm_host_dir();

// $XDG_CACHE_HOME/ombrix/wasm when that variable holds an absolute path,
// else $HOME/.cache/ombrix/wasm; empty when neither is set.
std::filesystem::path default_wasm_cache_dir();

}  // namespace ombrix::plugins
