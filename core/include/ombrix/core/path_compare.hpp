#pragma once

#include <filesystem>
#include <string>

namespace ombrix::core {

// Paths compared component by component: repeated separators, a trailing
// separator and "." components after the first do not count; ".." is not
// resolved and letter case matters.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// A text that is equal for exactly the paths `paths_equal` holds equal, for
// use as a map key.
std::string path_key(const std::filesystem::path& path);

}  // namespace ombrix::core
