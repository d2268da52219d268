#pragma once

// Which folders may become the vault: a typed path is expanded ("~",
// "～/Notes") and every path, typed, picked or recent, is checked in its
// normal form before the window switches to it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::app {

// The typed text as a path: blanks around it removed, full-width tildes
// read as "~", and a leading "~" or "~/" replaced by `home` when there is
// one. Empty text gives an empty path.
std::filesystem::path expand_typed_vault_path(std::string_view text,
                                              const std::optional<std::filesystem::path>& home);

// Why `folder` may not be a vault: the whole home folder or the system
// root, compared after resolving ".", "..", trailing separators and
// symbolic links. None when it may.
std::optional<std::string> refused_vault_folder(const std::filesystem::path& folder,
                                                const std::optional<std::filesystem::path>& home);

}  // namespace ombrix::app
