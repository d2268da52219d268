#pragma once

// The desktop's credential store (the Secret Service, through QtKeychain)
// behind the store the plugins' secret preferences and the agent's keys use.

#include <memory>

#include "ombrix/marketplace/credentials.hpp"

namespace ombrix::app {

// A store over the session's Secret Service, or none when the session has
// no bus or no Secret Service to start (the window then keeps secrets in
// memory for the session only). Items are named "<plugin id>/<name>" under
// the service "Ombrix"; values never leave the store except to the caller.
// Each call waits for the store's answer on a thread of its own, at most a
// few seconds: a store that does not answer reads as no item and fails a
// write, so a hung keyring never freezes the window for long.
std::shared_ptr<marketplace::CredentialStore> open_desktop_credential_store();

}  // namespace ombrix::app
