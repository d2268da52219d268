#pragma once

// Where the values of secret plugin preferences ("password" settings) are
// kept: the desktop's credential store in the program, a map in tests. One
// item per pair of plugin id and preference name.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrix/core/error.hpp"

namespace ombrix::marketplace {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The item's value; none when there is no item (or the store cannot be
    // reached, which reads as no item).
    virtual std::optional<std::string> read(std::string_view plugin_id, std::string_view name) = 0;
    // Creates or replaces the item. The error carries the store's text.
    virtual core::VoidResult write(std::string_view plugin_id, std::string_view name,
                                   std::string_view value) = 0;
    // Whether what is written is gone when the program ends (no keyring to
    // keep it), so a save can say where it was kept.
    virtual bool session_only() const { return false; }
};

// Items in memory, for tests and for a desktop without a credential store.
// `fail_writes` makes every write fail, as a locked store would;
// `stands_for_keyring` false makes it say that it keeps items for this
// session only (the program's own fallback), true lets a test stand it in
// for a keyring.
class MemoryCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> read(std::string_view plugin_id, std::string_view name) override;
    core::VoidResult write(std::string_view plugin_id, std::string_view name,
                           std::string_view value) override;
    bool session_only() const override { return !stands_for_keyring; }

    bool fail_writes = false;
    bool stands_for_keyring = true;
    std::map<std::pair<std::string, std::string>, std::string> items;
};

}  // namespace ombrix::marketplace
