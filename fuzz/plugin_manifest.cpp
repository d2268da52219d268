// Plugin manifests: any text is read or refused with a message, and the
// parts of a manifest that are written back (preferences, agent presets)
// read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/core/json.hpp"
#include "ombrix/plugins/manifest.hpp"

using namespace ombrix::plugins;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = read_plugin_manifest(text);
    if (!manifest) {
        if (manifest.error().full_message().empty()) std::abort();
        return 0;
    }
    for (const auto& preference : manifest->preferences) {
        auto back = plugin_preference_from_json(plugin_preference_to_json(preference));
        if (!back || !(*back == preference)) std::abort();
    }
    for (const auto& preset : manifest->agent_servers) {
        auto back = acp_agent_preset_from_json(acp_agent_preset_to_json(preset));
        if (!back || !(*back == preset)) std::abort();
    }
    return 0;
}
