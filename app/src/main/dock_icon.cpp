/*
 * Finds an icon file in two steps: one function lists the possible paths without touching the
 * disk, the other walks that list and stops at the first file the caller's decoder accepts.
 */
#include "main/dock_icon.hpp"

namespace ombrix::app {

std::vector<std::filesystem::path> icon_candidates(
    const std::optional<std::filesystem::path>& executable,
    const std::optional<std::filesystem::path>& working_folder,
    const std::filesystem::path& source_assets) {
    std::vector<std::filesystem::path> folders;
    if (executable) {
        auto dir = executable->parent_path();
        // "/opt/x/bin/app" adds "/opt/x/Resources" before "/opt/x/bin". For a program directly in
        // "/", the parent of "/" is "/" itself, so no Resources folder is added.
        if (dir.has_parent_path() && dir.parent_path() != dir)
            folders.push_back(dir.parent_path() / "Resources");
        folders.push_back(dir);
    }
    if (working_folder) {
        folders.push_back(*working_folder / "assets");
        folders.push_back(*working_folder);
    }
    folders.push_back(source_assets);
    std::vector<std::filesystem::path> files;
    for (const auto& f : folders) {
        files.push_back(f / "ombrix_icon.png");
        files.push_back(f / "AppIcon.icns");
    }
    return files;
}

std::optional<std::filesystem::path> first_decodable_icon(
    const std::vector<std::filesystem::path>& candidates,
    const std::function<bool(const std::filesystem::path&)>& decodes) {
    for (const auto& file : candidates) {
        std::error_code ec;
        // The error code overload turns a missing or unreadable path into a skip instead of an
        // exception.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (decodes(file)) return file;
    }
    return std::nullopt;
}

}  // namespace ombrix::app
