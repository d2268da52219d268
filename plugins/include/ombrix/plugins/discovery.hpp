#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ombrix/plugins/manifest.hpp"

namespace ombrix::plugins {

// The largest JSON manifest discovery reads; bigger files are skipped.
inline constexpr size_t kMaxManifestBytes = 1024 * 1024;

// The plugins a plugin folder offers: the three built-in plugins first,
// then, in the order the folder lists its entries (not sorted), one
// manifest per usable regular file (symbolic links followed, sub-folders not
// entered):
//   "<stem>.js"   → a QuickJS script manifest (id "js:<stem>");
//   "<stem>.wasm" → a WebAssembly component manifest (id "wasm:<stem>"),
//                   with the task-board command and settings when the stem
//                   contains "gtd";
//   "*.json"      → the manifest the file holds (at most 1 MiB), skipped
//                   when it does not read.
// Extensions match exactly ("JS" is ignored); ".js" has no extension. Only
// regular files are opened, so a FIFO never blocks; a symbolic link that
// leads out of the folder is skipped. Never fails: a folder
// that cannot be listed gives the built-ins alone. Ids may repeat; lookups
// take the first.
std::vector<PluginManifest> discover_vault_plugins(const std::filesystem::path& plugin_folder);

// The slash commands of every discovered plugin, manifest by manifest in
// discovery order; nothing merged or filtered. Never fails.
std::vector<PluginSlashCommand> discover_plugin_slash_commands(
    const std::filesystem::path& plugin_folder);

// A short text that changes whenever the folder or one of its entries is
// added, removed, replaced or written (one line per entry: name, size,
// modification time, inode; sorted). Reads no file, so it is cheap enough
// to compare on every frame; "-" for a folder that cannot be read.
std::string plugin_folder_stamp(const std::filesystem::path& plugin_folder);

// The manifests discovery makes up for a bare script or component file.
PluginManifest script_plugin_manifest(const std::string& stem, const std::string& file_name);
PluginManifest component_plugin_manifest(const std::string& stem, const std::string& file_name);

}  // namespace ombrix::plugins
