#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace ombrix::testing {

// A folder of this test program's own under the temporary directory, for
// files a test writes and reads back (pictures it compares): programs that
// run the same test at the same time never read each other's files. Not
// removed: a test removes what it no longer needs and keeps what shows a
// failure.
inline std::filesystem::path process_temp_dir(std::string_view name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace ombrix::testing
