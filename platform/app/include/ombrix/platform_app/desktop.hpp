#pragma once

// Desktop services: opening files and addresses with the user's programs,
// revealing a file in the file manager, standard folders, the folder
// picker.

#include <optional>
#include <string>

#include "ombrix/core/error.hpp"

namespace ombrix::platform_app {

// Opens a local file or folder with its default program.
core::VoidResult open_path(const std::string& path);
// Opens a web or mail address. Only http, https, mailto and file are
// allowed; anything else is refused, so note text cannot start arbitrary
// URL handlers.
core::VoidResult open_url(const std::string& url);
// Shows the file selected in the file manager (freedesktop FileManager1
// over D-Bus), or opens its folder when that service is not there.
core::VoidResult reveal_in_file_manager(const std::string& path);
// The user's Documents folder (falls back to the home folder).
std::string documents_dir();
// Lets the user pick a folder; none when cancelled.
std::optional<std::string> pick_folder(const std::string& title, const std::string& start_dir = {});

}  // namespace ombrix::platform_app
