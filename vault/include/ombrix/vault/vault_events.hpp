#pragma once

#include <cstdint>
#include <filesystem>

namespace ombrix::vault {

enum class VaultEventKind : uint8_t {
    Created = 0,
    Modified = 1,
    Removed = 2,
};

// One change made behind the program's back, as `Vault::poll_events`
// reports it. The path is resolved like every vault path. After lost
// watcher events the vault reports one `Removed` of its root: anything may
// have changed, and whatever depends on the vault must be rebuilt.
struct VaultEvent {
    VaultEventKind kind = VaultEventKind::Modified;
    std::filesystem::path path;

    friend bool operator==(const VaultEvent&, const VaultEvent&) = default;
};

}  // namespace ombrix::vault
