/*
 * Turns the plugin folder's agent list into presets and back, keeping an unreadable list apart
 * from an empty one. Reading goes from the store file through strict JSON to presets, and a
 * failure at any stage ends as nullopt. Writing replaces the file, so changing one agent means
 * reading the list, editing it and writing all of it back.
 */
#include "agent_servers.hpp"

#include "ombrix/core/file_io.hpp"
#include "store_files.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<plugins::AcpAgentPreset>> presets_of(const core::Json& list) {
    if (!list.is_array()) return std::nullopt;
    std::vector<plugins::AcpAgentPreset> presets;
    for (const auto& element : list) {
        auto preset = plugins::acp_agent_preset_from_json(element);
        // One bad element rejects the whole list, so a caller that writes the result back cannot
        // silently drop presets.
        if (!preset) return std::nullopt;
        presets.push_back(std::move(*preset));
    }
    return presets;
}

}  // namespace

std::optional<std::vector<plugins::AcpAgentPreset>> parse_agent_servers(std::string_view text) {
    auto doc = core::parse_json_strict(text);
    if (!doc) return std::nullopt;
    if (doc->is_array()) return presets_of(*doc);
    if (!doc->is_object()) return std::nullopt;
    auto it = doc->find("agentServers");
    // An object without the key is a valid empty list: {} gives zero presets, while
    // {"agentServers": 3} gives nullopt.
    if (it == doc->end()) return std::vector<plugins::AcpAgentPreset>{};
    return presets_of(*it);
}

std::optional<std::vector<plugins::AcpAgentPreset>> read_agent_servers(const fs::path& plugins_dir,
                                                                       StoreLink link) {
    auto text = read_store_file(plugins_dir, "agent_servers.json", link);
    if (!text) return std::nullopt;
    return parse_agent_servers(*text);
}

core::VoidResult write_agent_servers(const fs::path& plugins_dir,
                                     const std::vector<plugins::AcpAgentPreset>& presets) {
    std::string text;
    try {
        core::Json list = core::Json::array();
        for (const auto& preset : presets)
            list.push_back(plugins::acp_agent_preset_to_json(preset));
        // Built afresh, so a bare list becomes the object form and other top-level keys are not
        // kept.
        core::Json doc = core::Json::object();
        doc["agentServers"] = std::move(list);
        text = core::write_json_pretty(doc);
    } catch (const std::exception& e) {
        return core::fail(std::string("序列化 agent_servers.json 失败: ") + e.what());
    }
    if (auto written = write_store_file(plugins_dir, "agent_servers.json", text); !written) {
        return core::fail("写入 agent_servers.json 失败: " + written.error().message());
    }
    return {};
}

}  // namespace ombrix::marketplace
