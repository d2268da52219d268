#pragma once

// The folders the move dialog offers, with the labels it shows, kept
// between frames until the vault's tree changes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

struct MoveDestination {
    std::filesystem::path folder;  // absolute
    std::string label;             // vault-relative, or `root_label` for the root
};

using MoveDestinations = std::shared_ptr<const std::vector<MoveDestination>>;

// Every folder of the vault (the root first), as `Vault::collect_folders`
// orders them.
MoveDestinations list_move_destinations(const vault::Vault& vault, std::string_view root_label);

// One entry of destinations and the tree generation and root label they
// were listed for. Single-threaded.
class MoveDestinationCache {
public:
    // The cached list when the tree and label are unchanged, else a new one.
    MoveDestinations get(const vault::Vault& vault, std::string_view root_label);

private:
    uint64_t generation_ = 0;
    std::string root_label_;
    MoveDestinations list_;
};

}  // namespace ombrix::app
