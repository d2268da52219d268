/*
 * Gives each test a private directory on disk and helpers to fill it and read it back. The
 * constructor makes the directory, write and read resolve relative paths against it, and the
 * destructor deletes it with all its contents.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <string_view>

namespace ombrix::testing {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed when the test ends.
class TempFolder {
public:
    TempFolder() {
        // Null outside a running test, so the object has to be created while a test is executing,
        // not as a global.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                (std::string("ombrix-") + info->test_suite_name() + "-" + info->name() + "-" +
                 std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failed removal instead of throwing, which from a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

    // Writes a file (creating folders) and returns its absolute path.
    fs::path write(const fs::path& rel, std::string_view content) const {
        fs::path full = path_ / rel;
        fs::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return full;
    }

    std::string read(const fs::path& rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path path_;
};

}  // namespace ombrix::testing
