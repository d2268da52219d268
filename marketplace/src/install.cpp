/*
 * Installs, removes and detects catalogue entries in a plugins folder. An install finds the entry
 * by id, creates the folder and takes one of several paths: agents become records in a shared
 * list, entries with shipped content are written from the program, entries without a download
 * address get a stub script, and the rest are downloaded. Fetched bytes are written only after
 * they match the entry's SHA-256 digest. Removal and detection keep the same split between agents,
 * found in the list, and plugins, found as files named by command_or_script.
 */
#include "ombrix/marketplace/install.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "agent_servers.hpp"
#include "builtin_content.hpp"
#include "store_files.hpp"
#include "web_address.hpp"
#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/message_cut.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/markdown/custom_syntax.hpp"
#include "ombrix/plugins/builtin_components.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGtdId = "wasm-gtd-workflow";

// Entries whose file content ships with the program, and the message a
// failed write gives.
struct BuiltinRow {
    std::string_view id;
    // Put in front of the write error's own message, so it ends with a colon and a space.
    std::string_view write_failure;
};

constexpr std::array<BuiltinRow, 10> kBuiltinRows = {{
    {"qjs-hello", "写入 QuickJS 插件失败: "},
    {"qjs-arch-cards", "写入 QuickJS 插件失败: "},
    {"plugin-mermaid-uml", "写入 Mermaid 插件失败: "},
    {"plugin-latex-math", "写入 LaTeX 插件失败: "},
    {"plugin-git-sync", "写入 Git 同步插件失败: "},
    {"plugin-webdav-s3", "写入 WebDAV/S3 插件失败: "},
    {"plugin-ocr-vision", "写入 OCR 视觉插件失败: "},
    {"plugin-export-pro", "写入 Pro 导出插件失败: "},
    {"plugin-theme-pack", "写入主题包失败: "},
    {"plugin-syntax-pack", "写入语法包失败: "},
}};

// The components that stand in for the script-only WebAssembly entries.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kComponentFiles = {{
    {"plugin-latex-math", "latex_math.wasm"},
    {"plugin-git-sync", "git_sync.wasm"},
    {"plugin-webdav-s3", "cloud_sync.wasm"},
}};

