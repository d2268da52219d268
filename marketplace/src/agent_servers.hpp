#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/error.hpp"
#include "store_files.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// The presets of an "agent_servers.json" text: the bare list form, else the
// object form {"agentServers": [...]}; none when neither reads.
std::optional<std::vector<plugins::AcpAgentPreset>> parse_agent_servers(std::string_view text);

// The file's presets; none when missing, unreadable, invalid or a link
// (moved aside or left, as `link` says).
std::optional<std::vector<plugins::AcpAgentPreset>> read_agent_servers(
    const std::filesystem::path& plugins_dir, StoreLink link = StoreLink::MoveAside);

// Writes the object form as pretty JSON through a temporary file. Errors:
// "序列化 agent_servers.json 失败: {}", "写入 agent_servers.json 失败: {}".
core::VoidResult write_agent_servers(const std::filesystem::path& plugins_dir,
                                     const std::vector<plugins::AcpAgentPreset>& presets);

}  // namespace ombrix::marketplace
