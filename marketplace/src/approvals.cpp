/*
 * Keeps a record, per vault, of the permissions the user granted to each plugin, and answers
 * whether a request is covered by them. The store is only a file path; it is derived once from the
 * vault's location, and each load, check or save then reads the file anew. Saving loads the whole
 * map, changes one record and writes the map back. Whatever cannot be read counts as no approvals,
 * so doubt leads to a refusal. The carry-over has to run before the first save, since it does
 * nothing once the file exists.
 */
#include "ombrix/marketplace/approvals.hpp"

#include <algorithm>
#include <chrono>

#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/kept_file.hpp"
#include "ombrix/core/unicode.hpp"
#include "store_files.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

// All or nothing: a missing field, a field of the wrong type or a bad list element gives nullopt.
// Keys not named here are ignored.
std::optional<PluginInstallApproval> approval_from_json(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = value.find(key);
        if (it == value.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto id = text("pluginId");
    auto version = text("version");
    auto at = text("approvedAt");
    auto list = value.find("permissions");
    if (!id || !version || !at || list == value.end() || !list->is_array()) return std::nullopt;
    PluginInstallApproval approval{.plugin_id = *id, .version = *version, .approved_at = *at};
    for (const auto& element : *list) {
        if (!element.is_string()) return std::nullopt;
        auto permission = plugins::parse_plugin_permission(element.get_ref<const std::string&>());
        // An unknown permission name voids the record, so a grant is never read back as a smaller
        // set than was written.
        if (!permission) return std::nullopt;
        approval.permissions.push_back(*permission);
    }
    return approval;
}

core::Json approval_to_json(const PluginInstallApproval& approval) {
    core::Json out = core::Json::object();
    out["pluginId"] = approval.plugin_id;
    out["version"] = approval.version;
    // The reference points into the object, so the list is filled before the next key is inserted.
    auto& list = out["permissions"] = core::Json::array();
    for (auto p : approval.permissions) list.push_back(plugins::plugin_permission_to_json(p));
    out["approvedAt"] = approval.approved_at;
    return out;
}

}  // namespace

namespace {

// An approvals file: an object from plugin id to record.
std::map<std::string, PluginInstallApproval> approvals_from_text(
    const core::Result<std::string>& text) {
    std::map<std::string, PluginInstallApproval> approvals;
    if (!text || !core::is_valid_utf8(*text)) return approvals;
    auto doc = core::parse_json_strict(*text);
    if (!doc || !doc->is_object()) return approvals;
    for (const auto& [key, value] : doc->items()) {
        auto approval = approval_from_json(value);
        // One bad record empties the whole result, including records already read. A save after
        // that writes only its own record.
        if (!approval) return {};
        approvals[key] = std::move(*approval);
    }
    return approvals;
}

core::VoidResult write_approvals_file(const ApprovalStore& store,
                                      const std::map<std::string, PluginInstallApproval>& records) {
    std::string text;
    try {
        core::Json doc = core::Json::object();
        for (const auto& [id, record] : records) doc[id] = approval_to_json(record);
        text = core::write_json_pretty(doc);
    } catch (const std::exception& e) {
        return core::fail(std::string("序列化 approvals.json 失败: ") + e.what());
    }
    // A default store has no path. Loading from it gives an empty map, but saving must fail, or
    // the caller would take the consent as recorded.
    if (store.file.empty()) {
        return core::fail(
            "保存 approvals.json 失败: 没有存放授权记录的用户文件夹 / no user folder "
            "to keep approvals in");
    }
    // The record file is never a link: one there is moved aside, not followed.
    if (auto written = core::write_kept_file(store.file.parent_path(), store.file.filename(), text);
        !written) {
        return core::fail("保存 approvals.json 失败: " + written.error().message());
    }
    return {};
}

}  // namespace

// The file name is a hash of the vault's resolved path, so each vault has its own approvals and
// the path's length and characters do not matter. A vault moved to another folder gets another key
// and starts without approvals.
ApprovalStore approval_store(const fs::path& user_state_dir, const fs::path& vault_root) {
    if (user_state_dir.empty()) return {};
    const std::string key = core::sha256_hex(core::canonical_or_same(vault_root).native());
    return {.file = user_state_dir / "plugin_approvals" / (key + ".json")};
}

std::map<std::string, PluginInstallApproval> load_install_approvals(const ApprovalStore& store) {
    if (store.file.empty()) return {};
    return approvals_from_text(
        core::read_kept_file(store.file.parent_path(), store.file.filename()));
}

core::VoidResult save_install_approval(const ApprovalStore& store,
                                       const PluginInstallApproval& approval) {
    auto approvals = load_install_approvals(store);
    // The new record replaces the plugin's earlier one entirely. To add a permission, the caller
    // must pass the old ones too.
    approvals[approval.plugin_id] = approval;
    return write_approvals_file(store, approvals);
}

core::VoidResult carry_over_vault_approvals(const ApprovalStore& store, const fs::path& plugins_dir,
                                            bool own_vault) {
    if (store.file.empty()) return {};
    std::error_code ec;
    // An error while testing counts as "exists", so a file that may be there is not overwritten.
    if (fs::exists(store.file, ec) || ec) return {};
    std::map<std::string, PluginInstallApproval> records;
    // For a vault that is not the user's own, an empty map is still written. That file settles the
    // matter: a later call with own_vault true finds it and imports nothing.
    if (own_vault) records = approvals_from_text(read_store_file(plugins_dir, "approvals.json"));
    return write_approvals_file(store, records);
}

// Each requested permission must be in the plugin's record. With VaultRead and CanvasWrite
// granted, a request for CanvasWrite passes, but CanvasWrite with NetworkProxy fails. An empty
// request passes without reading the file.
bool is_permission_approved(const ApprovalStore& store, std::string_view plugin_id,
                            const std::vector<plugins::PluginPermission>& requested) {
    if (requested.empty()) return true;
    auto approvals = load_install_approvals(store);
    auto it = approvals.find(std::string(plugin_id));
    if (it == approvals.end()) return false;
    const auto& granted = it->second.permissions;
    return std::all_of(requested.begin(), requested.end(), [&](plugins::PluginPermission p) {
        return std::find(granted.begin(), granted.end(), p) != granted.end();
    });
}

std::string approval_timestamp_now() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Whole seconds since 1970 as decimal text, such as "1700000000"; a clock set before 1970
    // gives an empty string.
    return seconds < 0 ? std::string() : std::to_string(seconds);
}

}  // namespace ombrix::marketplace
