#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::app {

// The marketplace category of a catalogue entry; the chips "acp", "editor",
// "tools" and "sync" show categories 1 to 4.
enum class RegistryCategory : uint8_t { Agents = 1, Format = 2, Tools = 3, Sync = 4 };

// Whether the trimmed, lower-cased query occurs in the lower-cased name,
// description, kind or id; a blank query matches every entry.
bool matches_registry_search(std::string_view name, std::string_view description,
                             std::string_view kind, std::string_view id, std::string_view query);

RegistryCategory classify_registry_entry(std::string_view id, std::string_view kind);

}  // namespace ombrix::app
