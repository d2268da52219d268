#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace ombrix::app {

// The icon files to try, in order: for each of the bundle's Resources
// folder, the program's folder, <cwd>/assets, <cwd> and the source tree's
// assets folder, first "ombrix_icon.png" then "AppIcon.icns".
std::vector<std::filesystem::path> icon_candidates(
    const std::optional<std::filesystem::path>& executable,
    const std::optional<std::filesystem::path>& working_folder,
    const std::filesystem::path& source_assets);

// The first candidate that is a regular file for which `decodes` (which
// decodes the whole image, not only its header) says yes: a damaged file
// whose header looks right falls back to the next candidate. None when no
// candidate does.
std::optional<std::filesystem::path> first_decodable_icon(
    const std::vector<std::filesystem::path>& candidates,
    const std::function<bool(const std::filesystem::path&)>& decodes);

}  // namespace ombrix::app
