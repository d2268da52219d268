/*
 * Helpers that let tests write and read back whole files: both open them in binary mode, so line
 * endings survive, and writing first creates missing parent directories and replaces earlier
 * content.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::app::testing {

using TempDir = ombrix::testing::TempFolder;

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace ombrix::app::testing
