/*
 * Holds plugin credentials in `items`, keyed by plugin id and name together, so two plugins can
 * use the same name without sharing a value.
 */
#include "ombrix/marketplace/credentials.hpp"

namespace ombrix::marketplace {

std::optional<std::string> MemoryCredentialStore::read(std::string_view plugin_id,
                                                       std::string_view name) {
    auto it = items.find({std::string(plugin_id), std::string(name)});
    if (it == items.end()) return std::nullopt;
    return it->second;
}

core::VoidResult MemoryCredentialStore::write(std::string_view plugin_id, std::string_view name,
                                              std::string_view value) {
    // Checked before `items` is touched, so a refused write leaves the earlier value readable.
    if (fail_writes) return core::fail("the credential store is locked");
    items[{std::string(plugin_id), std::string(name)}] = std::string(value);
    return {};
}

}  // namespace ombrix::marketplace
