/*
 * Reads, writes and removes files of the plugin store by way of the confined file functions of the
 * core. Each call splits the plugin folder's path into the vault and the rest below it, and passes
 * both on. The plugin folder's own name is thus part of the confined path, and a link in its place
 * is subject to the same checks as the folders below it.
 */
#include "store_files.hpp"

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/kept_file.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

// The vault and the plugin folder's own name below it.
fs::path vault_of(const fs::path& plugins_dir) {
    std::error_code ignored;
    // A trailing slash survives normalising and leaves no file name, so one more step up is
    // needed: "/v/plugins" and "/v/plugins/" both give "/v".
    const fs::path normal = fs::absolute(plugins_dir, ignored).lexically_normal();
    return normal.has_filename() ? normal.parent_path() : normal.parent_path().parent_path();
}

// For "/v/plugins" and "a/b.json" this is "plugins/a/b.json", the counterpart to `vault_of`. An
// empty `relative` names the plugin folder without a trailing slash.
fs::path below_vault(const fs::path& plugins_dir, const fs::path& relative) {
    std::error_code ignored;
    fs::path normal = fs::absolute(plugins_dir, ignored).lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();
    return relative.empty() ? normal.filename() : normal.filename() / relative;
}

}  // namespace

core::VoidResult write_store_file(const fs::path& plugins_dir, const fs::path& relative,
                                  std::string_view bytes) {
    // A store file is never a link: one placed there (to a note, say) must
    // not turn an install into a write to what it names.
    if (auto made = core::create_dirs(vault_of(plugins_dir)); !made) return made;
    return core::write_file_inside(vault_of(plugins_dir), below_vault(plugins_dir, relative), bytes,
                                   core::FinalLink::Refuse);
}

core::Result<std::string> read_store_file(const fs::path& plugins_dir, const fs::path& relative,
                                          StoreLink link) {
    const fs::path vault = vault_of(plugins_dir);
    const fs::path below = below_vault(plugins_dir, relative);
    auto bytes =
        link == StoreLink::MoveAside
            ? core::read_kept_file(vault, below)
            : core::read_file_inside(vault, below, {.final_link = core::FinalLink::Refuse});
    if (!bytes) return bytes;
    // Callers parse and show the result as text, so other bytes count as a failed read.
    if (!core::is_valid_utf8(*bytes)) {
        return core::fail(core::ErrorKind::Invalid, "stream did not contain valid UTF-8");
    }
    return bytes;
}

core::VoidResult remove_store_file(const fs::path& plugins_dir, const fs::path& relative) {
    return core::remove_file_inside(vault_of(plugins_dir), below_vault(plugins_dir, relative));
}

core::VoidResult create_store_folder(const fs::path& plugins_dir, const fs::path& relative) {
    // The vault is made first because the confined call starts from it.
    if (auto made = core::create_dirs(vault_of(plugins_dir)); !made) return made;
    return core::create_dirs_inside(vault_of(plugins_dir), below_vault(plugins_dir, relative));
}

}  // namespace ombrix::marketplace
