#pragma once

#include <string_view>

#include "ombrix/plugins/builtin_plugins.hpp"
#include "ombrix/plugins/engine.hpp"

namespace ombrix::plugins {

// The engine a canvas run calls: picks the built-in, QuickJS or WebAssembly
// engine by the manifest's runtime, making a fresh QuickJS or WebAssembly
// engine for every run. It has no default plugin folder: the owner builds it
// with its vault's ".plugins" folder and vault root, and builds a new one
// when the vault changes.
class CompositePluginEngine final : public PluginEngine {
public:
    explicit CompositePluginEngine(PluginEngineOptions options) : options_(std::move(options)) {}

    PluginRunResult execute(const PluginManifest& manifest, std::string_view input,
                            const PluginContext& context) override;

    const PluginEngineOptions& options() const { return options_; }

private:
    PluginEngineOptions options_;
    BuiltinPluginEngine builtin_;
};

}  // namespace ombrix::plugins