// Null means that the entry has no shipped content, which sends the install on to the stub or
// download path.
const BuiltinRow* builtin_row(std::string_view id) {
    for (const auto& row : kBuiltinRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// Tries the sources in turn: a script, a component file, then the two packs that are produced at
// run time. An id that none of them knows gives an empty string.
std::string builtin_content(std::string_view id, const InstallOptions& options) {
    if (auto script = builtin_script(id)) return std::string(*script);
    for (const auto& [key, file] : kComponentFiles) {
        if (key == id) return std::string(plugins::builtin_component(file).value_or(""));
    }
    if (id == "plugin-theme-pack") return options.theme_pack_json ? options.theme_pack_json() : "";
    if (id == "plugin-syntax-pack") {
        // Building the JSON text may throw; catching it here keeps the exception from leaving the
        // install functions, which report failure through their results.
        try {
            return markdown::custom_syntaxes_to_json_text(markdown::all_custom_syntaxes());
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

fs::path default_local_packages_dir() {
    std::error_code ec;
    // On Linux this link names the running program: /usr/bin/app leads to
    // /usr/share/ombrix/plugins. If the link cannot be read, the empty path tells install_download
    // that there is no local folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().parent_path() / "share" / "ombrix" / "plugins";
}

// Whether the entry's download may be fetched at all: web addresses always,
// local files only when the options allow them.
bool may_fetch(const RegistryPluginEntry& entry, const InstallOptions& options) {
    // True also means that download_url is set, so callers dereference it without a check of their
    // own.
    return entry.download_url &&
           (options.local_download_urls || is_web_address(*entry.download_url));
}

// `detail` gets the mismatch; the actual digest is named only for bytes
// that came from the web (a local file's digest would tell what it holds).
bool digest_matches(const RegistryPluginEntry& entry, std::string_view bytes, std::string* detail,
                    bool name_actual) {
    // A digest that is absent or only white space counts as a mismatch, so bytes never pass for
    // want of something to compare.
    if (!entry.sha256 || core::trim(*entry.sha256).empty()) {
        if (detail) *detail = "条目缺少 SHA-256 校验值";
        return false;
    }
    std::string expected(core::trim(*entry.sha256));
    std::string actual = core::sha256_hex(bytes);
    // Hexadecimal digits mean the same in either case, so a catalogue may write "AB" where the
    // computed digest has "ab".
    if (core::ascii_iequals(expected, actual)) return true;
    if (detail && name_actual) {
        *detail = "SHA-256 校验不匹配（预期 " + expected + "，实际 " + actual + "）";
    } else if (detail) {
        *detail = "SHA-256 校验不匹配（预期 " + expected + "）";
    }
    return false;
}

core::VoidResult write_plugin_file(const fs::path& plugins_dir, const std::string& name,
                                   std::string_view bytes, std::string_view failure_prefix) {
    if (auto written = write_store_file(plugins_dir, name, bytes); !written) {
        return core::fail(std::string(failure_prefix) + written.error().message());
    }
    return {};
}

// An agent has no file of its own. Its record replaces the one with the same id in place, or goes
// to the end of the list, so installing twice updates the record without adding a second one.
core::VoidResult install_agent(const fs::path& plugins_dir, const RegistryPluginEntry& entry) {
    // A link at the list's name stays, and the write below refuses it.
    auto presets = read_agent_servers(plugins_dir, StoreLink::Refuse)
                       .value_or(std::vector<plugins::AcpAgentPreset>{});
    std::string name = entry.name;
    // Removes every " (ACP)", six characters with the leading space: "Foo (ACP)" becomes "Foo".
    // Each search starts again from the front, so a mark formed by joining the text around an
    // erased one is removed too.
    for (size_t at = name.find(" (ACP)"); at != std::string::npos; at = name.find(" (ACP)")) {
        name.erase(at, 6);
    }
    plugins::AcpAgentPreset preset{.id = entry.id,
                                   .name = std::move(name),
                                   .command = entry.command_or_script,
                                   .description = entry.description};
    auto it = std::find_if(presets.begin(), presets.end(),
                           [&](const plugins::AcpAgentPreset& p) { return p.id == entry.id; });
    if (it != presets.end()) {
        *it = std::move(preset);
    } else {
        presets.push_back(std::move(preset));
    }
    return write_agent_servers(plugins_dir, presets);
}

// Prefers the downloaded module and otherwise uses the component shipped with the program. A
// failed fetch or a wrong digest is therefore not an error here, unlike in install_download.
core::VoidResult install_gtd(const fs::path& plugins_dir, const RegistryPluginEntry& entry,
                             const InstallOptions& options) {
    std::string bytes;
    // No digest, no fetch: an unverifiable package is never used.
    if (may_fetch(entry, options) && entry.sha256 && !core::trim(*entry.sha256).empty()) {
        auto fetched = net::fetch_url_bytes(*entry.download_url, options.fetch);
        // On a failed fetch or a mismatch `bytes` stays empty, which is the signal for the
        // fallback below. No detail is asked for because the mismatch is not reported.
        if (fetched && digest_matches(entry, *fetched, nullptr, false)) bytes = std::move(*fetched);
    }
    if (bytes.empty())
        bytes = std::string(plugins::builtin_component("gtd_workflow.wasm").value_or(""));
    // Approved first: a module is never left in place without its approval.
    if (auto approved = save_install_approval(
            options.approvals,
            {.plugin_id = entry.id,
             .version = "0.1.0",
             .permissions = entry.permissions,
             .approved_at = options.now ? options.now() : approval_timestamp_now()});
        !approved) {
        return approved;
    }
    return write_plugin_file(plugins_dir, entry.command_or_script, bytes,
                             "写入 GTD Wasm 插件失败: ");
}

// Fetches the file, or takes a package of the same name from a local folder when the fetch fails.
// Both sources go through the same digest check before anything is written.
core::VoidResult install_download(const fs::path& plugins_dir, const RegistryPluginEntry& entry,
                                  const InstallOptions& options) {
    std::string detail;
    // Tested before the fetch, since without a digest the bytes would be refused afterwards
    // anyway.
    if (!entry.sha256 || core::trim(*entry.sha256).empty()) {
        return core::fail("下载插件失败: 条目缺少 SHA-256 校验值，已拒绝下载");
    }
    if (!may_fetch(entry, options))
        return core::fail("下载插件失败: 仅支持 http:// 或 https:// 协议");
    const bool from_web = is_web_address(*entry.download_url);
    auto fetched = net::fetch_url_bytes(*entry.download_url, options.fetch);
    std::string bytes;
    // Set when the local package replaces a failed download. The address may still be a web one
    // then, so from_web alone cannot decide whether the actual digest may be named.
    bool from_local_package = false;
    if (fetched) {
        bytes = std::move(*fetched);
    } else {
        const std::string& fetch_error = fetched.error().message();
        // A folder given in the options replaces the default one; giving an empty path turns the
        // local fallback off.
        fs::path folder = options.local_packages_dir.value_or(default_local_packages_dir());
        fs::path local = folder / entry.command_or_script;
        std::error_code ec;
        // With an empty folder, `local` would be a bare name looked up in the working directory,
        // so that case is refused first. The fetch error is reported because it is the first
        // cause.
        if (folder.empty() || !fs::exists(local, ec))
            return core::fail("下载插件失败: " + fetch_error);
        auto read = core::read_file_bytes(local);
        if (!read) {
            // Names both errors, as the package exists but neither source could be read.
            return core::fail("网络请求失败且读取本地包失败: " + fetch_error + " (" +
                              read.error().message() + ")");
        }
        bytes = std::move(*read);
        from_local_package = true;
    }
    if (!digest_matches(entry, bytes, &detail, from_web && !from_local_package))
        return core::fail("下载插件失败: " + detail);
    return write_plugin_file(plugins_dir, entry.command_or_script, bytes, "写入下载插件失败: ");
}

}  // namespace

// The order of the branches matters: each one returns, so an entry takes the first path that fits
// it.
core::VoidResult install_registry_entry_with_catalog(
    const fs::path& plugins_dir, std::string_view id,
    const std::vector<RegistryPluginEntry>& catalogue, const InstallOptions& options) {
    const auto* found = find_registry_entry(catalogue, id);
    if (!found) return core::fail("未找到 Registry 条目: " + core::cut_for_message(id));
    const RegistryPluginEntry entry = *found;
    if (auto made = create_store_folder(plugins_dir); !made) {
        return core::fail("创建 .plugins 目录失败: " + made.error().message());
    }
    // Comes before the file name check because an agent's command_or_script is stored as a command
    // and is not used as a file name here.
    if (entry.is_agent()) return install_agent(plugins_dir, entry);
    // From here on command_or_script names a file inside plugins_dir, so it has to be a plain name
    // before any path is built from it.
    if (!core::is_plain_file_name(entry.command_or_script)) {
        return core::fail("写入插件失败: 插件文件名无效: " + entry.command_or_script);
    }
    // Has to come before the download path, where a digest mismatch would end the install instead
    // of falling back to the shipped module.
    if (entry.id == kGtdId) return install_gtd(plugins_dir, entry, options);
    // An entry with a row is written from shipped content even if it also has a download address.
    if (const auto* row = builtin_row(entry.id)) {
        return write_plugin_file(plugins_dir, entry.command_or_script,
                                 builtin_content(entry.id, options), row->write_failure);
    }
    if (!entry.download_url) {
        return write_plugin_file(plugins_dir, entry.command_or_script, stub_script(entry.name),
                                 "写入插件失败: ");
    }
    return install_download(plugins_dir, entry, options);
}

// The catalogue supplies the kind and file name, so an id it does not list fails even if a file
// from an earlier install is still there. Removing an agent that is not in the list succeeds
// without a write.
core::VoidResult uninstall_registry_entry_with_catalog(
    const fs::path& plugins_dir, std::string_view id,
    const std::vector<RegistryPluginEntry>& catalogue) {
    const auto* entry = find_registry_entry(catalogue, id);
    if (!entry) return core::fail("未找到 Registry 条目: " + core::cut_for_message(id));
    if (entry->is_agent()) {
        // A file that cannot be read or parsed lists no agent, so there is
        // nothing to remove: it is left exactly as the user wrote it.
        auto text = read_store_file(plugins_dir, "agent_servers.json", StoreLink::Refuse);
        if (!text) return {};
        auto presets = parse_agent_servers(*text);
        if (!presets) return {};
        // The list is written back only if a record was erased; otherwise the file is not touched.
        if (std::erase_if(*presets, [&](const plugins::AcpAgentPreset& p) { return p.id == id; }) ==
            0) {
            return {};
        }
        return write_agent_servers(plugins_dir, *presets);
    }
    // The same check as on install, so that removal cannot be pointed at a name that an install
    // would have refused.
    if (!core::is_plain_file_name(entry->command_or_script)) {
        return core::fail("删除插件失败: 插件文件名无效: " + entry->command_or_script);
    }
    if (auto removed = remove_store_file(plugins_dir, entry->command_or_script); !removed) {
        return core::fail("删除插件失败: " + removed.error().message());
    }
    return {};
}

// Looks only for presence: an agent by its id in the list, a plugin by a file of its name, whose
// content is not compared. An unknown id, an unreadable list or an invalid file name gives false.
bool is_registry_entry_installed_with_catalog(const fs::path& plugins_dir, std::string_view id,
                                              const std::vector<RegistryPluginEntry>& catalogue) {
    const auto* entry = find_registry_entry(catalogue, id);
    if (!entry) return false;
    if (entry->is_agent()) {
        auto presets = read_agent_servers(plugins_dir);
        return presets && std::any_of(presets->begin(), presets->end(),
                                      [&](const plugins::AcpAgentPreset& p) { return p.id == id; });
    }
    if (!core::is_plain_file_name(entry->command_or_script)) return false;
    // With an error code, exists reports a failed lookup as false instead of throwing.
    std::error_code ec;
    return fs::exists(plugins_dir / entry->command_or_script, ec);
}

// Resolves the catalogue again on each call; a caller checking many ids can resolve it once and
// use the function above.
bool is_registry_entry_installed(const fs::path& plugins_dir, std::string_view id) {
    return is_registry_entry_installed_with_catalog(plugins_dir, id,
                                                    resolve_registry_catalog(plugins_dir, {}));
}

}  // namespace ombrix::marketplace
