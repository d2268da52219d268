/*
 * Runs a plugin in the engine that its manifest's runtime selects, keeping the built-in engine as
 * a member but constructing the script or Wasm engine from options_ for each call.
 */
#include "ombrix/plugins/composite_engine.hpp"

#include "ombrix/plugins/quickjs_engine.hpp"
#include "ombrix/plugins/wasm_engine.hpp"

namespace ombrix::plugins {

PluginRunResult CompositePluginEngine::execute(const PluginManifest& manifest,
                                               std::string_view input,
                                               const PluginContext& context) {
    switch (manifest.runtime) {
        case PluginRuntimeKind::Builtin:
            return builtin_.execute(manifest, input, context);
        case PluginRuntimeKind::QuickJs:
            return QuickJsPluginEngine(options_).execute(manifest, input, context);
        case PluginRuntimeKind::WasmComponent: {
            auto engine = WasmPluginEngine::create(options_);
            if (!engine) return std::unexpected(engine.error());
            return engine->execute(manifest, input, context);
        }
    }
    // Reached when runtime holds a value that no case names.
    return std::unexpected("未知插件运行时");
}

}  // namespace ombrix::plugins
