/*
 * Decides which catalogue entries a marketplace search shows and which category each entry falls
 * under. Both functions look only at the strings they are given, so either can be called alone and
 * in any order.
 */
#include "marketplace/marketplace_helpers.hpp"

#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

bool matches_registry_search(std::string_view name, std::string_view description,
                             std::string_view kind, std::string_view id, std::string_view query) {
    std::string q = core::to_lower(core::trim(query));
    if (q.empty()) return true;
    for (std::string_view field : {name, description, kind, id}) {
        if (core::to_lower(field).find(q) != std::string::npos) return true;
    }
    return false;
}

RegistryCategory classify_registry_entry(std::string_view id, std::string_view kind) {
    // The kind is tested before the ids, so an agent lands in Agents whatever its id is. An id not
    // listed below falls through to Tools.
    if (kind == "ACP Agent") return RegistryCategory::Agents;
    if (id == "plugin-git-sync" || id == "plugin-webdav-s3") return RegistryCategory::Sync;
    if (id == "plugin-latex-math" || id == "plugin-export-pro" || id == "plugin-mermaid-uml") {
        return RegistryCategory::Format;
    }
    return RegistryCategory::Tools;
}

}  // namespace ombrix::app
