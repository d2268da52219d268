/*
 * Builds the plugin list for a folder: the built-in ones first, then a manifest for each accepted
 * js, wasm or json file directly inside it. Script and component files get a manifest made up from
 * their name, while a json file supplies its own through read_plugin_manifest. Slash commands are
 * gathered by running the same discovery and flattening the result. A separate stamp text
 * describes the folder's entries, so two stamps can be compared without repeating the discovery.
 * Nothing is cached here, so each call reads the folder again.
 */
#include "ombrix/plugins/discovery.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/plugins/builtin_plugins.hpp"

namespace ombrix::plugins {

namespace fs = std::filesystem;

namespace {

// One line's tail per file: size, modification time, inode; "-" when
// missing.
void append_stamp(std::string& out, const fs::path& path) {
    struct stat st {};
    // stat follows symbolic links, so a link's stamp changes with its target, and a dangling link
    // counts as missing.
    if (::stat(path.c_str(), &st) != 0) {
        out += "-\n";
        return;
    }
    // The nanoseconds are not padded: 120 bytes modified at 10 s plus 7 ns with inode 42 gives
    // "120 10.7 42". The text serves for comparison, not as a decimal time.
    out += std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + ' ' + std::to_string(st.st_ino) + '\n';
}

// Reads a regular file of at most `limit` bytes. The file is opened without
// blocking and checked on the open descriptor, so a FIFO or device swapped
// in after listing is never read.
std::optional<std::string> read_small_regular_file(const fs::path& path, size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    while (true) {
        // Growing a full buffer also keeps read from being called with length 0, whose result of 0
        // would look like end of file. An empty file therefore still gets a real read.
        if (filled == out.size()) {
            // The file may have grown since fstat; allow up to the limit.
            if (out.size() >= limit) break;
            out.resize(std::min(limit, out.size() + 4096));
        }
        ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(filled);
    // One byte past the limit means the file is too big.
    if (filled > limit) return std::nullopt;
    return out;
}

PluginSlashCommand gtd_slash_command() {
    return {
        .name = "gtd",
        .label = "📋 GTD 待办看板",
        .snippet =
            "### 📥 GTD 待办流转\n\n- [ ] 收集箱待办 1\n- [ ] @今日 重点推进项\n- [x] 已完成事项\n",
        .description = "插入标准 GTD 三栏待办模板",
    };
}

// Defaults are stored as text whatever the type, hence "true" for the checkbox. The dropdown's
// default repeats one of its options exactly.
std::vector<PluginPreference> gtd_preferences() {
    return {
        {.name = "autoArchive",
         .title = "自动归档已完成",
         .description = "任务标记完成后自动移动至归档列表",
         .type = PluginPrefType::Checkbox,
         .required = false,
         .default_value = "true",
         .options = {}},
        {.name = "defaultPriority",
         .title = "默认优先级",
         .description = "新收集任务初始默认分配优先级",
         .type = PluginPrefType::Dropdown,
         .required = false,
         .default_value = "P1 (高)",
         .options = {"P0 (紧急)", "P1 (高)", "P2 (中)", "P3 (低)"}},
    };
}

}  // namespace

// Works from the names alone and does not open the script. The prefix keeps the kinds apart:
// board.js becomes js:board, while board.wasm becomes wasm:board.
PluginManifest script_plugin_manifest(const std::string& stem, const std::string& file_name) {
    PluginManifest out;
    out.id = "js:" + stem;
    out.name = fmt::format("⚡ {} (QuickJS)", stem);
    out.version = "0.1.0";
    out.description = fmt::format("本地 QuickJS 脚本插件 ({})", file_name);
    out.entry_script = file_name;
    out.runtime = PluginRuntimeKind::QuickJs;
    out.capabilities = {PluginCapability::CanvasWrite, PluginCapability::AssetLibraryImport};
    out.placements = {PluginPlacement::CanvasBar};
    out.permissions = {PluginPermission::CanvasWrite};
    return out;
}

PluginManifest component_plugin_manifest(const std::string& stem, const std::string& file_name) {
    PluginManifest out;
    out.id = "wasm:" + stem;
    out.name = fmt::format("🧩 {} (Wasm WIT)", stem);
    out.version = "0.1.0";
    out.description = fmt::format("本地 Wasm Component 插件 ({})", file_name);
    out.entry_script = file_name;
    out.runtime = PluginRuntimeKind::WasmComponent;
    out.capabilities = {PluginCapability::CanvasWrite, PluginCapability::AssetLibraryImport};
    // Matches anywhere in the stem and is case-sensitive: my-gtd-board gets the slash command,
    // sidebar, vault-read permission and preferences, while GTD takes the other branch.
    if (stem.find("gtd") != std::string::npos) {
        out.slash_commands = {gtd_slash_command()};
        out.placements = {PluginPlacement::CanvasBar, PluginPlacement::Sidebar};
        out.permissions = {PluginPermission::VaultRead, PluginPermission::CanvasWrite};
        out.preferences = gtd_preferences();
    } else {
        out.placements = {PluginPlacement::CanvasBar};
        out.permissions = {PluginPermission::CanvasWrite};
    }
    return out;
}

// A folder that cannot be opened gives just the built-in plugins. An entry that cannot be read or
// parsed is skipped without a report, so one bad file does not hide the others.
std::vector<PluginManifest> discover_vault_plugins(const fs::path& plugin_folder) {
    std::vector<PluginManifest> out = builtin_plugins();
    std::error_code ec;
    fs::directory_iterator it(plugin_folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        std::error_code type_ec;
        // A separate error code keeps a failure on one entry from ending the whole loop through
        // ec.
        if (!it->is_regular_file(type_ec) || type_ec) continue;  // links followed
        auto file_name = core::file_name_utf8(path);
        auto extension = core::file_extension(path);
        auto stem = core::file_stem(path);
        if (!file_name || !extension || !stem) continue;
        if (!core::is_valid_utf8(*extension)) continue;
        if (*extension != "js" && *extension != "wasm" && *extension != "json") continue;
        // A symbolic link to a file outside the folder is not a plugin of it.
        if (!core::confine_to_root(plugin_folder, *file_name)) continue;
        if (*extension == "js") {
            out.push_back(script_plugin_manifest(*stem, *file_name));
        } else if (*extension == "wasm") {
            out.push_back(component_plugin_manifest(*stem, *file_name));
        } else if (*extension == "json") {
            auto text = read_small_regular_file(path, kMaxManifestBytes);
            if (!text || !core::is_valid_utf8(*text)) continue;
            auto manifest = read_plugin_manifest(*text);
            if (manifest) out.push_back(std::move(*manifest));
        }
    }
    return out;
}

std::vector<PluginSlashCommand> discover_plugin_slash_commands(const fs::path& plugin_folder) {
    std::vector<PluginSlashCommand> out;
    // The returned vector lives until the loop ends, so its commands can be moved out instead of
    // copied. They keep the order of their manifests.
    for (auto& manifest : discover_vault_plugins(plugin_folder)) {
        for (auto& command : manifest.slash_commands) out.push_back(std::move(command));
    }
    return out;
}

std::string plugin_folder_stamp(const fs::path& plugin_folder) {
    std::string stamp;
    // The folder's own line comes first. For a missing folder the stamp is just "-" and a newline.
    append_stamp(stamp, plugin_folder);
    std::error_code ec;
    fs::directory_iterator it(plugin_folder, ec);
    if (ec) return stamp;
    std::vector<std::string> lines;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string line = it->path().filename().string() + ' ';
        append_stamp(line, it->path());
        lines.push_back(std::move(line));
    }
    // Directory order is unspecified; without sorting, an unchanged folder could give two
    // different stamps.
    std::sort(lines.begin(), lines.end());
    for (const auto& line : lines) stamp += line;
    return stamp;
}

}  // namespace ombrix::plugins
