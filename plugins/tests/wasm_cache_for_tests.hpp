#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace ombrix::plugins::testing {

// One transpile cache for the whole test program, so each component is
// transpiled once however many tests run it; removed when the program ends.
inline const std::filesystem::path& shared_wasm_cache() {
    class Cleanup : public ::testing::Environment {
    public:
        explicit Cleanup(std::filesystem::path path) : path_(std::move(path)) {}
        void TearDown() override {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }

    private:
        std::filesystem::path path_;
    };
    static const std::filesystem::path path = [] {
        auto folder = std::filesystem::temp_directory_path() /
                      ("ombrix-plugins-wasm-cache-" + std::to_string(::getpid()));
        ::testing::AddGlobalTestEnvironment(new Cleanup(folder));
        return folder;
    }();
    return path;
}

}  // namespace ombrix::plugins::testing
